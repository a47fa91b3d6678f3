// Files that are not what a reader or a writer expects, made the way a
// user's system has them: a named pipe (mkfifo), a huge sparse file
// (truncate), how many bytes this process has read so far, which shows
// that a refusal came before the file was read, and an ordinary user for
// tests that a file the user may not write is refused.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

inline bool IsFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A file of size bytes that starts with head and holds no data blocks
// beyond it.
inline bool MakeSparseFile(const std::string& path, uint64_t size, const std::vector<uint8_t>& head = {}) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = head.empty() || ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
    ok = ok && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    return ::close(fd) == 0 && ok;
}

// The bytes every read of this process has taken so far ("rchar").
inline uint64_t BytesReadSoFar() {
    uint64_t value = 0;
    if (std::FILE* f = std::fopen("/proc/self/io", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "rchar:", 6) == 0) value = std::strtoull(line + 6, nullptr, 10);
        std::fclose(f);
    }
    return value;
}

// A read of less than this shows that a file was refused before it was read.
inline constexpr uint64_t kUnreadFileBytes = uint64_t(16) << 20;

// Runs check as an ordinary user: directly when the tests are not run by
// root, else in a child process that has become "nobody". The result is
// check's, or -1 when no ordinary user can be had.
inline int AsOrdinaryUser(const std::function<bool()>& check) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) return check() ? 1 : 0;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace testkit
