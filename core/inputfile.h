// Reading files that anything may lie under. Only a regular file is opened:
// a pipe, a device or a folder under the name is refused without being
// opened, so that no reader waits on one or reads a device. Each reader
// knows the most it could ever accept and refuses a larger file before it
// reads any of it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileReadResult {
    Ok,
    Missing,     // no such file
    NotRegular,  // a pipe, a device, a folder: anything but a regular file
    Unreadable,  // it exists but cannot be read
    TooLarge,    // larger than the reader could ever accept
};

// open(2) of path (O_CLOEXEC, O_NOCTTY and O_NONBLOCK added to flags) when
// it names a regular file, or is missing and flags create it. -1 otherwise,
// with result telling why.
int OpenRegularFile(const std::string& path, int flags, FileReadResult& result, mode_t mode = 0);

// A regular file open for reading.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    FileReadResult Open(const std::string& path);
    // The file's length when it was opened.
    uint64_t Size() const { return m_size; }
    // Up to count bytes from offset: fewer at the end of the file.
    [[nodiscard]] bool ReadAt(uint64_t offset, size_t count, std::vector<uint8_t>& bytes) const;
    // The whole file when it holds at most maxBytes, TooLarge when it holds
    // more (or grows past that while it is read). bytes is empty on failure.
    FileReadResult ReadAll(uint64_t maxBytes, std::vector<uint8_t>& bytes) const;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

// The whole regular file at path, of at most maxBytes.
[[nodiscard]] FileReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes);
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
