// Writing a file so that a failure never leaves it half-written.
//
// The bytes go to a temporary file beside the file that path names (links
// followed, so that a link keeps pointing at it), which is flushed to the
// disk and then renamed into place; an old file stays whole until then and
// the new one takes its mode. A target the user may not write, or one that
// is not a regular file (a pipe, a device, a folder), is refused before
// anything is written, as is a loop of links.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Abandon(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary file for path. False with the reason in reason
    // ("Permission denied") when the target is refused or the temporary file
    // cannot be made.
    [[nodiscard]] bool Create(const std::string& path, std::string& reason);
    // The temporary file, open for writing; null unless created.
    std::FILE* Stream() const { return m_file; }
    bool IsOpen() const { return m_file != nullptr; }
    // Flushes the data to the disk, closes the file and renames it into
    // place. On failure (reason as for Create) the temporary file is removed.
    [[nodiscard]] bool Commit(std::string& reason);
    // Closes and removes the temporary file.
    void Abandon();
    const std::string& TemporaryPath() const { return m_temp; }

private:
    bool Fail(int err, std::string& reason);

    std::FILE* m_file = nullptr;
    std::string m_target, m_temp;
};

// Writes bytes to path through an AtomicFile; on failure the old file stays
// whole and error holds "Unable to save <path>: <reason>". opened, when given, tells whether the
// temporary file could be created (a failure after that is one of writing).
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                                       bool* opened = nullptr);
