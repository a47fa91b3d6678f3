// The recorder's AVI files: the frame width rule, every header field and
// the index as written, the files decoded by ffprobe and ffmpeg frame by
// frame against the renders (exact uncompressed and lossless, MJPEG within a
// PSNR bound), the size limit, the temporary file, and the reader on hostile
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "aviwriter.h"
#include "specialfiles.h"
#include "videocodec.h"
#include "videorecording.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes through the stream buffer; a file that cannot be opened gives no
// bytes.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// Little-endian, as RIFF stores its numbers: bytes 38 00 00 00 give 56. The caller keeps at + 3
// inside b.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Both bytes are promoted to int before the shift, so the high byte is not lost before the
// narrowing cast.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
// The four bytes at the offset as text, for comparing chunk codes such as "RIFF" or "00db".
std::string Code(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

class TempDir {
public:
    // mkdtemp replaces the six X's in the local buffer with a unique name and creates the folder;
    // path copies it before the buffer goes out of scope.
    TempDir() {
        char name[] = "/tmp/ve_video_XXXXXX";
        path = mkdtemp(name);
    }
    // Removes the folder with everything left in it, so each test starts from an empty folder of
    // its own.
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// A frame of the recorder's format: bottom row first, 24-bit, padded rows;
// the black columns right of the canvas stay zero.
std::vector<uint8_t> MakeFrame(int w, int h, uint32_t seed) {
    // For w = 5 this gives 6 columns, and the row size rounds 6 * 3 = 18 bytes up to 20.
    const int fw = AviFrameWidth(w);
    const size_t row = AviRowSize(fw);
    // Zero-filled, so the row padding and the columns between w and the frame width stay black
    // without further writes.
    std::vector<uint8_t> f(row * size_t(h), 0);
    std::mt19937 rng(seed);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            // Smooth gradients with a little noise, as renders mostly are.
            uint8_t* p = &f[size_t(r) * row + size_t(x) * 3];
            // Byte 0 rises with the column and byte 1 with the row. std::max keeps a
            // one-pixel-wide or one-row-high frame from dividing by zero.
            p[0] = uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = uint8_t(r * 255 / std::max(1, h - 1));
            // seed * 40 shifts this channel between frames, so frame 1 differs from frame 0 by 40
            // steps. The XOR with rng() & 3 disturbs only the two lowest bits.
            p[2] = uint8_t(((x + r + seed * 40) & 0xFF) ^ (rng() & 3));
        }
    return f;
}

// Compression 0 gives uncompressed frames, written as "00db" chunks. A FourCC such as MJPG gives
// "00dc" chunks, as the tests below check.
AviFormat Format(int w, int h, int frameWidth, uint32_t compression = 0) {
    AviFormat f;
    f.width = w;
    f.height = h;
    f.frameWidth = frameWidth;
    f.compression = compression;
    return f;
}

// Runs the shell's command -v, whose exit status is zero only when the tool is found on the path.
bool HaveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects only standard output, since stderr is not redirected. If popen fails the result is
// empty, and the caller's comparisons then fail.
std::string RunTool(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Records the frames with the compressor; the path of the finished file.
fs::path Record(const fs::path& dir, const VideoCompressor& c, int w, int h, const std::vector<std::vector<uint8_t>>& frames) {
    // The name carries the compressor's FourCC in decimal, so compressors recorded into one folder
    // never overwrite each other. The first compressor's file is v_0.avi. The 25 passed to Start
    // is the frame rate that the header checks below expect. EXPECT rather than ASSERT lets the
    // helper still return the path after a failure.
    const fs::path path = dir / ("v_" + std::to_string(c.fourcc) + ".avi");
    VideoRecording rec;
    std::string error;
    EXPECT_EQ(rec.Start(path, w, h, 25, c, 95, error), VideoRecording::Failure::None) << error;
    for (const auto& f : frames) EXPECT_TRUE(rec.WriteFrame(f.data(), f.size(), error)) << error;
    EXPECT_TRUE(rec.Finish(error)) << error;
    return path;
}

}  // namespace

// In this table every width that is not a multiple of four grows by w mod 4: 258 becomes 260 and
// 259 becomes 262. The row size is the frame width times 3, rounded up to a multiple of 4: 258 * 3
// = 774 becomes 776.
TEST(AviFrameWidth, RuleAndRowSizes) {
    struct Case {
        int w, frameWidth;
        uint32_t rowSize;
    };
    const Case cases[] = {{1, 2, 8},     {2, 4, 12},    {3, 6, 20},    {4, 4, 12},    {5, 6, 20},
                          {256, 256, 768}, {257, 258, 776}, {258, 260, 780}, {259, 262, 788}, {1024, 1024, 3072}};
    for (const Case& c : cases) {
        EXPECT_EQ(AviFrameWidth(c.w), c.frameWidth) << c.w;
        EXPECT_EQ(AviRowSize(AviFrameWidth(c.w)), c.rowSize) << c.w;
    }
}

TEST(AviWriter, EveryFieldAndTheIndex) {
    TempDir dir;
    const int w = 5, h = 3;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < 3; ++i) frames.push_back(MakeFrame(w, h, i));
    Record(dir.path, VideoCompressors().front(), w, h, frames);
    const std::vector<uint8_t> b = ReadAll(dir.path / ("v_0.avi"));
    // Width 5 becomes a frame width of 6, and 6 * 3 = 18 bytes round up to a 20-byte row, so three
    // rows make 60 bytes.
    const uint32_t frameBytes = AviRowSize(6) * 3;  // 20 x 3
    // 224 bytes of headers, three chunks of 8 + 60, an 8-byte idx1 head and three 16-byte index
    // entries: 484 bytes in all.
    ASSERT_EQ(b.size(), 224u + 3 * (8 + frameBytes) + 8 + 3 * 16);
    EXPECT_EQ(Code(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(Code(b, 8), "AVI ");
    EXPECT_EQ(Code(b, 12), "LIST");
    // The hdrl list runs from offset 20 to 212, ending where the movi LIST begins.
    EXPECT_EQ(U32(b, 16), 192u);
    EXPECT_EQ(Code(b, 20), "hdrl");
    EXPECT_EQ(Code(b, 24), "avih");
    EXPECT_EQ(U32(b, 28), 56u);
    EXPECT_EQ(U32(b, 32), 40000u);              // microseconds a frame at 25
    // Maximum bytes per second: 60-byte frames at 25 frames a second give 1500.
    EXPECT_EQ(U32(b, 36), frameBytes * 25);     // largest rate
    EXPECT_EQ(U32(b, 40), 0u);
    EXPECT_EQ(U32(b, 44), 0x10u);               // has an index
    EXPECT_EQ(U32(b, 48), 3u);                  // frames
    EXPECT_EQ(U32(b, 52), 0u);
    EXPECT_EQ(U32(b, 56), 1u);                  // streams
    // Suggested buffer size: one frame plus its 8-byte chunk head, here 68.
    EXPECT_EQ(U32(b, 60), frameBytes + 8);
    // The main header keeps the canvas size 5 x 3, while the bitmap header at 176 carries the
    // padded width 6.
    EXPECT_EQ(U32(b, 64), 5u);
    EXPECT_EQ(U32(b, 68), 3u);
    for (size_t at = 72; at < 88; at += 4) EXPECT_EQ(U32(b, at), 0u);
    EXPECT_EQ(Code(b, 88), "LIST");
    // strl covers offsets 96 to 212: the strh chunk of 8 + 56 bytes and the strf chunk of 8 + 40
    // bytes, plus its own four-byte code.
    EXPECT_EQ(U32(b, 92), 116u);
    EXPECT_EQ(Code(b, 96), "strl");
    EXPECT_EQ(Code(b, 100), "strh");
    EXPECT_EQ(U32(b, 104), 56u);
    EXPECT_EQ(Code(b, 108), "vids");
    EXPECT_EQ(Code(b, 112), "VEVF");
    EXPECT_EQ(U32(b, 116), 0u);  // flags
    EXPECT_EQ(U32(b, 120), 0u);  // priority, language
    EXPECT_EQ(U32(b, 124), 0u);  // initial frames
    EXPECT_EQ(U32(b, 128), 1u);  // scale
    EXPECT_EQ(U32(b, 132), 25u); // rate
    EXPECT_EQ(U32(b, 136), 0u);  // start
    EXPECT_EQ(U32(b, 140), 3u);  // length
    EXPECT_EQ(U32(b, 144), frameBytes + 8);
    EXPECT_EQ(U32(b, 148), 10000u);  // quality
    EXPECT_EQ(U32(b, 152), 0u);      // sample size
    EXPECT_EQ(U16(b, 156), 0);  // the frame rectangle
    EXPECT_EQ(U16(b, 158), 0);
    EXPECT_EQ(U16(b, 160), 5);
    EXPECT_EQ(U16(b, 162), 3);
    EXPECT_EQ(Code(b, 164), "strf");
    EXPECT_EQ(U32(b, 168), 40u);
    EXPECT_EQ(U32(b, 172), 40u);
    EXPECT_EQ(U32(b, 176), 6u);  // W'
    EXPECT_EQ(U32(b, 180), 3u);  // positive: bottom-up
    // One plane and 24 bits per pixel. Compression 0 at offset 188 marks plain bitmap data of
    // frameBytes bytes.
    EXPECT_EQ(U16(b, 184), 1);
    EXPECT_EQ(U16(b, 186), 24);
    EXPECT_EQ(U32(b, 188), 0u);
    EXPECT_EQ(U32(b, 192), frameBytes);
    for (size_t at = 196; at < 212; at += 4) EXPECT_EQ(U32(b, at), 0u);
    EXPECT_EQ(Code(b, 212), "LIST");
    const uint32_t moviSize = U32(b, 216);
    // The movi size counts its own code plus the chunks: 4 + 3 * 68 = 208.
    EXPECT_EQ(moviSize, 4 + 3 * (8 + frameBytes));
    EXPECT_EQ(Code(b, 220), "movi");
    // Sizes count from just past the size field, so idx1 begins at 220 + 208 = 428, and 428 + 8 +
    // 48 gives the 484-byte total.
    const size_t idx = 220 + moviSize;
    EXPECT_EQ(Code(b, idx), "idx1");
    EXPECT_EQ(U32(b, idx + 4), 48u);
    for (size_t i = 0; i < 3; ++i) {
        const size_t chunk = 224 + i * (8 + frameBytes);
        EXPECT_EQ(Code(b, chunk), "00db");
        EXPECT_EQ(U32(b, chunk + 4), frameBytes);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(chunk) + 8, b.begin() + long(chunk + 8 + frameBytes)), frames[i]);
        const size_t e = idx + 8 + i * 16;
        EXPECT_EQ(Code(b, e), "00db");
        EXPECT_EQ(U32(b, e + 4), 0x10u);  // key frame
        // Index offsets count from the 'movi' code at 220, so the first chunk, at 224, is entered
        // as 4.
        EXPECT_EQ(U32(b, e + 8), chunk - 220);
        EXPECT_EQ(U32(b, e + 12), frameBytes);
    }
}

TEST(AviWriter, NoFramesAndOddChunksStayValid) {
    TempDir dir;
    std::string error;
    {
        AviWriter w;
        ASSERT_TRUE(w.Create(dir.path / "empty.avi", Format(7, 2, 10), error));
        ASSERT_TRUE(w.Finish(error));
        const std::vector<uint8_t> b = ReadAll(dir.path / "empty.avi");
        // With no frames, the movi list holds only its code and idx1 follows at 224 with an empty
        // body, 232 bytes in all.
        ASSERT_EQ(b.size(), 224u + 8);
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(U32(b, 48), 0u);
        EXPECT_EQ(Code(b, 224), "idx1");
    }
    // An odd compressed chunk is padded to an even size; the index keeps its length.
    AviWriter w;
    ASSERT_TRUE(w.Create(dir.path / "odd.avi", Format(4, 2, 4, FourCC("MJPG")),
                         error));
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_TRUE(w.WriteFrame(data, error));
    ASSERT_TRUE(w.WriteFrame(data, error));
    ASSERT_TRUE(w.Finish(error));
    const std::vector<uint8_t> b = ReadAll(dir.path / "odd.avi");
    EXPECT_EQ(Code(b, 224), "00dc");
    // The index and the chunk head keep the true length of 3. The pad byte moves the next chunk to
    // 224 + 8 + 3 + 1 = 236.
    EXPECT_EQ(U32(b, 228), 3u);
    EXPECT_EQ(Code(b, 236), "00dc");
    // Each padded chunk takes 8 + 3 + 1 = 12 bytes, so movi is 4 + 24 = 28 and idx1 sits at 220 +
    // 28 = 248.
    EXPECT_EQ(U32(b, 216), 4u + 2 * 12);
    EXPECT_EQ(Code(b, 248), "idx1");
    // The second entry begins at 248 + 8 + 16 = 272. Its offset field at 280 points to 236 - 220 =
    // 16.
    EXPECT_EQ(U32(b, 280), 16u);  // second entry's offset from 'movi'
}

TEST(AviWriter, StopsBeforeTheSizeLimit) {
    TempDir dir;
    std::string error;
    AviWriter w;
    // Width 4 and height 1 give a 12-byte row, which the frame below fills exactly.
    ASSERT_TRUE(w.Create(dir.path / "full.avi", Format(4, 1, 4), error));
    const std::vector<uint8_t> frame(12, 7);
    // Header 224, each frame 20 bytes of chunk and 16 of index, idx1 head 8.
    w.SetSizeLimit(224 + 8 + 3 * 36);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.WriteFrame(frame, error)) << i;
    // A fourth frame would add 36 bytes past the limit, so it is refused before anything is
    // written. Finish still completes the file at exactly 340 bytes.
    EXPECT_FALSE(w.WriteFrame(frame, error));
    EXPECT_TRUE(w.Full());
    ASSERT_TRUE(w.Finish(error));
    EXPECT_EQ(fs::file_size(dir.path / "full.avi"), 224u + 8 + 3 * 36);
    EXPECT_EQ(AviWriter::kRiffLimit, 0x1'0000'0007ull);
}

// Frames go to a temporary file beside the destination. The old file is only replaced by Finish,
// and dropping the recording unfinished removes the temporary.
TEST(VideoRecording, TemporaryFileKeepsTheOldOneUntilFinish) {
    TempDir dir;
    const fs::path path = dir.path / "old.avi";
    WriteAll(path, {'o', 'l', 'd'});
    std::string error;
    {
        VideoRecording rec;
        ASSERT_EQ(rec.Start(path, 4, 4, 25, VideoCompressors().front(), 90, error), VideoRecording::Failure::None);
        const std::vector<uint8_t> f = MakeFrame(4, 4, 1);
        ASSERT_TRUE(rec.WriteFrame(f.data(), f.size(), error));
        EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_TRUE(fs::exists(rec.TemporaryPath()));
        EXPECT_EQ(fs::path(rec.TemporaryPath()).parent_path(), dir.path);
        // A frame of another size is refused.
        EXPECT_FALSE(rec.WriteFrame(f.data(), f.size() - 1, error));
        // Abandoned (the destructor): the old file stays, no temporary is left.
    }
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // Only old.avi remains, so the destructor left no temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    // A folder that cannot hold the file.
    VideoRecording rec;
    // The destination's folder does not exist, so Start fails with Failure::File.
    EXPECT_EQ(rec.Start(dir.path / "missing" / "x.avi", 4, 4, 25, VideoCompressors().front(), 90, error),
              VideoRecording::Failure::File);
}

// A recording is written as every other file of the program: a link keeps
// pointing at the video it leads to, a file the user may not write and
// anything but a regular file are refused at Start, and a refused or failed
// recording leaves nothing beside the chosen name.
TEST(VideoRecording, TargetsAreTreatedAsEveryWriterTreatsThem) {
    TempDir dir;
    const VideoCompressor plain = VideoCompressors().front();
    const std::vector<uint8_t> frame = MakeFrame(4, 4, 3);
    std::string error;

    const fs::path target = dir.path / "videos" / "real.avi", link = dir.path / "link.avi";
    fs::create_directory(dir.path / "videos");
    WriteAll(target, {'o', 'l', 'd'});
    // A relative link, resolved from dir.path, leads to videos/real.avi.
    fs::create_symlink("videos/real.avi", link);
    {
        VideoRecording rec;
        ASSERT_EQ(rec.Start(link, 4, 4, 25, plain, 90, error), VideoRecording::Failure::None) << error;
        // The temporary is placed beside the link's target, not beside the link, so the finished
        // file can replace the target while the link stays a link.
        EXPECT_EQ(fs::path(rec.TemporaryPath()).parent_path(), dir.path / "videos");
        ASSERT_TRUE(rec.WriteFrame(frame.data(), frame.size(), error)) << error;
        ASSERT_TRUE(rec.Finish(error)) << error;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    const std::vector<uint8_t> video = ReadAll(target);
    ASSERT_GT(video.size(), 224u);
    EXPECT_EQ(Code(video, 0), "RIFF");
    // Offset 48 holds the total frame count, here the one frame written.
    EXPECT_EQ(U32(video, 48), 1u);

    // Refused at Start, the old file as it was and no temporary file left.
    const fs::path pipe = dir.path / "pipe.avi", folder = dir.path / "folder.avi";
    ASSERT_TRUE(testkit::MakeFifo(pipe.string()));
    fs::create_directory(folder);
    // A named pipe and a folder under an .avi name are both refused at Start with Failure::File
    // and stay as they were.
    for (const fs::path& refused : {pipe, folder}) {
        VideoRecording rec;
        EXPECT_EQ(rec.Start(refused, 4, 4, 25, plain, 90, error), VideoRecording::Failure::File) << refused;
    }
    EXPECT_TRUE(testkit::IsFifo(pipe.string()));
    EXPECT_TRUE(fs::is_directory(folder));

    const fs::path locked = dir.path / "locked.avi";
    WriteAll(locked, {'o', 'l', 'd'});
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder is made fully writable, so the refusal below can only come from the file's own
    // read-only permissions.
    fs::permissions(dir.path, fs::perms::all);
    // By the checks below, a negative result means no ordinary user was available, and 1 means the
    // lambda returned true. The lambda is true only when Start fails with Failure::File and the
    // message is the system's text for a denied permission.
    const int refused = testkit::AsOrdinaryUser([&] {
        VideoRecording rec;
        std::string why;
        return rec.Start(locked, 4, 4, 25, plain, 90, why) == VideoRecording::Failure::File &&
               why == "Permission denied";
    });
    if (refused < 0) {
        GTEST_LOG_(INFO) << "no ordinary user to try the refusal with";
    } else {
        EXPECT_EQ(refused, 1);
    }
    EXPECT_EQ(ReadAll(locked), (std::vector<uint8_t>{'o', 'l', 'd'}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // No temporary file remains from any of the refused starts.
    EXPECT_EQ(names, (std::vector<std::string>{"folder.avi", "link.avi", "locked.avi", "pipe.avi", "videos"}));
    // Only real.avi remains in videos after the finished recording replaced it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "videos"), fs::directory_iterator()), 1);
}

TEST(VideoRecording, FfmpegDecodesEveryFrameAsRecorded) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    // 37 mod 4 = 1, so the frame is 38 columns wide. ffprobe reports 38, and the extra column,
    // zero in every frame, is compared as well.
    const int w = 37, h = 21;  // W' = 38: one black column
    const int fw = AviFrameWidth(w);
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < 4; ++i) frames.push_back(MakeFrame(w, h, i));
    for (const VideoCompressor& c : VideoCompressors()) {
        SCOPED_TRACE(c.name);
        const fs::path path = Record(dir.path, c, w, h, frames);
        const std::string probe = RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                      "stream=width,height,nb_read_frames -of csv=p=0 '" + path.string() + "'");
        EXPECT_EQ(probe, std::to_string(fw) + "," + std::to_string(h) + ",4\n");
        // bgr24 is the recorder's own byte order, so bytes compare one to one with no reordering.
        const std::string raw = RunTool("ffmpeg -v error -i '" + path.string() + "' -f rawvideo -pix_fmt bgr24 -");
        // Raw output has no row padding: 38 * 21 * 3 * 4 frames = 9576 bytes.
        ASSERT_EQ(raw.size(), size_t(fw) * h * 3 * 4);
        const size_t row = AviRowSize(fw);
        for (size_t i = 0; i < frames.size(); ++i) {
            double squared = 0;
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < fw; ++x)
                    for (int k = 0; k < 3; ++k) {
                        // ffmpeg gives the rows top-down; the frame holds them bottom-up.
                        const int got = uint8_t(raw[((i * h + size_t(y)) * fw + size_t(x)) * 3 + size_t(k)]);
                        const int want = frames[i][size_t(h - 1 - y) * row + size_t(x) * 3 + size_t(k)];
                        squared += double(got - want) * (got - want);
                        differing += got != want;
                    }
            const bool lossy = c.hasQuality;
            if (!lossy) {
                // Compressors without a quality setting must reproduce every byte, including the
                // black column.
                EXPECT_EQ(differing, 0) << "frame " << i;
            } else {
                const double mse = squared / (double(fw) * h * 3);
                // An exact match would divide by zero, so it is given 99. The bound of 30
                // corresponds to an MSE of 65.025, since 10 * log10(65025 / 65.025) = 30.
                const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
                EXPECT_GT(psnr, 30) << "frame " << i;
            }
        }
    }
}

// ------------------------------------------------------------- the reader

TEST(VideoReader, ReadsBackWhatWasRecordedAndSeeks) {
    TempDir dir;
    const int w = 8, h = 6;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < 5; ++i) frames.push_back(MakeFrame(w, h, i));
    const fs::path path = Record(dir.path, VideoCompressors().front(), w, h, frames);
    VideoReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, error)) << error;
    EXPECT_EQ(reader.Width(), 8);
    EXPECT_EQ(reader.Height(), 6);
    EXPECT_DOUBLE_EQ(reader.FramesPerSecond(), 25);
    EXPECT_EQ(reader.FrameCount(), 5);
    std::vector<uint32_t> pixels;
    int64_t index = -1;
    // Converts the recorded BGR bytes into the reader's 0xAARRGGBB form with full alpha, turning a
    // top-down y into the bottom-up stored row.
    auto pixelOf = [&](size_t frame, int x, int y) {
        const uint8_t* p = &frames[frame][size_t(h - 1 - y) * AviRowSize(8) + size_t(x) * 3];
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    for (int64_t i = 0; i < 5; ++i) {
        ASSERT_EQ(reader.Next(pixels, index, error), VideoReader::Result::Frame) << error;
        EXPECT_EQ(index, i);
        EXPECT_EQ(pixels[0], pixelOf(size_t(i), 0, 0));
        // Pixels are row-major with 8 per row, so index 8 * 5 + 7 = 47 is the bottom-right pixel
        // at (7, 5).
        EXPECT_EQ(pixels[8 * 5 + 7], pixelOf(size_t(i), 7, 5));
    }
    // After the last of five frames Next reports End rather than an error.
    EXPECT_EQ(reader.Next(pixels, index, error), VideoReader::Result::End);
    ASSERT_TRUE(reader.Seek(3, error)) << error;
    ASSERT_EQ(reader.Next(pixels, index, error), VideoReader::Result::Frame);
    EXPECT_EQ(index, 3);
    // Index 9 is column 1 of row 1 in the frame sought to.
    EXPECT_EQ(pixels[9], pixelOf(3, 1, 1));
}

TEST(VideoReader, HostileFilesAreRefusedOrEndWithoutHarm) {
    TempDir dir;
    const int w = 8, h = 6;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < 3; ++i) frames.push_back(MakeFrame(w, h, i));
    const std::vector<uint8_t> good = ReadAll(Record(dir.path, VideoCompressors().front(), w, h, frames));
    std::vector<uint8_t> mjpeg;
    for (const VideoCompressor& c : VideoCompressors())
        if (c.fourcc == FourCC("MJPG")) mjpeg = ReadAll(Record(dir.path, c, w, h, frames));
    auto patched = [&](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    auto cut = [&](const std::vector<uint8_t>& b, size_t n) { return std::vector<uint8_t>(b.begin(), b.begin() + long(std::min(n, b.size()))); };
    std::vector<uint8_t> noise(4000);
    std::mt19937 rng(7);
    for (uint8_t& x : noise) x = uint8_t(rng());
    std::vector<uint8_t> riffNoise = noise;
    // Keeps the first 24 bytes of a valid file, up to the avih code, so the reader gets past the
    // RIFF head before meeting noise.
    std::memcpy(riffNoise.data(), good.data(), 24);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Offsets as laid out above: 176 and 64 hold the widths and 180 and 68 the heights, patched
    // together so the two headers agree. 228 is the first chunk's size and 216 the movi size.
    // Writing 1 at 184 keeps one plane but sets the bit count to 0. good.size() - 48 + 8 is the
    // first index entry's offset field. 132 is the rate and 128 the scale.
    std::vector<Case> cases = {
        {"empty", {}},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"noise", noise},
        {"riff head and noise", riffNoise},
        {"headers only", cut(good, 224)},
        {"cut in a frame", cut(good, 224 + 8 + 50)},
        {"cut in the index", cut(good, good.size() - 10)},
        {"huge width", patched(patched(good, 176, 100000), 64, 100000)},
        {"negative height", patched(patched(good, 180, 0x80000001u), 68, 0x80000001u)},
        {"zero width", patched(good, 176, 0)},
        {"chunk longer than the file", patched(good, 228, 0x7FFFFFF0u)},
        {"short frame chunk", patched(good, 228, 10)},
        {"movi size wrong", patched(good, 216, 0xFFFFFFFFu)},
        {"bit count 0", patched(good, 184, 0x00000001u)},
        {"index offsets wild", patched(good, good.size() - 48 + 8, 0x7FFFFFFFu)},
        {"rate 0", patched(good, 132, 0)},
        {"scale 0", patched(good, 128, 0)},
    };
    if (!mjpeg.empty()) {
        std::vector<uint8_t> broken = mjpeg;
        // Scrambles every seventh byte from inside the first JPEG chunk onward, sparing the last
        // 60 bytes, which hold the whole 56-byte index.
        for (size_t i = 240; i < broken.size() - 60; i += 7) broken[i] ^= 0x5A;
        cases.push_back({"damaged jpeg data", broken});
        cases.push_back({"jpeg cut", cut(mjpeg, 224 + 200)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path / "hostile.avi";
        WriteAll(path, c.bytes);
        VideoReader reader;
        std::string error;
        // A refusal must come with a message, and the loop moves on to the next case.
        if (!reader.Open(path, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // Any file that opens must report a size the program allows.
        EXPECT_TRUE(VideoFrameSizeAllowed(reader.Width(), reader.Height()));
        std::vector<uint32_t> pixels;
        int64_t index = 0;
        // Fifty reads is well past the three frames recorded, so a reader that never ends cannot
        // hang the test.
        for (int n = 0; n < 50; ++n) {
            const VideoReader::Result r = reader.Next(pixels, index, error);
            if (r != VideoReader::Result::Frame) {
                if (r == VideoReader::Result::Error) {
                    EXPECT_FALSE(error.empty());
                }
                break;
            }
            EXPECT_EQ(pixels.size(), size_t(reader.Width()) * size_t(reader.Height()));
        }
        // The results are not checked; seeking and reading on after an end or error must only
        // complete without harm.
        reader.Seek(1, error);
        reader.Next(pixels, index, error);
    }
}
