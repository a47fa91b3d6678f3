// The splash window on a managed X desktop: once the main window has been
// created, the splash picture is on the screen, before start-up goes on with
// work that serves no events (the command-line style renders). A window
// manager maps new windows itself, later than the program asks, so a picture
// painted before that is lost. The test runs its own
// virtual display with a window manager, and is skipped, saying so, where
// Xvfb or openbox is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "mainwindow.h"
#include "splash.h"

namespace {

std::string g_skipReason;

TEST(SplashOnScreen, TheMainWindowBeingCreatedLeavesThePictureOnTheScreen) {
    if (!qApp) GTEST_SKIP() << g_skipReason;
    CSplashWnd::EnableSplash(true);
    // The main window shows the splash while it is being created; start-up
    // then goes on without serving events.
    CMainDlg owner;
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->windowHandle(), nullptr);
    EXPECT_TRUE(splash->windowHandle()->isExposed());
    EXPECT_TRUE(splash->Timer().isActive()) << "its time runs from now";
    // No event has been served since ShowSplash returned: the screen shows
    // what it shows while start-up works.
    const QRect area = splash->geometry();
    const QImage shown = splash->screen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage bitmap = QImage(":/images/splash221.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), bitmap.size());
    int same = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) same += shown.pixel(x, y) == bitmap.pixel(x, y);
    EXPECT_GE(same, bitmap.width() * bitmap.height() * 99 / 100) << "pixels of the splash on the screen";
    CSplashWnd::HideSplash();
    CSplashWnd::EnableSplash(false);
}

// A child process of the test, ended with it.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) ::close(fd);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Starts Xvfb on a free display and openbox on it; the display's name, or
// empty with the reason in g_skipReason.
std::string StartDesktop(Child& server, Child& manager, const QString& marker) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return g_skipReason = "no pipe", "";
    server.pid = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x1024x24",
                        "-nolisten", "tcp"},
                       pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    if (number.empty()) return g_skipReason = "Xvfb could not be started", "";
    const std::string display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("XAUTHORITY");
    manager.pid = Spawn({"openbox", "--startup", "touch " + marker.toStdString()});
    // The window manager has started once it has run its start-up command
    // (a safety bound only).
    for (int i = 0; i < 1000 && !QFile::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!QFile::exists(marker)) return g_skipReason = "openbox could not be started", "";
    return display;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Child server, manager;
    std::unique_ptr<QApplication> app;
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    QTemporaryDir work;
    if (listing) {
        // Test discovery needs no display.
    } else if (::system("command -v Xvfb >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1") != 0) {
        g_skipReason = "Xvfb and openbox are needed (scripts/install-deps.sh installs them)";
    } else if (!StartDesktop(server, manager, work.filePath("started")).empty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        app = std::make_unique<QApplication>(argc, argv);
        CMainApp::InitResources();
    }
    const int result = RUN_ALL_TESTS();
    app.reset();
    return result;
}
