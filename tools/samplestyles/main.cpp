// samplestyles: writes the sample styles from their recipes and renders
// style files to PNG pictures for a look.
//
//   samplestyles write RECIPE_FOLDER STYLE_FOLDER [NAME...]
//       writes STYLE_FOLDER/<name>.vef for every recipe (or the named ones);
//       a file whose bytes are already right is left alone.
//   samplestyles render PNG_FOLDER STYLE_FILE...
//       renders each style at its own size into PNG_FOLDER/<name>.png and
//       prints the measures the samples test checks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue.h"
#include "composite.h"
#include "imagefile.h"
#include "imagestore.h"
#include "recipe.h"
#include "stylefile.h"

namespace {

// Returns 2 for a wrong command line, which keeps it apart from the 1 that Write and Render return
// when some file fails.
int Usage() {
    std::fprintf(stderr,
                 "usage: samplestyles write RECIPE_FOLDER STYLE_FOLDER [NAME...]\n"
                 "       samplestyles render PNG_FOLDER STYLE_FILE...\n");
    return 2;
}

// Handles each recipe in turn: load it, build its bytes, render them, save the rendered records
// back and compare, then write the file. A failure at any step is counted and the loop moves to
// the next recipe, so one bad recipe does not stop the rest.
int Write(const std::string& recipes, const std::string& styles, const std::vector<std::string>& names) {
    int failures = 0;
    for (const std::string& path : RecipeFiles(recipes)) {
        const std::string name = std::filesystem::path(path).stem().string();
        // An empty name list selects every recipe; a name is matched against the file's stem, so
        // "Glow" selects Glow.recipe.
        if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) continue;
        Recipe recipe;
        std::string error;
        if (!LoadRecipeFile(path, recipe, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            ++failures;
            continue;
        }
        const std::vector<uint8_t> bytes = StyleFileOfRecipe(recipe);
        // The program writes back what its kernels clamp; a shipped style
        // must save back as it is.
        LoadedStyle style;
        // Rendering runs the kernels over the loaded records, so any value they clamp in place
        // shows up in the save form built below.
        if (ReadStyle(bytes, style) != StyleError::None || !RenderLoadedStyle(style)) {
            std::fprintf(stderr, "%s: cannot be rendered\n", path.c_str());
            ++failures;
            continue;
        }
        std::vector<EffectRecord*> list;
        for (auto& r : style.records) list.push_back(r.get());
        // The save form is built the same way StyleFileOfRecipe builds the original bytes, so any
        // difference can only come from values changed during the run.
        if (BuildStyleFile(SaveFormOf(style, list), 5) != bytes) {
            // Names each entry whose raw record bytes differ from the recipe's record, numbering
            // entries from 1.
            for (size_t i = 0; i < list.size(); ++i)
                if (std::memcmp(list[i], recipe.style.records[i].get(), static_cast<size_t>(list[i]->size)) != 0)
                    std::fprintf(stderr, "%s: entry %zu (%s): the program changes its values when it runs\n",
                                 path.c_str(), i + 1, EffectNameForId(list[i]->effectId));
            ++failures;
            continue;
        }
        const std::string out = (std::filesystem::path(styles) / (name + ".vef")).string();
        std::vector<uint8_t> old;
        // A missing or unreadable old file simply leads to a write.
        if (ReadWholeFile(out, old) && old == bytes) continue;
        if (std::string error; !WriteFileAtomically(out, bytes, error)) {
            std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::printf("wrote %s\n", out.c_str());
    }
    return failures ? 1 : 0;
}

// Each file is rendered at its own stored size into the shared image, measured, saved as PNG and
// reported on one line. A file that is not a style is counted and skipped, but a render failure
// ends the whole run with 1 at once.
int Render(const std::string& folder, const std::vector<std::string>& files) {
    int failures = 0;
    for (const std::string& path : files) {
        LoadedStyle style;
        if (ReadStyleFile(path, style) != StyleError::None) {
            std::fprintf(stderr, "%s: not a style file\n", path.c_str());
            ++failures;
            continue;
        }
        if (!RenderLoadedStyle(style)) return 1;
        // Reads the global image and canvas size that RenderLoadedStyle has just filled.
        const PictureMeasures m = MeasurePicture(g_image, g_canvasWidth, g_canvasHeight);
        const std::string name = std::filesystem::path(path).stem().string();
        const std::string out = (std::filesystem::path(folder) / (name + ".png")).string();
        std::string error;
        if (!SaveImageFile(g_image, g_canvasWidth, g_canvasHeight, out, ImageFileType::Png, error)) {
            std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
            ++failures;
        }
        // The report line is printed even when the PNG could not be saved; the verdict comes from
        // LooksLikeAPicture.
        std::printf("%-28s colours %6d  spread %6.1f  neighbours %.3f  lit %.2f  %s\n", name.c_str(),
                    m.distinctColors, m.spread, m.neighbourCorrelation, m.litShare,
                    LooksLikeAPicture(m) ? "ok" : "FAILS THE SAMPLES TEST");
    }
    FreeImageStore();
    return failures ? 1 : 0;
}

}  // namespace

// Both commands need the command word and two more arguments, so anything under four is a usage
// error. The blend tables are set up once, before either command runs.
int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    InitBlendTables();
    const std::string command = argv[1];
    std::vector<std::string> rest(argv + 3, argv + argc);
    // Names start after the two folders, so "write r s" with nothing after them writes every
    // recipe.
    if (command == "write") return Write(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    // rest holds everything after the PNG folder, that is, the style files.
    if (command == "render") return Render(argv[2], rest);
    return Usage();
}
