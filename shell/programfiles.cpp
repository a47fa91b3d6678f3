#include "programfiles.h"

#include "profile.h"

std::string g_installFolder;
std::string g_windowsFolder;
std::string g_commandLineFile;

std::string ConfigFilePath() { return g_windowsFolder + Profile().configFileName; }
std::string HelpFilePath() { return g_installFolder + "ve.chm"; }
std::string FolderHistoryPath() { return g_windowsFolder + Profile().folderHistoryFileName; }
