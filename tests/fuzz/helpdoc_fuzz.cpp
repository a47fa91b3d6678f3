// Fuzzes the help document reader. Whatever it accepts has valid page names
// and, packed again, reads back as the same pages.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "helparchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HelpPages pages;
    if (ReadHelpDocument({data, size}, pages) != HelpFileError::None) {
        if (!pages.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& [name, bytes] : pages)
        if (!IsValidHelpPageName(name)) __builtin_trap();
    const std::vector<uint8_t> again = WriteHelpDocument(pages);
    HelpPages back;
    if (ReadHelpDocument(again, back) != HelpFileError::None || back != pages) __builtin_trap();
    return 0;
}
