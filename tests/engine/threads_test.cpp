// Every kind renders the same picture with one thread and with several: the
// image, the layer, the buffers, the written-back record, the progress
// positions and the conversion globals all match.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "descriptor.h"
#include "engine_test_util.h"
#include "executor.h"
#include "record.h"

namespace {

// Everything one run can change, compared field by field through the defaulted ==. The float
// fields must match exactly, not approximately. planes holds hashes of the image, the layer and
// each buffer, in that order.
struct Outcome {
    std::vector<uint64_t> planes;
    std::vector<int32_t> record;
    std::vector<int> progress;
    float progressPos;
    int32_t hsv[3];
    float hue, saturation, value;
    bool operator==(const Outcome&) const = default;
};

// Record words for one trial: the default record, or every word moved to a
// value of its kind (offsets and shifts, modes, buffers, amounts, ...).
void Vary(const KindDesc& kind, EffectRecord& record, uint32_t seed) {
    int32_t* words = record.words();
    for (const WordDesc& d : kind.words) {
        // A linear congruential step. Each word takes the next value, so the results depend on the
        // seed and on the order of kind.words.
        seed = seed * 1664525u + 1013904223u;
        // The low bits of this generator repeat with short periods, so only the upper 24 bits are
        // used.
        const uint32_t r = seed >> 8;
        const std::string name = d.name;
        int32_t v = d.def;
        // Words that match no rule keep their default. The last rule moves a default of 50..400 to
        // def / 2 .. def / 2 + 2 def - 1; a default of 100, for example, gives 50..249.
        if (name == "variant") v = int32_t(r % 32768);
        else if (name.find("Offset") != std::string::npos || name.find("Shift") != std::string::npos)
            v = int32_t(r % 41) - 20;
        else if (name == "blendCode") v = int32_t(r % 18);
        else if (name == "transparency") v = int32_t(r % 256);
        else if (name == "bufferIndex") v = int32_t(r % 3);
        else if (name == "maskBuffer") v = int32_t(r % 4);
        else if (name == "amount") v = 1 + int32_t(r % 12);
        else if (name == "smooth") v = int32_t(r % 3);
        else if (name == "spriteSize") v = int32_t(r % 90);
        else if (name == "fixedSize" || name == "fixedColors") v = int32_t(r % 2);
        else if (name == "unused") v = 0;
        else if (name == "zoomInPercents" || name == "scale") v = 20 + int32_t(r % 400);
        else if (name == "angle") v = int32_t(r % 720) - 360;
        else if (name == "antialiasing" || name == "poorQuality" || name == "useMap") v = int32_t(r % 2);
        else if (name == "distribution" || name == "size" || name == "length" || name == "distance") v = int32_t(r % 40);
        else if (name == "radius" || name == "softBlur" || name == "hardBlur") v = int32_t(r % 4);
        else if (name == "depth") v = int32_t(r % 21) - 10;
        else if (name == "contrast" || name == "brightness" || name == "elevation" || name == "threshold")
            v = int32_t(r % 256) - 20;
        else if (name == "color") v = int32_t(r & 0xFFFFFF);
        else if (name == "xAmount" || name == "yAmount") v = 1 + int32_t(r % 4);
        else if (name == "lockAngle" || name == "lockHeight" || name == "wrapAround" || name == "faces" ||
                 name == "flipHorizontal" || name == "flipVertical" || name == "gradientLines")
            v = int32_t(r % 2);
        else if (name == "xAmplitude" || name == "yAmplitude") v = int32_t(r % 40);
        else if (name == "xTurbulence" || name == "yTurbulence") v = 1 + int32_t(r % 127);
        else if (name == "zoomFactor") v = int32_t(r % 5);
        else if (name == "mapSource") v = int32_t(r % 4);
        else if (name == "distortion") v = 1 + int32_t(r % 100);
        else if (name == "smoothness") v = int32_t(r % 4);
        else if (name == "fullness") v = 1 + int32_t(r % 30);
        else if (name == "width" || name == "height") v = 1 + int32_t(r % 8);
        else if (name == "xPhase" || name == "yPhase" || name == "phase") v = int32_t(r % 360);
        else if (d.def >= 50 && d.def <= 400) v = d.def / 2 + int32_t(r % uint32_t(d.def * 2));
        // index * 4 + 4 is the byte end of the word. A word past a shorter record's size is left
        // unwritten.
        if (d.index * 4 + 4 <= record.size) words[d.index] = v;
    }
}

Outcome RunKind(const KindDesc& kind, uint32_t trial, uint8_t seamless, int32_t threads) {
    ScopedHost scoped;
    // The thread count holds only for this run. ScopedHost collects the host's progress calls,
    // which are read back into o.progress below.
    ScopedThreads scope(threads);
    // Each plane gets its own fill seed, so two planes swapped by a run change the hashes.
    FillPattern(g_image, 11);
    FillPattern(g_layer, 12);
    for (size_t i = 0; i < g_buffers.size(); ++i) FillPattern(g_buffers[i], 13 + uint32_t(i));
    // Some black pixels for the modes that test for black.
    for (int32_t i = 0; i < g_imageBytes; i += 28) std::memset(g_image + i, 0, 3);
    g_seamless = seamless;
    // Odd trials use generator 1 and even trials generator 0. The seed is reset to 5 for every
    // run, so the thread counts being compared see the same stream.
    g_randomGenerator = trial % 2;
    SetRandomSeed(5);
    EffectRecord* record = NewDefaultRecord(kind.effectId);
    // Trial 0 keeps the default record. The other trials mix the trial number and the effect id
    // into the seed, giving each kind its own words.
    if (trial > 0) Vary(kind, *record, 1000 + trial * 31 + uint32_t(kind.effectId));
    // Known sentinels make a run that writes these globals differ from one that leaves them alone.
    g_hsvComponents[0] = g_hsvComponents[1] = g_hsvComponents[2] = -1;
    g_hsvHue = g_hsvSaturation = g_hsvValue = -1;
    g_progressPos = 7;
    RunEffect(record);
    Outcome o;
    o.planes = {PlaneHash(g_image), PlaneHash(g_layer)};
    for (uint8_t* b : g_buffers) o.planes.push_back(PlaneHash(b));
    // The written-back record is compared in whole words: size / 4 of them.
    o.record.assign(record->words(), record->words() + record->size / 4);
    o.progress = scoped.host.progress;
    o.progressPos = g_progressPos;
    std::memcpy(o.hsv, g_hsvComponents, sizeof o.hsv);
    o.hue = g_hsvHue, o.saturation = g_hsvSaturation, o.value = g_hsvValue;
    FreeRecord(record);
    return o;
}

}  // namespace

TEST(Threads, EveryKindRendersTheSameWithOneThreadOrMany) {
    // A wide canvas and a narrow, tall one of 5 x 130.
    for (auto [w, h] : {std::pair{67, 45}, std::pair{5, 130}}) {
        MakeStore(w, h, 3);
        for (const KindDesc* kind : AllKinds())
            for (uint32_t trial = 0; trial < 4; ++trial)
                for (uint8_t seamless : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << "kind " << kind->effectId << " trial " << trial << " seamless "
                                                    << int(seamless) << " canvas " << w << "x" << h);
                    const Outcome one = RunKind(*kind, trial, seamless, 1);
                    // Five threads and a count of 0 must each reproduce the single-thread outcome.
                    EXPECT_EQ(RunKind(*kind, trial, seamless, 5), one);
                    EXPECT_EQ(RunKind(*kind, trial, seamless, 0), one);
                }
    }
}
