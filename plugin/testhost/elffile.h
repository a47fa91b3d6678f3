// Reading a shared library file without loading it: a named section's bytes
// and the names of the symbols it exports. 64-bit little-endian ELF only;
// every offset and size is checked against the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testhost {

class ElfFile {
public:
    // False, with a reason in error, when the file cannot be read or is not
    // a well-formed 64-bit little-endian ELF file.
    bool Load(const std::string& path, std::string* error);
    bool Parse(std::vector<uint8_t> bytes, std::string* error);

    // The bytes of the first section of that name.
    std::optional<std::vector<uint8_t>> Section(const std::string& name) const;
    // Names of the dynamic symbols the file defines with global or weak
    // binding (what another module can find with dlsym).
    std::vector<std::string> ExportedSymbols() const;
    // The DT_SONAME entry, empty when there is none.
    std::string SoName() const;
    // True when the DT_FLAGS_1 entry carries DF_1_NODELETE.
    bool NoDelete() const;

private:
    struct SectionHeader {
        std::string name;
        uint32_t type = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
        uint32_t link = 0;
        uint64_t entrySize = 0;
    };
    const SectionHeader* FindByType(uint32_t type) const;
    std::string StringAt(uint32_t section, uint64_t offset) const;
    std::optional<uint64_t> DynamicValue(int64_t tag) const;

    std::vector<uint8_t> m_bytes;
    std::vector<SectionHeader> m_sections;
};

}  // namespace testhost
