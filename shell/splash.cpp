#include "splash.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {
CSplashWnd* g_splashWnd = nullptr;
bool g_splashEnabled = false;

constexpr int kSplashMs = 1500;
// How long the splash may take to come on screen before start-up goes on.
constexpr int kExposeWaitMs = 2000;
}  // namespace

void CSplashWnd::EnableSplash(bool enable) { g_splashEnabled = enable; }
bool CSplashWnd::SplashEnabled() { return g_splashEnabled; }
CSplashWnd* CSplashWnd::Current() { return g_splashWnd; }

CSplashWnd::CSplashWnd(const QPixmap& bitmap, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_bitmap(bitmap) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_bitmap.size());
    // Over the owner when it is visible, else on the screen.
    const QRect area = parent && parent->isVisible() ? parent->frameGeometry()
                                                     : QGuiApplication::primaryScreen()->geometry();
    move(area.center() - rect().center());
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSplashMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CSplashWnd::~CSplashWnd() {
    if (g_splashWnd == this) g_splashWnd = nullptr;
}

void ShowSplash(QWidget* parent) {
    if (!g_splashEnabled || g_splashWnd) return;
    const QPixmap bitmap(":/images/splash221.png");
    if (bitmap.isNull()) return;
    CSplashWnd* splash = new CSplashWnd(bitmap, parent);
    g_splashWnd = splash;
    splash->show();
    // The start-up that follows may run long without serving events (the
    // command-line style renders before the main window's loop), so the
    // splash is brought on screen and painted now, and its time runs from
    // here. Input waits for the splash's own filter.
    const QDeadlineTimer deadline(kExposeWaitMs);
    while (g_splashWnd == splash && !(splash->windowHandle() && splash->windowHandle()->isExposed()) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (g_splashWnd != splash) return;
    splash->repaint();
    splash->m_timer.start();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::OnTimer() { HideSplash(); }

void CSplashWnd::HideSplash() {
    CSplashWnd* splash = g_splashWnd;
    if (!splash) return;
    g_splashWnd = nullptr;
    QWidget* owner = splash->parentWidget();
    splash->m_timer.stop();
    splash->close();  // deletes itself
    if (owner && owner->isVisible()) owner->repaint();
}

bool CSplashWnd::FilterAppMessage(QObject* watched, QEvent* event) {
    (void)watched;
    if (!g_splashWnd) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Keep the key from the program's shortcuts; its key press
            // closes the splash next.
            event->accept();
            return true;
        case QEvent::KeyPress:
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) return false;
            break;
        }
        default:
            return false;
    }
    HideSplash();
    return true;
}
