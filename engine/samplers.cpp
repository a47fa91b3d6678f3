#include "samplers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "bytevec.h"
#include "samplerows.h"

int32_t g_sampleCursor = 0;

void SampleWrap(float x, float y) {
    LayerSampler().Sample<SampleEdge::Wrap>(g_image + g_sampleCursor, x, y);
    g_sampleCursor += 4;
}

void SampleWrapAt(int32_t offset, float x, float y) {
    LayerSampler().Sample<SampleEdge::Wrap>(g_image + offset, x, y);
}

void SampleWrapHere(float x, float y) { LayerSampler().Sample<SampleEdge::Wrap>(g_image + g_sampleCursor, x, y); }

void SampleClamp(float x, float y) {
    LayerSampler().Sample<SampleEdge::Clamp>(g_image + g_sampleCursor, x, y);
    g_sampleCursor += 4;
}

void SampleBlack(float x, float y) {
    LayerSampler().Sample<SampleEdge::Black>(g_image + g_sampleCursor, x, y);
    g_sampleCursor += 4;
}

// ---------------------------------------------------------------- rows

namespace {

// A position p along one axis of n pixels taken apart as the sampler takes
// it: the first tap c0 after the edge rule, the step from it to the second
// tap, the fraction f (0..255). Since 256 p is exact in single precision,
// floor(256 p) is floor(p) x 256 plus the fraction, so both come from one
// integer. A position the row form cannot take (not finite, or wrapping over
// more than one period) sets `far`, and its taps are not used; under
// clamping, a finite position beyond 2^23 pixels (far beyond any canvas
// side) saturates to one far outside. Every step is done for every value and
// only the results are chosen, so that loops of it become vectors.
template <SampleEdge E>
[[gnu::always_inline]] inline void AxisTaps(float p, int32_t n, int32_t& c0, int32_t& step, int32_t& f,
                                            int32_t& far) {
    float s = p * 256.0f;
    const int32_t near = std::fabs(s) < 2147483648.0f ? 1 : 0;  // 0 for NaN too
    if constexpr (E == SampleEdge::Wrap) {
        s = near ? s : 0.0f;
    } else {
        far |= std::fabs(p) <= std::numeric_limits<float>::max() ? 0 : 1;
        s = near ? s : std::copysign(1073741824.0f, s);
    }
    // floor(s): the truncation less one where it rounded up.
    int32_t q = static_cast<int32_t>(s);
    q -= static_cast<float>(q) > s ? 1 : 0;
    f = q & 255;
    int32_t k = q >> 8;
    if constexpr (E == SampleEdge::Wrap) {
        // Integer flags and selects rather than && and bool: the compiler
        // turns only this shape into vectors.
        const int32_t inside = near & (k >= -n ? 1 : 0) & (k < 2 * n ? 1 : 0);
        far |= 1 - inside;
        k = k < 0 ? k + n : k;
        k = k >= n ? k - n : k;
        c0 = k;
        step = k == n - 1 ? 1 - n : 1;
    } else {
        c0 = k < 0 ? 0 : (k >= n ? n - 1 : k);
        step = (k >= 0 ? 1 : 0) & (k < n - 1 ? 1 : 0);
    }
}

// The taps of positions 0 .. n - 1 of a row: the first tap's pixel index in
// the layer (w x h pixels), the steps to the second column and row, the
// fractions. Returns non-zero when a position needs the sampler's far path.
template <SampleEdge E>
struct RowTaps {
    template <int N>
    [[gnu::always_inline]] static int32_t Run(int32_t w, int32_t h, const float* __restrict u,
                                              const float* __restrict v, RowTapsOut* __restrict t, int32_t n) {
        int32_t far = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t c0, right, fx, r0, down, fy;
            AxisTaps<E>(u[i], w, c0, right, fx, far);
            AxisTaps<E>(v[i], h, r0, down, fy, far);
            // A plane holds fewer than 2^29 pixels. The taps of a far
            // position are not used: their indices may wrap.
            t->at[i] = int32_t(uint32_t(r0) * uint32_t(w) + uint32_t(c0));
            t->below[i] = int32_t(uint32_t(r0 + down) * uint32_t(w) + uint32_t(c0));
            t->right[i] = right;
            t->fx[i] = fx;
            t->fy[i] = fy;
        }
        return far;
    }
};

}  // namespace

void MixTapsPlain(const uint32_t* src, const RowTapsOut& t, int32_t first, const uint32_t* keep, uint32_t* out,
                  int32_t n) {
    for (int32_t i = first; i < n; ++i) {
        const int32_t at = t.at[i];
        const int32_t below = t.below[i], right = t.right[i];
        const uint32_t a = src[at], b = src[at + right], c = src[below], d = src[below + right];
        const uint32_t fx = uint32_t(t.fx[i]), fy = uint32_t(t.fy[i]), gx = 256 - fx, gy = 256 - fy;
        uint32_t result = (keep ? keep[i] : out[i]) & 0xFF000000u;
        for (int k = 0; k < 24; k += 8) {
            const uint32_t top = ((((a >> k) & 255) * gx + ((b >> k) & 255) * fx) * gy) >> 8;
            const uint32_t bottom = ((((c >> k) & 255) * gx + ((d >> k) & 255) * fx) * fy) >> 8;
            result |= ((top + bottom) >> 8) << k;
        }
        out[i] = result;
    }
}

template <SampleEdge E>
void SampleRow(const float* u, const float* v, int32_t n, uint8_t* dst, const uint8_t* keep) {
    const LayerSampler layer;
    const uint32_t* src = reinterpret_cast<const uint32_t*>(layer.src);
    const int32_t w = static_cast<int32_t>(layer.w), h = static_cast<int32_t>(layer.h);
    const int32_t level = VectorLevel();
    RowTapsOut taps;
    for (int32_t at = 0; at < n; at += RowTapsOut::kMax) {
        const int32_t len = std::min(n - at, RowTapsOut::kMax);
        uint32_t* out = reinterpret_cast<uint32_t*>(dst) + at;
        const uint32_t* byte3 = keep ? reinterpret_cast<const uint32_t*>(keep) + at : nullptr;
        if (RunWidest<RowTaps<E>>(w, h, u + at, v + at, &taps, len) != 0) {
            for (int32_t i = 0; i < len; ++i) {
                uint32_t* p = out + i;
                if (byte3) *p = (*p & 0x00FFFFFFu) | (byte3[i] & 0xFF000000u);
                layer.Sample<E>(reinterpret_cast<uint8_t*>(p), u[at + i], v[at + i]);
            }
            continue;
        }
#if defined(__x86_64__)
        // The AVX2 form measured faster than a 512-bit one on processors that
        // split 512-bit operations in two.
        if (level >= kAvx2) MixTapsAvx2(src, taps, 0, byte3, out, len);
        else MixTapsSse2(src, taps, 0, byte3, out, len);
#else
        (void)level;
        MixTapsPlain(src, taps, 0, byte3, out, len);
#endif
    }
}

template void SampleRow<SampleEdge::Wrap>(const float*, const float*, int32_t, uint8_t*, const uint8_t*);
template void SampleRow<SampleEdge::Clamp>(const float*, const float*, int32_t, uint8_t*, const uint8_t*);

namespace {

// A double result stored as the float it names.
inline float F(double v) { return static_cast<float>(v); }

// An edge of the triangle walked row by row: its x, u and v at the current
// row and their steps per row.
struct Edge {
    float x, u, v, dx, du, dv;

    // From p towards q, starting `pre` rows below p.
    Edge(const TexVertex& p, const TexVertex& q, float pre) {
        const double dy = double(q.y) - p.y;
        dx = F((double(q.x) - p.x) / dy);
        du = F((double(q.u) - p.u) / dy);
        dv = F((double(q.v) - p.v) / dy);
        x = F(p.x + double(pre) * dx);
        u = F(p.u + double(pre) * du);
        v = F(p.v + double(pre) * dv);
    }
    void Advance() {
        x += dx;
        u += du;
        v += dv;
    }
};

// A texture gradient across the span; 0 for a span of no width or a quotient
// that is not finite.
float Gradient(double rise, float run) {
    if (run == 0) return 0;
    const float g = F(rise / run);
    return std::isfinite(g) ? g : 0;
}

// No canvas comes near this: vertices beyond it (or not finite) draw nothing,
// which keeps every row and column count in range.
constexpr double kFarVertex = 16777216.0;

bool Near(const TexVertex& p) { return std::fabs(p.x) <= kFarVertex && std::fabs(p.y) <= kFarVertex; }

// The wrapped rows a triangle draws lie in `count` rows from `top` (count
// -1: they may be any rows).
struct RowRange {
    int64_t top, count;
};

RowRange TriangleRows(const TexVertex& a, const TexVertex& b, const TexVertex& c, int64_t h) {
    if (!Near(a) || !Near(b) || !Near(c)) return {0, 0};
    const double firstRow = std::ceil(double(std::min({a.y, b.y, c.y})));
    const double endRow = std::ceil(double(std::max({a.y, b.y, c.y})));
    if (!(endRow - firstRow < double(h))) return {0, -1};
    return {sampler_detail::Wrap(static_cast<int64_t>(firstRow), h), static_cast<int64_t>(endRow - firstRow)};
}

// How a triangle's spans are drawn: one sampler call a pixel, kept as
// TexturedSpans for a later walk, or not at all (only the last pixel is
// found).
enum class Spans { Pixels, Collect, None };

// A span of a triangle on one row: n pixels from `column` (wrapping into
// the canvas), the texture position of the first and its steps.
struct TexturedSpan {
    int64_t row;  // wrapped into the canvas
    int64_t column, n;
    float u, v, dudx, dvdx;
};

// The triangle's pixels whose wrapped row lies in rowBegin .. rowEnd - 1;
// returns the byte offset of the last pixel, -1 when there is none.
template <Spans S>
int64_t DrawTriangle(TexVertex a, TexVertex b, TexVertex c, int64_t rowBegin, int64_t rowEnd,
                     std::vector<TexturedSpan>* out = nullptr) {
    if (!Near(a) || !Near(b) || !Near(c)) return -1;
    if (a.y > b.y) std::swap(a, b);
    if (a.y > c.y) std::swap(a, c);
    if (b.y > c.y) std::swap(b, c);
    const TexVertex &T = a, &M = b, &B = c;
    const double firstRow = std::ceil(double(T.y)), endRow = std::ceil(double(B.y)), middleRow = std::ceil(double(M.y));
    if (!(firstRow < std::floor(double(B.y)))) return -1;
    const LayerSampler layer;
    const int64_t w = layer.w, h = layer.h;

    // Gradients across a row, from the span at M's height.
    const float t = F((double(M.y) - T.y) / (double(B.y) - T.y));
    const float xs = F(T.x + double(t) * (double(B.x) - T.x));
    const float us = F(T.u + double(t) * (double(B.u) - T.u));
    const float vs = F(T.v + double(t) * (double(B.v) - T.v));
    const float W = F(double(xs) - M.x);
    const float dudx = Gradient(double(us) - M.u, W);
    const float dvdx = Gradient(double(vs) - M.v, W);

    const float p = F(firstRow - T.y);
    const float q = F(middleRow - M.y);
    Edge longEdge(T, B, p);
    Edge shortEdge = firstRow < middleRow ? Edge(T, M, p) : Edge(M, B, q);

    int64_t last = -1;
    auto span = [&](int64_t y) {
        const int64_t wrappedRow = sampler_detail::Wrap(y, h);
        if (wrappedRow < rowBegin || wrappedRow >= rowEnd) return;
        const bool longLeft = longEdge.x <= shortEdge.x;
        const Edge& left = longLeft ? longEdge : shortEdge;
        const Edge& right = longLeft ? shortEdge : longEdge;
        // Only a sliver thinner than any pixel steps an edge that far.
        if (!(std::fabs(left.x) <= 2 * kFarVertex && std::fabs(right.x) <= 2 * kFarVertex)) return;
        const double firstColumn = std::ceil(double(left.x));
        const int64_t n = static_cast<int64_t>(std::ceil(double(right.x))) - static_cast<int64_t>(firstColumn);
        if (n <= 0) return;
        float u = F(left.u + (firstColumn - left.x) * dudx);
        float v = F(left.v + (firstColumn - left.x) * dvdx);
        const int64_t row = wrappedRow * layer.stride;
        int64_t column = sampler_detail::Wrap(static_cast<int64_t>(firstColumn), w);
        if constexpr (S == Spans::None) {
            last = row + sampler_detail::Wrap(column + n - 1, w) * 4;
        } else if constexpr (S == Spans::Pixels) {
            for (int64_t i = 0; i < n; ++i) {
                last = row + column * 4;
                layer.Sample<SampleEdge::Wrap>(g_image + last, u, v);
                u += dudx;
                v += dvdx;
                if (++column == w) column = 0;
            }
        } else {
            out->push_back({wrappedRow, column, n, u, v, dudx, dvdx});
        }
    };
    for (int64_t y = static_cast<int64_t>(firstRow); double(y) < endRow; ++y) {
        if (double(y) == middleRow) shortEdge = Edge(M, B, q);
        span(y);
        longEdge.Advance();
        shortEdge.Advance();
    }
    return last;
}

// Where a sampled pixel's byte 3 comes from: the image's own pixel, or for
// an image that stands for a copy of the layer, the layer's.
const uint8_t* KeptBytes(Uncovered uncovered, int64_t at) {
    return uncovered == Uncovered::FromLayer ? g_layer + at : nullptr;
}

// The longest run of a span sampled in one call.
constexpr int64_t kRun = 256;

// The next len pixels of span s (len at most kRun, within the row) sampled
// at the positions its walk reaches; s then starts after them.
[[gnu::always_inline]] inline void SampleRun(TexturedSpan& s, int64_t len, Uncovered uncovered) {
    float runU[kRun], runV[kRun];
    for (int64_t i = 0; i < len; ++i) {
        runU[i] = s.u;
        runV[i] = s.v;
        s.u += s.dudx;
        s.v += s.dvdx;
    }
    const int64_t at = (s.row * g_canvasWidth + s.column) * 4;
    SampleRow<SampleEdge::Wrap>(runU, runV, static_cast<int32_t>(len), g_image + at, KeptBytes(uncovered, at));
    s.column += len;
    s.n -= len;
}

// The span's pixels in runs that end at the row's end or after kRun pixels,
// in order (a span wider than the canvas writes some pixels twice).
void DrawSpan(TexturedSpan s, Uncovered uncovered) {
    const int64_t w = g_canvasWidth;
    while (s.n > 0) {
        SampleRun(s, std::min({s.n, w - s.column, kRun}), uncovered);
        if (s.column == w) s.column = 0;
    }
}

// u and v after `steps` pixels of the span, as its walk reaches them.
void Advance(TexturedSpan& s, int64_t steps) {
    for (int64_t i = 0; i < steps; ++i) {
        s.u += s.dudx;
        s.v += s.dvdx;
    }
}

// Rows drawn at once, and the columns a chunk of them mixes before moving
// on (see DrawSlice).
constexpr int64_t kTileRows = 16;
constexpr int64_t kTileColumns = 128;
// Rows whose spans are kept at once, and the spans kept for the next call.
constexpr int64_t kSliceRows = 128;
constexpr size_t kKeptSpans = size_t(1) << 16;

// Storage the slices of a band draw with, one after the other.
struct TileScratch {
    std::vector<TexturedSpan> spans, pieces;
    std::vector<int32_t> first, order, next;
    std::vector<std::pair<int64_t, int64_t>> covered;
};

// The pixels of rows rowBegin .. rowBegin + rows - 1 that none of their
// spans covers, copied from the layer; row r's spans are
// spans[order[first[r] .. first[r + 1] - 1]].
void CopyUncovered(const TileScratch& scratch, int64_t rowBegin, int64_t rows,
                   std::vector<std::pair<int64_t, int64_t>>& covered) {
    const int64_t w = g_canvasWidth;
    for (int64_t r = 0; r < rows; ++r) {
        covered.clear();
        for (int32_t k = scratch.first[size_t(r)]; k < scratch.first[size_t(r) + 1]; ++k) {
            const TexturedSpan& s = scratch.spans[size_t(scratch.order[size_t(k)])];
            const int64_t end = s.column + s.n;
            if (s.n >= w) {
                covered.emplace_back(0, w);
                continue;
            }
            covered.emplace_back(s.column, std::min(end, w));
            if (end > w) covered.emplace_back(0, end - w);
        }
        std::sort(covered.begin(), covered.end());
        const int64_t at = g_rowOffsets[rowBegin + r];
        int64_t x = 0;  // the columns before x are covered or copied
        for (const auto& c : covered) {
            if (c.first > x) std::memcpy(g_image + at + x * 4, g_layer + at + x * 4, size_t(c.first - x) * 4);
            x = std::max(x, c.second);
        }
        if (w > x) std::memcpy(g_image + at + x * 4, g_layer + at + x * 4, size_t(w - x) * 4);
    }
}

// The triangles `which` drawn over rows rowBegin .. rowEnd - 1 (see
// TexturedTrianglesRows).
void DrawSlice(std::span<const std::array<TexVertex, 3>> triangles, const std::vector<int32_t>& which, int64_t rowBegin,
               int64_t rowEnd, Uncovered uncovered, TileScratch& scratch) {
    auto& [spans, pieces, first, order, next, covered] = scratch;
    spans.clear();
    for (int32_t k : which) {
        const auto& t = triangles[size_t(k)];
        DrawTriangle<Spans::Collect>(t[0], t[1], t[2], rowBegin, rowEnd, &spans);
    }
    if (spans.empty()) {
        if (uncovered == Uncovered::FromLayer)
            for (int64_t y = rowBegin; y < rowEnd; ++y)
                std::memcpy(g_image + g_rowOffsets[y], g_layer + g_rowOffsets[y], size_t(g_canvasWidth) * 4);
        return;
    }
    // The spans of each row in drawing order: a pixel keeps what the last
    // span over it writes, so each row's spans only have to keep their order.
    const int64_t w = g_canvasWidth, rows = int64_t(rowEnd) - rowBegin;
    first.assign(size_t(rows) + 1, 0);
    order.resize(spans.size());
    bool wide = false;
    for (const TexturedSpan& s : spans) {
        ++first[size_t(s.row - rowBegin) + 1];
        wide |= s.n > w;
    }
    for (int64_t r = 0; r < rows; ++r) first[size_t(r) + 1] += first[size_t(r)];
    next.assign(first.begin(), first.end() - 1);
    for (size_t k = 0; k < spans.size(); ++k) order[size_t(next[size_t(spans[k].row - rowBegin)]++)] = int32_t(k);
    if (uncovered == Uncovered::FromLayer) CopyUncovered(scratch, rowBegin, rows, covered);
    // A span wider than the canvas (never one of Kaleidoscope's) writes some
    // pixels twice: a slice with one is drawn span after span.
    if (wide) {
        for (int32_t k : order) DrawSpan(spans[size_t(k)], uncovered);
        return;
    }
    // Each span as pieces that stay within the row, the wrapped part second
    // (it starts where the walk reaches it); pieces[first[r] ..] for row r.
    pieces.clear();
    for (int64_t r = 0; r < rows; ++r) {
        const int32_t begin = first[size_t(r)], end = first[size_t(r) + 1];
        first[size_t(r)] = int32_t(pieces.size());
        for (int32_t k = begin; k < end; ++k) {
            TexturedSpan s = spans[size_t(order[size_t(k)])];
            if (s.column + s.n <= w) {
                pieces.push_back(s);
                continue;
            }
            TexturedSpan before = s;
            before.n = w - s.column;
            pieces.push_back(before);
            Advance(s, before.n);
            s.column = 0;
            s.n -= before.n;
            pieces.push_back(s);
        }
    }
    first[size_t(rows)] = int32_t(pieces.size());
    // A rotated or mirrored face reads the layer down a column, one or two
    // new lines a pixel, so that a whole row's reads no longer stay in the
    // caches for the next row. So a few rows are drawn a chunk of columns at
    // a time, where neighbouring rows read the same lines; each piece goes
    // on from where the chunk before left it.
    static_assert(kTileColumns <= kRun);
    for (int64_t r0 = 0; r0 < rows; r0 += kTileRows) {
        const int64_t r1 = std::min(rows, r0 + kTileRows);
        for (int64_t c1 = std::min(w, kTileColumns);; c1 = std::min(w, c1 + kTileColumns)) {
            for (int32_t k = first[size_t(r0)]; k < first[size_t(r1)]; ++k) {
                TexturedSpan& s = pieces[size_t(k)];
                if (s.n == 0 || s.column >= c1) continue;
                SampleRun(s, std::min(s.n, c1 - s.column), uncovered);
            }
            if (c1 == w) break;
        }
    }
}

}  // namespace

void TexturedTriangle(TexVertex a, TexVertex b, TexVertex c) {
    const int64_t last = DrawTriangle<Spans::Pixels>(a, b, c, 0, g_canvasHeight);
    // Where SampleWrap leaves the cursor after the last pixel.
    if (last >= 0) g_sampleCursor = static_cast<int32_t>(last + 4);
}

void TexturedTrianglesRows(std::span<const std::array<TexVertex, 3>> triangles, int32_t rowBegin, int32_t rowEnd,
                           Uncovered uncovered) {
    // The spans of a slice of rows are kept at once, the triangles that meet
    // each slice found first.
    const int64_t h = g_canvasHeight, slices = (int64_t(rowEnd) - rowBegin + kSliceRows - 1) / kSliceRows;
    std::vector<std::vector<int32_t>> meeting(size_t(std::max<int64_t>(slices, 0)));
    for (size_t k = 0; k < triangles.size(); ++k) {
        const RowRange r = TriangleRows(triangles[k][0], triangles[k][1], triangles[k][2], h);
        // The slices rows y0 .. y1 - 1 of the canvas meet.
        auto add = [&](int64_t y0, int64_t y1) {
            y0 = std::max<int64_t>(y0, rowBegin);
            y1 = std::min<int64_t>(y1, rowEnd);
            if (y0 >= y1) return;
            for (int64_t i = (y0 - rowBegin) / kSliceRows; i <= (y1 - 1 - rowBegin) / kSliceRows; ++i)
                if (meeting[size_t(i)].empty() || meeting[size_t(i)].back() != int32_t(k))
                    meeting[size_t(i)].push_back(int32_t(k));
        };
        if (r.count < 0) {
            add(0, h);
            continue;
        }
        add(r.top, std::min(r.top + r.count, h));
        if (r.top + r.count > h) add(0, r.top + r.count - h);
    }
    // Kept on each thread from one call to the next, up to a few MB.
    thread_local TileScratch scratch;
    for (int64_t i = 0; i < slices; ++i) {
        const int64_t begin = rowBegin + i * kSliceRows;
        DrawSlice(triangles, meeting[size_t(i)], begin, std::min<int64_t>(rowEnd, begin + kSliceRows), uncovered,
                  scratch);
    }
    if (scratch.spans.capacity() + scratch.pieces.capacity() > kKeptSpans) scratch = TileScratch();
}

int64_t LastTexturedPixel(TexVertex a, TexVertex b, TexVertex c) {
    return DrawTriangle<Spans::None>(a, b, c, 0, g_canvasHeight);
}
