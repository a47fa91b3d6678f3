/*
 * Walks property-list bytes with a cursor that reads little-endian integers and refuses any read
 * past the end. The list starts with a header (versions and count), then each property has a
 * 16-byte head and data padded to four bytes. Known keys are decoded into PropertyList fields.
 * Each decoder checks the data against the stated length, not the padded one. Unknown keys are
 * only recorded. ReadPropertyList takes the bytes from the library's section through ElfFile, so
 * the library is never loaded.
 */
#include "propertylistreader.h"

#include <cstring>

#include "elffile.h"

namespace testhost {

namespace {

class Cursor {
public:
    // m_pos only grows after a successful length test, so it never passes m_size and m_size -
    // m_pos cannot underflow.
    Cursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool U16(uint16_t* v) {
        if (m_size - m_pos < 2) return false;
        *v = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    bool U32(uint32_t* v) {
        if (m_size - m_pos < 4) return false;
        *v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 | uint32_t(m_data[m_pos + 2]) << 16 |
             uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    // Returns nullptr, without moving, when fewer than n bytes remain.
    const uint8_t* Take(size_t n) {
        if (m_size - m_pos < n) return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    size_t Left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Only exactly four data bytes make a word. Any other length is malformed.
bool Word(const uint8_t* p, uint32_t length, uint32_t* out) {
    if (length != 4) return false;
    *out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

// The first byte counts the characters that follow and must fit in the rest. Example: length 16
// allows up to 15 characters, so a count of 16 fails. Length 0 fails before data[0] is read.
bool LengthPrefixed(const uint8_t* data, uint32_t length, std::string* out) {
    if (length < 1 || data[0] > length - 1) return false;
    out->assign(reinterpret_cast<const char*>(data + 1), data[0]);
    return true;
}

// The search stops at the stated length, so a terminator found only in the padding fails. Example:
// wx86 data of length 11 has its zero at index 10.
bool ZeroTerminated(const uint8_t* data, uint32_t length, std::string* out) {
    const void* zero = std::memchr(data, 0, length);
    if (!zero) return false;
    out->assign(reinterpret_cast<const char*>(data), static_cast<const uint8_t*>(zero) - data);
    return true;
}

// std::nullopt converts to any optional, so one helper serves every failing return.
std::nullopt_t Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return std::nullopt;
}

}  // namespace

std::optional<PropertyList> ParsePropertyList(const std::vector<uint8_t>& bytes, std::string* error) {
    Cursor in(bytes.data(), bytes.size());
    uint16_t resourceVersion = 0;
    uint32_t listVersion = 0, count = 0;
    // Ten header bytes are needed before anything else.
    if (!in.U16(&resourceVersion) || !in.U32(&listVersion) || !in.U32(&count))
        return Fail(error, "property list header cut short");
    if (resourceVersion != kPropertyListResourceVersion || listVersion != kPropertyListVersion)
        return Fail(error, "unknown property list version");

    PropertyList list;
    // count comes from the data. A count larger than the properties present fails on the first
    // head that is cut short.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t vendor = 0, key = 0, id = 0, length = 0;
        if (!in.U32(&vendor) || !in.U32(&key) || !in.U32(&id) || !in.U32(&length))
            return Fail(error, "property head cut short");
        if (vendor != kPropertyVendor) return Fail(error, "unknown property vendor");
        // Rounds up to a multiple of four in 64 bits, so a length near 2^32 cannot wrap. Examples:
        // 11 becomes 12, and 30 becomes 32.
        const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (padded > in.Left()) return Fail(error, "property data runs past the list");
        // Cannot fail: the test above already proved that padded bytes remain.
        const uint8_t* data = in.Take(static_cast<size_t>(padded));
        // Every key is recorded before decoding, unknown ones too. A repeated key overwrites the
        // earlier value, except fici, whose records are appended again.
        list.keys.push_back(key);
        bool ok = true;
        switch (key) {
        case kPropertyKind:
            ok = Word(data, length, &list.kind);
            break;
        case kPropertyVersion:
            ok = Word(data, length, &list.version);
            break;
        case kPropertyMode:
            ok = Word(data, length, &list.mode);
            break;
        case kPropertyName:
            ok = LengthPrefixed(data, length, &list.name);
            break;
        case kPropertyCategory:
            ok = LengthPrefixed(data, length, &list.category);
            break;
        case kPropertyEntryX86:
            ok = ZeroTerminated(data, length, &list.entryName);
            break;
        case kPropertyEnable:
            ok = ZeroTerminated(data, length, &list.enable);
            break;
        case kPropertyFilterCases:
            // Exactly seven 4-byte records (28 bytes). Each is copied bytewise into a
            // FilterCaseInfo.
            ok = length == 4 * kFilterCaseCount;
            for (uint32_t c = 0; ok && c < kFilterCaseCount; ++c) {
                FilterCaseInfo info;
                std::memcpy(&info, data + 4 * c, 4);
                list.filterCases.push_back(info);
            }
            break;
        default:  // properties this host does not use
            break;
        }
        if (!ok) return Fail(error, "malformed property data");
    }
    return list;
}

// Any ElfFile failure reason is passed through unchanged in error.
std::optional<PropertyList> ReadPropertyList(const std::string& libraryPath, std::string* error) {
    ElfFile file;
    if (!file.Load(libraryPath, error)) return std::nullopt;
    const std::optional<std::vector<uint8_t>> section = file.Section(kPropertyListSection);
    if (!section) return Fail(error, "the library has no property list");
    return ParsePropertyList(*section, error);
}

}  // namespace testhost
