/*
 * Builds the paths of the program's files from the install and Windows folders, and the first
 * folder of each file dialog from the platform's home and pictures folders.
 */
#include "programfiles.h"

#include "folders.h"
#include "profile.h"

std::string g_installFolder;
std::string g_windowsFolder;
std::string g_commandLineFile;

std::string ConfigFilePath() { return g_windowsFolder + Profile().configFileName; }
std::string HelpFilePath() { return g_installFolder + "ve.chm"; }
std::string FolderHistoryPath() { return g_windowsFolder + Profile().folderHistoryFileName; }

std::array<std::string, kFolderHistoryCount> FirstFolders() {
    const std::string home = platform::HomeFolder(), pictures = platform::PicturesFolder();
    // Style dialogs start in the install folder only when it differs from the program's own
    // folder; otherwise they start in the home folder.
    const std::string styles = g_installFolder != platform::ProgramFolder() ? g_installFolder : home;
    std::array<std::string, kFolderHistoryCount> folders;
    folders[kStyleFolder] = folders[kSpareFolder] = styles;
    folders[kExportFolder] = folders[kImageFolder] = folders[kBatchFolder] = pictures;
    folders[kAviFolder] = home;
    return folders;
}
