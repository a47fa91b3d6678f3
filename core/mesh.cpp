/*
 * Parses a text mesh into Mesh's interleaved vertex array and triangle indices. MeshReader keeps
 * one cursor over the text: SkipToWord moves by whitespace-separated words to find section names,
 * while ReadInt and ReadCoordinate move by runs of number characters, so the calls must follow the
 * file's section order. ParseMesh fills a local Mesh and moves it into the caller's only once
 * every check has passed. LoadMesh reads the whole file into a string and hands it to ParseMesh.
 */
#include "mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace {

// Coordinates beyond this are no object's: refusing them keeps the centring
// and the narrowing to float exact and finite.
constexpr double kMaxCoordinate = 1e30;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// '+' and 'e' are not number characters, so "1e5" reads as the two numbers 1 and 5, and "+3" as 3.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class MeshReader {
public:
    explicit MeshReader(std::string_view text) : m_text(text) {}

    // Reads whitespace-separated words until one equals word.
    bool SkipToWord(std::string_view word) {
        for (;;) {
            while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
            if (m_pos == m_text.size()) return false;
            const size_t start = m_pos;
            while (m_pos < m_text.size() && !IsBlank(m_text[m_pos])) ++m_pos;
            if (m_text.substr(start, m_pos - start) == word) return true;
        }
    }

    // A count or an index, as the C library's string-to-integer reads the
    // number's characters (nothing readable: 0), saturating instead of
    // overflowing.
    bool ReadInt(int64_t& value) {
        std::string_view token;
        if (!NextToken(token)) return false;
        value = 0;
        // from_chars reads only a leading part of the token, yet the whole token has been
        // consumed: "3-4" gives 3, and the next read starts after the 4.
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (ec == std::errc::result_out_of_range)
            value = token[0] == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        else if (ec != std::errc()) value = 0;
        return true;
    }

    // A coordinate, as string-to-double reads the number's characters; false
    // at the end of the text or for a value no object has.
    bool ReadCoordinate(float& value) {
        std::string_view token;
        if (!NextToken(token)) return false;
        double d = 0.0;
        // As with integers, "1.5.2" gives 1.5, and a lone "-" or "." gives 0.
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
        if (ec == std::errc::result_out_of_range) return false;
        if (ec != std::errc()) d = 0.0;
        // A value written out in full digits, such as a 32-digit 1e31, is refused here.
        if (!(std::fabs(d) <= kMaxCoordinate)) return false;
        value = static_cast<float>(d);
        return true;
    }

    // This is what CountFits measures counts against: the characters the cursor has not yet
    // passed.
    size_t Remaining() const { return m_text.size() - m_pos; }

private:
    bool NextToken(std::string_view& token) {
        while (m_pos < m_text.size() && !IsNumberChar(m_text[m_pos])) ++m_pos;
        if (m_pos == m_text.size()) return false;
        const size_t start = m_pos;
        while (m_pos < m_text.size() && IsNumberChar(m_text[m_pos])) ++m_pos;
        token = m_text.substr(start, m_pos - start);
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

MeshError Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return MeshError::Malformed;
}

// A count of records of `numbers` numbers each that the rest of the text can
// hold: every number takes a character, and two numbers need one between
// them.
bool CountFits(int64_t count, int numbers, const MeshReader& in) {
    // For example, 11 characters left and 3 numbers a record give (11 + 1) / 6 = 2, just what "1 2
    // 3 4 5 6" needs. Testing for a negative count first keeps the cast to unsigned from turning
    // it into a huge value.
    return count >= 0 && static_cast<uint64_t>(count) <= (in.Remaining() + 1) / (2 * static_cast<uint64_t>(numbers));
}

}  // namespace

MeshError ParseMesh(std::string_view text, Mesh& mesh, std::string* why) {
    MeshReader in(text);
    if (!in.SkipToWord("Mesh") || !in.SkipToWord("{")) return Fail(why, "no Mesh section");

    int64_t positions = 0;
    if (!in.ReadInt(positions)) return Fail(why, "no position count");
    if (!CountFits(positions, 3, in)) return Fail(why, "a position count the file cannot hold");
    Mesh out;
    // CountFits keeps positions at most one sixth of the text's length, so this product fits in
    // size_t; the zeros are all overwritten by the three passes below.
    out.vertices.assign(static_cast<size_t>(positions) * Mesh::kFloatsPerVertex, 0.0f);
    for (int64_t i = 0; i < positions; ++i)
        for (int k = 0; k < 3; ++k)
            if (!in.ReadCoordinate(out.vertices[i * Mesh::kFloatsPerVertex + k]))
                return Fail(why, "a position is missing or out of range");

    int64_t faces = 0;
    if (!in.ReadInt(faces)) return Fail(why, "no face count");
    if (!CountFits(faces, 4, in)) return Fail(why, "a face count the file cannot hold");
    out.faces.assign(static_cast<size_t>(faces) * 3, 0);
    for (int64_t f = 0; f < faces; ++f) {
        int64_t corners = 0;
        if (!in.ReadInt(corners)) return Fail(why, "a face is missing");
        if (corners != 3) return Fail(why, "a face that is not a triangle");
        for (int k = 0; k < 3; ++k) {
            int64_t index = 0;
            if (!in.ReadInt(index)) return Fail(why, "a face is missing");
            // Compared with the position count before narrowing, so each face refers to a vertex
            // that the position loop filled.
            if (index < 0 || index >= positions) return Fail(why, "a face index outside the mesh");
            out.faces[f * 3 + k] = static_cast<int32_t>(index);
        }
    }

    if (!in.SkipToWord("MeshNormals")) return Fail(why, "no MeshNormals section");
    int64_t normals = 0;
    if (!in.ReadInt(normals)) return Fail(why, "no normal count");
    if (normals != positions) return Fail(why, "the normal count differs from the position count");
    for (int64_t i = 0; i < positions; ++i)
        for (int k = 3; k < 6; ++k)
            if (!in.ReadCoordinate(out.vertices[i * Mesh::kFloatsPerVertex + k]))
                return Fail(why, "a normal is missing or out of range");

    if (!in.SkipToWord("MeshTextureCoords")) return Fail(why, "no MeshTextureCoords section");
    int64_t unused = 0;
    // The loop below reads one (u, v) pair per position, whatever value this count holds.
    if (!in.ReadInt(unused)) return Fail(why, "no texture coordinate count");
    for (int64_t i = 0; i < positions; ++i)
        for (int k = 6; k < 8; ++k)
            if (!in.ReadCoordinate(out.vertices[i * Mesh::kFloatsPerVertex + k]))
                return Fail(why, "a texture coordinate is missing or out of range");

    // Centre the box around the object on the origin.
    for (int k = 0; k < 3; ++k) {
        // The limits start at the coordinate bounds. For example, x running from -2 to 6 gives a
        // centre of 2 and new values from -4 to 4. With no positions, both loops do nothing.
        double lo = 1e30, hi = -1e30;
        for (int64_t i = 0; i < positions; ++i) {
            const double v = out.vertices[i * Mesh::kFloatsPerVertex + k];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const double centre = (hi + lo) / 2;
        for (int64_t i = 0; i < positions; ++i) {
            float& v = out.vertices[i * Mesh::kFloatsPerVertex + k];
            // With both values within 1e30, the difference stays within 2e30, well inside float's
            // range.
            v = static_cast<float>(v - centre);
        }
    }
    // Only here is the caller's mesh replaced; every earlier return leaves it untouched.
    mesh = std::move(out);
    if (why) why->clear();
    return MeshError::None;
}

MeshError LoadMesh(const std::string& path, Mesh& mesh, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (why) *why = "the file cannot be opened";
        return MeshError::Missing;
    }
    // A failure here sets ec, which the check after the open reports as Missing.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxMeshFileBytes) {
        if (why) *why = "the file is too large";
        return MeshError::TooLarge;
    }
    std::ifstream file(path, std::ios::binary);
    if (ec || !file) {
        if (why) *why = "the file cannot be opened";
        return MeshError::Missing;
    }
    // Exactly the size found above is read; a file that shrank in between fails the gcount test,
    // while bytes added after that size are not read.
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.gcount() != static_cast<std::streamsize>(text.size())) {
        if (why) *why = "the file cannot be read";
        return MeshError::Missing;
    }
    return ParseMesh(text, mesh, why);
}
