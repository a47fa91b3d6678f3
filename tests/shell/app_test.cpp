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
#include <memory>

#include "app.h"
#include "instance.h"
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

    void StartProgram() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("VE_DRIVE_ROOT");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(VE_PROGRAM, {"-nosplash"});
        ASSERT_TRUE(process.waitForStarted());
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
    HandOver result = HandOver::NoneRunning;
    for (int attempt = 0; attempt < 1200 && process.state() == QProcess::Running; ++attempt) {
        result = CloseRunningCopy(name, 30000);
        if (result != HandOver::NoneRunning) break;
        QThread::msleep(50);
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(result, HandOver::Closed) << "the program listened and closed on request";
    WaitForProgramEnd();
    EXPECT_EQ(process.exitCode(), 0);
    QFile config(ConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly)) << "it ran its exit path";
    EXPECT_EQ(config.size(), 3804);
}

}  // namespace
