// Makes the GIF fixtures of the reader tests with an independent encoder
// (giflib) and checks that giflib's own decoder gives back the pictures of
// gif_patterns.h. giflib clears its code table as soon as it is full; the
// deferred-clear fixture (codes go on at 12 bits with a full table until a
// later clear) comes from the small encoder below and is checked the same
// way. Not part of the build; the tests need no tool. Run from this folder
// when the fixtures change:
//   apt-get install libgif-dev
//   g++ -std=c++20 make_gif_fixtures.cpp -lgif -o /tmp/make_gif_fixtures && /tmp/make_gif_fixtures
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gif_patterns.h"

namespace {

struct Image {
    int width, height;
    std::vector<uint8_t> indices;
    int colours;        // entries of the table used
    int salt;           // colour salt of the table
    bool interlaced = false;
    bool localTable = false;
};

ColorMapObject* MakeMap(int colours, int salt) {
    std::vector<GifColorType> c(static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i) {
        uint8_t rgb[3];
        gifpatterns::TableColour(i, salt, rgb);
        c[i] = {rgb[0], rgb[1], rgb[2]};
    }
    return GifMakeMapObject(colours, c.data());
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Writes the image; with extensions, a comment, a graphic control and an
// application block come before it.
void Write(const std::string& name, const Image& im, bool extensions, int screenColours) {
    int err = 0;
    GifFileType* gif = EGifOpenFileName(name.c_str(), false, &err);
    if (!gif) Fail("open " + name);
    gif->SWidth = im.width;
    gif->SHeight = im.height;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = 0;
    gif->SColorMap = MakeMap(screenColours, 0);
    SavedImage* s = GifMakeSavedImage(gif, nullptr);
    s->ImageDesc = {0, 0, im.width, im.height, im.interlaced, im.localTable ? MakeMap(im.colours, 7) : nullptr};
    s->RasterBits = static_cast<GifByteType*>(malloc(im.indices.size()));
    std::memcpy(s->RasterBits, im.indices.data(), im.indices.size());
    if (extensions) {
        const char comment[] = "made for the reader tests";
        GifAddExtensionBlock(&s->ExtensionBlockCount, &s->ExtensionBlocks, COMMENT_EXT_FUNC_CODE,
                             sizeof comment - 1, (GifByteType*)comment);
        GifByteType gce[4] = {0, 10, 0, 0};
        GifAddExtensionBlock(&s->ExtensionBlockCount, &s->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        GifByteType app[11];
        std::memcpy(app, "NETSCAPE2.0", 11);
        GifAddExtensionBlock(&s->ExtensionBlockCount, &s->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11, app);
        GifByteType loop[3] = {1, 0, 0};
        GifAddExtensionBlock(&s->ExtensionBlockCount, &s->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3, loop);
    }
    if (EGifSpew(gif) != GIF_OK) Fail("spew " + name);
}

// giflib's decoder must give back the indices.
void Check(const std::string& name, const Image& im) {
    int err = 0;
    GifFileType* gif = DGifOpenFileName(name.c_str(), &err);
    if (!gif || DGifSlurp(gif) != GIF_OK) Fail("decode " + name);
    const SavedImage& s = gif->SavedImages[0];
    if (s.ImageDesc.Width != im.width || s.ImageDesc.Height != im.height ||
        std::memcmp(s.RasterBits, im.indices.data(), im.indices.size()) != 0)
        Fail("mismatch " + name);
    DGifCloseFile(gif, &err);
}

// A GIF89a file of one 256-colour image whose LZW data keeps a full code
// table for `fullCodes` codes before each clear.
void WriteDeferred(const std::string& name, const Image& im, int fullCodes) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v & 255));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(im.width);
    put16(im.height);
    out.insert(out.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        gifpatterns::TableColour(i, 0, rgb);
        out.insert(out.end(), rgb, rgb + 3);
    }
    out.push_back(',');
    put16(0);
    put16(0);
    put16(im.width);
    put16(im.height);
    out.push_back(0);
    out.push_back(8);
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int bits = 0, next = 258, sinceFull = 0;
    std::map<std::pair<int, int>, int> table;
    auto emit = [&](int code) {
        int width = 9;
        while (width < 12 && (1 << width) < next) ++width;
        acc |= static_cast<uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            data.push_back(static_cast<uint8_t>(acc & 255));
            acc >>= 8;
            bits -= 8;
        }
    };
    emit(256);
    int cur = im.indices[0];
    for (size_t i = 1; i < im.indices.size(); ++i) {
        const int c = im.indices[i];
        if (auto it = table.find({cur, c}); it != table.end()) {
            cur = it->second;
            continue;
        }
        emit(cur);
        if (next < 4096) {
            table[{cur, c}] = next++;
        } else if (++sinceFull == fullCodes) {
            emit(256);
            table.clear();
            next = 258;
            sinceFull = 0;
        }
        cur = c;
    }
    emit(cur);
    emit(257);
    if (bits > 0) data.push_back(static_cast<uint8_t>(acc & 255));
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    out.push_back(';');
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) Fail("write " + name);
}

Image Ramp(int w, int h, int colours) {
    Image im{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h)), colours, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.indices[static_cast<size_t>(y * w + x)] = gifpatterns::RampIndex(x, y, colours);
    return im;
}

void Make(const std::string& name, const Image& im, bool extensions = false, int screenColours = 0) {
    Write(name, im, extensions, screenColours ? screenColours : im.colours);
    Check(name, im);
    std::printf("%s\n", name.c_str());
}

}  // namespace

int main() {
    for (int h : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17}) {
        Image im = Ramp(5, h, 16);
        im.interlaced = true;
        Make("interlaced_h" + std::to_string(h) + ".gif", im);
    }
    Make("plain_3x3.gif", Ramp(3, 3, 4));
    Make("codesize2.gif", Ramp(40, 30, 4));
    Make("codesize8.gif", Ramp(64, 48, 256));
    Make("extensions.gif", Ramp(9, 7, 16), true);
    {
        Image im = Ramp(12, 10, 16);
        im.localTable = true;
        im.interlaced = true;
        Make("local_table.gif", im, false, 4);
    }
    Image noise{200, 200, std::vector<uint8_t>(200 * 200), 256, 0};
    gifpatterns::NoiseIndices(noise.indices.data(), 200 * 200, 1);
    Make("noise200.gif", noise);
    WriteDeferred("noise200_deferred.gif", noise, 700);
    Check("noise200_deferred.gif", noise);
    std::printf("noise200_deferred.gif\n");
    return 0;
}
