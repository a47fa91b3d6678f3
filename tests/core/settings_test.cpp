// The settings file, its defaults and run-time clamping, the folder history,
// the recent-files list and the long form of command-line paths.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "longpath.h"
#include "settings.h"
#include "specialfiles.h"

namespace {

// Gives each test a fresh folder under /tmp that is removed on destruction, so files written by
// one test never reach another.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/ve_settings_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    // The path is in single quotes so the shell takes it as one word.
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Returns the whole file as bytes; comparing these with a built vector checks every byte the code
// wrote, including padding and unused text space.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a shorter write fully replaces the old file; with n of 0 this makes an empty
// file.
void WriteAll(const std::string& path, const void* data, size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

// Writes the value little-endian at the byte offset: PutInt(b, 0x00C, 3) stores 03 00 00 00 in
// bytes 12 to 15, and -1 is stored as ff ff ff ff through the unsigned cast.
void PutInt(std::vector<uint8_t>& b, size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
// Copies the characters without a terminating zero, so the text is only ended if the bytes after
// it are already zero, as they are in DefaultFileBytes.
void PutText(std::vector<uint8_t>& b, size_t offset, const char* s) {
    std::memcpy(b.data() + offset, s, std::strlen(s));
}

// The first-run record, built from the file layout alone.
std::vector<uint8_t> DefaultFileBytes() {
    // The record is 3804 bytes, all zero except the defaults set below.
    std::vector<uint8_t> b(3804, 0);
    PutInt(b, 0x000, 1);
    // At 0x004 is aviFramesPerSecond, as ShortFileLeavesTheRestZero shows.
    PutInt(b, 0x004, 25);
    PutInt(b, 0x008, 1);
    // At 0x00C is totalBuffers, whose default of 3 the first-start test checks.
    PutInt(b, 0x00C, 3);
    PutInt(b, 0x010, 0);
    PutText(b, 0xB40, "_modified");
    PutInt(b, 0xBA4, 16);
    PutInt(b, 0xBA8, 16);
    PutInt(b, 0xBB4, 5);
    PutText(b, 0xBB8, "Arial");
    PutInt(b, 0xDBC, 14);
    PutInt(b, 0xDC4, 0xFFFFFF);
    // At 0xDCC is initialWidth, whose default of 256 the first-start test checks.
    PutInt(b, 0xDCC, 256);
    PutInt(b, 0xDD0, 256);
    PutInt(b, 0xDD4, 1);
    return b;
}

TEST(ConfigFile, FirstStartCreatesFileAndExitWritesTheDefaults) {
    TempDir dir;
    const std::string path = dir.File(kConfigFileName);
    ASSERT_TRUE(LoadSettings(path));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << "the file is created at start-up";
    // At start-up the file is created empty; the defaults exist only in memory until SaveSettings
    // writes them.
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(g_config.totalBuffers, 3);
    EXPECT_EQ(g_config.initialWidth, 256);
    ASSERT_TRUE(SaveSettings(path));
    EXPECT_EQ(ReadAll(path), DefaultFileBytes());
    // SaveSettings must not leave a sibling file with the ".tmp" suffix once it has written the
    // real one.
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "no temporary file is left behind";
}

TEST(ConfigFile, ValuesOfAWrittenFileAreReadAsWritten) {
    TempDir dir;
    const std::string path = dir.File(kConfigFileName);
    std::vector<uint8_t> bytes = DefaultFileBytes();
    // Values other than the defaults, including text in the reserved bytes at 0x528 that the
    // program does not interpret, must come back byte for byte after a load and a save.
    PutInt(bytes, 0x00C, 7);
    PutInt(bytes, 0xDCC, 640);
    PutText(bytes, 0x014, "/styles/a.vef");
    PutText(bytes, 0x528, "reserved bytes");
    WriteAll(path, bytes.data(), bytes.size());
    ASSERT_TRUE(LoadSettings(path));
    EXPECT_EQ(g_config.totalBuffers, 7);
    EXPECT_EQ(g_config.initialWidth, 640);
    EXPECT_STREQ(g_config.recentFiles[0], "/styles/a.vef");
    ASSERT_TRUE(SaveSettings(path));
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST(ConfigFile, NoBuffersMeansDefaultsExceptRecentReservedAndBatchFolder) {
    TempDir dir;
    const std::string path = dir.File(kConfigFileName);
    // Every byte is 0x11; only the zero totalBuffers and the zero at 0x014 + 259, which ends the
    // first 260-byte recent entry, differ.
    std::vector<uint8_t> bytes(3804, 0x11);  // every field set, totalBuffers 0
    PutInt(bytes, 0x00C, 0);
    bytes[0x014 + 259] = 0;
    WriteAll(path, bytes.data(), bytes.size());
    ASSERT_TRUE(LoadSettings(path));
    EXPECT_EQ(g_config.totalBuffers, 3);
    EXPECT_EQ(g_config.autoGenerate, 1);
    EXPECT_STREQ(g_config.batchSuffix, "_modified");
    // A default text is zero past its last character, not left at 0x11.
    EXPECT_EQ(g_config.batchSuffix[20], 0) << "the rest of a default text is zero";
    EXPECT_STREQ(g_config.previewText, "");
    EXPECT_EQ(std::memcmp(g_config.reserved, bytes.data() + 0x528, sizeof g_config.reserved), 0);
    EXPECT_EQ(static_cast<uint8_t>(g_config.recentFiles[0][0]), 0x11);
    EXPECT_EQ(static_cast<uint8_t>(g_config.batchOutputFolder[0]), 0x11);
}

TEST(ConfigFile, ShortFileLeavesTheRestZero) {
    TempDir dir;
    const std::string path = dir.File(kConfigFileName);
    std::vector<uint8_t> bytes = DefaultFileBytes();
    PutInt(bytes, 0x004, 30);
    // Only the first 16 bytes are written, so every field from 0x010 on reads as zero and is then
    // raised to its minimum for the run, as the grid spacing and width checks show.
    WriteAll(path, bytes.data(), 0x10);  // up to and including totalBuffers
    ASSERT_TRUE(LoadSettings(path));
    EXPECT_EQ(g_config.aviFramesPerSecond, 30);
    EXPECT_EQ(g_config.totalBuffers, 3);
    EXPECT_EQ(g_config.gridSpacingX, 2) << "a zero grid spacing is raised for the run";
    EXPECT_EQ(g_config.initialWidth, 8);
}

// One field of ConfigRecord: its offset, the value written to the file at that offset, and the
// value g_config must hold after loading.
struct ClampCase {
    size_t offset;
    int32_t stored;
    int32_t forRun;
};

TEST(ConfigFile, HostileValuesAreClampedForTheRunOnly) {
    // The clamps seen here include totalBuffers kept within 1 to 10, sizes within 8 to 30000 and
    // autoGenerate kept at most 1.
    const ClampCase cases[] = {
        {offsetof(ConfigRecord, totalBuffers), 0x7fffffff, 10},
        {offsetof(ConfigRecord, totalBuffers), -4, 1},
        {offsetof(ConfigRecord, initialWidth), 40000, 30000},
        {offsetof(ConfigRecord, initialHeight), 1 << 30, 30000},
        {offsetof(ConfigRecord, initialHeight), -1, 8},
        {offsetof(ConfigRecord, sliderStep), 0, 1},
        {offsetof(ConfigRecord, aviFramesPerSecond), -25, 1},
        {offsetof(ConfigRecord, batchFormat), 9, 4},
        {offsetof(ConfigRecord, gridSpacingY), 100000, 512},
        {offsetof(ConfigRecord, compressionLevel), 0, 1},
        {offsetof(ConfigRecord, previewTextSize), 1000, 500},
        {offsetof(ConfigRecord, autoGenerate), 2, 1},
        // In range: unchanged.
        {offsetof(ConfigRecord, totalBuffers), 10, 10},
        {offsetof(ConfigRecord, initialWidth), 30000, 30000},
        {offsetof(ConfigRecord, initialHeight), 8, 8},
        {offsetof(ConfigRecord, previewTextSize), 4, 4},
        {offsetof(ConfigRecord, previewTextColor), -1, -1},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.offset);
        TempDir dir;
        const std::string path = dir.File(kConfigFileName);
        std::vector<uint8_t> bytes = DefaultFileBytes();
        // The same offset is used in the file bytes and in ConfigRecord, so the test holds only
        // while the file layout and the struct share offsets.
        PutInt(bytes, c.offset, c.stored);
        WriteAll(path, bytes.data(), bytes.size());
        ASSERT_TRUE(LoadSettings(path));
        int32_t value;
        // Reads the field straight out of g_config by offset, because a single loop covers fields
        // of differing names.
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(&g_config) + c.offset, 4);
        EXPECT_EQ(value, c.forRun);
        ASSERT_TRUE(SaveSettings(path));
        // The clamped value applies only to the run; an unchanged field is saved as the original
        // out-of-range value.
        EXPECT_EQ(ReadAll(path), bytes) << "an untouched value is written as it was read";
    }
}

TEST(ConfigFile, AClampedValueChangedDuringTheRunIsWritten) {
    TempDir dir;
    const std::string path = dir.File(kConfigFileName);
    std::vector<uint8_t> bytes = DefaultFileBytes();
    // 1000 buffers is clamped to 10 for the run; setting 5 afterwards must be what gets saved, not
    // the stored 1000.
    PutInt(bytes, 0x00C, 1000);
    WriteAll(path, bytes.data(), bytes.size());
    ASSERT_TRUE(LoadSettings(path));
    g_config.totalBuffers = 5;
    ASSERT_TRUE(SaveSettings(path));
    PutInt(bytes, 0x00C, 5);
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST(ConfigFile, TextsWithoutTerminatingZeroAreEndedForTheRun) {
    TempDir dir;
    const std::string path = dir.File(kConfigFileName);
    std::vector<uint8_t> bytes = DefaultFileBytes();
    // 260 * 5 bytes fill all five recent entries with no zero, so each has to be ended at 259
    // characters when loaded.
    std::memset(bytes.data() + 0x014, 'a', 260 * 5);   // every recent file
    std::memset(bytes.data() + 0xA3C, 'b', 260);       // batch output folder
    std::memset(bytes.data() + 0xB40, 'c', 100);       // batch suffix
    std::memset(bytes.data() + 0xBB8, 'd', 512);       // preview font
    std::memset(bytes.data() + 0xDDC, 'e', 256);       // preview text
    WriteAll(path, bytes.data(), bytes.size());
    ASSERT_TRUE(LoadSettings(path));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(std::strlen(g_config.recentFiles[k]), 259u);
    EXPECT_EQ(std::strlen(g_config.batchOutputFolder), 259u);
    EXPECT_EQ(std::strlen(g_config.batchSuffix), 99u);
    EXPECT_EQ(std::strlen(g_config.previewFont), 511u);
    EXPECT_EQ(std::strlen(g_config.previewText), 255u);
    // Saving writes the original unended bytes back, not the ended copies used for the run.
    ASSERT_TRUE(SaveSettings(path));
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST(ConfigFile, ReadFailsWhenTheFileCanBeNeitherOpenedNorCreated) {
    ConfigRecord record;
    // Every byte is set to 0x55 first, so the zero checked below can only come from
    // ReadConfigFile.
    std::memset(&record, 0x55, sizeof record);
    // The folder does not exist, so the file can be neither opened nor created; the read fails and
    // leaves totalBuffers at zero.
    EXPECT_FALSE(ReadConfigFile("/nonexistent-folder/velmora47config.cfg", record));
    EXPECT_EQ(record.totalBuffers, 0);
    EXPECT_FALSE(WriteConfigFile("/nonexistent-folder/velmora47config.cfg", record));
}

TEST(ConfigFile, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.File(kConfigFileName);
    const std::vector<uint8_t> old = DefaultFileBytes();
    WriteAll(path, old.data(), old.size());
    // A file size limit below the record's size makes the write fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // A 100-byte limit is far below the 3804-byte record, so the write cannot finish.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConfigRecord record{};
    const bool written = WriteConfigFile(path, record);
    // The limit is restored before any check, so a failing expectation cannot leave it in force
    // for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    // The failed write must leave the old file unchanged and whole.
    EXPECT_EQ(ReadAll(path), old);
}

// PushRecentFile puts the path at the head, takes it out of any slot it already had and otherwise
// drops the last entry.
TEST(RecentFiles, CommandLineFileMovesToTheHead) {
    struct Case {
        std::vector<std::string> before;
        std::string path;
        std::vector<std::string> after;
    };
    // For example, pushing "c" onto a, b, c, d, e gives c, a, b, d, e, while a new "x" pushes e
    // off the end.
    const Case cases[] = {
        {{"a", "b", "c", "d", "e"}, "c", {"c", "a", "b", "d", "e"}},
        {{"a", "b", "c", "d", "e"}, "a", {"a", "b", "c", "d", "e"}},
        {{"a", "b", "c", "d", "e"}, "e", {"e", "a", "b", "c", "d"}},
        {{"a", "b", "c", "d", "e"}, "x", {"x", "a", "b", "c", "d"}},
        {{"a", "b", "", "", ""}, "x", {"x", "a", "b", "", ""}},
        {{"", "", "", "", ""}, "x", {"x", "", "", "", ""}},
        {{"A", "b", "", "", ""}, "a", {"a", "A", "b", "", ""}},  // case-sensitive
    };
    for (const Case& c : cases) {
        ConfigRecord record{};
        for (int k = 0; k < 5; ++k) std::strcpy(record.recentFiles[k], c.before[k].c_str());
        PushRecentFile(record, c.path);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(RecentFile(record, k), c.after[k]) << c.path << " " << k;
    }
}

// A path the entry cannot hold is kept out: cut, it would name another
// file, which the menu would then offer to open.
TEST(RecentFiles, LongPathIsKeptOutRatherThanCut) {
    ConfigRecord record{};
    std::strcpy(record.recentFiles[0], "/s/one.vef");
    // This path is 3 + 200 + 1 + 100 + 4 = 308 characters, more than the 259 an entry can hold
    // with its ending zero, so the list stays as it was.
    const std::string deep = "/s/" + std::string(200, 'a') + "/" + std::string(100, 'b') + ".vef";
    EXPECT_FALSE(PushRecentFile(record, deep));
    EXPECT_EQ(RecentFile(record, 0), "/s/one.vef");
    EXPECT_EQ(RecentFile(record, 1), "");
    // 1 + 254 + 4 = 259 characters, exactly what fits in a 260-byte entry.
    const std::string fits = "/" + std::string(254, 'c') + ".vef";  // 259 characters
    EXPECT_TRUE(PushRecentFile(record, fits));
    EXPECT_EQ(RecentFile(record, 0), fits);
    EXPECT_EQ(RecentFile(record, 1), "/s/one.vef");
}

TEST(FolderHistory, StartsAsTheInstallFolderAndRoundTrips) {
    TempDir dir;
    const std::string path = dir.File(kFolderHistoryFileName);
    // No history file exists yet, so all six entries start as the install folder.
    LoadFolderHistory(path, "/opt/velmora/");
    for (const auto& folder : g_lastFolders) EXPECT_EQ(folder, "/opt/velmora/");
    g_lastFolders = {"/s/", "/spare/", "/export/", "/images/", "/video/", "/batch/"};
    ASSERT_TRUE(SaveFolderHistory(path));
    const auto saved = g_lastFolders;
    g_lastFolders = {};
    LoadFolderHistory(path, "/opt/velmora/");
    EXPECT_EQ(g_lastFolders, saved);
    TakeFolderStrings();
    EXPECT_EQ(g_styleFolder, "/s/");
    EXPECT_EQ(g_batchFolder, "/batch/");
    // RememberFolder adds the trailing slash, and the run's folder string and the history entry
    // both take the new value.
    RememberFolder(kExportFolder, "/new/export");
    EXPECT_EQ(g_exportFolder, "/new/export/");
    EXPECT_EQ(g_lastFolders[kExportFolder], "/new/export/");
}

// A dialog starts in its remembered folder only while that can be read as a
// folder; otherwise in the history's default. The history keeps the entry.
TEST(FolderHistory, DialogsStartInReadableFoldersOnly) {
    TempDir dir;
    const std::string path = dir.File(kFolderHistoryFileName);
    ASSERT_EQ(mkdir(dir.File("styles").c_str(), 0700), 0);
    // An empty history file, so every entry falls back to "/inst/".
    WriteAll(path, "", 0);
    LoadFolderHistory(path, "/inst/");
    TakeFolderStrings();
    const struct {
        std::string folder;
        std::string opens;
    } rows[] = {
        {dir.File("styles") + "/", dir.File("styles") + "/"},
        {dir.File("gone") + "/", "/inst/"},
        {dir.File(kFolderHistoryFileName) + "/", "/inst/"},  // a file, not a folder
        {"/dev/null/", "/inst/"},
        {"", "/inst/"},
    };
    for (const auto& r : rows) {
        RememberFolder(kExportFolder, r.folder);
        EXPECT_EQ(DialogFolder(kExportFolder), r.opens) << r.folder;
        // Even when the dialog falls back, the history keeps the folder exactly as it was
        // remembered.
        EXPECT_EQ(g_lastFolders[kExportFolder], r.folder);
    }
}

TEST(FolderHistory, BadLinesFallBackToTheInstallFolder) {
    TempDir dir;
    const std::string path = dir.File(kFolderHistoryFileName);
    // Each line is handled as follows: "/styles" gets its slash, the empty line and the
    // 300-character line fall back, the "\r" of "\r\n" is dropped, and the two lines that are
    // missing fall back.
    const std::string text = "/styles\n\n" + std::string(300, 'x') + "\n/images/\r\n";
    WriteAll(path, text.data(), text.size());
    LoadFolderHistory(path, "/inst/");
    const std::array<std::string, 6> expected = {"/styles/", "/inst/", "/inst/", "/images/", "/inst/",
                                                 "/inst/"};
    EXPECT_EQ(g_lastFolders, expected);
}

// Each entry may have a default of its own: a missing or bad line starts as
// its entry's, and a dialog whose folder cannot be read starts there too.
TEST(FolderHistory, EachEntryFallsBackToItsOwnDefault) {
    TempDir dir;
    const std::string path = dir.File(kFolderHistoryFileName);
    const std::string text = "/styles\n\n";
    WriteAll(path, text.data(), text.size());
    // One default per entry, in the order of the history's six lines.
    const std::array<std::string, 6> defaults = {"/home/u/", "/home/u/", "/home/u/Pictures/", "/home/u/Pictures/",
                                                 "/home/u/", "/home/u/Pictures/"};
    LoadFolderHistory(path, defaults);
    TakeFolderStrings();
    const std::array<std::string, 6> expected = {"/styles/", "/home/u/", "/home/u/Pictures/", "/home/u/Pictures/",
                                                 "/home/u/", "/home/u/Pictures/"};
    EXPECT_EQ(g_lastFolders, expected);
    RememberFolder(kImageFolder, dir.File("gone"));
    EXPECT_EQ(DialogFolder(kImageFolder), "/home/u/Pictures/");
    // "/styles/" does not exist on disk, so the style dialog opens in that entry's own default.
    EXPECT_EQ(DialogFolder(kStyleFolder), "/home/u/") << "/styles/ is no folder here";
}

// Files that exist but cannot be read (a directory in their place) are not
// written back; a missing history is a first run and is written.
TEST(Settings, WhatCouldNotBeReadIsNeverWritten) {
    TempDir dir;
    const std::string config = dir.File(kConfigFileName), history = dir.File(kFolderHistoryFileName);
    // Directories stand where the two files should be, so something exists but cannot be read as a
    // file.
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(history.c_str(), 0700), 0);
    EXPECT_FALSE(LoadSettings(config));
    EXPECT_EQ(g_config.totalBuffers, 3) << "the run has the defaults";
    // Since the load failed on an existing path, saving refuses, and the directory must still be
    // there afterwards.
    EXPECT_FALSE(SaveSettings(config));
    EXPECT_FALSE(LoadFolderHistory(history, "/inst/"));
    EXPECT_EQ(g_lastFolders[kStyleFolder], "/inst/");
    EXPECT_FALSE(SaveFolderHistory(history));
    struct stat st{};
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    const std::string fresh = dir.File("fresh.txt");
    EXPECT_TRUE(LoadFolderHistory(fresh, "/inst/"));
    EXPECT_TRUE(SaveFolderHistory(fresh));
    // A missing history counts as a first run: the load succeeds and the save writes six
    // "/inst/\n" lines, 42 bytes.
    EXPECT_EQ(ReadAll(fresh).size(), 6 * std::string("/inst/\n").size());
}

// A pipe in place of the settings or the folder history is neither read
// (which would wait for ever) nor replaced at exit; the run has the defaults.
TEST(Settings, PipesAreNeitherReadNorReplaced) {
    TempDir dir;
    const std::string config = dir.File(kConfigFileName), history = dir.File(kFolderHistoryFileName);
    // A FIFO with no writer would block a read, so the loader has to check the file type before
    // opening it.
    ASSERT_TRUE(testkit::MakeFifo(config));
    ASSERT_TRUE(testkit::MakeFifo(history));
    EXPECT_FALSE(LoadSettings(config));
    EXPECT_EQ(g_config.totalBuffers, 3);
    EXPECT_FALSE(SaveSettings(config));
    EXPECT_FALSE(WriteConfigFile(config, g_config));
    EXPECT_FALSE(LoadFolderHistory(history, "/inst/"));
    EXPECT_EQ(g_lastFolders[kStyleFolder], "/inst/");
    EXPECT_FALSE(SaveFolderHistory(history));
    EXPECT_TRUE(testkit::IsFifo(config));
    EXPECT_TRUE(testkit::IsFifo(history));
}

// The history reads its six lines and nothing more of a huge file; a folder
// longer than an entry holds is saved as an empty entry, never cut.
TEST(FolderHistory, HugeFilesAreReadNoFurtherAndLongFoldersNotCut) {
    TempDir dir;
    const std::string path = dir.File(kFolderHistoryFileName);
    const std::string head = "/styles/\n/spare/\n";
    // A sparse file of 3 GiB whose only content is its first two lines.
    ASSERT_TRUE(testkit::MakeSparseFile(path, uint64_t(3) << 30, std::vector<uint8_t>(head.begin(), head.end())));
    const uint64_t before = testkit::BytesReadSoFar();
    EXPECT_TRUE(LoadFolderHistory(path, "/inst/"));
    // The testkit read counter must show far less than the whole file was read: the loader stops
    // after six lines.
    EXPECT_LT(testkit::BytesReadSoFar() - before, testkit::kUnreadFileBytes);
    const std::array<std::string, 6> read = {"/styles/", "/spare/", "/inst/", "/inst/", "/inst/", "/inst/"};
    EXPECT_EQ(g_lastFolders, read);

    // This folder is 1 + 200 + 1 + 100 + 1 = 303 characters, longer than an entry can hold.
    const std::string deep = "/" + std::string(200, 'a') + "/" + std::string(100, 'b') + "/";
    RememberFolder(kExportFolder, deep);
    EXPECT_EQ(g_exportFolder, deep) << "the run keeps it whole";
    ASSERT_TRUE(SaveFolderHistory(path));
    // The export entry is saved as an empty third line rather than being cut, so the file has the
    // two read folders, the empty line and three "/inst/" lines.
    EXPECT_EQ(ReadAll(path).size(), std::string("/styles/\n/spare/\n\n/inst/\n/inst/\n/inst/\n").size());
    LoadFolderHistory(path, "/inst/");
    // Reloading turns that empty line back into the default.
    EXPECT_EQ(g_lastFolders[kExportFolder], "/inst/");
    EXPECT_EQ(g_lastFolders[kStyleFolder], "/styles/");
}

// ExpandLongPath returns the path when every component exists and an empty string when any of them
// is missing, while a bare name and "/x" come back unchanged.
TEST(LongPath, ExistingComponentsGiveThePathAndMissingOnesNothing) {
    TempDir dir;
    const std::string file = dir.File("My Style.vef");
    WriteAll(file, "x", 1);
    EXPECT_EQ(ExpandLongPath(file), file);
    EXPECT_EQ(ExpandLongPath(dir.path() + "/"), dir.path() + "/");
    EXPECT_EQ(ExpandLongPath(dir.File("missing.vef")), "");
    EXPECT_EQ(ExpandLongPath(dir.path() + "/missing/My Style.vef"), "");
    EXPECT_EQ(ExpandLongPath("Style.vef"), "Style.vef") << "a bare name stays unchanged";
    EXPECT_EQ(ExpandLongPath("/x"), "/x");
}

}  // namespace
