// Image files through FreeImage and the GIF codec: the row order of loads
// pinned on hand-made bitmaps, save and load round trips in every export
// format, the extension table, and the refusals of both directions.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "imagefile.h"
#include "imagestore.h"
#include "specialfiles.h"

namespace {

namespace fs = std::filesystem;

std::string TempPath(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("ve_imagefile_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void Le32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A 24-bit BMP of 2 x 2 pixels laid out by hand: the top row red, the
// bottom row blue; rows stored bottom row first unless topDown.
std::vector<uint8_t> HandMadeBmp(bool topDown) {
    std::vector<uint8_t> b = {'B', 'M'};
    Le32(b, 54 + 16);
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, 40);
    Le32(b, 2);
    Le32(b, topDown ? -2 : 2);
    b.insert(b.end(), {1, 0, 24, 0});
    Le32(b, 0);
    Le32(b, 16);
    for (int i = 0; i < 4; ++i) Le32(b, 0);
    const std::vector<uint8_t> red = {0, 0, 255, 0, 0, 255, 0, 0};
    const std::vector<uint8_t> blue = {255, 0, 0, 255, 0, 0, 0, 0};
    const auto& first = topDown ? red : blue;
    const auto& second = topDown ? blue : red;
    b.insert(b.end(), first.begin(), first.end());
    b.insert(b.end(), second.begin(), second.end());
    return b;
}

TEST(ImageFile, LoadsGiveTheTopRowFirst) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        const std::string path = TempPath(topDown ? "topdown.bmp" : "bottomup.bmp");
        WriteBytes(path, HandMadeBmp(topDown));
        Picture p;
        std::string error;
        ASSERT_TRUE(LoadPictureFile(path, p, error)) << error;
        ASSERT_EQ(p.width, 2);
        ASSERT_EQ(p.height, 2);
        // Blue, green, red: the red top row lands in row 0.
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(p.pixels[x * 4 + 0], 0);
            EXPECT_EQ(p.pixels[x * 4 + 2], 255);
            EXPECT_EQ(p.pixels[8 + x * 4 + 0], 255);
            EXPECT_EQ(p.pixels[8 + x * 4 + 2], 0);
        }
    }
}

// A picture in the store's layout; byte 3 carries noise that must not matter.
std::vector<uint8_t> MakePicture(int w, int h, uint32_t (*colour)(int x, int y)) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = uint8_t(c), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c >> 16), q[3] = uint8_t(x * 13 + y);
        }
    return p;
}

// Colours of every kind, top and bottom rows different.
uint32_t Busy(int x, int y) { return uint32_t(x * 7 + y) | uint32_t(y * 11) << 8 | uint32_t((x * y) & 255) << 16; }
// A smooth picture for JPEG.
uint32_t Smooth(int x, int y) { return uint32_t(x * 4) | uint32_t(y * 6) << 8 | uint32_t(128 + x - y) << 16; }
// 256 colours, each in a 5-bit cell of its own.
uint32_t Palette256(int x, int y) {
    const int k = (x + y * 16) & 255;
    return uint32_t((k & 7) * 32 + 5) | uint32_t(((k >> 3) & 7) * 32 + 9) << 8 | uint32_t(((k >> 6) & 3) * 64 + 17) << 16;
}

// The largest and the mean difference of the colour bytes.
std::pair<int, double> ColourDifference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    int worst = 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) {
            const int d = std::abs(int(a[i]) - int(b[i]));
            worst = std::max(worst, d);
            sum += d;
        }
    return {worst, sum / (a.size() / 4 * 3)};
}

TEST(ImageFile, SaveAndLoadRoundTrips) {
    const struct {
        ImageFileType type;
        int w, h;
        uint32_t (*colour)(int, int);
        int tolerance;  // largest difference of a colour byte; the mean stays below 3
    } cases[] = {
        {ImageFileType::Bmp, 37, 23, Busy, 0},     {ImageFileType::Png, 37, 23, Busy, 0},
        {ImageFileType::Tiff, 37, 23, Busy, 0},    {ImageFileType::Jpeg, 48, 40, Smooth, 16},
        {ImageFileType::Gif, 16, 16, Palette256, 0}, {ImageFileType::Gif, 33, 9, Palette256, 0},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath(std::string("round.") + ExtensionOfImageFileType(c.type));
        SCOPED_TRACE(path + " " + std::to_string(c.w));
        const std::vector<uint8_t> source = MakePicture(c.w, c.h, c.colour);
        std::string error;
        ASSERT_TRUE(SaveImageFile(source.data(), c.w, c.h, path, c.type, error)) << error;
        Picture back;
        ASSERT_TRUE(LoadPictureFile(path, back, error)) << error;
        ASSERT_EQ(back.width, c.w);
        ASSERT_EQ(back.height, c.h);
        const auto [worst, mean] = ColourDifference(source, back.pixels);
        EXPECT_LE(worst, c.tolerance);
        EXPECT_LT(mean, 3.0);
    }
}

TEST(ImageFile, BmpStoresTheBottomRowFirst) {
    const int w = 300, h = 200;
    const std::vector<uint8_t> source = MakePicture(w, h, Busy);
    const std::string path = TempPath("upright.bmp");
    std::string error;
    ASSERT_TRUE(SaveImageFile(source.data(), w, h, path, ImageFileType::Bmp, error)) << error;
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), 54u);
    int32_t offset, height;
    std::memcpy(&offset, &file[10], 4);
    std::memcpy(&height, &file[22], 4);
    EXPECT_EQ(height, h);  // positive: bottom-up rows
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(file[static_cast<size_t>(offset + x * 3 + c)], source[((h - 1) * w + x) * 4 + c]) << x;
}

TEST(ImageFile, ExtensionsNameTheExportFormats) {
    const struct {
        const char* ext;
        bool known;
        ImageFileType type;
    } cases[] = {
        {"jpg", true, ImageFileType::Jpeg}, {"JPG", true, ImageFileType::Jpeg}, {"bmp", true, ImageFileType::Bmp},
        {"Png", true, ImageFileType::Png},  {"tif", true, ImageFileType::Tiff}, {"GIF", true, ImageFileType::Gif},
        {"jpeg", false, {}},                {"tiff", false, {}},                {"", false, {}},
        {"gi", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        ImageFileType t = ImageFileType::Bmp;
        EXPECT_EQ(ImageFileTypeOfExtension(c.ext, t), c.known);
        if (c.known) {
            EXPECT_EQ(t, c.type);
        }
    }
    EXPECT_EQ(FileExtension("/a.b/frame.PNG"), "PNG");
    EXPECT_EQ(FileExtension("/a.b/frame"), "");
    EXPECT_EQ(FileExtension("x.tar.gif"), "gif");
}

TEST(ImageFile, CapitalGifGoesToTheProgramsReader) {
    std::vector<uint8_t> gif = ReadBytes(std::string(VE_SOURCE_DIR) + "/tests/core/gif/plain_3x3.gif");
    ASSERT_FALSE(gif.empty());
    const std::string good = TempPath("GOOD.GIF");
    WriteBytes(good, gif);
    Picture p;
    std::string error;
    ASSERT_TRUE(LoadPictureFile(good, p, error)) << error;
    EXPECT_EQ(p.width, 3);
    gif[4] = '8';  // "88a": only our reader refuses it with this text
    const std::string bad = TempPath("BAD.GIF");
    WriteBytes(bad, gif);
    EXPECT_FALSE(LoadPictureFile(bad, p, error));
    EXPECT_EQ(error, "Error, Bad GIF Version number");
    EXPECT_EQ(p.width, 3);  // a failed load leaves the picture as it was
}

TEST(ImageFile, LoadRefusals) {
    const std::string bmp = TempPath("ten.bmp");
    const std::vector<uint8_t> ten = MakePicture(10, 10, Busy);
    std::string error;
    ASSERT_TRUE(SaveImageFile(ten.data(), 10, 10, bmp, ImageFileType::Bmp, error));
    const std::string notAnImage = TempPath("text.png");
    WriteBytes(notAnImage, {'h', 'e', 'l', 'l', 'o'});

    Picture p;
    p.width = 99;
    EXPECT_FALSE(LoadPictureFile(TempPath("missing.png"), p, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(LoadPictureFile(TempPath("file.unknownformat"), p, error));
    EXPECT_FALSE(LoadPictureFile(notAnImage, p, error));
    SetMemoryBudget(100);
    EXPECT_FALSE(LoadPictureFile(bmp, p, error));
    EXPECT_EQ(error, "Not enough memory.");
    SetMemoryBudget(0);
    EXPECT_EQ(p.width, 99);
    EXPECT_TRUE(p.pixels.empty());
    EXPECT_TRUE(LoadPictureFile(bmp, p, error));
}

TEST(ImageFile, SixteenBitGreyIsConvertedToAPlainBitmap) {
    FIBITMAP* grey = FreeImage_AllocateT(FIT_UINT16, 4, 1, 16);
    auto* line = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(grey, 0));
    for (int x = 0; x < 4; ++x) line[x] = static_cast<uint16_t>(x * 20000);
    const std::string path = TempPath("grey16.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, grey, path.c_str(), 0));
    FreeImage_Unload(grey);
    Picture p;
    std::string error;
    ASSERT_TRUE(LoadPictureFile(path, p, error)) << error;
    ASSERT_EQ(p.width, 4);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(p.pixels[x * 4 + 0], p.pixels[x * 4 + 2]);
        if (x > 0) {
            EXPECT_GT(p.pixels[x * 4 + 1], p.pixels[(x - 1) * 4 + 1]);
        }
    }
}

// An 8-bit grey picture in a binary PGM ("P5 w h 255"), as the fixtures keep
// another reader's view of a file.
std::vector<uint8_t> ReadPgm(const std::string& path, int& w, int& h) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    int maxval = 0, used = 0;
    const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 32));
    if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return {};
    return {bytes.begin() + used + 1, bytes.end()};
}

// 16-bit grey and grey with transparency, made by OpenCV and ImageMagick
// (tests/core/grey16/make_fixtures.sh), load as OpenCV's own loader reads
// them at 8 bits: each value v becomes v >> 8 on all three colour bytes, the
// same as 16-bit colour, whatever range the picture spans.
TEST(ImageFile, SixteenBitGreyLoadsAsOtherReadersSeeIt) {
    const std::string dir = std::string(VE_SOURCE_DIR) + "/tests/core/grey16/";
    for (const char* name : {"grey_half", "grey_ramp", "grey_all", "greyalpha"}) {
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        const std::vector<uint8_t> expected = ReadPgm(dir + name + ".pgm", w, h);
        ASSERT_EQ(expected.size(), size_t(w) * size_t(h));
        Picture p;
        std::string error;
        ASSERT_TRUE(LoadPictureFile(dir + name + ".png", p, error)) << error;
        ASSERT_EQ(p.width, w);
        ASSERT_EQ(p.height, h);
        for (size_t i = 0; i < expected.size(); ++i)
            for (int b = 0; b < 3; ++b) ASSERT_EQ(p.pixels[i * 4 + b], expected[i]) << "pixel " << i;
    }
    // The 50 % grey of the report is 128, not white; 16-bit colour of the
    // same values loads the same.
    FIBITMAP* colour = FreeImage_AllocateT(FIT_RGB16, 3, 1, 48);
    auto* line = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(colour, 0));
    const uint16_t values[3] = {0, 16384, 32768};
    for (int x = 0; x < 3; ++x) line[x] = FIRGB16{values[x], values[x], values[x]};
    const std::string path = TempPath("colour16.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, colour, path.c_str(), 0));
    FreeImage_Unload(colour);
    Picture p, grey;
    std::string error;
    ASSERT_TRUE(LoadPictureFile(path, p, error)) << error;
    ASSERT_TRUE(LoadPictureFile(dir + "grey_ramp.png", grey, error)) << error;
    for (int x = 0; x < 3; ++x)
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(p.pixels[x * 4 + b], values[x] >> 8);
            EXPECT_EQ(grey.pixels[x * 4 + b], values[x] >> 8);
        }
}

// Sizes beyond the side limit are refused naming that limit; only a picture
// without pixels is called one.
TEST(ImageFile, SaveRefusalsNameTheirCause) {
    const uint8_t pixel[4] = {};
    struct Case {
        int w, h;
        const char* says;
    };
    const Case cases[] = {
        {32769, 1, "the image is 32769 x 1 pixels, more than 32768 on a side."},
        {65535, 1, "the image is 65535 x 1 pixels, more than 32768 on a side."},
        {1, 40000, "the image is 1 x 40000 pixels, more than 32768 on a side."},
        {32768, 32768, "the image of 32768 x 32768 pixels is too large."},
        {0, 4, "the image has no pixels."},
        {4, -1, "the image has no pixels."},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("refused.png");
        std::string error;
        EXPECT_FALSE(SaveImageFile(pixel, c.w, c.h, path, ImageFileType::Png, error));
        EXPECT_EQ(error, "Unable to save " + path + ": " + c.says);
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(ImageFile, SaveRefusals) {
    const std::vector<uint8_t> pic = MakePicture(4, 4, Busy);
    std::string error;
    for (ImageFileType t : {ImageFileType::Bmp, ImageFileType::Gif}) {
        const std::string path = TempPath("no/such/folder/x.") + ExtensionOfImageFileType(t);
        EXPECT_FALSE(SaveImageFile(pic.data(), 4, 4, path, t, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_FALSE(SaveImageFile(pic.data(), 0, 4, TempPath("empty.bmp"), ImageFileType::Bmp, error));
    EXPECT_FALSE(fs::exists(TempPath("empty.bmp")));
}

// A pipe under a picture's name is refused before either reader opens it
// (which would wait for ever), and so is a file larger than any picture the
// store can take; an export never replaces a pipe.
TEST(ImageFile, PipesAndOversizedFilesAreRefusedUnopened) {
    const std::string png = TempPath("pipe.png"), gif = TempPath("pipe.gif"), huge = TempPath("huge.tif");
    for (const std::string& pipe : {png, gif}) {
        fs::remove(pipe);
        ASSERT_TRUE(testkit::MakeFifo(pipe));
    }
    ASSERT_TRUE(testkit::MakeSparseFile(huge, uint64_t(13) << 30));
    const struct {
        std::string path, error;
    } cases[] = {
        {png, "Unable to load " + png + ": it is not a regular file."},
        {gif, "Unable to load " + gif + ": it is not a regular file."},
        {huge, "The file " + huge + " is too large to be a picture."},
    };
    for (const auto& c : cases) {
        Picture p;
        std::string error;
        const uint64_t before = testkit::BytesReadSoFar();
        EXPECT_FALSE(LoadPictureFile(c.path, p, error));
        EXPECT_EQ(error, c.error);
        EXPECT_LT(testkit::BytesReadSoFar() - before, testkit::kUnreadFileBytes);
    }
    const std::vector<uint8_t> pic = MakePicture(4, 4, Busy);
    for (ImageFileType t : {ImageFileType::Png, ImageFileType::Gif}) {
        const std::string& pipe = t == ImageFileType::Png ? png : gif;
        std::string error;
        EXPECT_FALSE(SaveImageFile(pic.data(), 4, 4, pipe, t, error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        EXPECT_TRUE(testkit::IsFifo(pipe));
    }
    fs::remove(huge);
}

}  // namespace
