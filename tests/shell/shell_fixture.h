// A main window started in a temporary Windows folder, with the start-up
// checks passing and every message box recorded and answered.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app.h"
#include "config.h"
#include "instance.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "programfiles.h"
#include "render.h"
#include "stylestate.h"

// A new copy's close request to a server of this process: the new copy waits
// in a thread of its own while this thread serves the request.
inline HandOver AskToCloseFromAThread(const QString& name) {
    HandOver result = HandOver::TimedOut;
    std::atomic<bool> answered = false;
    std::thread newCopy([&] {
        result = CloseRunningCopy(name, 30000);
        answered = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, 30000));
    newCopy.join();
    return result;
}

// Runs action on the next modal window that opens (a safety bound only);
// a main window that runs modal itself (`under`) is not the one.
inline void OnNextModal(std::function<void(QWidget*)> action, QWidget* under = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action, under] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == under) modal = nullptr;
        if (modal || ++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            if (modal) action(modal);
        }
    });
    timer->start();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        qunsetenv("VE_DRIVE_ROOT");
        CMainDlg::Checks().hasMmx = [] { return true; };
        CMainDlg::Checks().screenSize = [] { return QSize(1280, 1024); };
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
            calls.push_back(call);
            return answer;
        });
        g_commandLineFile.clear();
    }

    void TearDown() override {
        if (dialog && !dialog->IsEnded() && g_mainWnd == dialog.get()) {
            g_modified = 0;
            dialog->OnCancel();
        }
        dialog.reset();
        platform::SetMessageBoxHook({});
    }

    // Creates and starts the main window; false when start-up refused.
    bool Start() {
        dialog = std::make_unique<CMainDlg>();
        return dialog->Create();
    }

    // Creates the main window and runs it as the program does (modal, see
    // RunMainWindow) until it ends; what the test does in it runs from
    // timers started before.
    void StartModal() {
        dialog = std::make_unique<CMainDlg>();
        RunMainWindow(*dialog);
    }

    // The modal start with body run inside the window's loop once it is up.
    // Afterwards the window takes its exit path unless body has ended it.
    // False when start-up refused or the window never came up (a safety
    // bound only).
    bool RunModal(const std::function<void()>& body) {
        bool ran = false;
        int tries = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool up = MainWindowServesRequests();
            if (!up && ++tries < 3000) return;
            poll.stop();
            if (up) {
                ran = true;
                body();
            }
            if (!dialog->IsEnded()) {
                g_modified = 0;
                dialog->OnCancel();
            }
        });
        poll.start(1);
        StartModal();
        return ran;
    }

    // The main window's control with this id.
    template <class T = QWidget>
    T* Control(int id) const {
        return platform::FindControl<T>(dialog->Client(), id);
    }

    QString ConfigPath() const { return home.path() + "/Tobrind/velmora47config.cfg"; }
    QString HistoryPath() const { return home.path() + "/Tobrind/velmora47folders.txt"; }

    QByteArray ConfigBytes() const {
        QFile file(ConfigPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    void WriteConfig(const ConfigRecord& record) const {
        QDir().mkpath(home.path() + "/Tobrind");
        QFile file(ConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
    }

    QTemporaryDir home;
    std::unique_ptr<CMainDlg> dialog;
    std::vector<platform::MessageBoxCall> calls;
    int answer = platform::kIdOk;
};
