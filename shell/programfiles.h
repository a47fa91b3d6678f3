// Where the program's files lie: its install folder (the help file), the
// Windows folder (the settings record and the folder history under the
// profile's names) and the style file named on the command line.
#pragma once

#include <string>

extern std::string g_installFolder;    // ends with '/'
extern std::string g_windowsFolder;    // ends with '/'
extern std::string g_commandLineFile;  // empty: none

std::string ConfigFilePath();
// The help file: the install folder + "ve.chm".
std::string HelpFilePath();
std::string FolderHistoryPath();
