// The headless batch run: inputs of every kind through an Inversion script,
// the outputs read back by a BMP reader of the test's own, the guards that
// keep inputs and outputs apart, Esc between inputs, running out of memory,
// and the texts that end a batch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch.h"
#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "gif/gif_patterns.h"
#include "gifreader.h"
#include "imagefile.h"
#include "imagestore.h"
#include "picture.h"
#include "render.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, which ReadBmp24 then turns down by its
// size check.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Copies four bytes in the host's byte order, so the little-endian BMP fields read as written only
// on a little-endian host; the caller keeps at + 4 within the vector, which ReadBmp24 does by
// first requiring 54 bytes.
int32_t Le32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A reader of uncompressed 24-bit BMP files, independent of the image
// library: width x height pixels of blue, green, red, top row first.
struct Rgb24 {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
};
// Accepts a file only if it starts with BM, the two bytes at 28 say 24 bits, the compression at 30
// is 0, the width at 18 is positive and the height at 22 is non-zero. A negative height means the
// top row is stored first.
bool ReadBmp24(const fs::path& path, Rgb24& out) {
    const std::vector<uint8_t> b = ReadBytes(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const int32_t offset = Le32At(b, 10), w = Le32At(b, 18), h = Le32At(b, 22);
    if (b[28] != 24 || b[29] != 0 || Le32At(b, 30) != 0 || w <= 0 || h == 0) return false;
    const bool topDown = h < 0;
    const int rows = topDown ? -h : h;
    // Each stored row is padded to a multiple of four bytes: a width of 7 gives 21 bytes rounded
    // up to 24, while a width of 20 gives exactly 60.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    // Checked before any copy, so a short file returns false instead of reading past the buffer.
    if (offset < 54 || b.size() < static_cast<size_t>(offset) + stride * static_cast<size_t>(rows)) return false;
    out.width = w;
    out.height = rows;
    out.bgr.resize(static_cast<size_t>(w) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        // A bottom-up file stores the picture's last row first, so with 12 rows, output row 0
        // comes from stored row 11.
        const size_t stored = static_cast<size_t>(topDown ? y : rows - 1 - y);
        std::memcpy(&out.bgr[static_cast<size_t>(y) * w * 3], &b[static_cast<size_t>(offset) + stored * stride],
                    static_cast<size_t>(w) * 3);
    }
    return true;
}

// Colour bytes of a test picture (blue, green, red at x, y).
uint8_t PatternByte(int x, int y, int c) { return static_cast<uint8_t>(x * 9 + y * 5 + c * 70); }

Picture MakePicture(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                p.pixels[(static_cast<size_t>(y) * w + x) * 4 + c] = c < 3 ? PatternByte(x, y, c) : 0;
    return p;
}

void SavePicture(const fs::path& path, const Picture& p, ImageFileType type) {
    std::string error;
    ASSERT_TRUE(SaveImageFile(p.pixels.data(), p.width, p.height, path.string(), type, error)) << error;
}

// An interlaced GIF of w x h: the ramp of 16 colours, its rows stored in the
// order of the four interlace passes.
constexpr int kGifColours = 16;
// Lists the rows pass by pass, starting at rows 0, 4, 2, 1 with steps 8, 8, 4, 2. For a height of
// 13 that gives 0, 8, 4, 12, 2, 6, 10, 1, 3, 5, 7, 9, 11, each row exactly once.
std::vector<uint8_t> InterlacedGif(int w, int h) {
    std::vector<int> order;
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < h; y += step) order.push_back(y);
    std::vector<uint8_t> indices;
    for (int y : order)
        for (int x = 0; x < w; ++x) indices.push_back(static_cast<uint8_t>(gifpatterns::RampIndex(x, y, kGifColours)));
    // The tables hold 256 entries, of which only the first kGifColours are set; the rest stay 0.
    int32_t red[256] = {}, green[256] = {}, blue[256] = {};
    for (int i = 0; i < kGifColours; ++i) {
        uint8_t rgb[3];
        gifpatterns::TableColour(i, 0, rgb);
        red[i] = rgb[0];
        green[i] = rgb[1];
        blue[i] = rgb[2];
    }
    std::string error;
    std::vector<uint8_t> file = EncodeGif(indices.data(), w, h, 0, red, green, blue, error);
    // Header 6, screen 7, table 768, then ',' and 8 bytes of place and size.
    const size_t flags = 6 + 7 + 768 + 9;
    EXPECT_EQ(file.at(flags - 9), ',');
    // Bit 0x40 of the image descriptor's packed byte is the GIF interlace flag. The rows were
    // already written in pass order, so a reader that honours the flag puts them back in place.
    file[flags] |= 0x40;
    return file;
}

// Messages the run shows through the engine's host.
struct BoxHost : EngineHost {
    std::vector<std::string> boxes;
    int MessageBox(const std::string& text, const std::string&, HostIcon) override {
        boxes.push_back(text);
        return 1;
    }
};

class BatchTest : public ::testing::Test {
protected:
    fs::path dir, in, out;
    BoxHost host;

    void SetUp() override {
        // The folder name joins the process id and the test's name, so concurrent runs and the
        // tests of this fixture do not share a folder.
        dir = fs::temp_directory_path() / ("ve_batch_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        in = dir / "in";
        out = dir / "out";
        fs::create_directories(in);
        fs::create_directories(out);
        // The host is set before any step that can show a message, so those messages land in
        // host.boxes.
        SetHost(&host);
        InitBlendTables();
        g_bufferCount = 1;
        // AllocImageStore reports success by returning false; this 40 x 30 store is the one the
        // out-of-memory test expects to survive a failed allocation.
        ASSERT_FALSE(AllocImageStore(40, 30));  // the style's canvas
        FreeScriptEntries();
        // The script is one Inversion record, so each saved colour byte should be 255 minus the
        // input's. The count and the one seamless flag are kept in step with the list.
        g_effectList.push_back(NewDefaultRecord(kInversionId));
        g_effectCount = 1;
        g_seamlessFlags.assign(1, 0);
    }
    void TearDown() override {
        FreeScriptEntries();
        // Resets the memory budget to 0, the value the out-of-memory test also restores after its
        // limited run.
        SetMemoryBudget(0);
        SetHost(nullptr);
        fs::remove_all(dir);
    }

    // The output folder gets a trailing slash. Format 1 is BMP in the batch's format order, so the
    // outputs can be read back with ReadBmp24.
    BatchRun Run(std::vector<fs::path> inputs, const std::string& suffix = "_modified", int32_t format = 1) {
        BatchRun run;
        for (const fs::path& p : inputs) run.inputs.push_back(p.string());
        run.outputFolder = out.string() + "/";
        run.suffix = suffix;
        run.format = format;
        return run;
    }

    // out/name holds the inverse of the test picture of w x h.
    void ExpectInverted(const std::string& name, int w, int h) {
        SCOPED_TRACE(name);
        Rgb24 bmp;
        ASSERT_TRUE(ReadBmp24(out / name, bmp));
        ASSERT_EQ(bmp.width, w);
        ASSERT_EQ(bmp.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(bmp.bgr[(static_cast<size_t>(y) * w + x) * 3 + c], 255 - PatternByte(x, y, c))
                        << x << "," << y;
    }
};

// Seven inputs: the PNG and the interlaced GIF are saved, and the 7 x 100 BMP is counted as too
// small. The text file, the truncated PNG, the pipe and the missing file become problems, in that
// order.
TEST_F(BatchTest, EveryKindOfInputIsSavedOrCounted) {
    SavePicture(in / "photo.png", MakePicture(20, 12), ImageFileType::Png);
    WriteBytes(in / "anim.gif", InterlacedGif(11, 13));
    SavePicture(in / "thin.bmp", MakePicture(7, 100), ImageFileType::Bmp);
    WriteBytes(in / "notes.txt", {'n', 'o', 't', 'e', 's', '\n'});
    std::vector<uint8_t> corrupt = ReadBytes(in / "photo.png");
    corrupt.resize(40);  // the signature and the header, then nothing
    WriteBytes(in / "broken.png", corrupt);
    // A pipe would block a reader forever; a listed file may be gone by Start.
    ASSERT_EQ(::mkfifo((in / "pipe.png").c_str(), 0600), 0);
    const std::vector<fs::path> inputs = {in / "photo.png", in / "anim.gif", in / "thin.bmp", in / "notes.txt",
                                          in / "broken.png", in / "pipe.png", in / "gone.png"};
    std::vector<std::vector<uint8_t>> before;
    // Only the first five inputs exist as regular files; the pipe and the missing file are left
    // out of the before-and-after comparison.
    for (size_t i = 0; i < 5; ++i) before.push_back(ReadBytes(inputs[i]));
    // A copy of the style record's bytes, used to show that the run leaves the script untouched.
    const std::vector<uint8_t> style(g_effectList[0]->bytes(), g_effectList[0]->bytes() + g_effectList[0]->size);

    std::vector<int32_t> progress;
    BatchRun run = Run(inputs);
    run.progress = [&](int32_t i, int32_t n) {
        EXPECT_EQ(n, 7);
        progress.push_back(i);
    };
    const BatchReport report = RunBatch(run);

    // The progress callback runs once per input, with indices 0 to 6 and a total of 7 each time.
    EXPECT_EQ(progress, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(report.saved, 2);
    EXPECT_FALSE(report.stopped);
    EXPECT_FALSE(report.outOfMemory);
    EXPECT_EQ(report.smallSkipped, 1);
    ASSERT_EQ(report.problems.size(), 4u);
    // Problems keep input order, and each reason names its input.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(report.problems[i].input, inputs[3 + i].string());
    for (const BatchProblem& p : report.problems) EXPECT_NE(p.reason.find(p.input), std::string::npos) << p.reason;

    ExpectInverted("photo_modified.bmp", 20, 12);
    Rgb24 gif;
    ASSERT_TRUE(ReadBmp24(out / "anim_modified.bmp", gif));
    ASSERT_EQ(gif.width, 11);
    ASSERT_EQ(gif.height, 13);
    // The expected colour comes from the GIF's own table in red, green, blue order, while the BMP
    // stores blue, green, red; hence rgb[2] is checked against p[0].
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 11; ++x) {
            uint8_t rgb[3];
            gifpatterns::TableColour(gifpatterns::RampIndex(x, y, kGifColours), 0, rgb);
            const uint8_t* p = &gif.bgr[(static_cast<size_t>(y) * 11 + x) * 3];
            ASSERT_EQ(p[0], 255 - rgb[2]) << x << "," << y;
            ASSERT_EQ(p[1], 255 - rgb[1]);
            ASSERT_EQ(p[2], 255 - rgb[0]);
        }
    // Nothing else was written, the inputs and the style are as they were.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ReadBytes(inputs[i]), before[i]) << inputs[i];
    EXPECT_EQ(std::vector<uint8_t>(g_effectList[0]->bytes(), g_effectList[0]->bytes() + g_effectList[0]->size),
              style);
    EXPECT_EQ(g_pictureWidth, 40);
    EXPECT_EQ(g_pictureHeight, 30);

    // Three boxes: the small-resolution warning, the list of problem files with an exclamation
    // icon, and the closing count.
    const std::vector<BatchMessage> boxes = BatchEndMessages(report);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Some file(s) are not processed because of small resolution.");
    EXPECT_EQ(boxes[0].caption, "Warning...");
    EXPECT_EQ(boxes[1].icon, HostIcon::Exclamation);
    EXPECT_NE(boxes[1].text.find("notes.txt"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("broken.png"), std::string::npos);
    // The count at the end takes in the picture skipped for its size.
    EXPECT_EQ(boxes[2].text, "Batch processing is completed, but 5 file(s) could not be processed.");
    EXPECT_EQ(boxes[2].icon, HostIcon::Information);
    // The end messages come back as values; the run itself showed no box through the host.
    EXPECT_TRUE(host.boxes.empty());
}

// The last box counts every input that was not processed, a picture too
// small among them, even when nothing else failed.
TEST(BatchEnd, TheCountTakesInThePicturesTooSmall) {
    // Each row gives the closing text. The count is small plus problems, so the third row gives 2
    // + 1 = 3, and a stopped run closes with the stop text instead of a count.
    const struct {
        int32_t small;
        size_t problems;
        bool stopped;
        const char* last;
    } rows[] = {
        {0, 0, false, "Batch processing is completed."},
        {1, 0, false, "Batch processing is completed, but 1 file(s) could not be processed."},
        {2, 1, false, "Batch processing is completed, but 3 file(s) could not be processed."},
        {0, 2, false, "Batch processing is completed, but 2 file(s) could not be processed."},
        {1, 1, true, "Batch processing has stopped."},
    };
    for (const auto& r : rows) {
        BatchReport report;
        report.smallSkipped = r.small;
        report.stopped = r.stopped;
        for (size_t i = 0; i < r.problems; ++i) report.problems.push_back({"in", "in is not a file."});
        const std::vector<BatchMessage> boxes = BatchEndMessages(report);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, r.last) << r.small << " " << r.problems;
        // The warning about small pictures comes first exactly when one picture was skipped for
        // its size.
        EXPECT_EQ(boxes.front().text == "Some file(s) are not processed because of small resolution.", r.small > 0);
    }
}

TEST_F(BatchTest, InputsAreNeverOverwrittenNorTwoSavedUnderOneName) {
    SavePicture(in / "a.bmp", MakePicture(9, 9), ImageFileType::Bmp);
    SavePicture(in / "b.png", MakePicture(10, 8), ImageFileType::Png);
    SavePicture(in / "b.bmp", MakePicture(8, 8), ImageFileType::Bmp);
    SavePicture(in / "c.bmp", MakePicture(8, 10), ImageFileType::Bmp);
    SavePicture(in / "c_m.bmp", MakePicture(12, 8), ImageFileType::Bmp);
    // linked.png with suffix _m and format 1 would be saved as linked_m.bmp, and this link leads
    // to a.bmp, so saving it would write into an input.
    fs::create_symlink(in / "a.bmp", out / "linked_m.bmp");
    SavePicture(in / "linked.png", MakePicture(8, 8), ImageFileType::Png);
    std::vector<std::vector<uint8_t>> before;
    const std::vector<fs::path> files = {in / "a.bmp", in / "b.png", in / "b.bmp", in / "c.bmp", in / "c_m.bmp"};
    for (const fs::path& p : files) before.push_back(ReadBytes(p));

    struct Case {
        const char* what;
        std::vector<fs::path> inputs;
        std::string folder;  // the output folder, "" for out/
        std::string suffix;
        int saved;
        std::vector<std::string> skipped;  // inputs, in order
    };
    // In the third case, c.bmp would be saved as c_m.bmp, the next input, so it is skipped, while
    // c_m.bmp itself is saved as c_m_m.bmp. In the last case, b.png and b.bmp both map to b_m.bmp,
    // and the second is skipped.
    const Case cases[] = {
        {"output is the input", {in / "a.bmp"}, in.string() + "/", "", 0, {"a.bmp"}},
        {"the same folder spelt another way", {in / "a.bmp"}, (in / ".." / "in").string() + "/", "", 0, {"a.bmp"}},
        {"output is a later input", {in / "c.bmp", in / "c_m.bmp"}, in.string() + "/", "_m", 1, {"c.bmp"}},
        {"one input twice", {in / "a.bmp", in / "a.bmp"}, "", "_m", 1, {"a.bmp"}},
        {"output links to an input", {in / "linked.png", in / "a.bmp"}, "", "_m", 1, {"linked.png"}},
        {"two inputs, one output name", {in / "b.png", in / "b.bmp"}, "", "_m", 1, {"b.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's outputs but keeps the link, so no case meets a name left by
        // another.
        for (const auto& e : fs::directory_iterator(out))
            if (!fs::is_symlink(e.path())) fs::remove(e.path());
        BatchRun run = Run(c.inputs, c.suffix);
        if (!c.folder.empty()) run.outputFolder = c.folder;
        const BatchReport report = RunBatch(run);
        EXPECT_EQ(report.saved, c.saved);
        ASSERT_EQ(report.problems.size(), c.skipped.size());
        for (size_t i = 0; i < c.skipped.size(); ++i)
            EXPECT_EQ(fs::path(report.problems[i].input).filename(), c.skipped[i]);
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadBytes(files[i]), before[i]) << files[i];
        // Removes the file the third case wrote into in/, so later cases see the input folder as
        // it was.
        fs::remove(in / "c_m_m.bmp");
    }
    EXPECT_TRUE(fs::is_symlink(out / "linked_m.bmp"));
    ExpectInverted("b_m.bmp", 10, 8);  // the first of the two, not the second
}

TEST_F(BatchTest, EscStopsBeforeTheNextInputIsLoaded) {
    for (const char* name : {"one.bmp", "two.bmp", "three.bmp"})
        SavePicture(in / name, MakePicture(8, 8), ImageFileType::Bmp);
    int polls = 0;
    BatchRun run = Run({in / "one.bmp", in / "two.bmp", in / "three.bmp"});
    // The first call lets one.bmp through, and the second returns true before two.bmp is loaded,
    // so three.bmp never causes a poll.
    run.stopRequested = [&] { return ++polls == 2; };
    const BatchReport report = RunBatch(run);
    EXPECT_EQ(polls, 2);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.saved, 1);
    EXPECT_TRUE(fs::exists(out / "one_modified.bmp"));
    EXPECT_FALSE(fs::exists(out / "two_modified.bmp"));
    const std::vector<BatchMessage> boxes = BatchEndMessages(report);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Batch processing has stopped.");
    EXPECT_EQ(boxes[0].caption, "");
}

TEST_F(BatchTest, AStoreThatDoesNotFitEndsTheBatch) {
    SavePicture(in / "big.bmp", MakePicture(200, 200), ImageFileType::Bmp);
    SavePicture(in / "next.bmp", MakePicture(8, 8), ImageFileType::Bmp);
    // The picture fits, the store of its size (five planes and a buffer) does not.
    SetMemoryBudget(200 * 200 * 4 * 3);
    const BatchReport report = RunBatch(Run({in / "big.bmp", in / "next.bmp"}));
    SetMemoryBudget(0);
    EXPECT_TRUE(report.outOfMemory);
    EXPECT_EQ(report.saved, 0);
    // Running out of memory is shown through the host at once and ends the run, so next.bmp is not
    // saved and no end messages follow.
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Not enough memory."});
    EXPECT_EQ(g_canvasWidth, 40);  // the store that was there stays
    EXPECT_TRUE(BatchEndMessages(report).empty());
}

// Only the last dot of the file name starts the extension that is replaced: holiday.2024.png keeps
// .2024, a dot in a folder name as in /p.d/file is ignored, and a.B.TIFF keeps .B.
TEST_F(BatchTest, OutputNamesAndFormats) {
    const struct {
        const char* input;
        const char* suffix;
        int32_t format;
        const char* name;
    } cases[] = {
        {"/p/holiday.2024.png", "_modified", 3, "holiday.2024_modified.png"},
        {"/p/plain", "_x", 0, "plain_x.jpg"},
        {"/p.d/file", "", 1, "file.bmp"},
        {"/p/a.B.TIFF", "-", 2, "a.B-.gif"},
        {"/p/shot.jpg", "", 4, "shot.tif"},
        {"/p/shot.jpg", "", 7, "shot.jpg"},  // out of range: the first format
    };
    for (const auto& c : cases) EXPECT_EQ(BatchOutputName(c.input, c.suffix, c.format), c.name) << c.input;
    const ImageFileType order[] = {ImageFileType::Jpeg, ImageFileType::Bmp, ImageFileType::Gif, ImageFileType::Png,
                                   ImageFileType::Tiff};
    // Format indices 0 to 4 map to JPEG, BMP, GIF, PNG and TIFF, matching the extensions in the
    // name cases above.
    for (int32_t i = 0; i < kBatchFormatCount; ++i) EXPECT_EQ(BatchFormatType(i), order[i]);
    EXPECT_STREQ(kBatchFormatNames[2], "CompuServe GIF (*.GIF)");
}

// Only entries directly in the folder count: a regular file, or a link to one, with or without an
// extension. A hidden name, a subfolder even if named .png, a link to a folder, a dangling link
// and a pipe are left out, and a missing folder gives none.
TEST_F(BatchTest, AddFolderTakesTheFoldersOwnRegularFiles) {
    for (const char* name : {"a.png", "notes.txt", "no extension", ".hidden.png"}) WriteBytes(in / name, {1});
    fs::create_directories(in / "sub.png");
    WriteBytes(in / "sub.png" / "deep.png", {1});
    fs::create_symlink(in / "a.png", in / "link.png");
    fs::create_symlink(in / "sub.png", in / "folderlink");
    fs::create_symlink(in / "gone.png", in / "dangling.png");
    ASSERT_EQ(::mkfifo((in / "pipe.png").c_str(), 0600), 0);
    std::vector<std::string> files = ListFolderFiles(in.string());
    std::sort(files.begin(), files.end());
    const std::string p = in.string() + "/";
    EXPECT_EQ(files, (std::vector<std::string>{p + "a.png", p + "link.png", p + "no extension", p + "notes.txt"}));
    EXPECT_EQ(ListFolderFiles(p).size(), 4u);  // with or without the separator
    EXPECT_TRUE(ListFolderFiles((dir / "missing").string()).empty());
}

// An empty result means the output is accepted. The folder string gets a trailing slash before it
// is checked, which is why the missing and file cases name it with a slash; a suffix containing a
// slash is refused, but the folder is still given its slash.
TEST_F(BatchTest, StartChecksTheOutput) {
    const std::string file = (dir / "afile").string();
    WriteBytes(file, {1});
    const struct {
        std::string folder, suffix, expect, folderAfter;
    } cases[] = {
        {"", "_m", "Please specify an output path.", ""},
        {out.string(), "_m", "", out.string() + "/"},
        {out.string() + "/", "_m", "", out.string() + "/"},
        {out.string(), "/../x", "The string added to the file names must not contain \"/\".", out.string() + "/"},
        {(dir / "missing").string(), "", "The output path " + (dir / "missing").string() + "/ does not exist.", ""},
        {file, "", "The output path " + file + "/ is not a folder.", ""},
    };
    for (const auto& c : cases) {
        std::string folder = c.folder;
        EXPECT_EQ(CheckBatchOutput(folder, c.suffix), c.expect) << c.folder;
        if (!c.folderAfter.empty()) {
            EXPECT_EQ(folder, c.folderAfter);
        }
    }
}

// Root passes the write check anyway, so only a non-root run can see the refusal. The owner's
// permissions are restored afterwards so TearDown can remove the folder.
TEST_F(BatchTest, StartRefusesAFolderThatCannotBeWritten) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: every folder can be written";
    }
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    std::string folder = out.string();
    EXPECT_EQ(CheckBatchOutput(folder, ""), "The output path " + out.string() + "/ cannot be written to.");
    fs::permissions(out, fs::perms::owner_all);
}

}  // namespace
