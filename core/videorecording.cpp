/*
 * Writes a recording as an AVI file, with frames stored whole or compressed one packet each. Start
 * opens the encoder (only when the compressor has a codec id) and then the writer. WriteFrame
 * needs a successful Start, and it checks every frame against the size fixed there. Finish and
 * Abandon hand the file over to the writer.
 */
#include "videorecording.h"

VideoRecording::Failure VideoRecording::Start(const std::string& path, int32_t width, int32_t height, int32_t rate,
                                              const VideoCompressor& compressor, int quality, std::string& error) {
    // Drops any recording still open, along with its temporary file, before the new one replaces
    // its state.
    Abandon();
    error.clear();
    m_path = path;
    AviFormat format;
    format.width = width;
    format.height = height;
    format.frameWidth = AviFrameWidth(width);
    format.rate = rate;
    // WriteFrame takes only frames of exactly m_frameBytes, which is rows of the frame width times
    // the height.
    m_rowBytes = AviRowSize(format.frameWidth);
    m_frameBytes = m_rowBytes * static_cast<size_t>(height);
    m_compressed = compressor.codecId != 0;
    if (m_compressed) {
        // The encoder gets the frame width, not the canvas width, so its rows match m_rowBytes.
        if (!m_encoder.Open(compressor, format.frameWidth, height, quality, error)) return Failure::Compressor;
        format.compression = compressor.fourcc;
        format.handler = compressor.fourcc;
        format.bitCount = m_encoder.BitCount();
        format.extraData = m_encoder.ExtraData();
    }
    bool opened = false;
    // Reports Stream when the file was already created when the writer failed, and File when it
    // was not.
    if (!m_writer.Create(path, format, error, &opened)) return opened ? Failure::Stream : Failure::File;
    return Failure::None;
}

bool VideoRecording::WriteFrame(const uint8_t* data, size_t bytes, std::string& error) {
    if (bytes != m_frameBytes) {
        error = "The frame does not have the size of the video.";
        return false;
    }
    if (!m_compressed) return m_writer.WriteFrame({data, bytes}, error);
    if (!m_encoder.Encode(data, m_rowBytes, m_packet, error)) return false;
    return m_writer.WriteFrame(m_packet, error);
}

bool VideoRecording::Finish(std::string& error) {
    if (!m_writer.IsOpen()) {
        error = "No video is being recorded.";
        return false;
    }
    return m_writer.Finish(error);
}

void VideoRecording::Abandon() { m_writer.Abandon(); }
