// The program's own GIF reader and writer.
//
// GIFRead decodes the first image of a GIF87a or GIF89a file (extensions
// skipped, interlaced or not) into width x height x 3 bytes of red, green and
// blue, rows top-down. WriteGif writes one GIF87a image from colour indices
// with a 256-entry global colour table, LZW of 9 to 12 bits. Both keep their
// error text in the reader object ("No Error" until something goes wrong).
//
// Whatever the input, decoding stays inside its tables: a code past the
// next free entry, or a table code with no string before it, ends the image
// data; pixels not reached keep colour index 0; colour indices past the
// file's table are black. The declared size goes through the image store's
// limits and memory budget before the picture is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zeroedblock.h"

// Where GIFRead takes its bytes from.
class GifByteStream {
public:
    virtual ~GifByteStream() = default;
    // Reads up to n bytes into dst; returns how many were read (fewer only at the end).
    virtual size_t Read(uint8_t* dst, size_t n) = 0;
};

class GifMemoryStream : public GifByteStream {
public:
    explicit GifMemoryStream(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    size_t Read(uint8_t* dst, size_t n) override;

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

class CGifReader {
public:
    // The first image of the file at path; empty after an error (see ErrorText).
    ZeroedBlock GIFRead(const std::string& path, int32_t& width, int32_t& height);
    // The same over any byte stream; name stands for the path in the messages.
    ZeroedBlock GIFRead(GifByteStream& in, const std::string& name, int32_t& width, int32_t& height);

    // Writes width x height colour indices (rows top-down) as a GIF87a file
    // through a temporary file renamed into place. False on failure, with the
    // reason in ErrorText; the file at path is then left as it was.
    [[nodiscard]] bool WriteGif(const uint8_t* indices, const std::string& path, int width, int height, int background,
                  const int32_t red[256], const int32_t green[256], const int32_t blue[256]);

    const std::string& ErrorText() const { return m_errorText; }

private:
    std::string m_errorText = "No Error";
};

// The bytes WriteGif writes, or an empty vector (with the reason in error)
// when the size is outside 1..65535 on either side or memory runs out.
std::vector<uint8_t> EncodeGif(const uint8_t* indices, int width, int height, int background,
                               const int32_t red[256], const int32_t green[256], const int32_t blue[256],
                               std::string& error);
