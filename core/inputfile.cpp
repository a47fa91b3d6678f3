/*
 * Opens only regular files and reads them by offset with pread. OpenRegularFile looks at the name
 * with stat, opens it non-blocking, then checks the open descriptor again, so a name replaced
 * between the two looks is still refused. InputFile::Open builds on it and records the file's
 * length, which ReadAll compares with its limit before reading anything. The InputFile owns the
 * descriptor and closes it when it is reopened or destroyed; ReadWholeFile opens, reads and closes
 * in one call.
 */
#include "inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

// ENOTDIR counts as missing: a component of the path that is a file rather than a folder means no
// file lies at that name.
FileReadResult ResultOf(int err) {
    return err == ENOENT || err == ENOTDIR ? FileReadResult::Missing : FileReadResult::Unreadable;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, FileReadResult& result, mode_t mode) {
    result = FileReadResult::Ok;
    struct stat st {};
    // Looked at before it is opened: opening a device alone can do things.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            result = FileReadResult::NotRegular;
            return -1;
        }
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        result = ResultOf(errno);
        return -1;
    }
    // Non-blocking, should a pipe take the name's place in between.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) {
        result = ResultOf(errno);
        return -1;
    }
    // Checked again on the descriptor itself, since whatever was looked at by name may not be what
    // open reached.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result = FileReadResult::NotRegular;
        return -1;
    }
    return fd;
}

InputFile::~InputFile() {
    if (m_fd >= 0) ::close(m_fd);
}

FileReadResult InputFile::Open(const std::string& path) {
    // Reopening closes the earlier descriptor first, and m_size is reset so that a failed open
    // leaves Size at 0.
    if (m_fd >= 0) ::close(m_fd);
    m_size = 0;
    FileReadResult result;
    m_fd = OpenRegularFile(path, O_RDONLY, result);
    if (m_fd < 0) return result;
    struct stat st {};
    // The length comes from the open descriptor, so it belongs to the very file that will be read.
    if (::fstat(m_fd, &st) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return FileReadResult::Unreadable;
    }
    m_size = static_cast<uint64_t>(st.st_size);
    return FileReadResult::Ok;
}

bool InputFile::ReadAt(uint64_t offset, size_t count, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (m_fd < 0) return false;
    bytes.resize(count);
    size_t got = 0;
    // pread may return fewer bytes than asked, so it loops; EINTR retries, and a zero read is the
    // end of the file. For example, count 100 at offset 950 of a 1000-byte file gives 50 bytes and
    // true.
    while (got < count) {
        const ssize_t n = ::pread(m_fd, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return true;
}

FileReadResult InputFile::ReadAll(uint64_t maxBytes, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (m_fd < 0) return FileReadResult::Unreadable;
    if (m_size > maxBytes) return FileReadResult::TooLarge;
    std::vector<uint8_t> read;
    try {
        // Reserves the length seen at open; reading goes on until pread returns 0, so the result
        // follows the file as it is now.
        read.reserve(static_cast<size_t>(m_size));
        uint8_t chunk[65536];
        for (;;) {
            // The offset is the count of bytes read so far, so each chunk continues where the last
            // ended.
            const ssize_t n = ::pread(m_fd, chunk, sizeof chunk, static_cast<off_t>(read.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return FileReadResult::Unreadable;
            if (n == 0) break;
            // The file grew while it was read.
            if (read.size() + static_cast<size_t>(n) > maxBytes) return FileReadResult::TooLarge;
            read.insert(read.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        // More than this computer can hold.
        return FileReadResult::TooLarge;
    }
    bytes = std::move(read);
    return FileReadResult::Ok;
}

FileReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes) {
    bytes.clear();
    InputFile file;
    const FileReadResult opened = file.Open(path);
    return opened == FileReadResult::Ok ? file.ReadAll(maxBytes, bytes) : opened;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    return ReadWholeFile(path, bytes, UINT64_MAX) == FileReadResult::Ok;
}
