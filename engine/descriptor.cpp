// The descriptors: bounds on the current canvas, the clamps written back,
// the kinds of the current kind set by stored id, and default records.
#include "descriptor.h"

#include <array>
#include <cstring>

#include "catalogue.h"
#include "imagestore.h"
#include "kinds.h"

// A canvas bound is the chosen side divided by div (0 taken as 1), rounded up if roundUp, times
// sign, plus add; e.g. Width 640, div 1, add 1, sign -1 gives -639. A Const bound is add alone.
// The sum is taken in 64 bits and then truncated to 32.
int32_t EvaluateLimit(const Limit& limit) {
    int64_t base = 0;
    switch (limit.dim) {
        case Dim::Const: base = 0; break;
        case Dim::Width: base = g_canvasWidth; break;
        case Dim::Height: base = g_canvasHeight; break;
        case Dim::Big: base = g_canvasWidth > g_canvasHeight ? g_canvasWidth : g_canvasHeight; break;
        case Dim::Small: base = g_canvasWidth < g_canvasHeight ? g_canvasWidth : g_canvasHeight; break;
    }
    if (limit.dim != Dim::Const) {
        const int64_t div = limit.div ? limit.div : 1;
        base = limit.sign * (limit.roundUp ? (base + div - 1) / div : base / div);
    }
    return static_cast<int32_t>(base + limit.add);
}

namespace {

void ClampLower(int32_t& v, const WordClamp& c) {
    if (!c.hasLo) return;
    const int32_t lo = EvaluateLimit(c.lo);
    if (v < lo) v = lo;
}

void ClampUpper(int32_t& v, const WordClamp& c) {
    if (!c.hasHi) return;
    const int32_t hi = EvaluateLimit(c.hi);
    // As unsigned, a negative v compares as a huge value and so becomes hi.
    if (c.unsignedHi ? static_cast<uint32_t>(v) > static_cast<uint32_t>(hi) : v > hi) v = hi;
}

}  // namespace

// When the lower bound exceeds the upper one, the bound tested last wins, so upperFirst makes the
// lower bound win.
int32_t Clamped(int32_t v, const WordClamp& c) {
    if (c.upperFirst) {
        ClampUpper(v, c);
        ClampLower(v, c);
    } else {
        ClampLower(v, c);
        ClampUpper(v, c);
    }
    return v;
}

void ApplyClamps(const KindDesc& kind, EffectRecord& record) {
    int32_t* w = record.words();
    for (const WordDesc& d : kind.words)
        if (d.clamp.hasLo || d.clamp.hasHi) w[d.index] = Clamped(w[d.index], d.clamp);
}

// The original value and index of each run-range word are saved before clamping; for tables built
// through Kind, its static_assert keeps count_ within kMostRunWords.
RunRangeScope::RunRangeScope(const KindDesc& kind, EffectRecord& record) : record_(record) {
    int32_t* w = record.words();
    for (const WordDesc& d : kind.words) {
        if (!d.run.hasLo && !d.run.hasHi) continue;
        index_[count_] = d.index;
        stored_[count_] = w[d.index];
        ++count_;
        w[d.index] = Clamped(w[d.index], d.run);
    }
}

RunRangeScope::~RunRangeScope() {
    int32_t* w = record_.words();
    for (int i = 0; i < count_; ++i) w[index_[i]] = stored_[i];
}

std::span<const KindDesc* const> AllKinds() {
    // Built once, on the first call, from every family's table in family order; kMaxKinds must
    // hold them all.
    static const auto table = [] {
        std::array<const KindDesc*, kMaxKinds> all{};
        size_t n = 0;
        for (auto family : kFamilies)
            for (const KindDesc& k : family()) all[n++] = &k;
        return std::pair{all, n};
    }();
    return {table.first.data(), table.second};
}

namespace {
KindSet g_kindSet;
}  // namespace

void SetKindSet(const KindSet& set) { g_kindSet = set; }
const KindSet& CurrentKindSet() { return g_kindSet; }

// Only the Sprites id depends on the set; every other id is offered.
bool KindSetOffers(const KindSet& set, int32_t effectId) { return set.sprites || effectId != kSpritesId; }

const KindDesc* FindKind(int32_t effectId) {
    if (!KindSetOffers(g_kindSet, effectId)) return nullptr;
    // Without the mask word, Connect Buffer gets its own descriptor before the id table is
    // consulted.
    if (effectId == kConnectBufferId && !g_kindSet.connectBufferMask) return &ConnectBufferWithoutMaskKind();
    // Built once from AllKinds; when two kinds share an id, the later one in the table wins, and
    // ids outside 1..kMaxEffectId are left out.
    static const auto byId = [] {
        std::array<const KindDesc*, kMaxEffectId + 1> ids{};
        for (const KindDesc* k : AllKinds())
            if (k->effectId >= 1 && k->effectId <= kMaxEffectId) ids[static_cast<size_t>(k->effectId)] = k;
        return ids;
    }();
    if (effectId < 1 || effectId > kMaxEffectId) return nullptr;
    return byId[static_cast<size_t>(effectId)];
}

const WordDesc* FindWord(const KindDesc& kind, const char* name) {
    for (const WordDesc& d : kind.words)
        if (std::strcmp(d.name, name) == 0) return &d;
    return nullptr;
}

void BuildDefaultRecord(const KindDesc& kind, EffectRecord* out) {
    // The whole record is zeroed first, so words with no table row read 0.
    std::memset(out, 0, static_cast<size_t>(kind.sizeBytes));
    out->size = kind.sizeBytes;
    out->effectId = kind.effectId;
    out->disabled = 0;
    int32_t* w = out->words();
    // Words lying past sizeBytes (possible for a picture kind's head) get no default.
    for (const WordDesc& d : kind.words)
        if (d.index * 4 + 4 <= kind.sizeBytes) w[d.index] = d.def;
}

EffectRecord* NewDefaultRecord(int32_t effectId) {
    const KindDesc* kind = FindKind(effectId);
    if (!kind) return nullptr;
    EffectRecord* r = AllocRecord(static_cast<size_t>(kind->sizeBytes));
    // Defaults are written only when AllocRecord returned memory.
    if (r) BuildDefaultRecord(*kind, r);
    return r;
}
