// The installer's payload: the table of the files it writes and the files
// themselves, embedded when the installer is built (payload.cmake writes
// both from payload.list).
//
// Row k of g_installFiles is a four-character tag ("win ", "prg " or
// "sdr ") followed by a plain file name; its content is the embedded
// resource kPayloadFirstId + k, which is missing when the file was not there
// at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr int kPayloadFirstId = 10000;

struct InstallEntry {
    const char* text;  // tag and file name
};

struct EmbeddedResource {
    int id;
    const uint8_t* begin;
    const uint8_t* end;
};

extern const InstallEntry g_installFiles[];
extern const size_t g_installFileCount;
extern const EmbeddedResource* const g_embeddedResources;
extern const size_t g_embeddedResourceCount;

inline std::span<const InstallEntry> InstallFiles() { return {g_installFiles, g_installFileCount}; }

// The embedded resource with this id, or nothing when there is none.
std::optional<std::span<const uint8_t>> FindEmbeddedResource(int id);

// The tag of a row (its first four characters) and its file name (the rest).
std::string_view EntryTag(const InstallEntry& entry);
std::string_view EntryFileName(const InstallEntry& entry);
