// The special effects: Zoom, Rotate and Tilt resample the image from its
// copy in the layer, Seamless blends opposite edges so that the picture
// tiles, Border draws a frame into the layer and composites it.
//
// The resampling passes work out every position the way one walk over the
// image would (positions accumulated in single precision where they are)
// and then sample rows in bands (parallel.h); the cursor of the samplers is
// left where that walk leaves it.
//
// Settled for the run, never written back: a zoom or a scale of 0 or below
// leaves the image as it is, and Seamless blends only the rows and columns
// that exist when its bands are wider than the image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bytevec.h"
#include "canvaswalk.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "fx_special.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"
#include "samplers.h"

namespace {

// Every pixel of the image sampled where position(x, y, u, v) says, by the
// edge rule E; then the progress bar steps `steps` times.
template <SampleEdge E, class Position>
void SampleImage(int32_t steps, Position position) {
    SampleEveryPixel<E>(g_imageStride, position);
    StepProgressTimes(steps);
}

// v, v + s, v + s + s, ... each sum stored in single precision.
std::vector<float> Accumulated(float v, float s, int32_t n) {
    std::vector<float> out(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        out[static_cast<size_t>(i)] = v;
        v = static_cast<float>(double(v) + s);
    }
    return out;
}

// ---------------------------------------------------------------- bilinear rows

// A sampler position taken apart as SampleBlack takes it: the top-left tap
// and the fraction (0..255). A position the sampler sends to its far path
// (beyond 2^30 pixels, or not finite) lies outside the layer, as the tap -2
// does.
// Every step is done for every value and only the results are chosen, so
// that loops of it become vectors.
[[gnu::always_inline]] inline void TapInto(float v, int32_t& at, int32_t& fraction) {
    const double i = std::floor(double(v));
    const double f = (double(v) - i) * 256;
    const bool near = std::fabs(i) < 1073741824.0;  // false for NaN too
    at = static_cast<int32_t>(near ? i : -2.0);
    // As sampler_detail::Fraction: a fraction that rounds up to 256 is 255.
    const int32_t q = static_cast<int32_t>(near ? f : 0.0);
    fraction = q > 255 ? 255 : q;
}
struct Tap {
    int32_t at, fraction;
};
inline Tap TapOf(float v) {
    Tap t;
    TapInto(v, t.at, t.fraction);
    return t;
}

// Pixels 0 .. n - 1 of `out` from the four layer taps around (ix[i],
// iy[i]) with the fractions fx[i], fy[i], mixed as SampleBlack mixes them.
// A tap outside the layer is black, which is the same as giving it the
// weight 0 (and reading a pixel inside instead). Bytes 0..2 are mixed,
// byte 3 is that of `keep`. A plain loop, which the compiler turns into
// vectors of the form it is compiled for.
struct BlackBilinearRow {
    template <int N>
    [[gnu::always_inline]] static int Run(const uint32_t* __restrict src, int32_t w, int32_t h,
                                          const int32_t* __restrict ix, const int32_t* __restrict iy,
                                          const int32_t* __restrict fx, const int32_t* __restrict fy,
                                          const uint32_t* __restrict keep, uint32_t* __restrict out, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x0 = ix[i], y0 = iy[i];
            const bool inX0 = uint32_t(x0) < uint32_t(w), inX1 = uint32_t(x0) + 1 < uint32_t(w);
            const bool inY0 = uint32_t(y0) < uint32_t(h), inY1 = uint32_t(y0) + 1 < uint32_t(h);
            const uint32_t r0 = inY0 ? uint32_t(y0) * uint32_t(w) : 0, r1 = inY1 ? (uint32_t(y0) + 1) * uint32_t(w) : 0;
            const uint32_t c0 = inX0 ? uint32_t(x0) : 0, c1 = inX1 ? uint32_t(x0) + 1 : 0;
            const uint32_t a = src[r0 + c0], b = src[r0 + c1], c = src[r1 + c0], d = src[r1 + c1];
            const uint32_t wx0 = inX0 ? 256 - uint32_t(fx[i]) : 0, wx1 = inX1 ? uint32_t(fx[i]) : 0;
            const uint32_t wy0 = inY0 ? 256 - uint32_t(fy[i]) : 0, wy1 = inY1 ? uint32_t(fy[i]) : 0;
            uint32_t result = keep[i] & 0xFF000000u;
            for (int k = 0; k < 24; k += 8) {
                const uint32_t top = ((((a >> k) & 255) * wx0 + ((b >> k) & 255) * wx1) * wy0) >> 8;
                const uint32_t bottom = ((((c >> k) & 255) * wx0 + ((d >> k) & 255) * wx1) * wy1) >> 8;
                result |= ((top + bottom) >> 8) << k;
            }
            out[i] = result;
        }
        return 0;
    }
};

// Every image row y from the layer through BlackBilinearRow, in bands, byte
// 3 that of the layer's pixel at the same place (the image moved into the
// layer, every byte is written); taps(y, ix, iy, fx, fy) fills the taps of
// the row's pixels.
template <class Taps>
void BlackBilinearImage(Taps taps) {
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const uint32_t* src = reinterpret_cast<const uint32_t*>(g_layer);
    ForEachRowBand(h, g_imageStride, [&](int32_t y0, int32_t y1) {
        std::vector<int32_t> at(size_t(w) * 4);
        int32_t *ix = at.data(), *iy = ix + w, *fx = iy + w, *fy = fx + w;
        for (int32_t y = y0; y < y1; ++y) {
            taps(y, ix, iy, fx, fy);
            RunWidest<BlackBilinearRow>(src, w, h, static_cast<const int32_t*>(ix), static_cast<const int32_t*>(iy),
                                        static_cast<const int32_t*>(fx), static_cast<const int32_t*>(fy),
                                        src + int64_t(y) * w, reinterpret_cast<uint32_t*>(g_image + g_rowOffsets[y]), w);
        }
    });
}

// ---------------------------------------------------------------- Zoom

// The bilinear Zoom's taps along one axis: for every destination column
// (or row) the two source columns it mixes and their weights, a tap outside
// the layer as weight 0 on column 0 (what SampleBlack's black tap adds).
struct TapPairs {
    std::vector<int32_t> first, second;
    std::vector<uint32_t> weight0, weight1;
    TapPairs(const std::vector<float>& positions, int32_t n) {
        for (float v : positions) {
            const Tap t = TapOf(v);
            const bool in0 = uint32_t(t.at) < uint32_t(n), in1 = uint32_t(t.at) + 1 < uint32_t(n);
            first.push_back(in0 ? t.at : 0);
            second.push_back(in1 ? t.at + 1 : 0);
            weight0.push_back(in0 ? uint32_t(256 - t.fraction) : 0);
            weight1.push_back(in1 ? uint32_t(t.fraction) : 0);
        }
    }
};

// A layer row mixed across: mix[4x + k] = channel k of the first pixel x
// weight0 + of the second x weight1 (at most 255 x 256).
struct AcrossRow {
    template <int N>
    [[gnu::always_inline]] static int Run(const uint32_t* __restrict src, const TapPairs* t, uint16_t* __restrict mix,
                                          int64_t w) {
        const int32_t *c0 = t->first.data(), *c1 = t->second.data();
        const uint32_t *w0 = t->weight0.data(), *w1 = t->weight1.data();
        for (int64_t x = 0; x < w; ++x) {
            const uint32_t a = src[c0[x]], b = src[c1[x]];
            for (int k = 0; k < 4; ++k)
                mix[4 * x + k] = static_cast<uint16_t>(((a >> (8 * k)) & 255) * w0[x] + ((b >> (8 * k)) & 255) * w1[x]);
        }
        return 0;
    }
};

// Bytes 0..2 of a destination row from the two mixed lines, as SampleBlack
// adds its top and bottom pairs; byte 3 that of `keep`. In 16-bit lanes:
// (m x w) >> 8 is the high half of m x (w << 8) for a weight w below 256
// (the top weight of 256 takes the line as it is), and as the two weights
// add up to at most 256 the sum stays below 65281.
struct DownRow {
    template <bool Whole>
    [[gnu::always_inline]] static void Loop(const uint16_t* __restrict top, const uint16_t* __restrict bottom,
                                            uint16_t m0, uint16_t m1, const uint8_t* __restrict keep,
                                            uint8_t* __restrict out, int64_t n) {
        for (int64_t i = 0; i < n; ++i) {
            const uint16_t a = Whole ? top[i] : static_cast<uint16_t>((uint32_t(top[i]) * m0) >> 16);
            const uint16_t b = static_cast<uint16_t>((uint32_t(bottom[i]) * m1) >> 16);
            out[i] = static_cast<uint8_t>(static_cast<uint16_t>(a + b) >> 8);
        }
        // Then byte 3 of every pixel from keep, a pixel at a time: a select
        // by byte place within the loop above makes the compiler carry the
        // index in 64-bit lanes.
        for (int64_t p = 0; p + 4 <= n; p += 4) {
            uint32_t o, k;
            std::memcpy(&o, out + p, 4);
            std::memcpy(&k, keep + p, 4);
            o = (o & 0x00FFFFFFu) | (k & 0xFF000000u);
            std::memcpy(out + p, &o, 4);
        }
    }
    template <int N>
    [[gnu::always_inline]] static int Run(const uint16_t* top, const uint16_t* bottom, uint32_t wy0, uint32_t wy1,
                                          const uint8_t* keep, uint8_t* out, int64_t n) {
        const uint16_t m1 = static_cast<uint16_t>(wy1 << 8);
        if (wy0 >= 256) Loop<true>(top, bottom, 0, m1, keep, out, n);
        else Loop<false>(top, bottom, static_cast<uint16_t>(wy0 << 8), m1, keep, out, n);
        return 0;
    }
};

void RunZoom(EffectRecord& record) {
    const ZoomRecord& r = RecordAs<ZoomRecord>(record);
    const int64_t p = r.zoomInPercents;
    if (p <= 0) return;
    const int64_t w = g_canvasWidth, h = g_canvasHeight, xo = r.xOffset, yo = r.yOffset;
    // Both forms write every byte of every image pixel.
    MoveImageToLayer();
    g_progressStep = RowProgressStep();
    const int64_t zw = (w * p) / 100, zh = (h * p) / 100;
    if (r.antialiasing == 0) {
        // 16.16 fixed point; a source outside the image is black, byte 3 too.
        const int64_t step = 6553600 / p;
        const int64_t ox = -(step * xo) - ((w - zw) * step) / 2;
        const int64_t oy = -(step * yo) - ((h - zh) * step) / 2;
        auto sources = [step](int64_t origin, int64_t n) {
            std::vector<int32_t> at(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) {
                const int64_t s = (origin + i * step) >> 16;  // floor
                at[static_cast<size_t>(i)] = s >= 0 && s < n ? static_cast<int32_t>(s) : -1;
            }
            return at;
        };
        const std::vector<int32_t> cols = sources(ox, w), rows = sources(oy, h);
        ForEachRowBand(g_canvasHeight, g_imageStride, [&](int32_t y0, int32_t y1) {
            for (int32_t y = y0; y < y1; ++y) {
                uint32_t* dst = reinterpret_cast<uint32_t*>(g_image + g_rowOffsets[y]);
                if (rows[size_t(y)] < 0) {
                    std::memset(dst, 0, size_t(g_imageStride));
                    continue;
                }
                // A row that shows the same source row as the one above is
                // a copy of it.
                if (y > y0 && rows[size_t(y)] == rows[size_t(y) - 1]) {
                    std::memcpy(dst, g_image + g_rowOffsets[y - 1], size_t(g_imageStride));
                    continue;
                }
                const uint32_t* src = reinterpret_cast<const uint32_t*>(g_layer + g_rowOffsets[rows[size_t(y)]]);
                for (int64_t x = 0; x < w; ++x) {
                    const int32_t sx = cols[size_t(x)];
                    dst[x] = sx >= 0 ? src[sx] : 0;
                }
            }
        });
        return;
    }
    // Bilinear: positions accumulated in single precision, black outside.
    const float s = static_cast<float>(100.0 / static_cast<double>(p));
    const float fx0 = static_cast<float>(double(-xo) * s - double(w - zw) * s * 0.5);
    const float fy0 = static_cast<float>(double(-yo) * s - double(h - zh) * s * 0.5);
    const TapPairs cols(Accumulated(fx0, s, g_canvasWidth), g_canvasWidth);
    const TapPairs rows(Accumulated(fy0, s, g_canvasHeight), g_canvasHeight);
    const uint32_t* layer = reinterpret_cast<const uint32_t*>(g_layer);
    // Each layer row mixed across once (into a 16-bit line), the two lines
    // of a destination row kept for the rows after it that read them too.
    ForEachRowBand(g_canvasHeight, g_imageStride, [&](int32_t y0, int32_t y1) {
        struct Line {
            int32_t row = -1;
            std::vector<uint16_t> mix;
        } a, b;
        a.mix.resize(size_t(w) * 4);
        b.mix.resize(size_t(w) * 4);
        auto mixed = [&](Line& line, int32_t row) {
            if (line.row == row) return;
            line.row = row;
            // The taps by address: RunWidest takes its arguments by value.
            RunWidest<AcrossRow>(layer + int64_t(row) * w, &cols, line.mix.data(), w);
        };
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t r0 = rows.first[size_t(y)], r1 = rows.second[size_t(y)];
            if (b.row == r0) std::swap(a, b);
            mixed(a, r0);
            mixed(b, r1);
            RunWidest<DownRow>(static_cast<const uint16_t*>(a.mix.data()), static_cast<const uint16_t*>(b.mix.data()),
                               rows.weight0[size_t(y)], rows.weight1[size_t(y)],
                               static_cast<const uint8_t*>(g_layer + g_rowOffsets[y]), g_image + g_rowOffsets[y], w * 4);
        }
    });
    g_sampleCursor = g_imageBytes;
}

// ---------------------------------------------------------------- Rotate

// The nearest multiple of 0.0001, halves away from zero, in single
// precision. v x 10000 is exact in double (a float has 24 bits), so the
// tie 0.15625 rounds to 0.1563 (text formatting would round it to even).
float RoundToFourDecimals(float v) { return static_cast<float>(std::round(double(v) * 10000.0) / 10000.0); }

// The taps of one destination row of Rotate (dy = y - cy).
struct RotateTaps {
    struct Factors {
        double c, s, cx, cy;
    };
    template <int N>
    [[gnu::always_inline]] static int Run(Factors f, double dy, int32_t w, int32_t* __restrict ix,
                                          int32_t* __restrict iy, int32_t* __restrict fx, int32_t* __restrict fy) {
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x - f.cx;
            TapInto(static_cast<float>(dx * f.c - dy * f.s + f.cx), ix[x], fx[x]);
            TapInto(static_cast<float>(dy * f.c + dx * f.s + f.cy), iy[x], fy[x]);
        }
        return 0;
    }
};

void RunRotate(EffectRecord& record) {
    const RotateRecord& r = RecordAs<RotateRecord>(record);
    if (r.scale <= 0) return;
    g_sampleCursor = 0;
    MoveImageToLayer();
    g_progressStep = RowProgressStep();
    const double a = -double(r.angle) * kRadiansPerDegree, k = 100.0 / r.scale;
    const double s = RoundToFourDecimals(static_cast<float>(std::sin(a) * k));
    const double c = RoundToFourDecimals(static_cast<float>(std::cos(a) * k));
    const double cx = static_cast<float>((g_canvasWidth - 1) * 0.5), cy = static_cast<float>((g_canvasHeight - 1) * 0.5);
    const RotateTaps::Factors f{c, s, cx, cy};
    BlackBilinearImage([&](int32_t y, int32_t* ix, int32_t* iy, int32_t* fx, int32_t* fy) {
        RunWidest<RotateTaps>(f, double(y) - cy, g_canvasWidth, ix, iy, fx, fy);
    });
    g_sampleCursor = g_imageBytes;
}

// ---------------------------------------------------------------- Seamless

// d scaled for a run on an image smaller than the style's canvas.
int32_t ScaledDistribution(int32_t d) {
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    auto scale = [d](int32_t side, int32_t styleSide) {
        if (d == 0) return 0;
        return TruncToInt32((side / 2 - 1) / ((styleSide / 2 - 1) / double(d)));
    };
    if (w < h && w < g_styleWidth) return scale(w, g_styleWidth);
    if (w >= h && h < g_styleHeight) return scale(h, g_styleHeight);
    return d;
}

void RunSeamless(EffectRecord& record) {
    const SeamlessRecord& r = RecordAs<SeamlessRecord>(record);
    const int32_t d = ScaledDistribution(r.distribution);
    if (d <= 0) return;
    const float inv = static_cast<float>(255.0 / d);
    g_progressStep = static_cast<float>(32.0 / (2.0 * d));
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    auto blend = [](const uint8_t* a, uint8_t* b, int32_t weight) {
        for (int k = 0; k < 3; ++k) b[k] = static_cast<uint8_t>(a[k] + ((b[k] - a[k]) * weight) / 256);
    };
    // Row H - 1 - r from row r (rows that exist only), then column r from
    // column W - 1 - r; the progress and the weights run over all d.
    float t = 0;
    for (int32_t row = 0; row < d; ++row) {
        StepProgress();
        const int32_t weight = TruncToInt32(t);
        if (row < h)
            for (int32_t x = 0; x < w; ++x) blend(PixelAt(g_image, x, row), PixelAt(g_image, x, h - 1 - row), weight);
        t = static_cast<float>(double(t) + inv);
    }
    t = 0;
    for (int32_t col = 0; col < d; ++col) {
        StepProgress();
        const int32_t weight = TruncToInt32(t);
        if (col < w)
            for (int32_t y = 0; y < h; ++y) blend(PixelAt(g_image, w - 1 - col, y), PixelAt(g_image, col, y), weight);
        t = static_cast<float>(double(t) + inv);
    }
}

// ---------------------------------------------------------------- Border

void RunBorder(EffectRecord& record) {
    const BorderRecord& r = RecordAs<BorderRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const int32_t s = std::min(r.size, std::min(w, h) / 2);
    // COLORREF to pixel: bytes 0 and 2 exchanged, byte 3 clear.
    const uint32_t c = static_cast<uint32_t>(r.color);
    const uint32_t pixel = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
    LoadComposite(r.composite);
    ClearLayer();
    if (s > 0) g_progressStep = static_cast<float>(32.0 / (2.0 * s));
    for (int32_t row = 0; row < s; ++row) {
        StepProgress();
        for (int32_t x = 0; x < w; ++x) {
            PutLayerPixel(x, row, pixel);
            PutLayerPixel(x, h - 1 - row, pixel);
        }
    }
    for (int32_t col = 0; col < s; ++col) {
        StepProgress();
        for (int32_t y = 0; y < h; ++y) {
            PutLayerPixel(col, y, pixel);
            PutLayerPixel(w - 1 - col, y, pixel);
        }
    }
    CompositeLayer(g_layer);
}

// ---------------------------------------------------------------- Tilt

void RunTilt(EffectRecord& record) {
    const TiltRecord& r = RecordAs<TiltRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight, tx = r.xOffset, ty = r.yOffset;
    const bool wrap = g_seamless == 1;
    // Without wrapping a shear clears the image and samples every pixel, so
    // the image may be moved into the layer instead of copied; with wrapping
    // byte 3 stays, and with no shear the image must stay as it is.
    auto toLayer = [wrap](bool shearFollows) {
        if (!wrap && shearFollows) MoveImageToLayer();
        else CopyImageToLayerInBands();
    };
    toLayer(tx != 0 || ty != 0);
    // The cursor a walk of g_sampleCursor would leave at the last pixel.
    const int32_t lastPixel = (h - 1) * g_imageStride + 4 * (w - 1) + (wrap ? 0 : 4);
    auto shear = [&](int32_t steps, auto position) {
        if (wrap) {
            SampleImage<SampleEdge::Wrap>(steps, position);
        } else {
            FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
            SampleImage<SampleEdge::Black>(steps, position);
        }
        g_sampleCursor = lastPixel;
    };
    if (tx != 0) {
        // Row y slides right by the accumulated y x Tx / H.
        const float kx = static_cast<float>(double(tx) / h);
        g_progressStep = ty == 0 ? RowProgressStep() : static_cast<float>(32.0 / (2.0 * h));
        const std::vector<float> acc = Accumulated(0, kx, h);
        shear(h, [&](int32_t x, int32_t y, float& u, float& v) {
            u = static_cast<float>(double(x) - acc[size_t(y)]);
            v = static_cast<float>(y);
        });
        toLayer(ty != 0);
    }
    if (ty != 0) {
        // Column x slides down by the accumulated x x Ty / W.
        const float ky = static_cast<float>(double(ty) / w);
        g_progressStep = static_cast<float>(tx == 0 ? 32.0 / w : 32.0 / (2.0 * w));
        const std::vector<float> acc = Accumulated(0, ky, w);
        shear(w, [&](int32_t x, int32_t y, float& u, float& v) {
            u = static_cast<float>(x);
            v = static_cast<float>(double(y) - acc[size_t(x)]);
        });
    }
}

// ---------------------------------------------------------------- tables

constexpr WordDesc kZoomWords[] = {
    VE_WORD(ZoomRecord, zoomInPercents, 100),
    VE_WORD(ZoomRecord, xOffset, 0, kClampOffsetX),
    VE_WORD(ZoomRecord, yOffset, 0, kClampOffsetY),
    VE_WORD(ZoomRecord, reserved, 1),
    VE_WORD(ZoomRecord, antialiasing, 0),
};
constexpr WordDesc kRotateWords[] = {
    VE_WORD(RotateRecord, angle, 0),
    VE_WORD(RotateRecord, scale, 100),
    VE_WORD(RotateRecord, reserved, 1),
};
// The clamp bounds the distribution's loops on every canvas but one: on a
// one-pixel canvas its bound is -1, which as an unsigned bound holds any
// value. For the run the distribution is also at most the larger side, which
// only ever cuts there, where every distribution leaves the picture as it is.
constexpr WordDesc kSeamlessWords[] = {
    RunAtMost(VE_WORD(SeamlessRecord, distribution, 1, ClampAtMostUnsigned(Dim::Big, 2, -1)), kBig),
};
constexpr WordDesc kBorderWords[] = {
    VE_WORD(BorderRecord, size, 1, ClampAtMostUnsigned(Dim::Big, 2, 0)),
    VE_WORD(BorderRecord, color, 0xFFFFFF),
    VE_COMPOSITE_WORDS(BorderRecord, composite, kBlendSubtract),
};
// -2 x side .. 2 x side.
constexpr WordClamp ClampTwiceSide(Dim d) { return ClampBetween(Canvas(d, 1, 0, -2), Canvas(d, 1, 0, 2)); }
constexpr WordDesc kTiltWords[] = {
    VE_WORD(TiltRecord, xOffset, 0, ClampTwiceSide(Dim::Width)),
    VE_WORD(TiltRecord, yOffset, 0, ClampTwiceSide(Dim::Height)),
};

constexpr KindDesc kSpecialKinds[] = {
    Kind<ZoomRecord, kZoomWords>(kZoomId, RunZoom),
    Kind<RotateRecord, kRotateWords>(kRotateId, RunRotate),
    Kind<SeamlessRecord, kSeamlessWords>(kSeamlessId, RunSeamless),
    Kind<BorderRecord, kBorderWords>(kBorderId, RunBorder),
    Kind<TiltRecord, kTiltWords>(kTiltId, RunTilt),
};

}  // namespace

std::span<const KindDesc> SpecialKinds() { return kSpecialKinds; }
