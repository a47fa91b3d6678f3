/*
 * Reads the generated payload tables: a resource is found by a linear search for the first
 * matching id, and a row's text splits after four characters, e.g. "win a.dll" into "win " and
 * "a.dll".
 */
#include "payload.h"

#include <algorithm>

namespace {
constexpr size_t kTagLength = 4;
}  // namespace

std::optional<std::span<const uint8_t>> FindEmbeddedResource(int id) {
    for (size_t i = 0; i < g_embeddedResourceCount; ++i) {
        const EmbeddedResource& r = g_embeddedResources[i];
        if (r.id == id) return std::span<const uint8_t>(r.begin, r.end);
    }
    return std::nullopt;
}

std::string_view EntryTag(const InstallEntry& entry) {
    const std::string_view text(entry.text);
    return text.substr(0, std::min(text.size(), kTagLength));
}

std::string_view EntryFileName(const InstallEntry& entry) {
    const std::string_view text(entry.text);
    return text.size() > kTagLength ? text.substr(kTagLength) : std::string_view();
}
