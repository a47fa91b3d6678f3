// Every file the program writes reaches the disk before it takes its name:
// the writers' calls to fsync and rename are watched (this test program
// puts its own fsync and rename in front of the C library's, which they
// pass on), so the order is seen, not guessed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "videorecording.h"

namespace fs = std::filesystem;

namespace {

bool g_watching = false;
std::vector<std::string> g_calls;

std::string PathOf(int fd) {
    char path[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

extern "C" int fsync(int fd) {
    if (g_watching) g_calls.push_back("fsync " + PathOf(fd));
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    if (g_watching) g_calls.push_back("rename " + std::string(from) + " " + to);
    return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

class FlushTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/ve_flush_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
        g_calls.clear();
        g_watching = true;
    }
    void TearDown() override {
        g_watching = false;
        fs::remove_all(dir);
    }
    // The calls seen, each temporary name given as "<temp>".
    std::vector<std::string> Calls(const std::string& temp) const {
        std::vector<std::string> calls = g_calls;
        for (std::string& c : calls)
            for (size_t at; (at = c.find(temp)) != std::string::npos;) c.replace(at, temp.size(), "<temp>");
        return calls;
    }
    std::string dir;
};

TEST_F(FlushTest, AWholeFileIsSyncedBeforeTheRename) {
    const std::string path = dir + "/style.vef";
    AtomicFile file;
    std::string reason;
    ASSERT_TRUE(file.Create(path, reason)) << reason;
    const std::string temp = file.TemporaryPath();
    ASSERT_FALSE(temp.empty());
    ASSERT_EQ(std::fputs("style", file.Stream()), 1);
    ASSERT_TRUE(file.Commit(reason)) << reason;
    EXPECT_EQ(Calls(temp), (std::vector<std::string>{"fsync <temp>", "rename <temp> " + path}));
}

TEST_F(FlushTest, AVideoIsSyncedBeforeTheRename) {
    const std::string path = dir + "/video.avi";
    VideoRecording rec;
    std::string error;
    ASSERT_EQ(rec.Start(path, 4, 4, 25, VideoCompressors().front(), 90, error), VideoRecording::Failure::None)
        << error;
    const std::string temp = rec.TemporaryPath();
    const std::vector<uint8_t> frame(AviRowSize(AviFrameWidth(4)) * 4, 7);
    ASSERT_TRUE(rec.WriteFrame(frame.data(), frame.size(), error)) << error;
    EXPECT_TRUE(g_calls.empty()) << "nothing is put in place before Stop";
    ASSERT_TRUE(rec.Finish(error)) << error;
    EXPECT_EQ(Calls(temp), (std::vector<std::string>{"fsync <temp>", "rename <temp> " + path}));
    EXPECT_TRUE(fs::is_regular_file(path));
}

}  // namespace
