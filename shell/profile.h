// What differs between the programs that run the main window: the
// stand-alone program and the filter plug-in share the engine, the panels
// and the window, and differ only in what a profile says (titles, settings
// file, install folder, the commands and kinds offered, the splash, the
// layout of a few controls, the exit question, New and Open over the host's
// canvas). The start picture (g_hostPicture) and the hand-over of the result
// are the engine's and the plug-in's own.
#pragma once

#include <QKeyCombination>
#include <cstdint>
#include <span>
#include <string>

#include "descriptor.h"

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

// A control's rectangle in the main window's template (dialog units).
struct DluPlace {
    int x, y, w, h;
};

// The controls of the main window that the profiles place differently.
struct MainLayout {
    DluPlace autoZoom;    // 1063
    DluPlace preview;     // 1064
    DluPlace button1152;  // the 3D button or the apply button
    DluPlace viewSource;  // 1123
    DluPlace generate;    // 1030
};

// What button 1152 is.
enum class Button1152 {
    Preview3D,          // "3D": the 3D preview
    MoveImageToEditor,  // an icon button: hands the image to the host and closes
};

struct ProgramProfile {
    const char* appTitle;          // g_appTitle, the start of every window title
    const char* dialogCaption;     // the caption of the main dialog's template
    const char* configFileName;    // the settings record in the Windows folder
    const char* folderHistoryFileName;
    std::string (*installFolder)();  // ends with '/'
    bool splash;                   // the splash window at start-up
    std::span<const MenuDef> menus;
    std::span<const Accelerator> accelerators;  // keys without a menu item still run
    KindSet kinds;                 // the kinds the engine runs and their layouts
    MainLayout layout;
    Button1152 button1152;
    bool videoRecording;           // Start and Stop Record
    bool askToSaveAtExit;          // the exit path's "Save changes to" question
    // The canvas is the host picture's: start-up takes its size, New keeps
    // it without a dialog, Open keeps it (fitting the style's pictures to it)
    // and Merge does not compare sizes.
    bool hostCanvas;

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
