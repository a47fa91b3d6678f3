/*
 * Plays one video file in a top-level window and carries the Play File command that opens it. Open
 * builds the window and Load decodes the first frame. After that, Play, Pause, Stop and SeekTo
 * move the reader; ShowNext decodes into m_pixels, and ShowPosition updates the buttons, slider
 * and frame text. While playing, the timer calls Tick, which works out from the clock which frames
 * have fallen due.
 */
#include "videoplayer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "commands.h"
#include "dialog.h"
#include "messagebox.h"
#include "videofile.h"
#include "windowport.h"

namespace {

// A clock installed here replaces the elapsed timer for every player.
CVideoPlayerWnd::Clock& TheClock() {
    static CVideoPlayerWnd::Clock clock;
    return clock;
}

int64_t Now() {
    if (TheClock()) return TheClock()();
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

// The picture, scaled down (never up) to the widget.
class PictureView : public QWidget {
public:
    PictureView(const QImage& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // drawImage into rect() stretches the picture to the widget, whose fixed size Load has
        // already chosen with the picture's aspect.
        if (!m_picture.isNull()) painter.drawImage(rect(), m_picture);
    }

private:
    // A reference to the window's m_picture, so each new frame assigned there is painted without
    // telling the view.
    const QImage& m_picture;
};

const CommandRow<CVideoPlayback> kCommands[] = {
    {cmd::PlayFile, [](CVideoPlayback& p) { p.OnPlayFile(); }},
};

}  // namespace

void CVideoPlayerWnd::SetClock(Clock clock) { TheClock() = std::move(clock); }

CVideoPlayerWnd::CVideoPlayerWnd(const QString& path) : QWidget(nullptr, Qt::Window), m_path(path) {
    // The window deletes itself when closed and has no parent, so the main window does not own it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CVideoPlayerWnd"));
    setWindowTitle(QFileInfo(path).fileName());
    m_view = new PictureView(m_picture, this);
    platform::SetControlId(m_view, kPictureId);
    m_play = new QPushButton(QStringLiteral("Play"), this);
    platform::SetControlId(m_play, kPlayId);
    auto* stop = new QPushButton(QStringLiteral("Stop"), this);
    platform::SetControlId(stop, kStopId);
    m_position = new QSlider(Qt::Horizontal, this);
    platform::SetControlId(m_position, kPositionId);
    m_frameText = new QLabel(this);
    platform::SetControlId(m_frameText, kFrameTextId);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_play);
    bar->addWidget(stop);
    bar->addWidget(m_position, 1);
    bar->addWidget(m_frameText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_view, 1);
    layout->addLayout(bar);
    connect(m_play, &QPushButton::clicked, this, [this] { m_playing ? Pause() : Play(); });
    connect(stop, &QPushButton::clicked, this, [this] { Stop(); });
    // A drag, a click beside the handle, a key or the wheel: the picture
    // follows the slider.
    connect(m_position, &QSlider::actionTriggered, this, [this] { SeekTo(m_position->sliderPosition()); });
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

CVideoPlayerWnd* CVideoPlayerWnd::Open(const QString& path, QWidget* messageParent) {
    auto* window = new CVideoPlayerWnd(path);
    QString error;
    if (!window->Load(error)) {
        delete window;
        platform::MessageBox(messageParent, "Unable to play " + path + ": " + error, QStringLiteral("Error"),
                             platform::MsgIcon::Exclamation);
        return nullptr;
    }
    window->show();
    return window;
}

bool CVideoPlayerWnd::Load(QString& error) {
    std::string text;
    if (!m_reader.Open(m_path.toStdString(), text)) {
        error = QString::fromStdString(text);
        return false;
    }
    int64_t index = 0;
    const VideoReader::Result first = m_reader.Next(m_pixels, index, text);
    if (first != VideoReader::Result::Frame) {
        error = first == VideoReader::Result::End ? QStringLiteral("The video holds no frame.")
                                                  : QString::fromStdString(text);
        return false;
    }
    // The QImage wraps m_pixels without copying, so it is rebuilt after every decode.
    m_picture = QImage(reinterpret_cast<const uchar*>(m_pixels.data()), m_reader.Width(), m_reader.Height(),
                       QImage::Format_RGB32);
    m_shown = index;
    // The slider runs from 0 to the last frame index, kept within int; a count of 0 or less gives
    // a range of 0 to 0.
    m_position->setRange(0, int(std::max<int64_t>(0, std::min<int64_t>(m_reader.FrameCount() - 1, INT32_MAX))));
    // The picture at its own size, within the screen.
    QSize size(m_reader.Width(), m_reader.Height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 3 / 4).expandedTo(QSize(1, 1));
    // Bounding each side alone can change the aspect. With 800 by 600 available, a 1000 by 200
    // video is bounded to 600 by 200, whose ratio differs, so it is scaled to 600 by 120.
    if (size.width() * m_reader.Height() != size.height() * m_reader.Width())
        size = QSize(m_reader.Width(), m_reader.Height()).scaled(size, Qt::KeepAspectRatio);
    m_view->setFixedSize(size.expandedTo(QSize(1, 1)));
    // The timer runs at half a frame's period, so Tick checks twice per frame: 25 frames per
    // second gives 20 ms.
    m_timer.setInterval(std::max(1, int(500 / m_reader.FramesPerSecond())));
    ShowPosition();
    return true;
}

void CVideoPlayerWnd::Fail(const std::string& error) {
    // Playing stops before the modal message, so the timer does not tick beneath it.
    Pause();
    platform::MessageBox(this, "Unable to play " + m_path + ": " + QString::fromStdString(error),
                         QStringLiteral("Error"), platform::MsgIcon::Exclamation);
}

bool CVideoPlayerWnd::ShowNext() {
    std::string error;
    int64_t index = 0;
    switch (m_reader.Next(m_pixels, index, error)) {
        case VideoReader::Result::Frame:
            m_picture = QImage(reinterpret_cast<const uchar*>(m_pixels.data()), m_reader.Width(), m_reader.Height(),
                               QImage::Format_RGB32);
            m_shown = index;
            return true;
        case VideoReader::Result::End:
            Pause();
            return false;
        case VideoReader::Result::Error:
            Fail(error);
            return false;
    }
    return false;
}

void CVideoPlayerWnd::ShowPosition() {
    const int64_t count = m_reader.FrameCount();
    // m_shown counts from 0, so frame 0 of 120 reads 1 / 120; with an unknown count only the
    // number is shown.
    m_frameText->setText(count > 0 ? QString("%1 / %2").arg(m_shown + 1).arg(count) : QString::number(m_shown + 1));
    // While the user holds the handle, the slider is left where the user put it.
    if (!m_position->isSliderDown()) m_position->setValue(int(std::clamp<int64_t>(m_shown, 0, INT32_MAX)));
    m_play->setText(m_playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_view->update();
}

void CVideoPlayerWnd::Play() {
    if (m_playing) return;
    // At the end the video starts again.
    const int64_t count = m_reader.FrameCount();
    // Playing from the last frame seeks to frame 0 first; a count of 0 or less skips this.
    if (count > 0 && m_shown >= count - 1) {
        SeekTo(0);
    }
    m_playing = true;
    m_startTime = Now();
    m_startFrame = m_shown;
    m_timer.start();
    ShowPosition();
}

void CVideoPlayerWnd::Pause() {
    m_playing = false;
    m_timer.stop();
    ShowPosition();
}

void CVideoPlayerWnd::Stop() {
    Pause();
    SeekTo(0);
}

void CVideoPlayerWnd::SeekTo(int64_t frame) {
    std::string error;
    if (!m_reader.Seek(frame, error)) {
        Fail(error);
        return;
    }
    // After a seek the next decoded frame is the target, so m_shown is set one before it until
    // ShowNext stores the reader's index.
    m_shown = frame - 1;
    if (ShowNext()) {
        // The clock restarts at the frame reached, so Tick counts due frames from it.
        m_startTime = Now();
        m_startFrame = m_shown;
    }
    ShowPosition();
}

void CVideoPlayerWnd::Tick() {
    if (!m_playing) return;
    // These are the frames due since the start point. From frame 10, 400 ms at 25 frames per
    // second gives 10 + 10 = 20.
    const int64_t due = m_startFrame + int64_t(double(Now() - m_startTime) * m_reader.FramesPerSecond() / 1000.0);
    bool shown = false;
    // Every frame up to the due one is decoded, but only the last is painted, since ShowPosition
    // runs once after the loop.
    while (m_playing && m_shown < due)
        if (!ShowNext()) break;
        else shown = true;
    if (shown || !m_playing) ShowPosition();
}

// ------------------------------------------------------------ the feature

bool CVideoPlayback::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CVideoPlayback::OnPlayFile() {
    const QString path = AskVideoPath(m_port, true);
    if (path.isEmpty()) return;
    CVideoPlayerWnd::Open(path, &m_port.Window());
}
