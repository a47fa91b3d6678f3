// Where the program's files lie: its install folder (the help file), the
// Windows folder (the settings record and the folder history under the
// profile's names) and the style file named on the command line.
#pragma once

#include <array>
#include <string>

#include "settings.h"

extern std::string g_installFolder;    // ends with '/'
extern std::string g_windowsFolder;    // ends with '/'
extern std::string g_commandLineFile;  // empty: none

std::string ConfigFilePath();
// The help file: the install folder + "ve.chm".
std::string HelpFilePath();
std::string FolderHistoryPath();
// Where each file dialog starts before one of its kind has been used: the
// style dialogs in the install folder that holds the sample styles (not the
// program's own folder, which holds none), else in the home folder; the
// picture dialogs in the user's pictures folder; the video dialogs in the
// home folder.
std::array<std::string, kFolderHistoryCount> FirstFolders();
