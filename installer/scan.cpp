/*
 * Walks a folder tree level by level through a FolderLister, reporting each subfolder and every
 * plug-in folder match to a ScanSink.
 */
#include "scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i]) return false;
    return true;
}

}  // namespace

bool ListSubfolders(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            // Some file systems do not tell the type: ask without following links.
            struct stat st {};
            // lstat reports a link as a link, so a link to a folder is not counted.
            isFolder = ::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

int PluginFolderMatches(std::string_view path) {
    if (!EndsWithNoCase(path, "/plugins") && !EndsWithNoCase(path, "/plug-ins")) return 0;
    int matches = 0;
    for (const char* word : g_pluginVendors)
        if (path.find(word, 1) != std::string_view::npos) ++matches;
    return matches;
}

bool ScanForPluginFolders(std::string path, const FolderLister& lister, const ScanSink& sink) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::vector<std::string> names;
    // A folder that cannot be listed yields no subfolders but is not a stop, so its siblings are
    // still scanned; an all-slash path lists "/".
    if (!lister(path.empty() ? std::string("/") : path, names)) return true;
    std::sort(names.begin(), names.end());
    std::vector<std::string> collected;
    collected.reserve(names.size());
    for (const std::string& name : names) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) continue;
        std::string p = path + "/" + name;
        if (!sink.folder(p)) return false;
        for (int n = PluginFolderMatches(p); n > 0; --n) sink.match(p);
        collected.push_back(std::move(p));
    }
    // All of a folder's subfolders are reported before any of them is descended into.
    for (const std::string& p : collected)
        if (!ScanForPluginFolders(p, lister, sink)) return false;
    return true;
}
