#include "batchlist.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "atomicfile.h"
#include "imagestore.h"  // MemoryBudget
#include "inputfile.h"

namespace {

// The most a list that says it holds count paths can take: every path is
// one the system can open, at most PATH_MAX bytes with its zero byte, and
// the whole list is read into memory.
uint64_t LargestBatchList(int32_t count) {
    const uint64_t most = 4 + static_cast<uint64_t>(count > 0 ? count : 0) * PATH_MAX;
    return std::min(most, MemoryBudget());
}

}  // namespace

std::vector<std::string> ParseBatchList(std::span<const uint8_t> file) {
    std::vector<std::string> paths;
    if (file.size() < 4) return paths;
    int32_t count;  // little-endian, as the machine's own words
    std::memcpy(&count, file.data(), 4);
    size_t pos = 4;
    for (int32_t i = 0; i < count && pos < file.size(); ++i) {
        const auto* start = file.data() + pos;
        const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, file.size() - pos));
        if (!end) break;  // an unterminated last path
        if (end > start) paths.emplace_back(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
        pos += static_cast<size_t>(end - start) + 1;
    }
    return paths;
}

std::vector<uint8_t> BuildBatchList(std::span<const std::string> paths) {
    size_t bytes = 4;
    for (const std::string& p : paths) bytes += p.size() + 1;
    std::vector<uint8_t> file(4);
    file.reserve(bytes);
    const int32_t count = static_cast<int32_t>(paths.size());
    std::memcpy(file.data(), &count, 4);
    for (const std::string& p : paths) {
        file.insert(file.end(), p.begin(), p.end());
        file.push_back(0);
    }
    return file;
}

bool ReadBatchListFile(const std::string& path, std::vector<std::string>& paths, std::string& error) {
    paths.clear();
    error.clear();
    std::vector<uint8_t> bytes;
    InputFile file;
    FileReadResult result = file.Open(path);
    if (result == FileReadResult::Ok) {
        // The count first: a file larger than its paths can be is not read.
        std::vector<uint8_t> head;
        int32_t count = 0;
        if (!file.ReadAt(0, 4, head)) result = FileReadResult::Unreadable;
        else if (head.size() == 4) std::memcpy(&count, head.data(), 4);
        if (result == FileReadResult::Ok) result = file.ReadAll(LargestBatchList(count), bytes);
    }
    if (result == FileReadResult::TooLarge) {
        error = "The file " + path + " is too large to be a batch list.";
        return false;
    }
    if (result != FileReadResult::Ok) {
        error = "Unable to open " + path + ".";
        return false;
    }
    paths = ParseBatchList(bytes);
    return true;
}

bool WriteBatchListFile(const std::string& path, std::span<const std::string> paths, std::string& error) {
    return WriteFileAtomically(path, BuildBatchList(paths), error);
}
