/*
 * Decides where each payload row goes and writes it through an InstallIo, so tests can swap in
 * their own loader and writer. InstallPayload loads each row's resource, asks DestinationOf for
 * every ticked folder, creates that folder when one is named, then writes the file.
 */
#include "install.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "atomicfile.h"
#include "folders.h"

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 keeps the zero byte in the set, since a plain literal would end before it; so
    // "a/b", "a\b" and a name holding a zero byte are all refused.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<Destination> DestinationOf(const InstallEntry& entry, const std::string& tickedFolder,
                                         const InstallFolders& folders) {
    const std::string_view tag = EntryTag(entry);
    const std::string name(EntryFileName(entry));
    if (!IsPlainFileName(name)) return std::nullopt;
    if (tag == "win ") return Destination{{}, folders.windows + name};
    if (tag == "prg ") return Destination{folders.maker, folders.maker + name};
    if (tag == "sdr " && !tickedFolder.empty()) {
        const std::string folder = platform::WithTrailingSlash(tickedFolder) + platform::kMakerFolderName + "/";
        return Destination{folder, folder + name};
    }
    return std::nullopt;
}

InstallIo RealInstallIo() {
    return InstallIo{
        .load = FindEmbeddedResource,
        .makeFolder =
            [](const std::string& folder, std::string& error) {
                if (::mkdir(folder.c_str(), 0777) == 0) return true;
                const int cause = errno;
                struct stat st {};
                if (cause == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
                // An existing thing at that path that is not a folder is reported as ENOTDIR
                // rather than EEXIST.
                error = std::strerror(cause == EEXIST ? ENOTDIR : cause);
                return false;
            },
        .write = [](const std::string& path, std::span<const uint8_t> bytes,
                    std::string& error) { return WriteFileAtomically(path, bytes, error); },
    };
}

InstallResult InstallPayload(std::span<const InstallEntry> rows, const std::vector<std::string>& tickedFolders,
                             const InstallFolders& folders, const InstallIo& io) {
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::optional<std::span<const uint8_t>> bytes = io.load(kPayloadFirstId + static_cast<int>(k));
        // A row whose file was missing at build time is skipped silently.
        if (!bytes) continue;
        for (const std::string& ticked : tickedFolders) {
            const std::optional<Destination> to = DestinationOf(rows[k], ticked, folders);
            // No destination for this folder ends the row: the remaining ticked folders are
            // skipped and the next row begins.
            if (!to) break;
            InstallResult result;
            if (std::string reason; !to->folder.empty() && !io.makeFolder(to->folder, reason)) {
                // Trailing slashes are dropped for the message only, e.g. "/a/b/" becomes "/a/b";
                // the loop keeps a lone "/".
                std::string folder = to->folder;
                while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
                result.ok = false;
                result.error = "Unable to save " + to->path + ": the folder " + folder + " cannot be created: " + reason;
                return result;
            }
            if (!io.write(to->path, *bytes, result.error)) {
                result.ok = false;
                return result;
            }
        }
    }
    return {};
}
