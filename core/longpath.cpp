/*
 * Rebuilds the path by recursing on everything before its last slash and checking each added
 * component with stat; any missing component empties the result.
 */
#include "longpath.h"

#include <sys/stat.h>

std::string ExpandLongPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash <= 1) return path;
    std::string result = ExpandLongPath(path.substr(0, slash));
    if (result.empty()) return {};
    result += '/';
    if (slash + 1 < path.size()) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) return {};
        result += path.substr(slash + 1);
    }
    return result;
}
