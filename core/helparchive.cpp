/*
 * Packs, unpacks and checks the help document. Cursor reads fixed-size fields within the file's
 * bounds. ReadHelpDocument walks the magic, count and pages with it, checking each name with
 * IsValidHelpPageName and each HTML page with HtmlNestingDepth. It fills a local map and hands it
 * over only once every byte has been accounted for. ReadHelpDocumentFile loads the bytes from disk
 * first, and WriteHelpDocument produces the same layout from a map.
 */
#include "helparchive.h"

#include <algorithm>
#include <cstring>

#include "inputfile.h"

namespace {

constexpr char kMagic[8] = {'V', 'E', 'H', 'E', 'L', 'P', '1', '\0'};

class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool Take(size_t n, std::span<const uint8_t>& out) {
        // Compares against the bytes left instead of computing m_pos + n, so a huge n cannot wrap.
        if (n > m_bytes.size() - m_pos) return false;
        out = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return true;
    }
    template <typename T>
    bool Number(T& value) {
        std::span<const uint8_t> b;
        // Assembles the value low byte first; on short input value is left as it was.
        if (!Take(sizeof(T), b)) return false;
        value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(b[i]) << (8 * i));
        return true;
    }
    bool AtEnd() const { return m_pos == m_bytes.size(); }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
    // Low byte first, the order Number reads back.
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool IsValidHelpPageName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    size_t start = 0;
    // Using <= lets a trailing slash yield an empty last part: "docs/" ends in part "" and is
    // refused, as are "a//b" and "/a".
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                            c == '-' || c == '.';
            if (!ok) return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// Only letters and digits, so "<h1" is named "h1" while "< " or "<=" count as text.
bool IsNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsVoidElement(std::string_view name) {
    static constexpr std::string_view kVoid[] = {"area", "base", "br",   "col",   "embed",  "hr",    "img",
                                                 "input", "link", "meta", "param", "source", "track", "wbr"};
    for (std::string_view v : kVoid)
        if (v == name) return true;
    return false;
}

bool EndsWithHtml(std::string_view name) {
    auto ends = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    return ends(".html") || ends(".htm");
}

}  // namespace

// Example: "<div><br><p>a</p></div>" gives 2: div is depth 1, br is void, p is depth 2.
size_t HtmlNestingDepth(std::string_view html) {
    const size_t n = html.size();
    size_t depth = 0, deepest = 0;
    size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        // "<!" and "<?" forms are skipped to the next '>', and an unclosed one ends the scan.
        if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
            const size_t end = html.find('>', i);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        const bool closing = i + 1 < n && html[i + 1] == '/';
        const size_t nameStart = i + 1 + (closing ? 1 : 0);
        size_t nameEnd = nameStart;
        while (nameEnd < n && IsNameChar(html[nameEnd])) ++nameEnd;
        if (nameEnd == nameStart) {  // a "<" of the text
            ++i;
            continue;
        }
        // The tag's end, past quoted attribute values.
        size_t end = nameEnd;
        char quote = 0;
        for (; end < n; ++end) {
            const char c = html[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // A tag with no closing '>' ends the scan with the deepest level seen so far.
        if (end == n) break;
        std::string name(html.substr(nameStart, nameEnd - nameStart));
        for (char& c : name) c = Lower(c);
        i = end + 1;
        if (closing) {
            // A closing tag lowers the depth whatever its name, never below 0.
            if (depth > 0) --depth;
            continue;
        }
        // html[end - 1] is the character before '>', so "<x/>" is not counted.
        if (IsVoidElement(name) || html[end - 1] == '/') continue;
        deepest = std::max(deepest, ++depth);
        // The script or style element itself counts; i then moves to its "</", so that end tag is
        // read next and lowers the depth.
        if (name == "script" || name == "style") {
            // Raw text up to its end tag.
            size_t close = i;
            for (;;) {
                close = html.find("</", close);
                if (close == std::string_view::npos) return deepest;
                size_t k = 0;
                while (k < name.size() && close + 2 + k < n && Lower(html[close + 2 + k]) == name[k]) ++k;
                if (k == name.size()) break;
                close += 2;
            }
            i = close;
        }
    }
    return deepest;
}

HelpFileError ReadHelpDocument(std::span<const uint8_t> file, HelpPages& pages) {
    pages.clear();
    // The size limit is checked before any parsing.
    if (file.size() > kMaxHelpFileBytes) return HelpFileError::TooLarge;
    Cursor in(file);
    std::span<const uint8_t> magic;
    uint32_t count = 0;
    if (!in.Take(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0 ||
        !in.Number(count) || count > kMaxHelpPages)
        return HelpFileError::NotHelp;
    HelpPages read;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t nameBytes = 0;
        uint32_t dataBytes = 0;
        std::span<const uint8_t> name, data;
        // Any field that runs past the end of the file makes the whole file NotHelp.
        if (!in.Number(nameBytes) || !in.Take(nameBytes, name) || !in.Number(dataBytes) || !in.Take(dataBytes, data))
            return HelpFileError::NotHelp;
        std::string key(name.begin(), name.end());
        if (!IsValidHelpPageName(key) || read.contains(key)) return HelpFileError::NotHelp;
        // Only names ending in ".html" or ".htm", compared case-sensitively, have their nesting
        // checked.
        if (EndsWithHtml(key) &&
            HtmlNestingDepth(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())) >
                kMaxHelpNesting)
            return HelpFileError::NotHelp;
        read.emplace(std::move(key), std::string(data.begin(), data.end()));
    }
    // Bytes after the last page make the file invalid.
    if (!in.AtEnd()) return HelpFileError::NotHelp;
    // pages changes only here, so every failure leaves it empty from the clear above.
    pages = std::move(read);
    return HelpFileError::None;
}

HelpFileError ReadHelpDocumentFile(const std::string& path, HelpPages& pages) {
    pages.clear();
    std::vector<uint8_t> bytes;
    switch (ReadWholeFile(path, bytes, kMaxHelpFileBytes)) {
        case FileReadResult::Ok: break;
        case FileReadResult::Missing:
        case FileReadResult::NotRegular: return HelpFileError::Missing;
        case FileReadResult::TooLarge: return HelpFileError::TooLarge;
        case FileReadResult::Unreadable: return HelpFileError::Unreadable;
    }
    return ReadHelpDocument(bytes, pages);
}

// Pages come out in the map's name order. A valid name has at most 255 bytes, so it fits the
// 16-bit length. ReadHelpDocument takes the result back only if the page count, total size and
// HTML nesting are within its limits.
std::vector<uint8_t> WriteHelpDocument(const HelpPages& pages) {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    Put(out, static_cast<uint32_t>(pages.size()));
    for (const auto& [name, data] : pages) {
        Put(out, static_cast<uint16_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        Put(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}
