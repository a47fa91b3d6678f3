/*
 * Reads the fixed-size settings record into g_config, fills in first-run defaults, and brings
 * out-of-range words and unterminated text into shape for the run. On save it writes the record
 * back, restoring each field that clamping changed and the run then left alone. LoadSettings keeps
 * two snapshots, g_asRead before clamping and g_asClamped after it, and ConfigForWriting compares
 * against both, so LoadSettings must run before SaveSettings. The folder history is a six-line
 * text file loaded into g_lastFolders; TakeFolderStrings copies it into the dialogs' folder
 * strings, and RememberFolder updates both together. Both files are written through
 * WriteFileAtomically.
 */
#include "settings.h"

#include "atomicfile.h"
#include "inputfile.h"
#include "stylefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

std::array<std::string, kFolderHistoryCount> g_lastFolders;
std::string g_styleFolder, g_spareFolder, g_exportFolder, g_imageFolder, g_aviFolder, g_batchFolder;

namespace {
// Listed in FolderSlot order, so kFolderStrings[k] and g_lastFolders[k] always describe the same
// dialog's folder.
std::string* const kFolderStrings[kFolderHistoryCount] = {&g_styleFolder, &g_spareFolder, &g_exportFolder,
                                                          &g_imageFolder, &g_aviFolder, &g_batchFolder};
// What each entry of the folder history starts as.
std::array<std::string, kFolderHistoryCount> g_defaultFolders;
}  // namespace

void TakeFolderStrings() {
    for (int k = 0; k < kFolderHistoryCount; ++k) *kFolderStrings[k] = g_lastFolders[static_cast<size_t>(k)];
}

void RememberFolder(FolderSlot k, const std::string& folder) {
    std::string text = folder;
    // Only a non-empty folder gets the slash: "a/b" becomes "a/b/", "a/b/" is kept as it is, and
    // an empty string stays empty.
    if (!text.empty() && text.back() != '/') text += '/';
    g_lastFolders[static_cast<size_t>(k)] = text;
    *kFolderStrings[k] = text;
}

// stat follows links, so a link to a directory is accepted. A folder that is missing, is not a
// directory, or lacks read or search permission falls back to the default from the last
// LoadFolderHistory.
std::string DialogFolder(FolderSlot k) {
    const std::string& folder = *kFolderStrings[k];
    struct stat st {};
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::access(folder.c_str(), R_OK | X_OK) == 0)
        return folder;
    return g_defaultFolders[static_cast<size_t>(k)];
}

namespace {

// One 4-byte int32 field of ConfigRecord by byte offset, with its inclusive bounds;
// ClampConfigForRun reads and writes the word with memcpy at that offset.
struct IntRange {
    size_t offset;
    int32_t lo, hi;
};

// The ranges that the dialogs writing each field keep to.
constexpr IntRange kIntRanges[] = {
    {offsetof(ConfigRecord, autoGenerate), 0, 1},
    {offsetof(ConfigRecord, aviFramesPerSecond), 1, INT32_MAX},
    {offsetof(ConfigRecord, sliderStep), 1, INT32_MAX},
    {offsetof(ConfigRecord, totalBuffers), 1, 10},
    {offsetof(ConfigRecord, batchFormat), 0, 4},
    {offsetof(ConfigRecord, gridSpacingX), 2, 512},
    {offsetof(ConfigRecord, gridSpacingY), 2, 512},
    {offsetof(ConfigRecord, showGrid), 0, 1},
    {offsetof(ConfigRecord, snapToGrid), 0, 1},
    {offsetof(ConfigRecord, compressionLevel), 1, 10},
    {offsetof(ConfigRecord, previewFixedSize), 0, 1},
    {offsetof(ConfigRecord, previewTextSize), 4, 500},
    {offsetof(ConfigRecord, previewFixedColor), 0, 1},
    {offsetof(ConfigRecord, previewDisplayText), 0, 1},
    {offsetof(ConfigRecord, initialWidth), 8, 30000},
    {offsetof(ConfigRecord, initialHeight), 8, 30000},
    {offsetof(ConfigRecord, initialSeamless), 0, 1},
    {offsetof(ConfigRecord, previewUserText), 0, 1},
};

// The unit in which ConfigForWriting compares and restores. The five recent-file entries are
// separate fields, so one entry that clamping terminated can be restored while another entry the
// run changed is kept.
struct Field {
    size_t offset, size;
};

// Every field of the record with its extent, for restoring read values.
constexpr Field kFields[] = {
    {offsetof(ConfigRecord, autoGenerate), 4},
    {offsetof(ConfigRecord, aviFramesPerSecond), 4},
    {offsetof(ConfigRecord, sliderStep), 4},
    {offsetof(ConfigRecord, totalBuffers), 4},
    {offsetof(ConfigRecord, batchFormat), 4},
    {offsetof(ConfigRecord, recentFiles) + 0 * 260, 260},
    {offsetof(ConfigRecord, recentFiles) + 1 * 260, 260},
    {offsetof(ConfigRecord, recentFiles) + 2 * 260, 260},
    {offsetof(ConfigRecord, recentFiles) + 3 * 260, 260},
    {offsetof(ConfigRecord, recentFiles) + 4 * 260, 260},
    {offsetof(ConfigRecord, reserved), sizeof(ConfigRecord::reserved)},
    {offsetof(ConfigRecord, batchOutputFolder), sizeof(ConfigRecord::batchOutputFolder)},
    {offsetof(ConfigRecord, batchSuffix), sizeof(ConfigRecord::batchSuffix)},
    {offsetof(ConfigRecord, gridSpacingX), 4},
    {offsetof(ConfigRecord, gridSpacingY), 4},
    {offsetof(ConfigRecord, showGrid), 4},
    {offsetof(ConfigRecord, snapToGrid), 4},
    {offsetof(ConfigRecord, compressionLevel), 4},
    {offsetof(ConfigRecord, previewFont), sizeof(ConfigRecord::previewFont)},
    {offsetof(ConfigRecord, previewFixedSize), 4},
    {offsetof(ConfigRecord, previewTextSize), 4},
    {offsetof(ConfigRecord, previewFixedColor), 4},
    {offsetof(ConfigRecord, previewTextColor), 4},
    {offsetof(ConfigRecord, previewDisplayText), 4},
    {offsetof(ConfigRecord, initialWidth), 4},
    {offsetof(ConfigRecord, initialHeight), 4},
    {offsetof(ConfigRecord, initialSeamless), 4},
    {offsetof(ConfigRecord, previewUserText), 4},
    {offsetof(ConfigRecord, previewText), sizeof(ConfigRecord::previewText)},
};

// Raw byte views of the record, so the offset tables can address fields without naming them.
uint8_t* Bytes(ConfigRecord& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const ConfigRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }

// Ends a text field with a zero when it holds none; true when it changed.
bool TerminateText(char* text, size_t size) {
    // Only a field with no zero byte anywhere is changed. A 260-byte entry full of characters
    // loses its last one and reads as 259 characters.
    if (std::memchr(text, 0, size)) return false;
    text[size - 1] = 0;
    return true;
}

void CopyText(char* dst, size_t size, const char* src) {
    // The whole field is zeroed first, and at most size - 1 characters are copied, so the last
    // byte stays zero even for a source that is too long.
    std::memset(dst, 0, size);
    std::strncpy(dst, src, size - 1);
}

// g_config as it stood after reading and defaulting, and after clamping.
ConfigRecord g_asRead{};
// Both snapshots are set only by LoadSettings. A field whose bytes differ between them is one that
// clamping changed.
ConfigRecord g_asClamped{};
// Whether the settings file and the folder history were read: only then
// are they written back.
bool g_settingsRead = false;
bool g_historyRead = false;

}  // namespace

// O_CREAT without O_TRUNC creates a missing file empty (mode 0644 before the umask) and leaves an
// existing one as it is. Bytes past kConfigBytes in a longer file are never read.
bool ReadConfigFile(const std::string& path, ConfigRecord& record) {
    std::memset(&record, 0, sizeof record);
    // A pipe or a device under the name is neither read nor, later, replaced.
    FileReadResult result;
    const int fd = OpenRegularFile(path, O_RDWR | O_CREAT, result, 0644);
    if (fd < 0) return false;
    size_t got = 0;
    bool ok = true;
    // read may return fewer bytes than asked, so the loop goes on until the record is full. A
    // return of 0 (end of file) ends it with ok still true, leaving the rest zero from the memset.
    while (got < kConfigBytes) {
        const ssize_t n = ::read(fd, Bytes(record) + got, kConfigBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // A read error discards even the bytes already read. The all-zero record has totalBuffers 0,
    // so LoadSettings then applies the defaults.
    if (!ok) std::memset(&record, 0, sizeof record);
    return ok;
}

void SetConfigDefaults(ConfigRecord& r) {
    r.autoGenerate = 1;
    r.aviFramesPerSecond = 25;
    r.sliderStep = 1;
    r.totalBuffers = 3;
    r.batchFormat = 0;
    r.gridSpacingX = 16;
    r.gridSpacingY = 16;
    r.showGrid = 0;
    r.snapToGrid = 0;
    r.compressionLevel = 5;
    CopyText(r.batchSuffix, sizeof r.batchSuffix, "_modified");
    CopyText(r.previewFont, sizeof r.previewFont, "Arial");
    r.previewFixedSize = 0;
    r.previewTextSize = 14;
    r.previewFixedColor = 0;
    r.previewTextColor = 0xFFFFFF;
    r.previewDisplayText = 0;
    r.initialWidth = 256;
    r.initialHeight = 256;
    r.initialSeamless = 1;
    r.previewUserText = 0;
    std::memset(r.previewText, 0, sizeof r.previewText);
}

int ClampConfigForRun(ConfigRecord& r) {
    // Each ranged word outside its bounds counts once, and each text field that needed a
    // terminator counts once. For example, totalBuffers 25 becomes 10 and gridSpacingX 1 becomes
    // 2, giving 2 when nothing else changed.
    int changed = 0;
    for (const IntRange& range : kIntRanges) {
        int32_t value;
        std::memcpy(&value, Bytes(r) + range.offset, 4);
        const int32_t clamped = value < range.lo ? range.lo : value > range.hi ? range.hi : value;
        if (clamped != value) {
            std::memcpy(Bytes(r) + range.offset, &clamped, 4);
            ++changed;
        }
    }
    // TerminateText's bool adds 1 when it changed the field.
    for (auto& entry : r.recentFiles) changed += TerminateText(entry, sizeof entry);
    changed += TerminateText(r.batchOutputFolder, sizeof r.batchOutputFolder);
    changed += TerminateText(r.batchSuffix, sizeof r.batchSuffix);
    changed += TerminateText(r.previewFont, sizeof r.previewFont);
    changed += TerminateText(r.previewText, sizeof r.previewText);
    return changed;
}

bool WriteConfigFile(const std::string& path, const ConfigRecord& record) {
    std::string error;
    // Exactly kConfigBytes are written; the error text is dropped and only success is reported.
    return WriteFileAtomically(path, {reinterpret_cast<const uint8_t*>(&record), kConfigBytes}, error);
}

bool LoadSettings(const std::string& path) {
    const bool ok = ReadConfigFile(path, g_config);
    // This is set from the read alone: a file that was created empty counts as read, and it is
    // then written at exit.
    g_settingsRead = ok;
    // The defaults are applied before g_asRead is taken, so they count as read values. A new empty
    // file, a failed read, or a stored totalBuffers of 0 all lead here.
    if (g_config.totalBuffers == 0) SetConfigDefaults(g_config);
    g_asRead = g_config;
    ClampConfigForRun(g_config);
    g_asClamped = g_config;
    return ok;
}

// A field gets its read bytes back only when the run left it exactly as clamping made it and
// clamping had changed it. Example: a file with totalBuffers 25 runs with 10; if the run kept 10,
// 25 is written; if the user chose 4, 4 is written. A field set in the run to the very value
// clamping gave cannot be told apart, and it also gets the read bytes.
ConfigRecord ConfigForWriting(const ConfigRecord& current) {
    ConfigRecord out = current;
    for (const Field& f : kFields) {
        const bool untouched = std::memcmp(Bytes(current) + f.offset, Bytes(g_asClamped) + f.offset, f.size) == 0;
        const bool clamped = std::memcmp(Bytes(g_asRead) + f.offset, Bytes(g_asClamped) + f.offset, f.size) != 0;
        if (untouched && clamped) std::memcpy(Bytes(out) + f.offset, Bytes(g_asRead) + f.offset, f.size);
    }
    return out;
}

bool SaveSettings(const std::string& path) {
    // The short-circuit means a file that was not read is never opened for writing.
    return g_settingsRead && WriteConfigFile(path, ConfigForWriting(g_config));
}

std::string RecentFile(const ConfigRecord& record, int k) {
    // An index outside 0..4 gives an empty string. An entry with no zero byte is taken as all 260
    // bytes.
    if (k < 0 || k >= kRecentFileCount) return {};
    const char* entry = record.recentFiles[k];
    const void* end = std::memchr(entry, 0, sizeof record.recentFiles[k]);
    return std::string(entry, end ? static_cast<const char*>(end) : entry + sizeof record.recentFiles[k]);
}

bool PushRecentFile(ConfigRecord& record, const std::string& path) {
    // Forwards to the array overload, which works on the five 260-byte entries.
    return PushRecentFile(record.recentFiles, path);
}

bool LoadFolderHistory(const std::string& path, const std::string& defaultFolder) {
    std::array<std::string, kFolderHistoryCount> defaults;
    // All six slots share the one default folder.
    defaults.fill(defaultFolder);
    return LoadFolderHistory(path, defaults);
}

bool LoadFolderHistory(const std::string& path, const std::array<std::string, kFolderHistoryCount>& defaultFolders) {
    // The defaults are set before the file is opened, so every early return leaves the history at
    // its defaults.
    g_defaultFolders = defaultFolders;
    g_lastFolders = defaultFolders;
    InputFile file;
    const FileReadResult opened = file.Open(path);
    // No file yet is a first run; any other failure keeps the file as it is.
    g_historyRead = opened == FileReadResult::Ok || opened == FileReadResult::Missing;
    // A missing file returns true, so SaveFolderHistory will create it. Any other open failure
    // returns false and keeps SaveFolderHistory from replacing the file.
    if (opened != FileReadResult::Ok) return g_historyRead;
    // The six lines, each at most a path and its line end; what follows
    // them is never read.
    const size_t most = kFolderHistoryCount * (PATH_MAX + 2);
    std::vector<uint8_t> head;
    // A failed read leaves every slot at its default and returns false.
    g_historyRead = file.ReadAt(0, most, head);
    const std::string text(head.begin(), head.end());
    // When the file is longer than the read, a last line without '\n' in the buffer may have been
    // cut.
    const bool wholeFile = file.Size() <= most;
    size_t pos = 0;
    // Slots take lines in order; slots with no line left keep their defaults.
    for (auto& folder : g_lastFolders) {
        if (pos >= text.size()) break;
        const size_t end = text.find('\n', pos);
        // A line that goes on past what was read is too long for a folder.
        if (end == std::string::npos && !wholeFile) break;
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        // The line is still consumed, so the next line goes to the next slot. For example,
        // "\n/home/x\n" leaves slot 0 at its default and sets slot 1 to "/home/x/".
        if (line.empty() || line.find('\0') != std::string::npos) continue;
        if (line.back() != '/') line += '/';
        // The length is checked after the slash is added, so a 259-character line without '/'
        // becomes 260 characters and keeps the default.
        if (line.size() <= kMaxPathChars) folder = line;
    }
    return g_historyRead;
}

bool SaveFolderHistory(const std::string& path) {
    if (!g_historyRead) return false;
    std::string text;
    // A folder too long to be kept is not stored cut, which would name
    // another folder: its line stays empty and starts as the default.
    for (const auto& folder : g_lastFolders) text += (folder.size() <= kMaxPathChars ? folder : "") + "\n";
    std::string error;
    return WriteFileAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}
