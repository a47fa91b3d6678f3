// The splash window: its picture (splash221.png) centred over the starting program, closed by
// its 1500 ms timer or by the first key press or mouse click anywhere in the
// program, which it swallows.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class CSplashWnd : public QWidget {
public:
    static void EnableSplash(bool enable);
    static bool SplashEnabled();
    // The splash window, or null.
    static CSplashWnd* Current();
    // True when the event was a key or button press that closed the splash.
    static bool FilterAppMessage(QObject* watched, QEvent* event);
    static void HideSplash();

    const QTimer& Timer() const { return m_timer; }
    // Timer 1 elapsed.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend void ShowSplash(QWidget* parent);
    CSplashWnd(const QPixmap& bitmap, QWidget* parent);
    ~CSplashWnd() override;

    QPixmap m_bitmap;
    QTimer m_timer;  // started once the splash is on screen
};

// Shows the splash window over parent unless the splash is disabled or one
// is shown already, and returns once it is on screen and painted. A missing
// bitmap suppresses the splash.
void ShowSplash(QWidget* parent);
