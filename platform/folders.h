// Folders of the Windows layout, mapped onto the XDG folders of the user.
//
//   Windows folder   $XDG_CONFIG_HOME/Tobrind/   (or <VE_DRIVE_ROOT>/Windows/)
//   Program Files    $XDG_DATA_HOME/             (or <VE_DRIVE_ROOT>/Program Files/)
//   maker folder     Program Files + "Tobrind/"
//   InstallPath      key InstallPath of the read-only INI file
//                    $XDG_CONFIG_HOME/Tobrind/Velmora v4.7.ini, else the
//                    folder of the running program
//
// Every folder returned ends with '/'. Paths are UTF-8.
#pragma once

#include <string>

namespace platform {

// The Windows folder; created when missing.
std::string WindowsFolder();
// The "Program Files" folder.
std::string ProgramFilesFolder();
// The maker's folder inside "Program Files": the plug-in's install folder,
// where the installer writes the help file and the sample styles.
inline constexpr const char* kMakerFolderName = "Tobrind";
std::string MakerFolder();
// The program's install folder (see above).
std::string InstallFolder();
// The folder that holds the running program.
std::string ProgramFolder();
// The user's home folder, and the user's pictures folder (the home folder
// when there is none).
std::string HomeFolder();
std::string PicturesFolder();
// The INI file that stands for the program's registry key.
std::string RegistryIniPath();

// Appends '/' unless the text already ends with one (empty stays empty).
std::string WithTrailingSlash(std::string folder);

}  // namespace platform
