// Renders random records of every kind that a panel can make (each word a
// control edits set inside the control's range on the canvas, the others as
// the default record has them) and prints one checksum line per record, so
// that two builds of the engine can be compared line by line:
//
//   panel_records [records per kind and canvas] [seed] [kind ids] > out.txt
//
// (kind ids: a comma-separated list of effect ids, e.g. 6,7,16; all kinds
// when it is missing).
// Every record runs on odd canvases with wrapping off and on, with either
// random generator, on one thread and on all of them, in a process of its
// own that is cut off after a minute. A line holds what the
// run leaves that anyone can see: the image, the buffers, the record with
// its written-back clamps, the progress position and the random generator's
// next draws.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "imagestore.h"
#include "parallel.h"
#include "paneltables.h"
#include "random.h"
#include "record.h"

namespace {

constexpr unsigned kSecondsPerRecord = 60;

// A small generator of the harness's own, apart from the engine's.
struct Draws {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    // lo .. hi: either end an eighth of the time each, else a distance from
    // lo spread evenly over its magnitudes (as many values below 10 as from
    // 10 to 99), so that counts and sizes are mostly moderate and the runs
    // stay short.
    int32_t Within(int32_t lo, int32_t hi) {
        if (hi < lo) std::swap(lo, hi);
        const uint64_t span = uint64_t(int64_t(hi) - lo);
        switch (Next() % 8) {
            case 0: return lo;
            case 1: return hi;
            default: {
                const double magnitude = std::pow(double(span) + 1, (Next() % 65536) / 65536.0);
                const uint64_t d = std::min<uint64_t>(span, static_cast<uint64_t>(magnitude) - 1 + Next() % 2);
                return static_cast<int32_t>(lo + static_cast<int64_t>(d));
            }
        }
    }
};

uint64_t Fnv(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void Fill(uint8_t* plane, uint32_t seed) {
    for (int32_t i = 0; i < g_imageBytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        plane[i] = static_cast<uint8_t>(seed >> 24);
    }
}

// A record as the panel of this table could leave it.
void SetControls(const PanelTable& table, EffectRecord& r, Draws& draws) {
    for (const ControlDesc& c : table.controls) {
        if (c.field.index < 3 || c.field.index * 4 >= r.size) continue;
        int32_t& word = r[c.field.index];
        switch (c.kind) {
            case Ctl::Slider: word = draws.Within(EvaluateLimit(c.lo), EvaluateLimit(c.hi)); break;
            case Ctl::Check: word = static_cast<int32_t>(draws.Next() % 2); break;
            case Ctl::Choice: word = draws.Within(0, static_cast<int32_t>(c.items.size()) - 1); break;
            case Ctl::BlendCombo: word = g_blendCodes[draws.Next() % 18]; break;
            case Ctl::BufferCombo: word = draws.Within(0, g_bufferCount - 1); break;
            case Ctl::MaskCombo:
            case Ctl::SourceCombo: word = draws.Within(0, g_bufferCount); break;
            case Ctl::Color: word = static_cast<int32_t>(draws.Next() & 0xFFFFFF); break;
            default: break;
        }
    }
}

// The line of one record: made on the canvas by the table's controls, run
// eight ways.
void RunRecord(const PanelTable& table, int w, int h, int n, uint64_t seed) {
    g_bufferCount = 3;
    if (AllocImageStore(w, h)) return;
    const int32_t id = table.effectId;
    Draws draws{seed * 1000003u + uint64_t(id) * 7919u + uint64_t(n) * 104729u + uint64_t(w * 131 + h)};
    EffectRecord* made = NewDefaultRecord(id);
    SetControls(table, *made, draws);
    // Half the records were made on a canvas twice as large.
    const bool larger = n % 2 == 1;
    for (int threads : {1, 0}) {
        SetParallelThreads(threads);
        for (int generator : {1, 0})
            for (int seamless : {0, 1}) {
                EffectRecord* r = CloneRecord(made);
                Fill(g_image, 7 + uint32_t(n));
                for (int32_t b = 0; b < g_bufferCount; ++b) Fill(g_buffers[size_t(b)], 19 + uint32_t(b + n));
                ResetRandomGenerators();
                g_randomGenerator = generator;
                g_seamless = static_cast<uint8_t>(seamless);
                g_styleWidth = larger ? 2 * w : w;
                g_styleHeight = larger ? 2 * h : h;
                g_progressPos = 0;
                RunEffect(r);
                uint64_t hash = Fnv(1469598103934665603ull, g_image, size_t(g_imageBytes));
                for (int32_t b = 0; b < g_bufferCount; ++b) hash = Fnv(hash, g_buffers[size_t(b)], size_t(g_imageBytes));
                hash = Fnv(hash, r, size_t(r->size));
                hash = Fnv(hash, &g_progressPos, sizeof g_progressPos);
                for (int k = 0; k < 4; ++k) {
                    const int32_t next = Random(1000000);
                    hash = Fnv(hash, &next, sizeof next);
                }
                std::printf(" %016" PRIx64, hash);
                FreeRecord(r);
            }
    }
    FreeRecord(made);
}

}  // namespace

int main(int argc, char** argv) {
    const int perKind = argc > 1 ? std::atoi(argv[1]) : 8;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::vector<int32_t> only;
    for (const char* p = argc > 3 ? argv[3] : ""; *p;) {
        char* end = nullptr;
        only.push_back(static_cast<int32_t>(std::strtol(p, &end, 10)));
        p = *end == ',' ? end + 1 : end + std::strlen(end);
    }
    InitBlendTables();
    const std::pair<int, int> canvases[] = {{1, 1}, {2, 3}, {7, 5}, {17, 33}, {48, 31}, {63, 64}};
    for (auto [w, h] : canvases)
        for (int position = 0; position < kCatalogueSize; ++position) {
            const PanelTable* table = FindPanelTable(position);
            const KindDesc* kind = table ? FindKind(table->effectId) : nullptr;
            if (!kind || kind->picture) continue;
            if (!only.empty() && std::find(only.begin(), only.end(), kind->effectId) == only.end()) continue;
            for (int n = 0; n < perKind; ++n) {
                std::printf("%d %dx%d #%d", kind->effectId, w, h, n);
                std::fflush(stdout);
                // Each record runs in a process of its own (which starts its
                // own threads): one that a panel's largest values keep going
                // (a tree of 2047 branches 5000 times with the largest brush)
                // is cut off after a while and marked, in every build alike.
                const pid_t child = fork();
                if (child == 0) {
                    alarm(kSecondsPerRecord);
                    RunRecord(*table, w, h, n, seed);
                    std::printf("\n");
                    std::fflush(stdout);
                    std::_Exit(0);
                }
                int status = 0;
                waitpid(child, &status, 0);
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf(" cut off\n");
                std::fflush(stdout);
            }
        }
    return 0;
}
