// The application object: command line, splash window, and the hand-over
// between a running copy and a new one (two real processes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <memory>
#include <vector>

#include "app.h"
#include "instance.h"
#include "shell_fixture.h"
#include "stylefile.h"
#include "splash.h"

namespace {

TEST(CommandLine, FirstNonSwitchIsTheFileAndNoSplashSuppressesTheSplash) {
    struct Case {
        QStringList args;
        QString file;
        bool splash;
    };
    const Case cases[] = {
        {{"ve"}, "", true},
        {{"ve", "/s/a.vef"}, "/s/a.vef", true},
        {{"ve", "-nosplash", "/s/a.vef", "/s/b.vef"}, "/s/a.vef", false},
        {{"ve", "/s/a.vef", "--nosplash"}, "/s/a.vef", false},
        {{"ve", "-x", "b.vef"}, "b.vef", true},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.file, c.file) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.showSplash, c.splash) << c.args.join(' ').toStdString();
    }
}

// Command-line paths are made absolute from the current folder before the
// long form is taken; a missing component gives no file.
TEST(CommandLine, TheFileIsTakenAsAnAbsolutePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("styles"));
    QFile style(dir.path() + "/styles/a.vef");
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.close();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const std::string root = QDir::currentPath().toStdString();
    const std::pair<QString, std::string> cases[] = {
        {"styles/a.vef", root + "/styles/a.vef"},
        {"./styles/../styles/a.vef", root + "/styles/a.vef"},
        {QString::fromStdString(root) + "/styles/a.vef", root + "/styles/a.vef"},
        {"styles/missing.vef", ""},
        {"", ""},
    };
    for (const auto& [file, expected] : cases) EXPECT_EQ(CommandLineStyleFile(file), expected) << file.toStdString();
    QDir::setCurrent(before);
}

// Forwards every event of the program to the splash window first.
struct SplashFilter : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        return CSplashWnd::FilterAppMessage(watched, event);
    }
};

TEST(Splash, ShownOnlyWhenEnabledAndOnlyOnce) {
    CSplashWnd::EnableSplash(false);
    ShowSplash(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    CSplashWnd::EnableSplash(true);
    ShowSplash(nullptr);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(358, 206));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->Timer().interval(), 1500);
    EXPECT_TRUE(splash->Timer().isSingleShot());
    EXPECT_TRUE(splash->Timer().isActive());
    ShowSplash(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), splash);
    splash->OnTimer();
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    CSplashWnd::EnableSplash(false);
}

TEST(Splash, AKeyOrClickClosesItAndIsSwallowed) {
    SplashFilter filter;
    qApp->installEventFilter(&filter);
    QPushButton button("Generate");
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    CSplashWnd::EnableSplash(true);

    ShowSplash(&button);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(clicks, 0) << "the click that closed the splash does not press the button";
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    ShowSplash(&button);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(clicks, 1) << "the key that closed the splash does not reach the button";

    CSplashWnd::EnableSplash(false);
    qApp->removeEventFilter(&filter);
}

// A temporary home for the program: its settings and its instance socket.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.path().toUtf8());
        name = InstanceServerName();
    }
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        qputenv("TMPDIR", oldTmp);
    }

    static void Prepare(QProcess& program, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("VE_DRIVE_ROOT");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void StartProgram(const QStringList& arguments = {"-nosplash"}) {
        Prepare(process, dir.path());
        process.start(VE_PROGRAM, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Asks the copy that listens, once it does, to close; NoneRunning when
    // no copy listened before `running` said none runs any more.
    HandOver CloseListeningCopy(const std::function<bool()>& running) {
        for (int attempt = 0; attempt < 1200 && running(); ++attempt) {
            const HandOver result = CloseRunningCopy(name, 30000);
            if (result != HandOver::NoneRunning) return result;
            QThread::msleep(50);
        }
        return HandOver::NoneRunning;
    }

    // Serves events until the program ends (a safety bound only).
    void WaitForProgramEnd() {
        if (process.state() == QProcess::NotRunning) return;
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QString ConfigPath() const { return dir.path() + "/config/Tobrind/velmora47config.cfg"; }

    QTemporaryDir dir;
    QByteArray oldTmp;
    QString name;
    QProcess process;
};

TEST_F(HandOverTest, NoRunningCopyMeansStart) { EXPECT_EQ(CloseRunningCopy(name, 1000), HandOver::NoneRunning); }

TEST_F(HandOverTest, WhenTheRunningCopyStaysTheNewOneExitsQuietly) {
    int requests = 0;
    CInstanceServer running([&] {
        ++requests;
        return false;  // its user cancelled the save question
    });
    ASSERT_TRUE(running.Listen(name));
    StartProgram();
    WaitForProgramEnd();
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(QFile::exists(ConfigPath())) << "the new copy never opened its window";
}

TEST_F(HandOverTest, TheRunningCopyClosesAndTheNewOneTakesOver) {
    int requests = 0;
    QEventLoop handedOver;
    std::unique_ptr<CInstanceServer> running;
    running = std::make_unique<CInstanceServer>([&] {
        ++requests;
        // This copy ends: its socket goes away once the answer is out.
        QTimer::singleShot(0, [&] {
            running.reset();
            handedOver.quit();
        });
        return true;
    });
    ASSERT_TRUE(running->Listen(name));
    StartProgram();
    QTimer::singleShot(60000, &handedOver, &QEventLoop::quit);  // a safety bound only
    handedOver.exec();
    ASSERT_EQ(running, nullptr) << "the new copy asked this one to close";
    // The new copy starts now that this one has gone, and listens itself.
    const HandOver result = CloseListeningCopy([this] { return process.state() == QProcess::Running; });
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(result, HandOver::Closed) << "the program listened and closed on request";
    WaitForProgramEnd();
    EXPECT_EQ(process.exitCode(), 0);
    QFile config(ConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly)) << "it ran its exit path";
    EXPECT_EQ(config.size(), 3804);
}

// A relative command-line path reaches the recent files (and with them the
// settings) as an absolute one.
TEST_F(HandOverTest, ARelativeCommandLineFileIsOpenedByItsAbsolutePath) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("work/styles"));
    StyleToSave empty;
    empty.width = 32;
    empty.height = 32;
    empty.randomGenerator = 1;
    const std::vector<uint8_t> bytes = BuildStyleFile(empty, 5);
    QFile style(dir.path() + "/work/styles/Sample.vef");
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    style.close();
    process.setWorkingDirectory(dir.path() + "/work");
    StartProgram({"-nosplash", "styles/Sample.vef"});
    EXPECT_EQ(CloseListeningCopy([this] { return process.state() == QProcess::Running; }), HandOver::Closed);
    WaitForProgramEnd();
    QFile config(ConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray record = config.readAll();
    ASSERT_EQ(record.size(), 3804);
    EXPECT_STREQ(record.constData() + 0x014, (dir.path() + "/work/styles/Sample.vef").toLocal8Bit().constData());
}

// Copies started at the same moment hand over to each other until one is
// left: only the copy that holds the name listens, and a live copy's socket
// is never taken away.
TEST_F(HandOverTest, CopiesStartedTogetherLeaveOneRunning) {
    constexpr int kCopies = 4;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        Prepare(*copies.back(), dir.path());
    }
    for (auto& copy : copies) copy->start(VE_PROGRAM, {"-nosplash"});
    for (auto& copy : copies) ASSERT_TRUE(copy->waitForStarted());
    const auto running = [&] {
        int n = 0;
        for (auto& copy : copies) n += copy->state() != QProcess::NotRunning;
        return n;
    };
    // A safety bound only: the hand-overs end as soon as one copy is left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return running() <= 1; }, 60000));
    EXPECT_EQ(running(), 1);
    EXPECT_EQ(CloseListeningCopy([&] { return running() > 0; }), HandOver::Closed) << "the one left listens";
    for (auto& copy : copies) {
        if (copy->state() != QProcess::NotRunning) copy->waitForFinished(30000);
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy->exitCode(), 0);
    }
    QFile config(ConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.size(), 3804);
}

// A socket file left by a copy that died is taken over; one that a live copy
// answers on is left alone.
TEST_F(HandOverTest, OnlyAStaleSocketIsTakenOver) {
    CInstanceServer live([] { return false; });
    ASSERT_TRUE(live.Listen(name));
    CInstanceServer second([] { return false; });
    EXPECT_FALSE(second.Listen(name));
    EXPECT_EQ(AskToCloseFromAThread(name), HandOver::Refused) << "the live copy still answers";
    live.Close();
    // A socket file with nobody behind it, as a copy that died leaves it.
    const QString path = InstanceSocketPath(name);
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(second.Listen(name));
    EXPECT_EQ(AskToCloseFromAThread(name), HandOver::Refused);
}

// A request that arrives before the copy can serve it (its window is not up
// yet, or a box is open) waits, and is served once it can.
TEST_F(HandOverTest, ARequestWaitsUntilTheCopyCanServeIt) {
    int asked = 0, requests = 0;
    bool ready = false;
    CInstanceServer running([&] { return ++requests, false; }, [&] { return ++asked, ready; });
    ASSERT_TRUE(running.Listen(name));
    HandOver result = HandOver::TimedOut;
    std::atomic<bool> answered = false;
    std::thread newCopy([&] {
        result = CloseRunningCopy(name, 20000);
        answered = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked > 0; }, 20000));
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(answered);
    ready = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, 20000));
    newCopy.join();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(result, HandOver::Refused);
}

// The lock is this process's until it lets go; another holder makes it busy.
TEST_F(HandOverTest, TheInstanceLockHasOneHolder) {
    auto first = std::make_unique<CInstanceLock>();
    EXPECT_EQ(first->TryLock(name), CInstanceLock::Result::Taken);
    CInstanceLock second;
    EXPECT_EQ(second.TryLock(name), CInstanceLock::Result::Busy);
    EXPECT_FALSE(second.Held());
    first.reset();
    EXPECT_EQ(second.TryLock(name), CInstanceLock::Result::Taken);
}

// TERM and HUP (a session that logs out, a terminal that closes) end the
// program normally, through its exit path: the settings are written, with
// the style of the command line among the recent files.
TEST_F(HandOverTest, TermAndHupEndTheProgramThroughItsExitPath) {
    StyleToSave empty;
    empty.width = 32;
    empty.height = 32;
    empty.randomGenerator = 1;
    const std::vector<uint8_t> bytes = BuildStyleFile(empty, 5);
    const QString stylePath = dir.path() + "/Signal.vef";
    QFile style(stylePath);
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    style.close();
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(ConfigPath());
        StartProgram({"-nosplash", stylePath});
        // It listens once its start has gone past the signals' set-up (a
        // safety bound only).
        bool listening = false;
        for (int attempt = 0; attempt < 1200 && !listening && process.state() == QProcess::Running; ++attempt) {
            QLocalSocket probe;
            probe.connectToServer(name);
            listening = probe.waitForConnected(1000);
            if (!listening) QThread::msleep(50);
        }
        ASSERT_TRUE(listening);
        ASSERT_EQ(::kill(pid_t(process.processId()), signal), 0);
        WaitForProgramEnd();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        QFile config(ConfigPath());
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        const QByteArray record = config.readAll();
        ASSERT_EQ(record.size(), 3804);
        EXPECT_STREQ(record.constData() + 0x014, stylePath.toLocal8Bit().constData());
    }
}

}  // namespace
