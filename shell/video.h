// Animation > Start Record to File and Stop Record (CVideoRecorder): every
// render between them becomes one key frame of an AVI file.
//
// Start Record asks for the file, then for the compressor, before any file
// is touched; the video is written to a temporary file beside the chosen
// one and renamed into place at Stop (or at the exit path), so a Cancel or a
// failure keeps an older file of that name. While recording, Start Record
// and every command that would give the canvas another size or style are
// grey, and the frame keeps the size of the canvas at Start. The first frame
// that cannot be written, and the frame that would take the file past the
// largest size of an AVI file, stop the recording with a message.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "feature.h"
#include "videooptions.h"
#include "videorecording.h"

class CVideoRecorder : public Feature {
public:
    explicit CVideoRecorder(WindowPort& port);
    ~CVideoRecorder() override;

    bool RunCommand(int id) override;
    void Release() override;

    // Animation > Start Record to File.
    void OnStartRecord();
    // Animation > Stop Record (also after every failing step of Start).
    void OnStopRecord();
    // One frame from the render pass, through the engine's host while the
    // recorder records; false when it was not written.
    bool WriteFrame(const uint8_t* data, size_t bytes);

    VideoRecording& Recording() { return m_recording; }

private:
    // Stops and completes the file; statusText: the count in the status bar.
    void Stop(bool statusText);

    WindowPort& m_port;
    VideoRecording m_recording;
    VideoChoice m_choice;
};
