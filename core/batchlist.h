// Batch list files (".vbl"): the input list of batch processing, saved and
// added back. The file is an int32 little-endian count n, then n paths, each
// the path's bytes followed by one zero byte, nothing between them and
// nothing after them.
//
// The parser never reads past the end of the file: it stops there whatever
// the count says, keeping the paths read so far, and drops a last path that
// has no zero byte. A negative count reads no path, and empty paths (two
// zero bytes in a row) are no files and are dropped. Bytes after the n-th
// path are ignored. Add List takes nothing from a file that holds fewer
// paths than its count says, or a count below zero, and says why.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The paths of a batch list held in memory.
std::vector<std::string> ParseBatchList(std::span<const uint8_t> file);
// The bytes of a batch list of the given paths, in their order. The paths
// are file names: never empty and without a zero byte.
std::vector<uint8_t> BuildBatchList(std::span<const std::string> paths);

// What is wrong with a batch list, or an empty text for a whole one: a file
// too short for its count, a negative count, or fewer paths than the count
// says (a last path without its zero byte included). Bytes after the paths
// are no fault, as for the parser.
std::string BatchListDamage(std::span<const uint8_t> file);

// Add List: the paths of the list file at path. False with a message in
// error when the file cannot be read, is no regular file, is larger than a
// list of as many paths as its count says can be (refused before it is
// read) or is damaged (paths is then empty).
[[nodiscard]] bool ReadBatchListFile(const std::string& path, std::vector<std::string>& paths, std::string& error);
// Save List: writes the list file (created or replaced) through a temporary
// file renamed into place. False with a message in error; an old file at
// path is then left whole.
[[nodiscard]] bool WriteBatchListFile(const std::string& path, std::span<const std::string> paths, std::string& error);
