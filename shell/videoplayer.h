// Animation > Play File (Ctrl+A; the plug-in's build has it without a menu):
// CVideoPlayback asks for a video file and plays it in CVideoPlayerWnd.
//
// The window of Play File: a stand-alone window on one video file that
// shows the file's name, the picture, Play/Pause, Stop and the position
// (a slider and "frame / frames"); it offers no Open command, opens stopped
// on the first frame and lives on its own beside the main window (which
// blocks it not) until the user closes it. Frames are decoded by VideoReader as they fall due on
// the window's clock, so a slow machine skips frames instead of falling
// behind; a decoding error stops the playing and is shown.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "feature.h"
#include "videocodec.h"

class QLabel;
class QPushButton;
class QSlider;

class CVideoPlayerWnd : public QWidget {
    Q_OBJECT
public:
    // Control ids of the window.
    enum : int { kPlayId = 1, kStopId = 2, kPositionId = 3, kFrameTextId = 4, kPictureId = 5 };

    // Opens the file in a new window, shown and stopped on its first frame;
    // null (with the message shown over parent) when the file cannot be
    // played.
    static CVideoPlayerWnd* Open(const QString& path, QWidget* messageParent);

    // The clock of every player, in milliseconds (tests set their own; an
    // empty function restores the real one).
    using Clock = std::function<int64_t()>;
    static void SetClock(Clock clock);

    void Play();
    void Pause();
    // Stops and goes back to the first frame.
    void Stop();
    void SeekTo(int64_t frame);
    // Shows every frame that has fallen due on the clock (the timer calls it).
    void Tick();

    bool Playing() const { return m_playing; }
    // The index of the frame shown (-1 before the first).
    int64_t ShownFrame() const { return m_shown; }
    const QImage& Picture() const { return m_picture; }

private:
    explicit CVideoPlayerWnd(const QString& path);
    bool Load(QString& error);
    // Decodes the next frame; false at the end or on an error (shown).
    bool ShowNext();
    void ShowPosition();
    void Fail(const std::string& error);

    QString m_path;
    VideoReader m_reader;
    std::vector<uint32_t> m_pixels;
    QImage m_picture;
    QTimer m_timer;
    bool m_playing = false;
    int64_t m_shown = -1;
    int64_t m_startFrame = 0;  // the frame due at m_startTime
    int64_t m_startTime = 0;
    QWidget* m_view = nullptr;
    QPushButton* m_play = nullptr;
    QSlider* m_position = nullptr;
    QLabel* m_frameText = nullptr;
};

class CVideoPlayback : public Feature {
public:
    explicit CVideoPlayback(WindowPort& port) : m_port(port) {}
    bool RunCommand(int id) override;
    // Animation > Play File.
    void OnPlayFile();

private:
    WindowPort& m_port;
};
