// The resampling deformations in rows: the forms the executor runs (see
// fx_resample.h; the plain rule they agree with is fx_resample_rule.cpp).
//
// A kind works out the positions of one row into two float rows with a loop
// compiled per vector form (bytevec.h), the same operations in the same
// order as the rule, and SampleRow mixes the taps. Rows run in bands over
// threads (parallel.h); the progress steps follow on the calling thread, and
// the cursor is left where the rule's walk leaves it. Where a table of the
// costly factors cannot be allocated, the kind runs its plain rule.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "bytevec.h"
#include "canvaswalk.h"
#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "fx_resample.h"
#include "imagestore.h"
#include "parallel.h"
#include "zeroedblock.h"

namespace {

using namespace resample_detail;

// Bands for passes with real work per pixel: a quarter of the rows a plain
// copy would need.
int32_t HeavyRowsPerBand() { return RowsPerBand(int64_t(g_imageStride) * 4); }

// ---------------------------------------------------------------- offset tables

// The values of K functions of two offset indexes from a centre, i along x
// (0 .. nx - 1) and j along y (0 .. ny - 1), each pair worked out once, in
// bands, into K planes of doubles. A symmetric table, of functions with
// f(i, j) = f(j, i), works out each pair p >= q once, in tiles of kTile x
// kTile pairs. It is laid out whole, row after row, with each value in both
// its places, so that a row j of values is read in one sweep; or, compact,
// with only the pairs p >= q in their tiles, half the memory: a row j then
// reads a few pages, and neighbouring rows read the same lines.
template <int K>
class OffsetTable {
public:
    // Lays out a table of nx x ny pairs; Doubles() is then the storage
    // Build needs.
    OffsetTable(int64_t nx, int64_t ny, bool symmetric, bool compact)
        : nx_(nx), ny_(ny), symmetric_(symmetric), compact_(symmetric && compact) {
        const int64_t m = std::min(nx, ny);
        tiles_ = (std::max(nx, ny) + kTile - 1) / kTile;
        tilesDown_ = (m + kTile - 1) / kTile;
        plane_ = compact_ ? TileStart(tiles_) * kTile * kTile : nx * ny;
    }
    // The storage of a table of nx x ny pairs laid out whole.
    static size_t WholeDoubles(int64_t nx, int64_t ny) { return size_t(nx) * size_t(ny) * K; }
    size_t Doubles() const { return size_t(plane_) * K; }
    // Reads values that Build of a table of this layout and these
    // functions wrote before.
    void Use(const double* values) { values_ = values; }
    // Works out into values (room for Doubles()) every value that RowOf
    // reads, so what values held before is never read; fn(i, j, values)
    // sets values[0 .. K - 1].
    template <class Fn>
    void Build(double* values, Fn&& fn) {
        values_ = values;
        const int64_t nx = nx_, ny = ny_, m = std::min(nx, ny);
        auto put = [&](int64_t at, int64_t i, int64_t j) {
            double v[K];
            fn(i, j, v);
            for (int k = 0; k < K; ++k) values[k * plane_ + at] = v[k];
        };
        // Pair p >= q laid out whole: at (p, q) and at (q, p), each where
        // the table has it.
        auto putBoth = [&](int64_t p, int64_t q) {
            double v[K];
            fn(p, q, v);
            for (int k = 0; k < K; ++k) {
                if (p < nx) values[k * plane_ + q * nx + p] = v[k];
                if (p < ny) values[k * plane_ + p * nx + q] = v[k];
            }
        };
        if (!symmetric_) {
            ForEachBand(static_cast<int32_t>(ny), std::max(1, RowsPerBand(nx * 64)), [&](int32_t j0, int32_t j1) {
                for (int64_t j = j0; j < j1; ++j)
                    for (int64_t i = 0; i < nx; ++i) put(j * nx + i, i, j);
            });
            return;
        }
        const int64_t rows = std::max(nx, ny);
        // Tile row tp holds min(tp + 1, tilesDown) tiles: the fullest rows
        // first, so that the bands taken last are short.
        ForEachBand(static_cast<int32_t>(tiles_), 1, [&](int32_t t0, int32_t t1) {
            for (int64_t tp = tiles_ - 1 - t0; tp > tiles_ - 1 - t1; --tp)
                for (int64_t tq = 0; tq < std::min(tp + 1, tilesDown_); ++tq)
                    for (int64_t p = tp * kTile; p < std::min(rows, (tp + 1) * kTile); ++p)
                        for (int64_t q = tq * kTile; q < std::min({p + 1, m, (tq + 1) * kTile}); ++q) {
                            if (compact_) put(Index(p, q), p, q);
                            else putBoth(p, q);
                        }
        });
    }
    // The values of row j of a table laid out whole, in place: plane k's
    // value at (i, j) is at[k][i]. Returns false for a compact table.
    bool RowAt(int64_t j, const double** at) const {
        if (compact_) return false;
        for (int k = 0; k < K; ++k) at[k] = values_ + k * plane_ + j * nx_;
        return true;
    }
    // out[k][i] = plane k's value at (i, j) for i = 0 .. count - 1 (count
    // at most nx).
    void RowOf(int64_t j, int64_t count, double* const* out) const {
        if (!compact_) {
            for (int k = 0; k < K; ++k) std::copy_n(values_ + k * plane_ + j * nx_, count, out[k]);
            return;
        }
        // Tile by tile: the pairs (j, i) with i below j lie along a tile's
        // row, the pairs (i, j) down a tile's column.
        for (int64_t t0 = 0; t0 < count; t0 += kTile) {
            const int64_t t1 = std::min(count, t0 + kTile), along = std::clamp(j, t0, t1);
            const int64_t rowAt = t0 < along ? Index(j, t0) - t0 : 0;
            const int64_t columnAt = along < t1 ? Index(along, j) : 0;
            for (int k = 0; k < K; ++k) {
                const double* plane = values_ + k * plane_;
                double* o = out[k];
                for (int64_t i = t0; i < along; ++i) o[i] = plane[rowAt + i];
                for (int64_t i = along; i < t1; ++i) o[i] = plane[columnAt + (i - along) * kTile];
            }
        }
    }

private:
    static constexpr int64_t kTile = 16;
    // The first tile of tile row tp (tiles tq = 0 .. min(tp, tilesDown - 1)).
    int64_t TileStart(int64_t tp) const {
        const int64_t m = tilesDown_;
        return tp <= m ? tp * (tp + 1) / 2 : m * (m + 1) / 2 + (tp - m) * m;
    }
    // Where the pair p >= q lies.
    int64_t Index(int64_t p, int64_t q) const {
        return (TileStart(p / kTile) + q / kTile) * kTile * kTile + (p % kTile) * kTile + q % kTile;
    }
    int64_t nx_ = 0, ny_ = 0, tiles_ = 0, tilesDown_ = 0, plane_ = 0;
    bool symmetric_ = false, compact_ = false;
    const double* values_ = nullptr;
};

// What a table's values are a pure function of: the kind, the layout and
// every constant its builder reads, each value by its bits (so that 0.0 and
// -0.0, or two NaNs, are never taken for one another).
struct TableKey {
    std::array<uint64_t, 12> words{};
    bool operator==(const TableKey&) const = default;
};

inline uint64_t KeyWord(float v) { return std::bit_cast<uint32_t>(v); }
inline uint64_t KeyWord(double v) { return std::bit_cast<uint64_t>(v); }
template <std::integral I>
inline uint64_t KeyWord(I v) {
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

template <class... V>
TableKey KeyOf(V... values) {
    static_assert(sizeof...(V) <= std::tuple_size_v<decltype(TableKey::words)>);
    TableKey key;
    size_t n = 0;
    ((key.words[n++] = KeyWord(values)), ...);
    return key;
}

// The tables of a kind's last run, kept with their keys: a run that asks
// for the same tables (a re-render of the style after another effect's
// edit, a batch, previews) reads them as they are and builds nothing.
//
// The storage is one block kept from run to run, of kSmallBytes at least,
// and a table that outgrows it takes a larger one: a fresh block costs its
// page faults and the kernel's clearing of its pages on every run, most of
// a small table's time and, for a large one, more than its lines coming back
// from memory before each write. A table is kept for the next run while its
// block is at most KeptLimit(). A table writes all it reads, so a built
// table never shows another run's values.
class KeptTables {
public:
    struct Lease {
        double* values = nullptr;  // nullptr when memory ran out
        bool built = false;        // values already hold the tables of the keys asked for
        ZeroedBlock own;           // a block for this run alone
    };

    // Room for `doubles` values for the tables of `keys`, in this order.
    Lease Take(const std::vector<TableKey>& keys, size_t doubles) {
        Lease lease;
        // A canvas made smaller does not keep memory for a larger one.
        if (block_ && bytes_ > MostKeptBytes()) Drop();
        if (block_ && keys == keys_) {
            lease.values = Values();
            lease.built = true;
            return lease;
        }
        doubles = std::max<size_t>(doubles, 1);
        if (doubles > SIZE_MAX / sizeof(double)) return lease;
        const size_t bytes = doubles * sizeof(double);
        if (!Keeps(doubles)) {
            // Not kept: what the kept block holds stays valid.
            lease.own = MakeZeroedBlock(bytes);
            lease.values = reinterpret_cast<double*>(lease.own.get());
            return lease;
        }
        if (!block_ || bytes_ < bytes) {
            Drop();
            const size_t size = std::max(bytes, kSmallBytes);
            // Its pages cost nothing until a table first writes them.
            block_ = MakeZeroedBlock(size);
            if (!block_) return lease;
            bytes_ = size;
        }
        // The caller builds every table into the block before anything
        // reads it.
        keys_ = keys;
        lease.values = Values();
        return lease;
    }

    // Whether a run's tables of `doubles` values would be kept for the next run.
    static bool Keeps(size_t doubles) {
        return doubles <= MostKeptBytes() / sizeof(double);
    }

    void Forget() { keys_.clear(); }

    void Drop() {
        block_.reset();
        bytes_ = 0;
        keys_.clear();
    }

private:
    static constexpr size_t kSmallBytes = size_t(8) << 20;
    static constexpr uint64_t kLargestKept = uint64_t(64) << 20;

    // The largest block kept beyond kSmallBytes: no larger than the picture
    // (a kind's tables take at most about half its bytes), nor than a 4096
    // x 4096 plane, so that a huge canvas's tables never hold memory that
    // its planes need.
    static size_t KeptLimit() {
        return static_cast<size_t>(std::min<uint64_t>(uint64_t(std::max<int64_t>(g_imageBytes, 0)), kLargestKept));
    }
    // The largest block kept for the next run.
    static size_t MostKeptBytes() { return std::max(kSmallBytes, KeptLimit()); }
    double* Values() const { return reinterpret_cast<double*>(block_.get()); }

    ZeroedBlock block_;
    size_t bytes_ = 0;
    std::vector<TableKey> keys_;  // the tables block_ holds; none when empty
};

int64_t g_wholeTablesLimit = 0;

// Whether tables of `doubles` values are laid out whole: by default, when
// they would be kept for the next run; a table that is built every run
// saves half its memory and its writes laid out compact.
bool WholeTables(size_t doubles) {
    return g_wholeTablesLimit > 0 ? doubles <= uint64_t(g_wholeTablesLimit) : KeptTables::Keeps(doubles);
}

// One slot of kept tables for each kind that builds them, so that a style
// holding several of these kinds keeps each one's tables.
KeptTables g_keptTwirl, g_keptPinch, g_keptWaves;

// The offset index of position i of a run of n around its centre: the
// distance |i - (n - 1) / 2| less its fraction (0 or 1/2).
inline int32_t OffsetIndex(int32_t i, int32_t n) {
    const int32_t d = 2 * i - (n - 1);
    return (d < 0 ? -d : d) >> 1;
}

// A row of n values by position from the values by offset index: position
// c + t has index t, position c - 1 - t index t + skip (skip 1 where a
// position lies on the centre, 0 where the centre falls between two).
void Unfold(const double* byIndex, int32_t c, int32_t skip, int32_t n, double* out) {
    std::copy_n(byIndex, n - c, out + c);
    for (int32_t t = 0; t < c; ++t) out[c - 1 - t] = byIndex[t + skip];
}

// ---------------------------------------------------------------- Twirl, Pinch

// The positions of pixels x0 .. x1 - 1 of one box row of a Twirl cell (all
// inside the ellipse), as the rule works them out. A scale of 1 divides
// nothing (v / 1 is v), and at most one of the two differs from 1.
template <bool DivideX, bool DivideY>
struct TwirlRow {
    template <int N>
    [[gnu::always_inline]] static int Run(const Cell* cell, int32_t x0, int32_t x1, double dy,
                                          const double* __restrict cosines, const double* __restrict sines,
                                          float* __restrict u, float* __restrict v) {
        const Cell& c = *cell;
        const double cx = c.cx, cy = c.cy, sx = c.sx, sy = c.sy;
        for (int32_t i = 0; i < x1 - x0; ++i) {
            const double ca = cosines[i], sa = sines[i];
            const double dx = (double(x0 + i) - cx) * sx;
            const double ou = dx * ca - dy * sa, ov = dy * ca + dx * sa;
            u[i] = F((DivideX ? ou / sx : ou) + cx);
            v[i] = F((DivideY ? ov / sy : ov) + cy);
        }
        return 0;
    }
};

// The same for Pinch, in single precision where the rule is.
template <bool DivideX, bool DivideY>
struct PinchRow {
    template <int N>
    [[gnu::always_inline]] static int Run(const Cell* cell, int32_t x0, int32_t x1, float dy,
                                          const double* __restrict factor, float* __restrict u, float* __restrict v) {
        const Cell& c = *cell;
        const double cx = c.cx, cy = c.cy, sx = c.sx, sy = c.sy, dy2 = double(dy) * dy;
        for (int32_t i = 0; i < x1 - x0; ++i) {
            const double f = factor[i];
            const float dx = F((double(x0 + i) - cx) * sx);
            const bool centre = F(double(dx) * dx + dy2) == 0;
            const double ou = f * dx, ov = f * dy;
            u[i] = centre ? c.cx : F((DivideX ? ou / sx : ou) + cx);
            v[i] = centre ? c.cy : F((DivideY ? ov / sy : ov) + cy);
        }
        return 0;
    }
};

// The row kernel K<DivideX, DivideY> for the cell's scales.
template <template <bool, bool> class K, class... A>
void RunRow(const Cell& c, A... a) {
    if (c.sx != 1.0f) RunWidest<K<true, false>>(&c, a...);
    else if (c.sy != 1.0f) RunWidest<K<false, true>>(&c, a...);
    else RunWidest<K<false, false>>(&c, a...);
}

// The largest offset index k below n for which inside(k) holds, -1 for
// none; inside holds for the indexes up to some k and for none beyond
// (the squared distance grows with the offset, and every rounding keeps
// that order).
template <class Inside>
int32_t LastInside(int32_t n, Inside&& inside) {
    int32_t lo = -1, hi = n;  // inside(lo) holds, inside(hi) does not
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        (inside(mid) ? lo : hi) = mid;
    }
    return lo;
}

// Twirl (K = 2 planes: the cosines and the sines of the turn) or Pinch (K =
// 1: the factor).
template <int K>
constexpr bool kIsTwirl = K == 2;

// The factor table of a cell shape and strength, shared by the cells that
// have both.
template <int K>
struct CellTable {
    int32_t w, h;
    TableKey key;
    OffsetTable<K> table;
    size_t at;  // where its values start in the run's table storage
};

// The last offset index of box row y of cell c whose pixel lies inside the
// ellipse, -1 for none: the row's pixels inside are positions
// half - 1 - (last - odd) .. half + last of the box row.
template <int K>
int32_t CellRowLast(const Cell& c, int32_t y) {
    const int32_t n = c.xe - c.xs;
    const double hx = n % 2 ? 0.0 : 0.5;
    const double dy = (double(y) - c.cy) * c.sy;
    const float dyf = F(dy);
    return LastInside((n + 1) / 2, [&](int32_t i) {
        if constexpr (kIsTwirl<K>) {
            const double dx = (double(i) + hx) * c.sx;
            return dx * dx + dy * dy < c.R2;
        } else {
            const float dx = F((double(i) + hx) * c.sx);
            return F(double(dx) * dx + double(dyf) * dyf) < c.R2;
        }
    });
}

// The values by position of a box row of cell c whose last index inside
// the ellipse is last (at least 0), from its table row by offset index in
// byIndex (K rows of at least last + 1 values), into byPosition (K rows);
// returns the first position's column x0 - c.xs and sets x1.
template <int K>
int32_t UnfoldCellRow(const Cell& c, int32_t last, const double* const* byIndex, double* const* byPosition,
                      int32_t& x1) {
    const int32_t n = c.xe - c.xs, half = n / 2, odd = n % 2;
    const int32_t x0 = half - 1 - (last - odd);
    x1 = half + last + 1;
    // By position from x0 on: index t at half + t, index t + odd at
    // half - 1 - t.
    for (int k = 0; k < K; ++k) Unfold(byIndex[k], half - x0, odd, x1 - x0, byPosition[k]);
    return x0;
}

// The positions of pixels x0 .. x1 - 1 of box row y of cell c (counted from
// c.xs) into u and v, from their values by position.
template <int K>
void CellRowPositions(const Cell& c, int32_t y, int32_t x0, int32_t x1, double* const* byPosition, float* u,
                      float* v) {
    const double dy = (double(y) - c.cy) * c.sy;
    if constexpr (kIsTwirl<K>)
        RunRow<TwirlRow>(c, c.xs + x0, c.xs + x1, dy, static_cast<const double*>(byPosition[0]),
                         static_cast<const double*>(byPosition[1]), u, v);
    else
        RunRow<PinchRow>(c, c.xs + x0, c.xs + x1, F(dy), static_cast<const double*>(byPosition[0]), u, v);
}

// Offsets from a cell's centre: (i + half) x scale, half 1/2 along an even
// side; a square box has the same offsets along both axes.
inline double HalfOffset(int32_t side) { return side % 2 == 0 ? 0.5 : 0.0; }

// The key of cell c's table: its layout (compact or whole) and what
// BuildCellTable reads. A square box has a symmetric table; the table of
// any other box is laid out whole.
template <int K>
TableKey CellTableKey(const Cell& c, bool compact) {
    const int32_t w = c.xe - c.xs, h = c.ye - c.ys;
    return KeyOf(int32_t(kIsTwirl<K> ? kTwirlId : kPinchId), (w + 1) / 2, (h + 1) / 2, w == h && compact,
                 HalfOffset(w), HalfOffset(h), c.sx, c.sy, c.R, c.R2, c.strength);
}

// The table of cell c under its key, laid out; at is where it starts.
template <int K>
CellTable<K> CellTableOf(const Cell& c, const TableKey& key, bool compact, size_t at) {
    const int32_t w = c.xe - c.xs, h = c.ye - c.ys;
    return {w, h, key, OffsetTable<K>((w + 1) / 2, (h + 1) / 2, w == h, compact), at};
}

// Works out the values of the table t of cell c into values.
template <int K>
void BuildCellTable(const Cell& c, CellTable<K>& t, double* values) {
    const double hx = HalfOffset(t.w), hy = HalfOffset(t.h);
    t.table.Build(values + t.at, [&](int64_t i, int64_t j, double* value) {
        for (int k = 0; k < K; ++k) value[k] = 0;
        if constexpr (kIsTwirl<K>) {
            const double dx = (double(i) + hx) * c.sx, dy = (double(j) + hy) * c.sy;
            const double d2 = dx * dx + dy * dy;
            if (d2 < c.R2) TwirlTurn(c, d2, value[0], value[1]);
        } else {
            const float dx = F((double(i) + hx) * c.sx), dy = F((double(j) + hy) * c.sy);
            const float d2 = F(double(dx) * dx + double(dy) * dy);
            if (d2 < c.R2 && d2 != 0) value[0] = PinchFactor(c, d2);
        }
    });
}

// Twirl or Pinch: the draws and the layout first, on the calling thread,
// then one table per cell shape and strength (kept from the last run when
// it asked for the same ones), then every image row in bands:
// the image moved into the layer, each row's pixels inside the cells'
// ellipses sampled and the others copied back.
template <int K>
void TwirlOrPinch(EffectRecord& record) {
    int64_t rows = 0;
    const std::vector<Cell> cells = LayOutCells(record, rows);
    // The tables laid out one after another, each built by its first cell.
    std::vector<std::unique_ptr<CellTable<K>>> tables;
    std::vector<const CellTable<K>*> tableOf;
    std::vector<size_t> builtBy;
    std::vector<TableKey> keys;
    size_t doubles = 0;
    // Whole tables when they can be kept for the next run, else square
    // boxes' tables compact.
    for (const bool compact : {false, true}) {
        tables.clear();
        tableOf.assign(cells.size(), nullptr);
        builtBy.clear();
        keys.clear();
        doubles = 0;
        for (size_t k = 0; k < cells.size(); ++k) {
            const Cell& c = cells[k];
            if (c.xe <= c.xs || c.ye <= c.ys) continue;
            const TableKey key = CellTableKey<K>(c, compact);
            for (const auto& t : tables)
                if (t->key == key) tableOf[k] = t.get();
            if (tableOf[k]) continue;
            tables.push_back(std::make_unique<CellTable<K>>(CellTableOf<K>(c, key, compact, doubles)));
            doubles += tables.back()->table.Doubles();
            tableOf[k] = tables.back().get();
            builtBy.push_back(k);
            keys.push_back(key);
        }
        if (WholeTables(doubles)) break;
    }
    KeptTables::Lease lease = (kIsTwirl<K> ? g_keptTwirl : g_keptPinch).Take(keys, doubles);
    if (!lease.values) {
        // Without the tables, the plain rule over the cells drawn.
        CopyImageToLayerInBands();
        TwirlOrPinchPixels(record, cells);
        return;
    }
    for (size_t t = 0; t < tables.size(); ++t) {
        if (lease.built) tables[t]->table.Use(lease.values + tables[t]->at);
        else BuildCellTable(cells[builtBy[t]], *tables[t], lease.values);
    }
    MoveImageToLayer();
    // The cells of each row of cells, which have boxes of the same rows.
    struct CellRow {
        int32_t ys, ye;
        size_t first, end;
    };
    std::vector<CellRow> cellRows;
    int32_t widest = 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (!tableOf[k]) continue;
        const Cell& c = cells[k];
        widest = std::max(widest, c.xe - c.xs);
        if (cellRows.empty() || cellRows.back().ys != c.ys) cellRows.push_back({c.ys, c.ye, k, k + 1});
        else cellRows.back().end = k + 1;
    }
    // The image rows in pairs: the two rows of a row of cells at the same
    // offset from its middle read the same row of each table, read once for
    // both. A row outside every row of cells is copied on its own.
    struct RowPair {
        int32_t y[2];   // y[1] is -1 for a row without a mirror
        int32_t cells;  // the row of cells, -1 for none
        int32_t j;      // the offset index of both rows
    };
    std::vector<RowPair> pairs;
    for (int32_t y = 0, r = 0; y < g_canvasHeight;) {
        if (r < int32_t(cellRows.size()) && cellRows[size_t(r)].ys <= y) {
            const int32_t ys = cellRows[size_t(r)].ys, n = cellRows[size_t(r)].ye - ys, half = n / 2, odd = n % 2;
            for (int32_t j = 0; j < (n + 1) / 2; ++j) {
                const int32_t below = ys + half + j, above = ys + half - 1 - j + odd;
                pairs.push_back({{below, above == below ? -1 : above}, r, j});
            }
            y = ys + n;
            ++r;
        } else {
            pairs.push_back({{y, -1}, -1, 0});
            ++y;
        }
    }
    const int32_t w = g_canvasWidth;
    // Bands of at least 16 pairs: neighbouring offset indexes read the same
    // lines of a table.
    const int32_t pairCount = static_cast<int32_t>(pairs.size());
    ForEachBand(pairCount, std::max(HeavyRowsPerBand() / 2, 16), [&](int32_t p0, int32_t p1) {
        const size_t row = static_cast<size_t>(widest);
        std::vector<double> buffer(static_cast<size_t>(K) * (row / 2 + 1 + row));
        double* byIndex[K];
        double* byPosition[K];
        for (int k = 0; k < K; ++k) {
            byIndex[k] = buffer.data() + size_t(k) * (row / 2 + 1 + row);
            byPosition[k] = byIndex[k] + row / 2 + 1;
        }
        std::vector<float> u(row), v(row);
        for (int32_t p = p0; p < p1; ++p) {
            const RowPair& pair = pairs[size_t(p)];
            int32_t done[2] = {0, 0};  // the columns written in each row
            if (pair.cells >= 0) {
                const CellRow& cr = cellRows[size_t(pair.cells)];
                for (size_t k = cr.first; k < cr.end; ++k) {
                    if (!tableOf[k]) continue;
                    const Cell& c = cells[k];
                    int32_t last[2] = {-1, -1};
                    for (int s = 0; s < 2; ++s)
                        if (pair.y[s] >= 0) last[s] = CellRowLast<K>(c, pair.y[s]);
                    const int32_t most = std::max(last[0], last[1]);
                    if (most < 0) continue;
                    const double* row[K];
                    if (!tableOf[k]->table.RowAt(pair.j, row)) {
                        tableOf[k]->table.RowOf(pair.j, most + 1, byIndex);
                        std::copy_n(byIndex, K, row);
                    }
                    int32_t x0 = 0, x1 = 0, unfolded = -1;  // the last index byPosition holds
                    for (int s = 0; s < 2; ++s) {
                        if (last[s] < 0) continue;
                        if (last[s] != unfolded) {
                            x0 = UnfoldCellRow<K>(c, last[s], row, byPosition, x1);
                            unfolded = last[s];
                        }
                        const int32_t y = pair.y[s], x = c.xs + x0, n = x1 - x0;
                        uint8_t* dst = g_image + g_rowOffsets[y];
                        const uint8_t* src = g_layer + g_rowOffsets[y];
                        CellRowPositions<K>(c, y, x0, x1, byPosition, u.data(), v.data());
                        std::memcpy(dst + int64_t(done[s]) * 4, src + int64_t(done[s]) * 4,
                                    size_t(x - done[s]) * 4);
                        SampleRow<SampleEdge::Wrap>(u.data(), v.data(), n, dst + int64_t(x) * 4,
                                                    src + int64_t(x) * 4);
                        done[s] = x + n;
                    }
                }
            }
            for (int s = 0; s < 2; ++s) {
                if (pair.y[s] < 0) continue;
                const int64_t at = g_rowOffsets[pair.y[s]] + int64_t(done[s]) * 4;
                std::memcpy(g_image + at, g_layer + at, size_t(w - done[s]) * 4);
            }
        }
    });
    StepProgressTimes(static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX)));
}

// ---------------------------------------------------------------- displacement fields

// Every image row through SampleRow at the positions positions(y, x0, n, u,
// v) fills for columns x0 .. x0 + n - 1, by the rule of wrapAround, from the
// image moved into the layer; one progress step a row, the cursor where a
// row-major walk leaves it. A band is done in strips of `strip` columns, all
// its rows one strip after the other: a field that reaches a few dozen rows
// away in no order (a map's noise) then reads a window of the layer that
// stays in the processor's cache.
template <class Positions>
void ResampleInStrips(int32_t wrapAround, int32_t strip, Positions&& positions) {
    g_progressStep = RowProgressStep();
    const int32_t w = g_canvasWidth;
    strip = std::min(w, strip);
    ForEachRowBand(g_canvasHeight, int64_t(g_imageStride) * 4, [&](int32_t y0, int32_t y1) {
        std::vector<float> u(static_cast<size_t>(strip)), v(static_cast<size_t>(strip));
        for (int32_t x0 = 0; x0 < w; x0 += strip) {
            const int32_t n = std::min(strip, w - x0);
            for (int32_t y = y0; y < y1; ++y) {
                positions(y, x0, n, u.data(), v.data());
                uint8_t* dst = g_image + g_rowOffsets[y] + int64_t(x0) * 4;
                const uint8_t* keep = g_layer + g_rowOffsets[y] + int64_t(x0) * 4;
                if (wrapAround == 1) SampleRow<SampleEdge::Wrap>(u.data(), v.data(), n, dst, keep);
                else SampleRow<SampleEdge::Clamp>(u.data(), v.data(), n, dst, keep);
            }
        }
    });
    g_sampleCursor = g_imageBytes;
}

// u = x + ax + (the row's term), v = (y + ay) + (column x's term).
struct SineRow {
    template <int N>
    [[gnu::always_inline]] static int Run(double ax, double rowTerm, double yAy, const double* __restrict colTerm,
                                          int32_t x0, int32_t n, float* __restrict u, float* __restrict v) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = x0 + i;
            u[i] = F(double(x) + ax + rowTerm);
            v[i] = F(yAy + colTerm[x]);
        }
        return 0;
    }
};

void RunSineDistortionRows(EffectRecord& record) {
    const SineDistortionRecord& r = RecordAs<SineDistortionRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    MoveImageToLayer();
    const std::vector<double> rowSin = WaveTerms(r.yPhase, h, PeriodDivisor(h, r.height), Sin);
    std::vector<double> colTerm = WaveTerms(r.xPhase, w, PeriodDivisor(w, r.width), Cos);
    const double ax = r.xAmplitude, ay = r.yAmplitude;
    for (double& t : colTerm) t = ay * t;
    ResampleInStrips(r.wrapAround, w, [&](int32_t y, int32_t x0, int32_t n, float* u, float* v) {
        RunWidest<SineRow>(ax, ax * rowSin[size_t(y)], double(y) + ay, static_cast<const double*>(colTerm.data()), x0,
                           n, u, v);
    });
}

// The brightness b of each map pixel picks the terms: u = (x + ax) + xTerm[b],
// v = (y + ay) + yTerm[b].
struct MapRow {
    struct Terms {
        const double* x;
        const double* y;
        double ax;
    };
    template <int N>
    [[gnu::always_inline]] static int Run(const Terms* terms, const uint8_t* __restrict map, double yAy, int32_t x0,
                                          int32_t n, float* __restrict u, float* __restrict v) {
        const double* __restrict xTerm = terms->x;
        const double* __restrict yTerm = terms->y;
        const double ax = terms->ax;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = x0 + i;
            const uint8_t* p = map + int64_t(x) * 4;
            const int32_t b = int32_t(g_weightBlue[p[0]]) + g_weightGreen[p[1]] + g_weightRed[p[2]];
            u[i] = F(double(x) + ax + xTerm[b]);
            v[i] = F(yAy + yTerm[b]);
        }
        return 0;
    }
};

void RunDistortionByBufferRows(EffectRecord& record) {
    const DistortionByBufferRecord& r = RecordAs<DistortionByBufferRecord>(record);
    const uint8_t* map = BufferAt(r.bufferIndex);
    if (!map) return;
    MoveImageToLayer();
    const double ax = r.xAmplitude, ay = r.yAmplitude;
    // The brightness is 0 .. 254: one term of each per value.
    std::vector<double> xTerm = WaveTerms(0, 255, double(129 - int64_t(r.xTurbulence)), Sin);
    std::vector<double> yTerm = WaveTerms(0, 255, double(129 - int64_t(r.yTurbulence)), Cos);
    for (double& t : xTerm) t = ax * t;
    for (double& t : yTerm) t = ay * t;
    const MapRow::Terms terms{xTerm.data(), yTerm.data(), ax};
    // Strips of 1024 columns measured fastest on one thread and on all.
    ResampleInStrips(r.wrapAround, 1024, [&](int32_t y, int32_t x0, int32_t n, float* u, float* v) {
        RunWidest<MapRow>(&terms, static_cast<const uint8_t*>(map + g_rowOffsets[y]), double(y) + ay, x0, n, u, v);
    });
}

// u = (x + a) + s, v = (y + a) + s with s[x] the displacement at column x.
struct WavesRow {
    template <int N>
    [[gnu::always_inline]] static int Run(const double* __restrict s, double a, double yA, int32_t w,
                                          float* __restrict u, float* __restrict v) {
        for (int32_t x = 0; x < w; ++x) {
            const double d = s[x];
            u[x] = F(double(x) + a + d);
            v[x] = F(yA + d);
        }
        return 0;
    }
};

void RunWavesRows(EffectRecord& record) {
    const WavesRecord& r = RecordAs<WavesRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const int32_t cx = w / 2, cy = h / 2;
    const int64_t a = r.amplitude / 16;
    const WaveShape shape = WaveShapeOf(r);
    // The displacement depends on the squared distance alone: once for each
    // pair of column and row distances, and once for both orders of a pair.
    const int32_t nx = std::max(cx, w - 1 - cx) + 1, ny = std::max(cy, h - 1 - cy) + 1;
    // Laid out whole when it can be kept for the next run.
    const bool compact = !WholeTables(OffsetTable<1>::WholeDoubles(nx, ny));
    OffsetTable<1> table(nx, ny, true, compact);
    const TableKey key = KeyOf(int32_t(kWavesId), nx, ny, compact, shape.k, shape.phase, shape.amplitude);
    KeptTables::Lease lease = g_keptWaves.Take({key}, table.Doubles());
    if (!lease.values) {
        RunResamplingRule(&record);
        return;
    }
    if (lease.built) table.Use(lease.values);
    else table.Build(lease.values, [&](int64_t i, int64_t m, double* s) { s[0] = shape.At(i * i + m * m); });
    MoveImageToLayer();
    // double(x + a) is double(x) + double(a): both are integers far below 2^53.
    const double da = double(a);
    ResampleInStrips(r.wrapAround, w, [&](int32_t y, int32_t, int32_t, float* u, float* v) {
        thread_local std::vector<double> byIndex, s;
        byIndex.resize(size_t(nx));
        s.resize(size_t(w));
        const int32_t j = y < cy ? cy - y : y - cy;
        const double* row[1];
        if (!table.RowAt(j, row)) {
            double* const rowOf[] = {byIndex.data()};
            table.RowOf(j, int64_t(byIndex.size()), rowOf);
            row[0] = byIndex.data();
        }
        Unfold(row[0], cx, 1, w, s.data());
        RunWidest<WavesRow>(static_cast<const double*>(s.data()), da, double(int64_t(y) + a), w, u, v);
    });
}

void RunKaleidoscopeRows(EffectRecord& record) {
    const std::vector<std::array<TexVertex, 3>> triangles = KaleidoscopeTriangles(RecordAs<KaleidoscopeRecord>(record));
    if (triangles.empty()) {
        CopyImageToLayerInBands();
        return;
    }
    // The image moves to the layer, which the faces read; the pixels that no
    // face covers come back from it.
    MoveImageToLayer();
    // The faces overlap, so each row draws them in order; the rows of the
    // image are independent. A band is drawn in tiles of a few rows by a
    // chunk of columns: a turned face reads the layer down its columns, and
    // the rows of a tile read the same lines.
    ForEachBand(g_canvasHeight, HeavyRowsPerBand(), [&](int32_t y0, int32_t y1) {
        TexturedTrianglesRows(triangles, y0, y1, Uncovered::FromLayer);
    });
    for (size_t k = triangles.size(); k-- > 0;) {
        const int64_t last = LastTexturedPixel(triangles[k][0], triangles[k][1], triangles[k][2]);
        if (last >= 0) {
            g_sampleCursor = static_cast<int32_t>(last + 4);
            break;
        }
    }
}

}  // namespace

void RunTwirl(EffectRecord& record) { TwirlOrPinch<2>(record); }
void RunPinch(EffectRecord& record) { TwirlOrPinch<1>(record); }
void RunSineDistortion(EffectRecord& record) { RunSineDistortionRows(record); }
void RunDistortionByBuffer(EffectRecord& record) { RunDistortionByBufferRows(record); }
void RunWaves(EffectRecord& record) { RunWavesRows(record); }
void RunKaleidoscope(EffectRecord& record) { RunKaleidoscopeRows(record); }

void DropKeptTables() {
    g_keptTwirl.Drop();
    g_keptPinch.Drop();
    g_keptWaves.Drop();
}

void SetWholeTablesLimit(int64_t doubles) { g_wholeTablesLimit = std::max<int64_t>(doubles, 0); }

void ForgetKeptTables() {
    g_keptTwirl.Forget();
    g_keptPinch.Forget();
    g_keptWaves.Forget();
}
