// Finding the host editors' plug-in folders under a folder.
//
// Every subfolder P (its full path, '/' between names) is reported, then
// tested once for each vendor word in g_pluginVendors ("Adobe", "Jasc",
// "Corel", compared with their case, found after the first character): a P
// whose last name is "plugins" or "plug-ins" in any letter case matches once
// for each vendor word it holds. After a folder's subfolders, each of them
// is scanned in turn, in the order they were listed.
//
// Subfolders are taken in name order, so a scan gives the same list every
// time, and only real folders count: a link to a folder is not followed, so
// a scan neither loops nor leaves the tree. A folder that cannot be listed
// is not descended into.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::array<const char*, 3> g_pluginVendors = {"Adobe", "Jasc", "Corel"};

// The names of the real folders directly inside folder (no links, no "." or
// ".."); false when the folder cannot be listed.
using FolderLister = std::function<bool(const std::string& folder, std::vector<std::string>& names)>;
bool ListSubfolders(const std::string& folder, std::vector<std::string>& names);

// How many times the folder path is listed: once for each vendor word it
// holds after its first character, when it ends in "/plugins" or
// "/plug-ins" (any letter case); else 0.
int PluginFolderMatches(std::string_view path);

struct ScanSink {
    // Every folder found, before it is tested; false stops the scan.
    std::function<bool(const std::string& path)> folder;
    // Every match, once per vendor word.
    std::function<void(const std::string& path)> match;
};

// Scans the tree under path (trailing '/' removed first); false when the
// sink stopped it.
bool ScanForPluginFolders(std::string path, const FolderLister& lister, const ScanSink& sink);
