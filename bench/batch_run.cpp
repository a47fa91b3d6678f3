// The batch run as a user starts it, timed from outside: batch_run makes a
// folder of PNG pictures, or runs an Inversion script over every picture of
// a folder into another one as PNG (the headless RunBatch of Start!) and
// prints the seconds per file. bench/compare_mogrify.sh sets both against
// ImageMagick's mogrify.
//
//   batch_run make DIR COUNT SIDE   COUNT pictures of SIDE x SIDE, pic_NNN.png
//   batch_run run IN OUT            every file of IN, sorted by name, into OUT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch.h"
#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "imagefile.h"
#include "imagestore.h"
#include "render.h"

namespace {

namespace fs = std::filesystem;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Photo-like pictures: smooth gradients with a little grain, so that PNG
// compresses them about as much as it does photographs.
int Make(const fs::path& dir, int count, int side) {
    fs::create_directories(dir);
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 0);
    uint32_t seed = 12345;
    for (int k = 0; k < count; ++k) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = static_cast<int>(seed >> 28) - 8;
                uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 4];
                p[0] = static_cast<uint8_t>(std::clamp((x + k * 17) * 255 / side + grain, 0, 255));
                p[1] = static_cast<uint8_t>(std::clamp((y + k * 29) * 255 / side + grain, 0, 255));
                p[2] = static_cast<uint8_t>(std::clamp(((x ^ y) >> 2) + k * 3 + grain, 0, 255));
            }
        char name[32];
        std::snprintf(name, sizeof name, "pic_%03d.png", k);
        std::string error;
        if (!SaveImageFile(pixels.data(), side, side, (dir / name).string(), ImageFileType::Png, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

int Run(const fs::path& in, const fs::path& out) {
    InitBlendTables();
    g_bufferCount = 1;
    if (AllocImageStore(256, 256)) return 1;
    g_effectList.push_back(NewDefaultRecord(kInversionId));
    g_effectCount = 1;
    g_seamlessFlags.assign(1, 0);

    BatchRun run;
    for (const auto& e : fs::directory_iterator(in))
        if (e.is_regular_file()) run.inputs.push_back(e.path().string());
    std::sort(run.inputs.begin(), run.inputs.end());
    run.outputFolder = out.string();
    run.suffix = "_negated";
    run.format = 3;  // PNG
    const std::string refusal = CheckBatchOutput(run.outputFolder, run.suffix);
    if (!refusal.empty() || run.inputs.empty()) {
        std::fprintf(stderr, "%s\n", refusal.empty() ? "no inputs" : refusal.c_str());
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const BatchReport report = RunBatch(run);
    const double total = Seconds(std::chrono::steady_clock::now() - t0);
    if (report.saved != static_cast<int32_t>(run.inputs.size())) {
        std::fprintf(stderr, "only %d of %zu files saved\n", report.saved, run.inputs.size());
        return 1;
    }

    // The engine's own share: the script over a picture of the inputs' size.
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const int reps = 20;
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i)
        if (!RunScriptOverImage()) {
            std::fprintf(stderr, "the script could not run over the picture\n");
            return 1;
        }
    const double engine = Seconds(std::chrono::steady_clock::now() - t1) / reps;
    std::printf("files %zu size %dx%d seconds %.3f per_file %.4f engine_per_file %.5f\n", run.inputs.size(), w, h,
                total, total / static_cast<double>(run.inputs.size()), engine);
    FreeScriptEntries();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 5) return Make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "run" && argc == 4) return Run(argv[2], argv[3]);
    std::fprintf(stderr, "usage: batch_run make DIR COUNT SIDE | batch_run run IN OUT\n");
    return 2;
}
