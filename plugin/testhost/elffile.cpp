/*
 * Load reads a whole file into memory and passes it to Parse, which checks the ELF header and
 * copies each section header, with its name resolved, into m_sections. The queries then search
 * that list. Symbol and soname strings come through StringAt from the section named by a header's
 * link field. Every read is bounded by the section's size. Bounds tests subtract from the file
 * size instead of adding offset and size, so a huge offset from the file cannot wrap around.
 */
#include "elffile.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace testhost {

namespace {

// Testing offset first keeps bytes.size() - offset from underflowing. Example: 100 bytes, offset
// 96, an 8-byte T gives 4 < 8, so false.
template <typename T>
bool ReadAt(const std::vector<uint8_t>& bytes, uint64_t offset, T* out) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(out, bytes.data() + offset, sizeof(T));
    return true;
}

// Same subtracting form, so offset + size never has to be computed and cannot overflow.
bool Fits(const std::vector<uint8_t>& bytes, uint64_t offset, uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool ElfFile::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot open the file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(std::move(bytes), error);
}

// Each call starts over with the new bytes. On a failure inside the header loop, m_sections holds
// the headers accepted so far.
bool ElfFile::Parse(std::vector<uint8_t> bytes, std::string* error) {
    m_bytes = std::move(bytes);
    m_sections.clear();
    Elf64_Ehdr header;
    if (!ReadAt(m_bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Fail(error, "not an ELF file");
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return Fail(error, "not a 64-bit little-endian ELF file");
    // The entry size must match Elf64_Shdr so the raw copies line up. shnum × 64 bytes is at most
    // about 4 MiB, with no overflow.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
        !Fits(m_bytes, header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr)) ||
        header.e_shstrndx >= header.e_shnum)
        return Fail(error, "bad section header table");

    std::vector<Elf64_Shdr> raw(header.e_shnum);
    // ReadAt's result is not needed: the Fits test above already covered the whole table.
    for (size_t i = 0; i < raw.size(); ++i) ReadAt(m_bytes, header.e_shoff + i * sizeof(Elf64_Shdr), &raw[i]);
    const Elf64_Shdr& names = raw[header.e_shstrndx];
    if (!Fits(m_bytes, names.sh_offset, names.sh_size)) return Fail(error, "bad section name table");
    for (const Elf64_Shdr& s : raw) {
        SectionHeader h;
        h.type = s.sh_type;
        h.offset = s.sh_offset;
        // SHT_NOBITS sections take no file bytes, so their size is taken as 0 and Fits does not
        // reject them.
        h.size = s.sh_type == SHT_NOBITS ? 0 : s.sh_size;
        h.link = s.sh_link;
        h.entrySize = s.sh_entsize;
        if (!Fits(m_bytes, h.offset, h.size)) return Fail(error, "a section lies outside the file");
        // A name offset outside the name table leaves the name empty. strnlen stops at the table's
        // end when a name has no terminator.
        if (s.sh_name < names.sh_size) {
            const char* p = reinterpret_cast<const char*>(m_bytes.data() + names.sh_offset + s.sh_name);
            h.name.assign(p, strnlen(p, names.sh_size - s.sh_name));
        }
        m_sections.push_back(std::move(h));
    }
    return true;
}

// Returns a copy of the first match only. Parse has already proven that offset + size lies inside
// m_bytes.
std::optional<std::vector<uint8_t>> ElfFile::Section(const std::string& name) const {
    for (const SectionHeader& s : m_sections) {
        if (s.name == name)
            return std::vector<uint8_t>(m_bytes.begin() + static_cast<ptrdiff_t>(s.offset),
                                        m_bytes.begin() + static_cast<ptrdiff_t>(s.offset + s.size));
    }
    return std::nullopt;
}

const ElfFile::SectionHeader* ElfFile::FindByType(uint32_t type) const {
    for (const SectionHeader& s : m_sections)
        if (s.type == type) return &s;
    return nullptr;
}

// An index from a link field beyond the section list, or an offset at or past the section's end,
// gives an empty string, not an error.
std::string ElfFile::StringAt(uint32_t section, uint64_t offset) const {
    if (section >= m_sections.size()) return {};
    const SectionHeader& s = m_sections[section];
    if (offset >= s.size) return {};
    const char* p = reinterpret_cast<const char*>(m_bytes.data() + s.offset + offset);
    return std::string(p, strnlen(p, s.size - offset));
}

// Reads whole Elf64_Sym entries only; a trailing partial entry is ignored. Undefined symbols
// (imports) and local bindings are skipped. Names come from the string table linked to the symbol
// table.
std::vector<std::string> ElfFile::ExportedSymbols() const {
    std::vector<std::string> names;
    const SectionHeader* table = FindByType(SHT_DYNSYM);
    if (!table || table->entrySize != sizeof(Elf64_Sym)) return names;
    for (uint64_t off = 0; off + sizeof(Elf64_Sym) <= table->size; off += sizeof(Elf64_Sym)) {
        Elf64_Sym sym;
        ReadAt(m_bytes, table->offset + off, &sym);
        const unsigned binding = ELF64_ST_BIND(sym.st_info);
        if (sym.st_shndx == SHN_UNDEF) continue;
        if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) continue;
        names.push_back(StringAt(table->link, sym.st_name));
    }
    return names;
}

// Scans the first SHT_DYNAMIC section until DT_NULL. The first entry with the tag wins.
std::optional<uint64_t> ElfFile::DynamicValue(int64_t tag) const {
    const SectionHeader* dynamic = FindByType(SHT_DYNAMIC);
    if (!dynamic) return std::nullopt;
    for (uint64_t off = 0; off + sizeof(Elf64_Dyn) <= dynamic->size; off += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        ReadAt(m_bytes, dynamic->offset + off, &entry);
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == tag) return entry.d_un.d_val;
    }
    return std::nullopt;
}

// The DT_SONAME value is an offset into the string table linked from the dynamic section. A
// missing section or entry gives an empty string.
std::string ElfFile::SoName() const {
    const SectionHeader* dynamic = FindByType(SHT_DYNAMIC);
    const std::optional<uint64_t> name = DynamicValue(DT_SONAME);
    return dynamic && name ? StringAt(dynamic->link, *name) : std::string();
}

bool ElfFile::NoDelete() const {
    const std::optional<uint64_t> flags = DynamicValue(DT_FLAGS_1);
    return flags && (*flags & DF_1_NODELETE) != 0;
}

}  // namespace testhost
