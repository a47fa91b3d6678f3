/*
 * Turns ".recipe" text into in-memory styles and runs them through the renderer. ParseRecipe reads
 * the text line by line: the keys remark, size, seamless, buffers and generator set style
 * settings, and every other line is an effect that ParseEffect builds from a default record,
 * filling fields through SetField and refusing values the kind's clamps would change.
 * StyleFileOfRecipe turns the parsed style into file bytes. RenderLoadedStyle loads a style into
 * the renderer's globals through UseAsScript and runs it. MeasurePicture and LooksLikeAPicture
 * then judge the finished canvas. A recipe must give its size before its first effect.
 */
#include "recipe.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "catalogue.h"
#include "descriptor.h"
#include "imagestore.h"
#include "random.h"
#include "render.h"

namespace {

// An all-space string comes back empty.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The whole text must be one base-10 integer in int32 range. strtoll skips leading spaces and
// takes a sign, so " -5" passes, while "12x" and "3000000000" fail.
bool ParseInt(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// "#rrggbb" as red, green and blue.
bool ParseHexColor(const std::string& text, int32_t rgb[3]) {
    // Each pair goes through strtol in base 16. The check on the pair's first character rejects
    // "+f", "-f" and " f", which strtol would otherwise accept. For example, "#ff8000" gives 255,
    // 128, 0.
    if (text.size() != 7 || text[0] != '#') return false;
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        const std::string pair = text.substr(1 + 2 * i, 2);
        rgb[i] = static_cast<int32_t>(std::strtol(pair.c_str(), &end, 16));
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    }
    return true;
}

// Compares the text, ignoring case, with each blend name after its spaces are removed, so a name
// "A B" matches "ab" or "AB". The code at the same index is returned.
bool ParseBlend(const std::string& text, int32_t& code) {
    for (int i = 0; i < kBlendModeCount; ++i) {
        std::string name;
        for (const char* c = g_blendNames[i]; *c; ++c)
            if (*c != ' ') name += *c;
        if (Lower(name) == Lower(text)) {
            code = g_blendCodes[i];
            return true;
        }
    }
    return false;
}

// A fixed seed for an entry that names none: FNV-1a of the style's name
// mixed with the entry's index, in 1..30000.
int32_t DerivedVariant(const std::string& name, size_t index) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Mixing index + 1 means the first entry still changes the hash. The same name and index
    // always give the same seed, so rewriting a recipe reproduces the same file.
    h = (h ^ static_cast<uint32_t>(index + 1)) * 16777619u;
    return static_cast<int32_t>(h % 30000u) + 1;
}

// number is the recipe's line number, counted from 1, and is used only in error messages.
struct Line {
    int number;
    std::vector<std::string> words;
};

bool Fail(std::string& error, int line, const std::string& text) {
    error = "line " + std::to_string(line) + ": " + text;
    return false;
}

// Sets one field=value pair on the record of kind.
bool SetField(const KindDesc& kind, EffectRecord& record, const std::string& key, const std::string& value,
              std::string& problem) {
    // Each field is written into the record's words at the slot given by its WordDesc index.
    int32_t* w = record.words();
    // rgb takes "#rrggbb" or "R,G,B" and writes the three words named red, green and blue.
    if (key == "rgb") {
        int32_t rgb[3];
        if (!ParseHexColor(value, rgb)) {
            std::stringstream parts(value);
            std::string part;
            int n = 0;
            // A part that is not an integer sets n to 4, which forces the error below. "10,20"
            // stops with n at 2 and fails too.
            while (std::getline(parts, part, ',') && n < 3)
                if (!ParseInt(Trim(part), rgb[n++])) n = 4;
            if (n != 3 || std::getline(parts, part)) {
                problem = "rgb wants #rrggbb or R,G,B, not \"" + value + "\"";
                return false;
            }
        }
        const char* names[3] = {"red", "green", "blue"};
        for (int i = 0; i < 3; ++i) {
            const WordDesc* d = FindWord(kind, names[i]);
            if (!d) {
                problem = "this kind has no red, green and blue words";
                return false;
            }
            w[d->index] = rgb[i];
        }
        return true;
    }
    // Any other key names a single word. An unknown key gets an error that lists every field of
    // the kind.
    const WordDesc* d = FindWord(kind, key.c_str());
    if (!d) {
        problem = "no field \"" + key + "\" in this kind; its fields:";
        for (const WordDesc& word : kind.words) problem += std::string(" ") + word.name;
        return false;
    }
    int32_t v = 0;
    int32_t rgb[3];
    // Values are tried in order: a decimal integer, then a colour packed with red in the low byte
    // ("#010203" gives 1 + 2·256 + 3·65536 = 197121), then a blend name, but only for blendCode.
    if (ParseInt(value, v)) {
    } else if (ParseHexColor(value, rgb)) {
        v = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    } else if (key == "blendCode" && ParseBlend(value, v)) {
    } else {
        problem = "\"" + value + "\" is not a value for " + key;
        return false;
    }
    w[d->index] = v;
    return true;
}

// The words that the kind's clamps would change on a canvas of the recipe's
// size, as "field=value (clamped to c)".
std::string ClampChanges(const KindDesc& kind, const EffectRecord& record, int32_t width, int32_t height) {
    // The clamps run on a byte copy, so the record itself is untouched. The canvas globals are
    // switched to the recipe's size because the clamps read them, and restored afterwards.
    std::vector<uint8_t> copy(record.bytes(), record.bytes() + record.size);
    EffectRecord& clamped = *reinterpret_cast<EffectRecord*>(copy.data());
    const int32_t savedWidth = g_canvasWidth, savedHeight = g_canvasHeight;
    g_canvasWidth = width;
    g_canvasHeight = height;
    ApplyClamps(kind, clamped);
    g_canvasWidth = savedWidth;
    g_canvasHeight = savedHeight;
    std::string changes;
    // Each changed word adds "name=original (clamped to new)", and these are joined with commas.
    for (const WordDesc& d : kind.words)
        if (clamped[d.index] != record[d.index])
            changes += std::string(changes.empty() ? "" : ", ") + d.name + "=" + std::to_string(record[d.index]) +
                       " (clamped to " + std::to_string(clamped[d.index]) + ")";
    return changes;
}

// Words before the first one that has "=" or starts with "!" make up the effect name, joined by
// single spaces, so names of several words work. Flags and fields may follow in any order, and a
// later value for the same key overwrites an earlier one.
bool ParseEffect(const Line& line, Recipe& out, std::string& error) {
    // The name runs up to the first field or flag.
    size_t i = 0;
    std::string name;
    while (i < line.words.size() && line.words[i].find('=') == std::string::npos && line.words[i][0] != '!')
        name += (name.empty() ? "" : " ") + line.words[i++];
    const int position = FindCataloguePositionByName(name.c_str());
    // Position 0 is treated as unknown, just like a name that is not found.
    if (position <= 0) return Fail(error, line.number, "unknown effect \"" + name + "\"");
    const int32_t id = g_effectCatalogue[position].effectId;
    const KindDesc* kind = FindKind(id);
    if (!kind) return Fail(error, line.number, "\"" + name + "\" is not built");
    if (kind->picture) return Fail(error, line.number, "pictures are not made from recipes");
    RecordPtr record(NewDefaultRecord(id));
    if (!record) return Fail(error, line.number, "out of memory");
    // An entry starts with the recipe's seamless setting; !flat and !seamless override it, and the
    // last one given wins.
    uint8_t seamless = out.style.defaultSeamless ? 1 : 0;
    bool variantSet = false;
    for (; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        if (word == "!flat") {
            seamless = 0;
        } else if (word == "!seamless") {
            seamless = 1;
        } else if (word == "!disabled") {
            record->disabled = 1;
        } else {
            const size_t eq = word.find('=');
            if (eq == std::string::npos || eq == 0) return Fail(error, line.number, "\"" + word + "\" is not field=value");
            const std::string key = word.substr(0, eq);
            std::string problem;
            if (!SetField(*kind, *record, key, word.substr(eq + 1), problem)) return Fail(error, line.number, problem);
            variantSet = variantSet || key == "variant";
        }
    }
    // A variant is filled in only when the kind has that word and the line did not set it. The
    // index is the number of records so far, which is this entry's position counting from 0.
    if (const WordDesc* v = FindWord(*kind, "variant"); v && !variantSet)
        (*record)[v->index] = DerivedVariant(out.name, out.style.records.size());
    const std::string changes = ClampChanges(*kind, *record, out.style.width, out.style.height);
    // An out-of-range value is refused here so that the shipped style saves back unchanged after
    // rendering.
    if (!changes.empty()) return Fail(error, line.number, "outside the kind's range: " + changes);
    // Records and seamless flags are pushed together, which keeps their indices matched.
    out.style.records.push_back(std::move(record));
    out.style.seamlessFlags.push_back(seamless);
    return true;
}

}  // namespace

// Starts from an empty Recipe with seamless on and generator 1, the subtractive one. Parsing stops
// at the first bad line, and error names that line's number.
bool ParseRecipe(const std::string& name, const std::string& text, Recipe& out, std::string& error) {
    out = Recipe{};
    out.name = name;
    out.style.defaultSeamless = true;
    out.style.randomGenerator = 1;
    std::stringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // A "#" starts a comment only at the start of a line or after whitespace. So "rgb=#ff0000"
        // keeps its colour, while "size 64 64 # note" loses the note.
        const size_t hash = raw.find('#');
        // A "#" inside a word (a colour) is a value, not a comment.
        std::string content = raw;
        if (hash != std::string::npos && (hash == 0 || std::isspace(static_cast<unsigned char>(raw[hash - 1]))))
            content = raw.substr(0, hash);
        content = Trim(content);
        if (content.empty()) continue;
        Line line{number, {}};
        std::stringstream words(content);
        for (std::string w; words >> w;) line.words.push_back(w);
        // words cannot be empty here, because the trimmed content is not empty.
        const std::string& key = line.words[0];
        const std::string rest = Trim(content.substr(key.size()));
        if (key == "remark") {
            if (rest.size() > static_cast<size_t>(kRemarkChars)) return Fail(error, number, "remark over 63 characters");
            out.style.remark = rest;
        } else if (key == "size") {
            // Needs exactly two integers whose plane is not empty. size may be repeated, and the
            // last one wins, as long as no effect has come yet.
            if (line.words.size() != 3 || !ParseInt(line.words[1], out.style.width) || !ParseInt(line.words[2], out.style.height) ||
                PlaneBytes(out.style.width, out.style.height) == 0)
                return Fail(error, number, "size wants a width and a height");
            if (!out.style.records.empty()) return Fail(error, number, "size comes before the effects");
        } else if (key == "seamless") {
            if (rest != "yes" && rest != "no") return Fail(error, number, "seamless wants yes or no");
            if (!out.style.records.empty()) return Fail(error, number, "seamless comes before the effects");
            out.style.defaultSeamless = rest == "yes";
        } else if (key == "buffers") {
            if (!ParseInt(rest, out.style.bufferCount) || out.style.bufferCount < 1 || out.style.bufferCount > kMaxStyleBuffers)
                return Fail(error, number, "buffers wants 1..10");
        } else if (key == "generator") {
            // subtractive is stored as 1 and lcg as 0.
            if (rest != "subtractive" && rest != "lcg") return Fail(error, number, "generator wants subtractive or lcg");
            out.style.randomGenerator = rest == "subtractive" ? 1 : 0;
        } else {
            if (out.style.width == 0) return Fail(error, number, "size comes before the effects");
            if (!ParseEffect(line, out, error)) return false;
        }
    }
    // These errors carry the number of the last line read, since they refer to the recipe as a
    // whole.
    if (out.style.width == 0) return Fail(error, number, "no size");
    if (out.style.records.empty()) return Fail(error, number, "no effects");
    return true;
}

// Builds the same record list and save form as the check in samplestyles' Write, so their bytes
// can be compared directly.
std::vector<uint8_t> StyleFileOfRecipe(const Recipe& recipe) {
    std::vector<EffectRecord*> list;
    for (const RecordPtr& r : recipe.style.records) list.push_back(r.get());
    return BuildStyleFile(SaveFormOf(recipe.style, list), 5);
}

// Only regular files ending in ".recipe" are kept. Sorting gives the same order on every run. A
// folder that cannot be listed makes directory_iterator throw.
std::vector<std::string> RecipeFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".recipe") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool LoadRecipeFile(const std::string& path, Recipe& out, std::string& error) {
    std::vector<uint8_t> bytes;
    // Any read result other than Ok is reported as an unreadable file. The recipe is named after
    // the file's stem.
    if (ReadWholeFile(path, bytes, 1 << 20) != FileReadResult::Ok) {
        error = "cannot read the file";
        return false;
    }
    return ParseRecipe(std::filesystem::path(path).stem().string(), std::string(bytes.begin(), bytes.end()), out, error);
}

// Points the renderer's globals at this style. The buffer count is set before the image store is
// allocated, and a non-zero result from AllocImageStore counts as failure. g_effectList holds
// pointers into style.records, so the style must outlive the run.
bool UseAsScript(LoadedStyle& style) {
    g_bufferCount = style.bufferCount;
    if (AllocImageStore(style.width, style.height)) return false;
    std::vector<EffectRecord*> list;
    for (auto& r : style.records) list.push_back(r.get());
    g_effectList = list;
    g_effectCount = static_cast<int32_t>(list.size());
    g_addingEffect = 0;
    g_seamlessFlags = style.seamlessFlags;
    g_randomGenerator = style.randomGenerator;
    return true;
}

bool RenderLoadedStyle(LoadedStyle& style) {
    if (!UseAsScript(style)) return false;
    // The seed is reset to 1 before every run, so the same style always renders the same picture.
    SetRandomSeed(1);
    RunScript(true);
    // The list is emptied afterwards so the globals keep no pointers into the style's records.
    g_effectList.clear();
    g_effectCount = 0;
    return true;
}

// Pixels are 4 bytes each, and only the first three count. An empty canvas returns
// default-constructed measures.
PictureMeasures MeasurePicture(const uint8_t* pixels, int32_t width, int32_t height) {
    PictureMeasures m;
    const int64_t n = int64_t(width) * height;
    if (n == 0) return m;
    std::vector<uint32_t> colors(static_cast<size_t>(n));
    std::vector<double> y(static_cast<size_t>(n));
    int64_t lit = 0;
    double sum = 0, sum2 = 0;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* p = pixels + i * 4;
        // Colours are packed and then sorted, so that unique can count the distinct ones.
        colors[static_cast<size_t>(i)] = p[0] | (p[1] << 8) | (p[2] << 16);
        lit += (p[0] | p[1] | p[2]) != 0;
        // Brightness is the mean of the three channels. spread is its standard deviation, computed
        // as E[v²] − mean² and kept at 0 or above against rounding. Half the pixels at 0 and half
        // at 255 give a mean of 127.5 and a spread of 127.5.
        const double v = (p[0] + p[1] + p[2]) / 3.0;
        y[static_cast<size_t>(i)] = v;
        sum += v;
        sum2 += v * v;
    }
    std::sort(colors.begin(), colors.end());
    m.distinctColors = static_cast<int32_t>(std::unique(colors.begin(), colors.end()) - colors.begin());
    const double mean = sum / double(n);
    const double variance = std::max(0.0, sum2 / double(n) - mean * mean);
    m.spread = std::sqrt(variance);
    m.litShare = double(lit) / double(n);
    // Correlation of each pixel with its neighbour at (dx, dy), over the
    // pixels that have one.
    auto correlation = [&](int dx, int dy) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        int64_t count = 0;
        for (int32_t row = 0; row + dy < height; ++row)
            for (int32_t col = 0; col + dx < width; ++col) {
                const double a = y[static_cast<size_t>(int64_t(row) * width + col)];
                const double b = y[static_cast<size_t>(int64_t(row + dy) * width + col + dx)];
                sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
                ++count;
            }
        if (count == 0) return 0.0;
        const double c = double(count);
        const double va = saa / c - (sa / c) * (sa / c), vb = sbb / c - (sb / c) * (sb / c);
        if (va <= 0 || vb <= 0) return 0.0;
        return (sab / c - (sa / c) * (sb / c)) / std::sqrt(va * vb);
    };
    // Averages the right-hand neighbour and the one below.
    m.neighbourCorrelation = (correlation(1, 0) + correlation(0, 1)) / 2;
    return m;
}

bool LooksLikeAPicture(const PictureMeasures& m) {
    // A picture passes only when all four limits hold. An all-black canvas fails on litShare (0),
    // and a single-colour one fails on distinctColors (1).
    return m.distinctColors >= 64 && m.spread >= 12 && m.neighbourCorrelation >= 0.5 && m.litShare >= 0.25;
}
