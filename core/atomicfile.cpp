#include "atomicfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                         bool* opened) {
    error.clear();
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    auto fail = [&](int err, bool created) {
        error = "Unable to save " + path + ": " + std::strerror(err);
        if (created) ::unlink(temp.c_str());
        return false;
    };
    if (opened) *opened = fd >= 0;
    if (fd < 0) return fail(errno, false);
    // Keep the mode of the file being replaced; a new file gets the usual one.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(err, true);
        }
        done += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err, true);
    }
    if (::close(fd) != 0) return fail(errno, true);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno, true);
    return true;
}
