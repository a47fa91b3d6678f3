// The host's reading of a plug-in's property list (layout in
// propertylist.h): from the library file, without loading it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "propertylist.h"

namespace testhost {

struct PropertyList {
    uint32_t kind = 0;               // kPropertyKindFilter for a filter
    std::string name;                // menu name
    std::string category;            // menu category
    uint32_t version = 0;
    std::string entryName;           // the x86 entry point
    uint32_t mode = 0;               // kPropertyModeRgb, ...
    std::string enable;              // the enable expression
    std::vector<FilterCaseInfo> filterCases;
    std::vector<uint32_t> keys;      // every key, in file order
};

// Parses the list; false-y result with a reason when anything is out of
// place (sizes, versions, vendor, a string that runs past its data).
std::optional<PropertyList> ParsePropertyList(const std::vector<uint8_t>& bytes, std::string* error);
// Reads the list from the library file's property list section.
std::optional<PropertyList> ReadPropertyList(const std::string& libraryPath, std::string* error);

}  // namespace testhost
