// Writing a whole file so that a failure never leaves it half-written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes bytes to path through a temporary file in the same folder renamed
// into place; on failure the old file stays whole and error holds a message.
// opened, when given, tells whether the temporary file could be created (a
// failure after that is one of writing).
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                         bool* opened = nullptr);
