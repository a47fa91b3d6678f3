// Recipes of the sample styles: one small text file a style, turned into the
// style file's bytes by the program's own style writer.
//
// A recipe is a list of lines; "#" starts a comment. Header lines set the
// style, effect lines append one script entry each, in order:
//
//   remark    Red bricks in grey mortar      (at most 63 characters)
//   size      256 256                        (width and height; required)
//   seamless  yes | no                       (the style's default; yes)
//   buffers   2                              (numbered buffers, 1..10; 1)
//   generator subtractive | lcg              (the random generator; subtractive)
//
//   Pattern  pattern=1 horizontalAmount=4 verticalAmount=8 rgb=#b04020
//   Gaussian Blur  radius=2
//   Clear Image
//
// An effect line starts with the effect's name as the effects tree shows it,
// then field=value pairs naming the words of the kind's record (the field
// names of its descriptor table; unnamed words keep the kind's defaults).
// Values are integers, "#rrggbb" (a COLORREF, red in the low byte, for a
// single colour word such as Border's color), or for blendCode a blend name
// without spaces ("Normal", "OverColor", any case). "rgb=#rrggbb" or
// "rgb=R,G,B" sets the red, green and blue words at once. Flags: "!flat"
// clears the entry's seamless check box, "!seamless" sets it (each entry
// starts with the style's default), "!disabled" sets the disabled word.
//
// A kind with a variant word whose recipe leaves it out gets a fixed non-zero
// seed made from the style's name and the entry's index, so no entry draws
// from whatever state an earlier one left. Every value must already lie
// inside the kind's clamps on the style's canvas: the program writes clamped
// values back, and a shipped style saves back byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stylefile.h"

struct Recipe {
    std::string name;   // the style file's name without ".vef"
    LoadedStyle style;  // as the reader would give it back (no header)
};

// Parses a recipe's text. False with a message naming the line in error.
[[nodiscard]] bool ParseRecipe(const std::string& name, const std::string& text, Recipe& out, std::string& error);
// The style file's bytes of a parsed recipe.
std::vector<uint8_t> StyleFileOfRecipe(const Recipe& recipe);

// The recipe files of a folder ("<name>.recipe"), sorted by name.
std::vector<std::string> RecipeFiles(const std::string& folder);
// Reads and parses one recipe file; the style's name is the file's stem.
[[nodiscard]] bool LoadRecipeFile(const std::string& path, Recipe& out, std::string& error);

// Makes a style's records the script (g_effectList, owned by style) with
// its flags, buffer count and generator, on a store of its size. False when
// the store cannot be allocated.
[[nodiscard]] bool UseAsScript(LoadedStyle& style);
// Renders a style read from a file as the program shows it after Open
// (a full run, the generator seeded with 1), leaving the picture in g_image
// and the style's records as the run left them (clamped). False when the
// image store cannot be allocated. The caller calls InitBlendTables first.
[[nodiscard]] bool RenderLoadedStyle(LoadedStyle& style);

// What tells a picture from a blank, a single colour or plain noise, on
// the brightness (r + g + b) / 3 of a width x height image of the store's
// layout.
struct PictureMeasures {
    int32_t distinctColors = 0;   // different 24-bit colours
    double spread = 0;            // standard deviation of the brightness
    double neighbourCorrelation = 0;  // mean of the correlations with the right and the lower neighbour
    double litShare = 0;          // share of pixels that are not black
};
PictureMeasures MeasurePicture(const uint8_t* pixels, int32_t width, int32_t height);
// The thresholds that every sample style's picture passes.
bool LooksLikeAPicture(const PictureMeasures& m);
