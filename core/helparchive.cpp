#include "helparchive.h"

#include <cstring>

#include "stylefile.h"

namespace {

constexpr char kMagic[8] = {'V', 'E', 'H', 'E', 'L', 'P', '1', '\0'};

class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool Take(size_t n, std::span<const uint8_t>& out) {
        if (n > m_bytes.size() - m_pos) return false;
        out = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return true;
    }
    template <typename T>
    bool Number(T& value) {
        std::span<const uint8_t> b;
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
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool IsValidHelpPageName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    size_t start = 0;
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

HelpFileError ReadHelpDocument(std::span<const uint8_t> file, HelpPages& pages) {
    pages.clear();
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
        if (!in.Number(nameBytes) || !in.Take(nameBytes, name) || !in.Number(dataBytes) || !in.Take(dataBytes, data))
            return HelpFileError::NotHelp;
        std::string key(name.begin(), name.end());
        if (!IsValidHelpPageName(key) || read.contains(key)) return HelpFileError::NotHelp;
        read.emplace(std::move(key), std::string(data.begin(), data.end()));
    }
    if (!in.AtEnd()) return HelpFileError::NotHelp;
    pages = std::move(read);
    return HelpFileError::None;
}

HelpFileError ReadHelpDocumentFile(const std::string& path, HelpPages& pages) {
    pages.clear();
    std::vector<uint8_t> bytes;
    switch (ReadWholeFile(path, bytes, kMaxHelpFileBytes)) {
        case FileReadResult::Ok: break;
        case FileReadResult::Missing: return HelpFileError::Missing;
        case FileReadResult::TooLarge: return HelpFileError::TooLarge;
        case FileReadResult::Unreadable: return HelpFileError::Unreadable;
    }
    return ReadHelpDocument(bytes, pages);
}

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
