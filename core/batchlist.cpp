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

// The count and what the file holds of it: the paths (empty ones dropped)
// and how many of the counted entries it holds.
struct ListWalk {
    int32_t count = 0;
    int32_t held = 0;
    std::vector<std::string> paths;
};

ListWalk WalkBatchList(std::span<const uint8_t> file) {
    ListWalk walk;
    if (file.size() < 4) return walk;
    std::memcpy(&walk.count, file.data(), 4);  // little-endian, as the machine's own words
    size_t pos = 4;
    while (walk.held < walk.count && pos < file.size()) {
        const auto* start = file.data() + pos;
        const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, file.size() - pos));
        if (!zero) break;  // an unterminated last path
        if (zero > start) walk.paths.emplace_back(reinterpret_cast<const char*>(start), static_cast<size_t>(zero - start));
        pos += static_cast<size_t>(zero - start) + 1;
        ++walk.held;
    }
    return walk;
}

}  // namespace

std::vector<std::string> ParseBatchList(std::span<const uint8_t> file) { return WalkBatchList(file).paths; }

std::string BatchListDamage(std::span<const uint8_t> file) {
    if (file.size() < 4) return "it is too short to hold the count of its paths";
    const ListWalk walk = WalkBatchList(file);
    if (walk.count < 0) return "its count of paths is negative";
    if (walk.held < walk.count)
        return "it ends after " + std::to_string(walk.held) + " of the " + std::to_string(walk.count) +
               " path(s) its count says";
    return {};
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
        // A count that no list has says so before the size is looked at.
        if (result == FileReadResult::Ok && count < 0) {
            error = path + " is not a batch list: " + BatchListDamage(head) + ".";
            return false;
        }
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
    if (const std::string damage = BatchListDamage(bytes); !damage.empty()) {
        error = path + " is not a batch list: " + damage + ".";
        return false;
    }
    paths = ParseBatchList(bytes);
    return true;
}

bool WriteBatchListFile(const std::string& path, std::span<const std::string> paths, std::string& error) {
    return WriteFileAtomically(path, BuildBatchList(paths), error);
}
