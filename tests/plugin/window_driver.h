// Drives the plug-in's modal windows through Qt while a host call blocks in
// them: each step waits for the widget it needs (the active modal widget),
// acts on it by control names ("id<N>") and queued clicks, and the next step
// follows. A time limit closes every window and records a failure, so a
// stray modal window ends the call instead of hanging the test.
//
// The process has no Qt application of its own: the plug-in creates it on
// the first call, and the driver starts as soon as it exists.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace windowdriver {

// A step gets the active modal widget (or null) and returns true when done.
using Step = std::function<bool(QWidget* modal)>;

class Driver {
public:
    static constexpr int kTimeLimitMs = 30000;

    explicit Driver(std::vector<Step> steps) : m_steps(std::move(steps)) {}
    ~Driver() { Stop(); }

    // Before the host call.
    void Start() {
        m_stopping = false;
        if (QCoreApplication::instance()) {
            Arm();
            return;
        }
        // The plug-in creates the application during the call: arm from its thread.
        m_waiter = std::thread([this] {
            while (!m_stopping && !QCoreApplication::instance()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!m_stopping)
                QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { Arm(); }, Qt::QueuedConnection);
        });
    }
    // After the host call.
    void Stop() {
        m_stopping = true;
        if (m_waiter.joinable()) m_waiter.join();
        delete m_timer;
        m_timer = nullptr;
    }

    bool Finished() const { return m_next == m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }
    // Modal widgets seen while stepping (0 when no window ever opened).
    int ModalWidgetsSeen() const { return m_modalsSeen; }

private:
    void Arm() {
        if (m_timer) return;
        m_clock.start();
        m_timer = new QTimer;
        QObject::connect(m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer->start(5);
    }

    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) m_modalsSeen = 1;
        if (m_clock.elapsed() > kTimeLimitMs) {
            m_timedOut = true;
            CloseEverything();
            return;
        }
        if (m_next < m_steps.size() && m_steps[m_next](modal)) ++m_next;
    }

    static void CloseEverything() {
        // Closing one window may delete others (a dialog's own children).
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows) {
            if (!w || !w->isVisible()) continue;
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        }
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    std::thread m_waiter;
    std::atomic<bool> m_stopping = false;
    bool m_timedOut = false;
    int m_modalsSeen = 0;
};

// The control named id<N> of a widget.
template <class T = QWidget>
T* Control(QWidget* widget, int id) {
    return widget ? widget->findChild<T*>(QString("id%1").arg(id)) : nullptr;
}

// The plug-in's main window when it is the active modal widget.
inline QWidget* MainWindow(QWidget* modal) {
    return modal && modal->windowTitle().startsWith("Velmora Plug-in") ? modal : nullptr;
}

// A step that acts on the plug-in's main window once it is the active modal
// widget.
inline Step OnMain(std::function<void(QWidget* main)> act) {
    return [act](QWidget* modal) {
        QWidget* main = MainWindow(modal);
        if (!main) return false;
        act(main);
        return true;
    };
}

// Clicks after the step returns, so that a dialog the click opens runs its
// loop outside the driver's tick.
inline void QueuedClick(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// Answers a file dialog after the step: a path is chosen and accepted, an
// empty one cancels.
inline void AnswerFileDialog(QFileDialog& dialog, const QString& path) {
    if (path.isEmpty()) {
        QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    dialog.setDirectory(QFileInfo(path).absolutePath());
    dialog.selectFile(QFileInfo(path).fileName());
    QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
}

// A step on the file dialog that act takes: act returns false while the
// active dialog is not the one or not ready yet, and answers the one it
// takes. The step ends when that dialog is gone (its command has gone on by
// then).
inline Step OnFileDialog(std::function<bool(QFileDialog&)> act) {
    auto taken = std::make_shared<QPointer<QFileDialog>>();
    auto done = std::make_shared<bool>(false);
    return [act, taken, done](QWidget* modal) {
        if (*done) return taken->isNull() || !(*taken)->isVisible();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !act(*dialog)) return false;
        *taken = dialog;
        *done = true;
        return false;
    };
}

}  // namespace windowdriver
