/*
 * Carries the Start Record and Stop Record commands and, while recording, takes each rendered
 * frame from the host through a callback it installs on the window port. Start sets the shared
 * g_aviRecording, g_aviFrameWidth and g_aviFrameHeight and resets g_aviFrameCount. Stop clears the
 * flag and the callback before it finishes the file. Stop is reached from Stop Record, from every
 * failing step of Start, from a frame that cannot be written, and from Release.
 */
#include "video.h"

#include <QFileInfo>

#include "commands.h"
#include "config.h"
#include "dialog.h"
#include "imagestore.h"
#include "messagebox.h"
#include "render.h"
#include "settings.h"
#include "text.h"
#include "videofile.h"
#include "windowport.h"

namespace {

using platform::Q;

void ShowStop(WindowPort& port, const QString& text) {
    platform::MessageBox(&port.Window(), text, QStringLiteral("Error..."), platform::MsgIcon::Stop);
}

const CommandRow<CVideoRecorder> kRecorderCommands[] = {
    {cmd::StartRecord, [](CVideoRecorder& r) { r.OnStartRecord(); }},
    {cmd::StopRecord, [](CVideoRecorder& r) { r.OnStopRecord(); }},
};

}  // namespace

// The recorder starts with the first compressor of the list; later choices stay in m_choice from
// one Start to the next.
CVideoRecorder::CVideoRecorder(WindowPort& port) : m_port(port) {
    const std::vector<VideoCompressor> list = VideoCompressors();
    m_choice.compressor = list.front();
}

// The host's callback captures this recorder, so it is removed before the recorder goes.
CVideoRecorder::~CVideoRecorder() { m_port.ForHost().writeVideoFrame = nullptr; }

bool CVideoRecorder::RunCommand(int id) { return RunCommandRow(kRecorderCommands, *this, id); }

void CVideoRecorder::OnStartRecord() {
    // A second Start while recording does nothing.
    if (g_aviRecording) return;
    const QString path = AskVideoPath(m_port, false);
    if (path.isEmpty()) return;
    g_aviFrameCount = 0;
    RememberFolder(kAviFolder, QFileInfo(path).absolutePath().toStdString());
    // The compressor comes first: a Cancel here has touched no file.
    if (!CVideoOptionsDlg::Ask(&m_port.Window(), m_choice)) {
        // No recording is active yet, so this only restores the menu items; with no frame counted
        // it shows no status text.
        OnStopRecord();
        return;
    }
    std::string error;
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    switch (m_recording.Start(path.toStdString(), w, h, g_config.aviFramesPerSecond, m_choice.compressor,
                              m_choice.quality, error)) {
        case VideoRecording::Failure::None:
            break;
        case VideoRecording::Failure::File:
            ShowStop(m_port, QStringLiteral("Can't create AVI file."));
            OnStopRecord();
            return;
        case VideoRecording::Failure::Stream:
            ShowStop(m_port, QStringLiteral("Can't create AVI file stream."));
            OnStopRecord();
            return;
        case VideoRecording::Failure::Compressor:
            ShowStop(m_port,
                     QStringLiteral("Probably the compressor may not work in 24-bits or image has an incorrect size."));
            OnStopRecord();
            return;
    }
    m_port.EnableMenuItem(cmd::StartRecord, false);
    m_port.LockCanvasCommands(true);
    m_port.EnableMenuItem(cmd::StopRecord, true);
    g_aviFrameWidth = AviFrameWidth(w);
    g_aviFrameHeight = h;
    g_aviRecording = 1;
    m_port.ForHost().writeVideoFrame = [this](const uint8_t* data, size_t bytes) { return WriteFrame(data, bytes); };
}

void CVideoRecorder::OnStopRecord() { Stop(true); }

void CVideoRecorder::Stop(bool statusText) {
    // Taken before anything else, so the status text reports the frames counted up to the stop.
    const int32_t frames = g_aviFrameCount;
    g_aviRecording = 0;
    m_port.ForHost().writeVideoFrame = nullptr;
    std::string error;
    // With no active recording (a Start that failed or was cancelled) there is nothing to finish,
    // and it counts as saved.
    const bool saved = !m_recording.Active() || m_recording.Finish(error);
    m_port.EnableMenuItem(cmd::StartRecord, true);
    m_port.LockCanvasCommands(false);
    m_port.EnableMenuItem(cmd::StopRecord, false);
    // A video that could not be completed is reported even at the exit.
    if (!saved)
        ShowStop(m_port, "Unable to save " + Q(m_recording.Path()) + ": " + Q(error));
    else if (statusText && frames >= 1)
        m_port.SetStatusText(QString("Record is completed. Saved %1 frame").arg(frames) + (frames < 2 ? "." : "s."));
}

bool CVideoRecorder::WriteFrame(const uint8_t* data, size_t bytes) {
    if (!m_recording.Active()) return false;
    std::string error;
    if (m_recording.WriteFrame(data, bytes, error)) return true;
    // The frames written so far make a whole video.
    const bool full = m_recording.Full();
    // Stopping before the message clears the callback, so no further frame reaches the recording
    // while the box is open.
    Stop(true);
    if (full)
        ShowStop(m_port, QStringLiteral("The video file has reached the largest size of an AVI file. "
                                        "Recording has stopped."));
    else
        ShowStop(m_port, "Unable to write " + Q(m_recording.Path()) + ": " + Q(error) + " Recording has stopped.");
    return false;
}

void CVideoRecorder::Release() {
    // The exit path completes the video, without the text.
    if (g_aviRecording || m_recording.Active()) Stop(false);
}
