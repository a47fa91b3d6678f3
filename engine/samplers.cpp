#include "samplers.h"

#include <algorithm>
#include <utility>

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

}  // namespace

void TexturedTriangle(TexVertex a, TexVertex b, TexVertex c) {
    if (!Near(a) || !Near(b) || !Near(c)) return;
    if (a.y > b.y) std::swap(a, b);
    if (a.y > c.y) std::swap(a, c);
    if (b.y > c.y) std::swap(b, c);
    const TexVertex &T = a, &M = b, &B = c;
    const double firstRow = std::ceil(double(T.y)), endRow = std::ceil(double(B.y)), middleRow = std::ceil(double(M.y));
    if (!(firstRow < std::floor(double(B.y)))) return;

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

    const LayerSampler layer;
    const int64_t w = layer.w, h = layer.h;
    int64_t last = -1;
    auto span = [&](int64_t y) {
        const bool longLeft = longEdge.x <= shortEdge.x;
        const Edge& left = longLeft ? longEdge : shortEdge;
        const Edge& right = longLeft ? shortEdge : longEdge;
        // Only a sliver thinner than any pixel steps an edge that far.
        if (!(std::fabs(left.x) <= 2 * kFarVertex && std::fabs(right.x) <= 2 * kFarVertex)) return;
        const double firstColumn = std::ceil(double(left.x));
        const int64_t n = static_cast<int64_t>(std::ceil(double(right.x))) - static_cast<int64_t>(firstColumn);
        float u = F(left.u + (firstColumn - left.x) * dudx);
        float v = F(left.v + (firstColumn - left.x) * dvdx);
        const int64_t row = sampler_detail::Wrap(y, h) * layer.stride;
        int64_t column = sampler_detail::Wrap(static_cast<int64_t>(firstColumn), w);
        for (int64_t i = 0; i < n; ++i) {
            last = row + column * 4;
            layer.Sample<SampleEdge::Wrap>(g_image + last, u, v);
            u += dudx;
            v += dvdx;
            if (++column == w) column = 0;
        }
    };
    for (int64_t y = static_cast<int64_t>(firstRow); double(y) < endRow; ++y) {
        if (double(y) == middleRow) shortEdge = Edge(M, B, q);
        span(y);
        longEdge.Advance();
        shortEdge.Advance();
    }
    // Where SampleWrap leaves the cursor after the last pixel.
    if (last >= 0) g_sampleCursor = static_cast<int32_t>(last + 4);
}
