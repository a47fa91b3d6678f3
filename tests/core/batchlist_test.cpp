// Batch list files: the table of well-formed and damaged files, and the
// file round trip through the writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batchlist.h"
#include "specialfiles.h"

namespace {

namespace fs = std::filesystem;

// A file of the given count followed by the given bytes.
std::vector<uint8_t> ListBytes(int32_t count, const std::string& body) {
    // The count is copied as the machine holds an int32_t, the four bytes the writer puts first;
    // for example ListBytes(2, "a\0b\0"s) is 8 bytes, the count and then the body.
    std::vector<uint8_t> b(4 + body.size());
    std::memcpy(b.data(), &count, 4);
    // The body goes in whole, zero bytes included, which is why callers with embedded zeros pass
    // literals with the s suffix: a plain "a\0b\0" would stop at the first zero.
    std::copy(body.begin(), body.end(), b.begin() + 4);
    return b;
}

using Paths = std::vector<std::string>;

TEST(BatchList, WritesCountThenZeroTerminatedPaths) {
    const Paths two = {"/pictures/a.png", "/other folder/b c.jpg"};
    const std::vector<uint8_t> bytes = BuildBatchList(two);
    // Each path costs its bytes plus one zero, after the four-byte count: 4 + (15 + 1) + (21 + 1)
    // = 42.
    ASSERT_EQ(bytes.size(), 4 + two[0].size() + 1 + two[1].size() + 1);
    // The explicit length 38, which is 15 + 1 + 21 + 1, keeps the embedded zeros that a plain
    // literal would cut at.
    EXPECT_EQ(bytes, ListBytes(2, std::string("/pictures/a.png\0/other folder/b c.jpg\0", 38)));
    EXPECT_EQ(ParseBatchList(bytes), two);
    // An empty list is still four bytes: a count of 0 and nothing after it.
    EXPECT_EQ(BuildBatchList(Paths{}), ListBytes(0, ""));
    // Any byte but zero belongs to a path, as file names on Linux allow.
    const Paths odd = {"\xc3\xa9t\xc3\xa9.png", "line\nbreak.gif", "\xff\x01"};
    EXPECT_EQ(ParseBatchList(BuildBatchList(odd)), odd);
}

// Parsing never fails. It keeps each whole zero-terminated path up to the count, stops at the end
// of the bytes or at a path with no zero after it, and drops empty paths. A negative count or
// fewer than four bytes gives nothing. In "empty paths" the count of 4 takes "", "a", "", "b", of
// which only "a" and "b" are kept.
TEST(BatchList, DamagedFilesGiveThePathsTheyHold) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        Paths paths;
    } cases[] = {
        {"empty file", {}, {}},
        {"three bytes", {2, 0, 0}, {}},
        {"count only", ListBytes(3, ""), {}},
        {"count beyond the file", ListBytes(5, "a\0b\0"s), {"a", "b"}},
        {"huge count", ListBytes(0x7fffffff, "a\0"s), {"a"}},
        {"unterminated last path", ListBytes(2, "a\0bc"s), {"a"}},
        {"unterminated only path", ListBytes(1, "abc"), {}},
        {"negative count", ListBytes(-1, "a\0b\0"s), {}},
        {"most negative count", ListBytes(INT32_MIN, "a\0"s), {}},
        {"zero count with bytes", ListBytes(0, "a\0"s), {}},
        {"bytes after the last path", ListBytes(1, "a\0b\0junk"s), {"a"}},
        {"empty paths", ListBytes(4, "\0a\0\0b\0"s), {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseBatchList(c.file), c.paths);
    }
}

// Add List takes a file only when it holds the paths its count says, and
// says what is wrong with one that does not.
TEST(BatchList, DamagedFilesAreRefusedWithTheReason) {
    using namespace std::string_literals;
    // BatchListDamage judges only the contents, while the file reader also refuses, unread, a file
    // larger than its count allows. So "zero count with bytes" has no damage, yet its six bytes
    // exceed the four that a list of no paths can take.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* damage;     // "" for a whole file
        bool tooLarge = false;  // larger than a list of its count can be: not even read
    } cases[] = {
        {"two paths", ListBytes(2, "a\0b\0"s), ""},
        {"no path", ListBytes(0, ""), ""},
        {"empty paths", ListBytes(4, "\0a\0\0b\0"s), ""},
        {"empty file", {}, "it is too short to hold the count of its paths"},
        {"one byte", {1}, "it is too short to hold the count of its paths"},
        {"three bytes", {2, 0, 0}, "it is too short to hold the count of its paths"},
        {"count only", ListBytes(3, ""), "it ends after 0 of the 3 path(s) its count says"},
        {"count beyond the file", ListBytes(5, "a\0b\0"s), "it ends after 2 of the 5 path(s) its count says"},
        {"huge count", ListBytes(0x7fffffff, "a\0"s), "it ends after 1 of the 2147483647 path(s) its count says"},
        {"unterminated last path", ListBytes(2, "a\0bc"s), "it ends after 1 of the 2 path(s) its count says"},
        {"negative count", ListBytes(-1, "a\0b\0"s), "its count of paths is negative"},
        {"most negative count", ListBytes(INT32_MIN, "a\0"s), "its count of paths is negative"},
        {"zero count with bytes", ListBytes(0, "a\0"s), "", true},
        {"bytes after the last path", ListBytes(1, "a\0b\0junk"s), ""},
    };
    // The process id in the folder name keeps concurrent runs of the test program apart.
    const fs::path dir = fs::temp_directory_path() / ("ve_batchlist_damage_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "list.vbl").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BatchListDamage(c.file), c.damage);
        {
            // The stream lives only in this block, so the bytes are flushed and the file closed
            // before ReadBatchListFile opens it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        }
        // Starting from a non-empty list shows that the reader replaces the list on success and
        // empties it on failure.
        Paths paths = {"stale"};
        std::string error;
        const bool read = ReadBatchListFile(path, paths, error);
        // *c.damage == 0 means the damage text is empty; only such files that are also not too
        // large are read.
        EXPECT_EQ(read, *c.damage == 0 && !c.tooLarge);
        if (read) {
            // A file that is read gives exactly what ParseBatchList gives for the same bytes.
            EXPECT_EQ(paths, ParseBatchList(c.file));
        } else {
            EXPECT_TRUE(paths.empty());
            // Too-large files and damaged ones get different texts; the damaged form ends with the
            // damage text and a full stop.
            EXPECT_EQ(error, c.tooLarge ? "The file " + path + " is too large to be a batch list."
                                        : path + " is not a batch list: " + c.damage + ".");
        }
    }
    // Only EXPECT checks come before this, so the folder is removed even when a case fails.
    fs::remove_all(dir);
}

TEST(BatchList, FilesRoundTripAndFailuresLeaveNothing) {
    const fs::path dir = fs::temp_directory_path() / ("ve_batchlist_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "list.vbl").string();
    const Paths paths = {"/one.png", "/two.bmp", "/three.gif"};
    std::string error;
    ASSERT_TRUE(WriteBatchListFile(path, paths, error)) << error;
    Paths back = {"stale"};
    ASSERT_TRUE(ReadBatchListFile(path, back, error)) << error;
    EXPECT_EQ(back, paths);
    // Saving again replaces the file whole (a shorter list leaves no tail).
    ASSERT_TRUE(WriteBatchListFile(path, Paths{"/x"}, error));
    // The new file is the count plus "/x" and its zero, 4 + 3 bytes. The earlier list was 4 + 9 +
    // 9 + 11 = 33 bytes, so any leftover tail would show in the size.
    EXPECT_EQ(fs::file_size(path), 4u + 3u);

    // back still holds three paths from the read above, so this also shows a failed read clears
    // it, and the error names the file.
    EXPECT_FALSE(ReadBatchListFile((dir / "missing.vbl").string(), back, error));
    EXPECT_TRUE(back.empty());
    EXPECT_NE(error.find("missing.vbl"), std::string::npos);
    EXPECT_FALSE(ReadBatchListFile(dir.string(), back, error));  // a folder
    const std::string nowhere = (dir / "no" / "list.vbl").string();
    // Writing into a folder that does not exist fails with a reason and leaves no file at the
    // path.
    EXPECT_FALSE(WriteBatchListFile(nowhere, paths, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(nowhere));
    fs::remove_all(dir);
}

// Add List takes only a regular file, and one no larger than a list of as
// many paths as its count says: each path is one the system can open, so a
// larger file is refused before it is read. Save List never replaces a pipe.
TEST(BatchList, PipesAndOversizedFilesAreRefusedUnread) {
    const fs::path dir = fs::temp_directory_path() / ("ve_batchlist_special_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pipe = (dir / "pipe.vbl").string(), zeros = (dir / "zeros.vbl").string(),
                      two = (dir / "two.vbl").string(), most = (dir / "most.vbl").string();
    ASSERT_TRUE(testkit::MakeFifo(pipe));
    // 3 << 30 is 3 GiB of zeros, which a sparse file holds without writing them; its count reads
    // as 0, so a list of that count may be only four bytes.
    ASSERT_TRUE(testkit::MakeSparseFile(zeros, uint64_t(3) << 30));
    const std::vector<uint8_t> list = BuildBatchList(Paths{"/a.png", "/b.png"});
    // Both files start with the two-path list. "two" is one byte past 4 + 2 × 4096 and "most" is
    // exactly that size, the limit for a count of 2, so only "most" is read; it gives the two
    // paths, with the zeros after them ignored.
    ASSERT_TRUE(testkit::MakeSparseFile(two, 4 + 2 * 4096 + 1, list));
    ASSERT_TRUE(testkit::MakeSparseFile(most, 4 + 2 * 4096, list));
    const struct {
        std::string path;
        bool read;
        const char* error;
    } cases[] = {
        {pipe, false, "Unable to open "},
        {zeros, false, "is too large to be a batch list."},
        {two, false, "is too large to be a batch list."},
        {most, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Paths back = {"stale"};
        std::string error;
        // The test kit counts bytes read; the difference over one call stays under
        // kUnreadFileBytes, so refused files are not read through.
        const uint64_t before = testkit::BytesReadSoFar();
        EXPECT_EQ(ReadBatchListFile(c.path, back, error), c.read);
        EXPECT_LT(testkit::BytesReadSoFar() - before, testkit::kUnreadFileBytes);
        // For "most" the wanted text is empty, and find("") is 0, so this check passes there for
        // any error text.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // On refusal the reader leaves the list empty.
        EXPECT_EQ(back, c.read ? (Paths{"/a.png", "/b.png"}) : Paths{});
    }
    std::string error;
    // Saving onto the pipe is refused, and afterwards the pipe is still a fifo rather than a
    // regular file put in its place.
    EXPECT_FALSE(WriteBatchListFile(pipe, Paths{"/a.png"}, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(testkit::IsFifo(pipe));
    fs::remove_all(dir);
}

}  // namespace
