// Fuzzes the batch list reader. It never reads past the file, gives no more
// paths than the count says, and every path it gives is non-empty and
// without a zero byte; what it reads survives the writer and reads back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "batchlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> paths = ParseBatchList({data, size});
    int32_t count = 0;
    if (size >= 4) std::memcpy(&count, data, 4);
    if (!paths.empty() && (count <= 0 || paths.size() > static_cast<size_t>(count))) __builtin_trap();
    size_t bytes = 4;
    for (const std::string& p : paths) {
        if (p.empty() || p.find('\0') != std::string::npos) __builtin_trap();
        bytes += p.size() + 1;
    }
    if (!paths.empty() && bytes > size) __builtin_trap();
    const std::vector<uint8_t> again = BuildBatchList(paths);
    if (again.size() != bytes || ParseBatchList(again) != paths) __builtin_trap();
    return 0;
}
