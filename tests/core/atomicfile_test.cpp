// The whole-file writer keeps what opening the path for writing would mean:
// a file the user may not write is refused, a link is followed and stays a
// link, the replaced file keeps its mode, and only a regular file is ever
// replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "imagefile.h"
#include "specialfiles.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, bytes, error)) << error;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ve_atomic_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The folders are everyone's, so that the ordinary user of
        // testkit::AsOrdinaryUser may create files in them.
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        fs::create_directory(dir_ + "/a");
        fs::create_directory(dir_ + "/b");
        ::chmod((dir_ + "/a").c_str(), 0777);
        ::chmod((dir_ + "/b").c_str(), 0777);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
    const std::vector<uint8_t> old_ = {'o', 'l', 'd'}, new_ = {'n', 'e', 'w', '!'};
};

TEST_F(AtomicFileTest, LinksAreFollowedAndStayLinks) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link (in a/) -> its text
        std::string target;                                       // the file written, under the test folder
        bool exists;                                              // the target is there before the save
    };
    const Case cases[] = {
        {"absolute link", {{"pic.png", "@/b/pic.png"}}, "b/pic.png", true},
        {"relative link", {{"pic.png", "../b/pic.png"}}, "b/pic.png", true},
        {"chain of links", {{"pic.png", "second"}, {"second", "../b/third"}, {"../b/third", "pic.png"}}, "b/pic.png",
         true},
        {"dangling link", {{"pic.png", "../b/new.png"}}, "b/new.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ + "/a");
        fs::remove_all(dir_ + "/b");
        fs::create_directory(dir_ + "/a");
        fs::create_directory(dir_ + "/b");
        const std::string target = dir_ + "/" + c.target;
        if (c.exists) Write(target, old_, 0640);
        for (const auto& [link, text] : c.links) {
            const std::string to = text.front() == '@' ? dir_ + text.substr(1) : text;
            ASSERT_EQ(::symlink(to.c_str(), (dir_ + "/a/" + link).c_str()), 0);
        }
        const std::string path = dir_ + "/a/pic.png";
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, new_, error)) << error;
        EXPECT_EQ(Read(target), new_);
        EXPECT_TRUE(fs::is_symlink(path));
        if (c.exists) {
            EXPECT_EQ(Mode(target), 0640u);
        }
        // Nothing beside the links and the target: no temporary file left.
        EXPECT_EQ(Names(dir_ + "/b").size(), c.links.size() == 3 ? 2u : 1u);
    }

    // A loop of links is refused, naming the path; nothing is created.
    const std::string loop = dir_ + "/a/loop";
    ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(loop, new_, error));
    EXPECT_NE(error.find(loop), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(loop));
}

TEST_F(AtomicFileTest, ReadOnlyFilesAreRefusedAndModesKept) {
    const std::string file = dir_ + "/a/locked.png", link = dir_ + "/a/link.png";
    Write(file, old_, 0444);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    // An ordinary user gets the writer's refusal, through a link too, and for
    // a picture; the file stays as it was.
    const int refused = testkit::AsOrdinaryUser([&] {
        std::string error;
        const uint8_t pixel[4] = {1, 2, 3, 0};
        bool ok = !WriteFileAtomically(file, new_, error) && error == "Unable to save " + file + ": Permission denied";
        bool opened = true;
        ok = ok && !WriteFileAtomically(link, new_, error, &opened) && !opened;
        ok = ok && !SaveImageFile(pixel, 1, 1, link, ImageFileType::Png, error) && error.find(link) != std::string::npos;
        return ok && Read(file) == old_;
    });
    if (refused < 0) {
        GTEST_LOG_(INFO) << "no ordinary user to try the refusal with";
    } else {
        EXPECT_EQ(refused, 1);
    }
    EXPECT_EQ(Read(file), old_);
    EXPECT_EQ(Names(dir_ + "/a"), (std::vector<std::string>{"link.png", "locked.png"}));

    // Whoever may write the file (root even at 0444) replaces it through the
    // link, and it keeps its mode.
    for (const mode_t mode : {mode_t(0444), mode_t(0600), mode_t(0755), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        std::string error;
        const bool writable = ::access(file.c_str(), W_OK) == 0;
        EXPECT_EQ(WriteFileAtomically(link, new_, error), writable) << error;
        EXPECT_EQ(Read(file), writable ? new_ : old_);
        EXPECT_EQ(Mode(file), mode);
        EXPECT_TRUE(fs::is_symlink(link));
        ::chmod(file.c_str(), 0644);
        Write(file, old_, mode);
    }
    EXPECT_EQ(Names(dir_ + "/a"), (std::vector<std::string>{"link.png", "locked.png"}));
}

// A pipe, a device or a folder under the name is never replaced by a
// file, also when a link leads to it; nothing is left beside it.
TEST_F(AtomicFileTest, OnlyRegularFilesAreReplaced) {
    const std::string pipe = dir_ + "/b/pipe", link = dir_ + "/a/link", folder = dir_ + "/b/folder";
    ASSERT_TRUE(testkit::MakeFifo(pipe));
    ASSERT_EQ(::symlink(pipe.c_str(), link.c_str()), 0);
    fs::create_directory(folder);
    std::vector<std::string> targets = {pipe, link, folder};
    // A device of our own (the null device's numbers), where one may be made.
    const std::string device = dir_ + "/b/null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back(device);
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        struct stat before {};
        ASSERT_EQ(::lstat(target.c_str(), &before), 0);
        std::string error;
        bool opened = true;
        EXPECT_FALSE(WriteFileAtomically(target, new_, error, &opened));
        EXPECT_FALSE(opened);
        EXPECT_EQ(error.rfind("Unable to save " + target + ": ", 0), 0u) << error;
        struct stat after {};
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_TRUE(testkit::IsFifo(pipe));
    EXPECT_EQ(Names(dir_ + "/a"), std::vector<std::string>{"link"});
    EXPECT_EQ(Names(dir_ + "/b").size(), targets.size() - 1);
}

}  // namespace
