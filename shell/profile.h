// What differs between the programs that run the main window: the
// stand-alone program and the filter plug-in share the engine, the panels
// and the window, and differ only in what a profile says: titles, settings
// file, install folder, the features (and with them the controls and
// commands), menus and kinds offered, the splash, the place of a few
// controls and the exit question. The two profiles are defined in
// profiles.cpp. The start picture (g_hostPicture) is the engine's, imported
// by the plug-in.
#pragma once

#include <QKeyCombination>
#include <cstdint>
#include <span>
#include <string>

#include "descriptor.h"
#include "feature.h"

struct MenuEntry {
    int id;               // 0 a separator, -1 the Recent Files popup
    const char* caption;
    bool grayed = false;  // disabled until its feature enables it
};

struct MenuDef {
    const char* title;
    std::span<const MenuEntry> items;
};

struct Accelerator {
    int id;
    QKeyCombination key;
};

// A control's rectangle in the main window's template (dialog units).
struct DluPlace {
    int x, y, w, h;
};

// The controls of both programs that the profiles place differently.
struct MainLayout {
    DluPlace autoZoom;    // 1063
    DluPlace preview;     // 1064
    DluPlace viewSource;  // 1123
    DluPlace generate;    // 1030
};

struct ProgramProfile {
    const char* appTitle;          // g_appTitle, the start of every window title
    const char* dialogCaption;     // the caption of the main dialog's template
    const char* configFileName;    // the settings record in the Windows folder
    const char* folderHistoryFileName;
    std::string (*installFolder)();  // ends with '/'
    bool splash;                   // the splash window at start-up
    // The window's features, in the order their controls are made.
    std::span<const FeatureFactory> features;
    std::span<const MenuDef> menus;
    std::span<const Accelerator> accelerators;  // keys without a menu item still run
    KindSet kinds;                 // the kinds the engine runs and their layouts
    MainLayout layout;
    bool askToSaveAtExit;          // the exit path's "Save changes to" question

    // Tree entries and panels.
    bool offersKind(int32_t effectId) const { return KindSetOffers(kinds, effectId); }
};

// The stand-alone program.
extern const ProgramProfile kProgramProfile;
// The filter plug-in's build.
extern const ProgramProfile kPlugInProfile;

// The profile of this run (the program's unless one was installed).
const ProgramProfile& Profile();
// Installs a profile (nullptr restores the program's) and the engine's kind
// set with it. The caller keeps it alive.
void SetProfile(const ProgramProfile* profile);
