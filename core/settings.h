// The settings record's file and the folder history.
//
// Start-up reads the 3804-byte record from the Windows folder into g_config
// (bytes the file does not hold stay zero), applies the first-run defaults
// when totalBuffers is 0, and brings values that only a damaged or hand-made
// file can carry into their ranges for the run. The exit path writes the
// record back through a temporary file renamed into place; a value that was
// corrected at start-up and not changed since is written as it was read, so
// the file never changes behind the user's back.
//
// The folder history (six last-used folders of the file dialogs) lives in a
// small text file beside the record, one folder a line.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "config.h"

constexpr const char* kConfigFileName = "velmora47config.cfg";
constexpr const char* kFolderHistoryFileName = "velmora47folders.txt";
// The plug-in's build keeps its own settings and folders.
constexpr const char* kPlugInConfigFileName = "velmoraplugin41config.cfg";
constexpr const char* kPlugInFolderHistoryFileName = "velmoraplugin41folders.txt";
constexpr size_t kConfigBytes = sizeof(ConfigRecord);
constexpr int kRecentFileCount = 5;
constexpr size_t kMaxPathChars = 259;

// Reads up to 3804 bytes of the file into record, the rest zero; creates an
// empty file when it is missing and never truncates one. False when the file
// can be neither read nor created (record is then all zero).
[[nodiscard]] bool ReadConfigFile(const std::string& path, ConfigRecord& record);
// The first-run defaults; recentFiles, the reserved bytes and
// batchOutputFolder keep what they hold.
void SetConfigDefaults(ConfigRecord& record);
// Brings every ranged field into its range and ends every text field with a
// zero; in-range values stay as they are. Returns the number of fields changed.
int ClampConfigForRun(ConfigRecord& record);
// Writes the 3804 bytes through a temporary file renamed into place.
[[nodiscard]] bool WriteConfigFile(const std::string& path, const ConfigRecord& record);

// Start-up and exit on g_config: LoadSettings reads, defaults and clamps;
// SaveSettings writes what the run holds, with the values that were clamped
// and then left alone restored to what the file held. A file that could not
// be read (the run then has the defaults) is never written: SaveSettings
// returns false without touching it.
bool LoadSettings(const std::string& path);
bool SaveSettings(const std::string& path);
// The record SaveSettings writes for the current g_config.
ConfigRecord ConfigForWriting(const ConfigRecord& current);

// Puts path at the head of the recent files: an entry equal to it (exact,
// case-sensitive) is taken out of its place, otherwise the fifth is dropped.
// A path longer than an entry holds (259 bytes) is kept out of the list,
// which then stays as it was (false): cut, it would name another file.
bool PushRecentFile(ConfigRecord& record, const std::string& path);
// Entry k (0-based) of the recent files as text (up to its zero or its end).
std::string RecentFile(const ConfigRecord& record, int k);

// The six last-used folders: style, spare, export, image, video, batch.
constexpr int kFolderHistoryCount = 6;
extern std::array<std::string, kFolderHistoryCount> g_lastFolders;
enum FolderSlot { kStyleFolder, kSpareFolder, kExportFolder, kImageFolder, kAviFolder, kBatchFolder };
// The folder strings the dialogs start in, set from g_lastFolders at start-up.
extern std::string g_styleFolder, g_spareFolder, g_exportFolder, g_imageFolder, g_aviFolder, g_batchFolder;
// Sets the six folder strings from g_lastFolders.
void TakeFolderStrings();
// A dialog that used folder k closed with a file chosen in folder: both its
// string and g_lastFolders[k] take the folder (with a trailing '/').
void RememberFolder(FolderSlot k, const std::string& folder);
// The folder a dialog of slot k starts in: its folder string while that is a
// folder that can be read, else its default folder of the last
// LoadFolderHistory. The history keeps what it holds.
std::string DialogFolder(FolderSlot k);

// Reads the folder history; an entry that is missing, empty or longer than
// 259 characters starts as defaultFolder. Every folder ends with '/'. False
// when the file exists but cannot be read, or is no regular file;
// SaveFolderHistory then, and before any LoadFolderHistory, writes nothing
// and returns false. A folder longer than 259 characters is saved as an
// empty entry, never cut.
bool LoadFolderHistory(const std::string& path, const std::string& defaultFolder);
// The same with a default folder of each entry's own.
bool LoadFolderHistory(const std::string& path, const std::array<std::string, kFolderHistoryCount>& defaultFolders);
bool SaveFolderHistory(const std::string& path);

