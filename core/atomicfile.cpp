#include "atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The file that opening path for writing would write: symbolic links are
// followed (a relative link from the link's own folder), as far as they
// lead; a dangling link names the file it would create. False with errno
// set after too many links or an unreadable one.
bool ResolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) >= link.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        if (link.empty()) {
            errno = ENOENT;
            return false;
        }
        if (link.front() == '/') {
            target = link;
        } else {
            const size_t slash = target.find_last_of('/');
            target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
    }
}

}  // namespace

bool AtomicFile::Fail(int err, std::string& reason) {
    reason = std::strerror(err);
    Abandon();
    return false;
}

bool AtomicFile::Create(const std::string& path, std::string& reason) {
    Abandon();
    reason.clear();
    // The file is replaced where it really lies, so that a link keeps
    // pointing at it.
    if (!ResolveLinks(path, m_target)) return Fail(errno, reason);
    // An existing file keeps its mode, and one the user may not write is
    // refused as opening it for writing would be; a new file gets the usual
    // mode. A pipe, a device or a folder is never replaced by a file.
    struct stat st {};
    mode_t mode;
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(EISDIR, reason);
        if (!S_ISREG(st.st_mode)) {
            reason = "it is not a regular file";
            return false;
        }
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno, reason);
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temp = m_target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Fail(errno, reason);
    m_temp = temp;
    if (::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(err, reason);
    }
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        const int err = errno;
        ::close(fd);
        return Fail(err, reason);
    }
    return true;
}

bool AtomicFile::Commit(std::string& reason) {
    reason.clear();
    if (!m_file) return Fail(EBADF, reason);
    // The data reaches the disk before the name does, so a crash leaves the
    // old file or the whole new one.
    if (std::fflush(m_file) != 0 || ::fsync(::fileno(m_file)) != 0) return Fail(errno, reason);
    const int closed = std::fclose(m_file);
    m_file = nullptr;
    if (closed != 0) return Fail(errno, reason);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) return Fail(errno, reason);
    m_temp.clear();
    return true;
}

void AtomicFile::Abandon() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                         bool* opened) {
    AtomicFile file;
    std::string reason;
    const bool created = file.Create(path, reason);
    if (opened) *opened = created;
    errno = 0;
    if (created && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size())
        reason = std::strerror(errno ? errno : EIO);
    else if (created && file.Commit(reason))
        return true;
    error = "Unable to save " + path + ": " + reason;
    return false;
}
