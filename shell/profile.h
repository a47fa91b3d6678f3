// What differs between the programs that run the main window: the
// stand-alone program and the filter plug-in share the engine, the panels
// and the window, and differ only in what a profile says (titles, settings
// file, install folder, the commands and kinds offered, the splash). The
// start picture (g_hostPicture) and the hand-over of the result are the
// engine's and the plug-in's own.
#pragma once

#include <QKeyCombination>
#include <cstdint>
#include <span>
#include <string>

struct MenuEntry {
    int id;               // 0 a separator, -1 the Recent Files popup
    const char* caption;
};

struct MenuDef {
    const char* title;
    std::span<const MenuEntry> items;
};

struct Accelerator {
    int id;
    QKeyCombination key;
};

struct ProgramProfile {
    const char* appTitle;          // g_appTitle, the start of every window title
    const char* configFileName;    // the settings record in the Windows folder
    const char* folderHistoryFileName;
    std::string (*installFolder)();  // ends with '/'
    bool splash;                   // the splash window at start-up
    std::span<const MenuDef> menus;
    std::span<const Accelerator> accelerators;  // keys without a menu item still run
    bool (*offersKind)(int32_t effectId);       // tree entries and panels
};

// The stand-alone program.
extern const ProgramProfile kProgramProfile;

// The profile of this run (the program's unless one was installed).
const ProgramProfile& Profile();
// Installs a profile (nullptr restores the program's). The caller keeps it alive.
void SetProfile(const ProgramProfile* profile);
