// The program as it runs for its user: the main window started as the
// program starts it (the fixture's StartModal), worked through Qt step by step (the
// driver of the plug-in's window tests: each step waits for the window it
// needs, acts on it and lets the next one follow; a time limit closes every
// window and records a failure).
//
// Keys go to the widget that has the focus, as a keyboard's do, and are sent
// after the step returns, so that a dialog they open runs its loop outside
// the driver's tick.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaObject>
#include <QTest>

#include "shell_fixture.h"
#include "window_driver.h"

class ModalProgramTest : public MainWindowTest {
protected:
    using Step = windowdriver::Step;

    // Runs the program modally while the steps work it; the window ends by
    // the last step or, failing that, by the time limit.
    void RunProgram(std::vector<Step> steps) {
        steps.push_back([this](QWidget*) {
            QMetaObject::invokeMethod(
                dialog.get(),
                [this] {
                    g_modified = 0;
                    dialog->OnCancel();
                },
                Qt::QueuedConnection);
            return true;
        });
        windowdriver::Driver driver(std::move(steps));
        driver.Start();
        StartModal();
        driver.Stop();
        EXPECT_FALSE(driver.TimedOut()) << "a window was still open at the time limit";
        EXPECT_TRUE(driver.Finished()) << "the program ended before every step ran";
    }

    // Runs the command as its menu item does, after the step.
    Step Command(int id) {
        return OnMain([this, id] {
            QAction* action = dialog->Action(id);
            ASSERT_NE(action, nullptr) << id;
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        });
    }

    // A step on the main window while it is the active modal window.
    Step OnMain(std::function<void()> act) {
        return [this, act](QWidget* modal) {
            if (!dialog || modal != dialog.get()) return false;
            act();
            return true;
        };
    }

    // A step on the active modal window once it is a D (and passes `is`).
    template <class D>
    static Step On(std::function<void(D&)> act, std::function<bool(D&)> is = {}) {
        return [act, is](QWidget* modal) {
            auto* d = qobject_cast<D*>(modal);
            if (!d || (is && !is(*d))) return false;
            act(*d);
            return true;
        };
    }

    // A step that waits until the condition holds.
    static Step Until(std::function<bool()> condition) {
        return [condition](QWidget*) { return condition(); };
    }

    // Presses a key where the focus is, after the step.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMetaObject::invokeMethod(
            qApp,
            [key, modifiers] {
                // A window that nothing in has the focus takes the key itself.
                QWidget* target = nullptr;
                if (!QApplication::activePopupWidget() && !QApplication::focusWidget())
                    target = QApplication::activeModalWidget();
                QTest::keyClick(target, key, modifiers);
            },
            Qt::QueuedConnection);
    }

    template <class T = QWidget>
    static T* Find(const QWidget* window, int id) {
        return platform::FindControl<T>(window, id);
    }
};
