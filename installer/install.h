// Writing the payload: where each row goes and the installation itself,
// without a window, so that tests run it with a loader and a writer of
// their own.
//
//   "win " file   the Windows folder + name
//   "prg " file   the maker folder in "Program Files" + name (that folder
//                 created first, one level)
//   "sdr " file   each ticked folder + "Tobrind/" + name (that folder created
//                 first, one level)
//
// Rows are written in table order; within a row, once for each ticked
// folder in list order, so "win " and "prg " files are written again to the
// same place. Every file goes to a temporary name first and is renamed into
// place, so a failure never leaves a part-written file; the first failure
// stops the installation. A folder that cannot be made is the failure of the
// file that was to go into it, and its message names the folder and why.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "payload.h"

// A name without a folder: not empty, no '/' or '\', not "." or "..", no
// zero byte.
bool IsPlainFileName(std::string_view name);

struct InstallFolders {
    std::string windows;  // the Windows folder, ends with '/'
    std::string maker;    // the maker folder in "Program Files", ends with '/'
};

struct Destination {
    std::string folder;  // the folder made first (empty: none)
    std::string path;    // the file written
};

// Where a row goes for one ticked folder; nothing for an unknown tag, a name
// that is not a plain file name or an "sdr " row without a folder.
std::optional<Destination> DestinationOf(const InstallEntry& entry, const std::string& tickedFolder,
                                         const InstallFolders& folders);

struct InstallIo {
    // The embedded resource of that id; nothing when it cannot be loaded.
    std::function<std::optional<std::span<const uint8_t>>(int id)> load;
    // Makes one folder level; true when it is there afterwards (also when it
    // was before), else false with the reason in error.
    std::function<bool(const std::string& folder, std::string& error)> makeFolder;
    // Writes a whole file; false with a message naming the file.
    std::function<bool(const std::string& path, std::span<const uint8_t> bytes, std::string& error)> write;
};

// The embedded payload, a real folder and WriteFileAtomically.
InstallIo RealInstallIo();

struct InstallResult {
    bool ok = true;
    std::string error;  // the first failure's message
};

InstallResult InstallPayload(std::span<const InstallEntry> rows, const std::vector<std::string>& tickedFolders,
                             const InstallFolders& folders, const InstallIo& io);
