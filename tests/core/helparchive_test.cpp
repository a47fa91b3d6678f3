// The packed help document: round trips, the page-name rule, damaged and
// foreign files, and the reader's refusal of anything but a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helparchive.h"

namespace {

namespace fs = std::filesystem;

// The second page holds three bytes with a NUL in the middle, so the round trip must treat page
// data as a length and bytes, not as a C string.
HelpPages TwoPages() {
    return {{"index.html", "<html><body>Contents</body></html>"}, {"kinds/plasma.html", std::string("a\0b", 3)}};
}

TEST(HelpDocument, RoundTripKeepsEveryByte) {
    const HelpPages pages = TwoPages();
    const std::vector<uint8_t> file = WriteHelpDocument(pages);
    // Magic, count, then the pages in name order.
    ASSERT_GE(file.size(), 12u);
    // The magic is eight bytes and includes its trailing NUL, so the expected string is built with
    // an explicit length.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), std::string("VEHELP1\0", 8));
    // Byte 8 is the low byte of the page count. The cases below also assume a 2-byte name length
    // at 12, the name from 14 and a 4-byte data length at 24 for "index.html".
    EXPECT_EQ(file[8], 2);
    EXPECT_EQ(file[12], 10);  // length of "index.html"
    HelpPages back;
    ASSERT_EQ(ReadHelpDocument(file, back), HelpFileError::None);
    EXPECT_EQ(back, pages);
    // An empty document is a document.
    ASSERT_EQ(ReadHelpDocument(WriteHelpDocument({}), back), HelpFileError::None);
    EXPECT_TRUE(back.empty());
}

// The table shows the rule: ASCII letters, digits, '-', '_' and '.', split by single '/'. There is
// no empty, "." or ".." segment, no leading or trailing slash, and at most 255 characters.
TEST(HelpDocument, PageNames) {
    const struct {
        const char* name;
        bool valid;
    } rows[] = {
        {"index.html", true},   {"kinds/plasma.html", true}, {"a-b_c.d", true},
        {"", false},            {"/index.html", false},      {"kinds//x.html", false},
        {"kinds/", false},      {"../x.html", false},        {"a/../b", false},
        {"./a", false},         {"a b.html", false},         {"a\\b.html", false},
        {"a:b", false},         {"\xc3\xa9.html", false},
    };
    for (const auto& r : rows) EXPECT_EQ(IsValidHelpPageName(r.name), r.valid) << r.name;
    EXPECT_TRUE(IsValidHelpPageName(std::string(255, 'a')));
    EXPECT_FALSE(IsValidHelpPageName(std::string(256, 'a')));
}

TEST(HelpDocument, DamagedFilesYieldNoPages) {
    const std::vector<uint8_t> good = WriteHelpDocument(TwoPages());
    // Each case copies the good file and changes a few bytes, so the cases stay independent of one
    // another.
    auto with = [&](auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } rows[] = {
        {"empty", {}},
        {"foreign", with([](auto& f) { f[0] = 'X'; })},
        {"every cut", {}},  // filled below
        {"count above the pages", with([](auto& f) { f[8] = 3; })},
        {"count past the limit", with([](auto& f) { f[8] = f[9] = f[10] = f[11] = 0xFF; })},
        {"trailing byte", with([](auto& f) { f.push_back(0); })},
        {"name length past the end", with([](auto& f) { f[12] = 0xFF, f[13] = 0xFF; })},
        {"unsafe name", with([](auto& f) { f[14] = '/'; })},
        {"data length past the end", with([](auto& f) { f[24] = f[25] = f[26] = f[27] = 0xFF; })},
    };
    // Starts with a stale entry so that every failed read must also leave the output empty.
    HelpPages pages{{"stale", "x"}};
    for (const auto& r : rows) {
        if (std::string(r.what) == "every cut") {
            // Every prefix shorter than the whole file must fail, including a cut just after the
            // first page, where the count still promises two.
            for (size_t n = 0; n < good.size(); ++n) {
                EXPECT_EQ(ReadHelpDocument(std::span(good).first(n), pages), HelpFileError::NotHelp) << n;
                EXPECT_TRUE(pages.empty());
            }
            continue;
        }
        EXPECT_EQ(ReadHelpDocument(r.file, pages), HelpFileError::NotHelp) << r.what;
        EXPECT_TRUE(pages.empty()) << r.what;
    }
    // Two pages of one name.
    std::vector<uint8_t> twice = WriteHelpDocument({{"a", "1"}});
    // Raising the count and appending a copy of the single entry after the 12-byte header gives
    // two well-formed pages with the same name.
    twice[8] = 2;
    const std::vector<uint8_t> entry(twice.begin() + 12, twice.end());
    twice.insert(twice.end(), entry.begin(), entry.end());
    EXPECT_EQ(ReadHelpDocument(twice, pages), HelpFileError::NotHelp);
}

TEST(HelpDocument, ReadsOnlyRegularFiles) {
    // The process id keeps concurrent test runs out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("ve_help_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<uint8_t> good = WriteHelpDocument(TwoPages());
    {
        std::ofstream out(dir / "ve.chm", std::ios::binary);
        out.write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
    }
    HelpPages pages;
    EXPECT_EQ(ReadHelpDocumentFile((dir / "ve.chm").string(), pages), HelpFileError::None);
    EXPECT_EQ(pages.size(), 2u);
    // A failed open also empties the pages left from the previous successful read.
    EXPECT_EQ(ReadHelpDocumentFile((dir / "none.chm").string(), pages), HelpFileError::Missing);
    EXPECT_TRUE(pages.empty());
    // A folder and a pipe under the name are not files; the pipe is never
    // waited on.
    fs::create_directory(dir / "folder.chm");
    EXPECT_EQ(ReadHelpDocumentFile((dir / "folder.chm").string(), pages), HelpFileError::Missing);
    ASSERT_EQ(::mkfifo((dir / "pipe.chm").c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer appears, so the test would hang if the
    // reader opened it before checking its type.
    EXPECT_EQ(ReadHelpDocumentFile((dir / "pipe.chm").string(), pages), HelpFileError::Missing);
    // A file over the limit is refused unread.
    {
        std::ofstream out(dir / "big.chm", std::ios::binary);
        out.write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
    }
    // Extends the valid document sparsely to one byte past the limit, so only the size can cause
    // the refusal.
    fs::resize_file(dir / "big.chm", kMaxHelpFileBytes + 1);
    EXPECT_EQ(ReadHelpDocumentFile((dir / "big.chm").string(), pages), HelpFileError::TooLarge);
    fs::remove_all(dir);
}

}  // namespace
