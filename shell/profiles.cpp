// The two programs' profiles: their features, menus, keys, kinds and the
// places of the controls they put differently.
#include <vector>

#include "batchprocessing.h"
#include "commands.h"
#include "folders.h"
#include "freehandcommands.h"
#include "fullscreenpreview.h"
#include "handover.h"
#include "help.h"
#include "hostnew.h"
#include "imageexport.h"
#include "mainoptions.h"
#include "newimage.h"
#include "options.h"
#include "preview3d.h"
#include "profile.h"
#include "resample.h"
#include "scriptlist.h"
#include "settings.h"
#include "stylefiles.h"
#include "actionrecorder.h"
#include "video.h"
#include "videoplayer.h"
#include "viewcontroller.h"

namespace {

// The features of each program, in the order their controls are made.
constexpr FeatureFactory kProgramFeatures[] = {
    MakeFeature<CViewController>,
    MakeFeature<CFullScreenPreview>,
    MakeFeature<CPreview3D>,
    MakeFeature<CMainOptions>,
    MakeFeature<CScriptListController>,
    MakeFeature<CStyleFileController>,
    MakeFeature<CImageExport>,
    MakeFeature<CHelpLinks>,
    MakeFeature<CBatchProcessing>,
    MakeFeature<CResample>,
    MakeFeature<COptions>,
    MakeFeature<CNewImage>,
    MakeFeature<CFreehandCommands>,
    MakeFeature<CVideoRecorder>,
    MakeFeature<CVideoPlayback>,
    MakeFeature<CActionRecorder>,
};
// Compared with the program, the plug-in has no 3D preview, resample, options, new-image or
// video-recorder features, and adds hand-over, host-new and plug-in options.
constexpr FeatureFactory kPlugInFeatures[] = {
    MakeFeature<CViewController>,
    MakeFeature<CFullScreenPreview>,
    MakeFeature<CHandOver>,
    MakeFeature<CMainOptions>,
    MakeFeature<CScriptListController>,
    MakeFeature<CHostNew>,
    MakeFeature<CStyleFileController>,
    MakeFeature<CImageExport>,
    MakeFeature<CHelpLinks>,
    MakeFeature<CBatchProcessing>,
    MakeFeature<CPlugInOptions>,
    MakeFeature<CFreehandCommands>,
    MakeFeature<CVideoPlayback>,
    MakeFeature<CActionRecorder>,
};

// An id of 0 with a null caption is a separator and −1 is the Recent Files popup; '&' marks the
// mnemonic letter.
constexpr MenuEntry kFileMenu[] = {
    {cmd::FileNew, "&New..."},
    {cmd::FileOpen, "&Open..."},
    {cmd::FileMerge, "&Merge..."},
    {cmd::FileSave, "&Save"},
    {cmd::FileSaveAs, "Save &As..."},
    {0, nullptr},
    {cmd::SaveAsBitmap, "Save As &Bitmap File"},
    {0, nullptr},
    {-1, "Recent &Files"},
    {0, nullptr},
    {cmd::Exit, "E&xit"},
};
// The plug-in reuses the first four entries through first<4>(), so any item put before the
// separator also appears in the plug-in's menu.
constexpr MenuEntry kViewMenu[] = {
    {cmd::FullScreenPreview, "&Full Screen Preview"},
    {cmd::AutoZoom, "&Auto Zoom"},
    {cmd::AutoGenerate, "Auto &Generate"},
    {cmd::FitZoom100, "Fit &Zoom to 100%"},
    {0, nullptr},
    {cmd::Preview3D, "3D Preview"},
};
// Stop Record is the only entry in these menus that starts grayed.
constexpr MenuEntry kAnimationMenu[] = {
    {cmd::StartRecord, "&Start Record to File"},
    {cmd::StopRecord, "S&top Record", true},
    {cmd::PlayFile, "Play File"},
};
constexpr MenuEntry kToolsMenu[] = {
    {cmd::InstantSaving, "Instant Saving"},
    {cmd::CopyImage, "Copy Image to Clipboard"},
    {cmd::BatchProcessing, "Batch Processing"},
    {cmd::Resample, "Resample"},
    {0, nullptr},
    {cmd::Options, "&Options"},
    {cmd::PreviewOptions, "&Preview Options"},
};
constexpr MenuEntry kHelpMenu[] = {
    {cmd::HelpContents, "&Contents"},
    {cmd::WebSite, "&Web Site"},
    {0, nullptr},
    {cmd::TechnicalSupport, "&Technical Support"},
    {0, nullptr},
    {cmd::About, "&About..."},
};
constexpr MenuDef kMenus[] = {
    {"&File", kFileMenu}, {"&View", kViewMenu}, {"&Animation", kAnimationMenu},
    {"&Tools", kToolsMenu}, {"&Help", kHelpMenu},
};

// The plug-in's menu: no 3D preview, no Animation menu, a shorter Tools menu.
// The View menu without its separator and 3D Preview.
constexpr std::span<const MenuEntry> kPlugInViewMenu = std::span(kViewMenu).first<4>();
// Batch Processing and Resample are left out, although the plug-in keeps the batch feature and its
// Ctrl+B key.
constexpr MenuEntry kPlugInToolsMenu[] = {
    {cmd::InstantSaving, "Instant Saving"},
    {cmd::CopyImage, "Copy Image to Clipboard"},
    {0, nullptr},
    {cmd::Options, "&Options"},
    {cmd::PreviewOptions, "&Preview Options"},
};
constexpr MenuDef kPlugInMenus[] = {
    {"&File", kFileMenu}, {"&View", kPlugInViewMenu}, {"&Tools", kPlugInToolsMenu}, {"&Help", kHelpMenu},
};

// The program's keys, and F1 for the help file.
const Accelerator kAccelerators[] = {
    {cmd::Preview3D, Qt::CTRL | Qt::Key_3},         {cmd::PlayFile, Qt::CTRL | Qt::Key_A},
    {cmd::BatchProcessing, Qt::CTRL | Qt::Key_B},   {cmd::CopyImage, Qt::CTRL | Qt::Key_C},
    {cmd::SaveAsBitmap, Qt::CTRL | Qt::Key_E},      {cmd::FitZoom100, Qt::CTRL | Qt::Key_F},
    {cmd::AutoGenerate, Qt::CTRL | Qt::Key_G},      {cmd::FileMerge, Qt::CTRL | Qt::Key_M},
    {cmd::FileNew, Qt::CTRL | Qt::Key_N},           {cmd::FileOpen, Qt::CTRL | Qt::Key_O},
    {cmd::FullScreenPreview, Qt::CTRL | Qt::Key_P}, {cmd::FileSave, Qt::CTRL | Qt::Key_S},
    {cmd::Options, Qt::CTRL | Qt::Key_W},           {cmd::Exit, Qt::ALT | Qt::Key_X},
    {cmd::Redo, Qt::CTRL | Qt::Key_Y},              {cmd::Undo, Qt::CTRL | Qt::Key_Z},
    {cmd::HelpContents, QKeyCombination(Qt::Key_F1)},
};

// The same keys without Ctrl+3 (Ctrl+B and Ctrl+A stay, without menu items).
std::vector<Accelerator> Without(std::span<const Accelerator> keys, int id) {
    // Every entry with the given id is dropped, and the rest keep their order; 17 keys with one
    // Ctrl+3 entry become 16.
    std::vector<Accelerator> out;
    for (const Accelerator& k : keys)
        if (k.id != id) out.push_back(k);
    return out;
}
// This vector is filled during static initialization from kAccelerators, which is defined earlier
// in this file. kPlugInProfile keeps a span into it, so the vector must never be changed.
const std::vector<Accelerator> kPlugInAccelerators = Without(kAccelerators, cmd::Preview3D);

// The program's install folder comes straight from the platform layer.
std::string ProgramInstallFolder() { return platform::InstallFolder(); }

// The maker folder in "Program Files" on the drive of the Windows folder; no
// registry value is read.
std::string PlugInInstallFolder() { return platform::MakerFolder(); }

}  // namespace

// KindSet{} keeps the engine's default kinds; the layout rectangles are in dialog units.
const ProgramProfile kProgramProfile{
    .appTitle = "Velmora",
    .dialogCaption = "Velmora",
    .configFileName = kConfigFileName,
    .folderHistoryFileName = kFolderHistoryFileName,
    .installFolder = ProgramInstallFolder,
    .splash = true,
    .features = kProgramFeatures,
    .menus = kMenus,
    .accelerators = kAccelerators,
    .kinds = KindSet{},
    .layout = {.autoZoom = {14, 210, 47, 13},
               .preview = {64, 210, 42, 13},
               .viewSource = {128, 210, 47, 13},
               .generate = {422, 299, 54, 12}},
    .askToSaveAtExit = true,
};

// The plug-in shows no splash and asks nothing at exit; its kind set turns off sprites and
// connectBufferMask.
const ProgramProfile kPlugInProfile{
    .appTitle = "Velmora Plug-in",
    .dialogCaption = "Velmora Plugin",
    .configFileName = kPlugInConfigFileName,
    .folderHistoryFileName = kPlugInFolderHistoryFileName,
    .installFolder = PlugInInstallFolder,
    .splash = false,
    .features = kPlugInFeatures,
    .menus = kPlugInMenus,
    .accelerators = kPlugInAccelerators,
    .kinds = KindSet{.sprites = false, .connectBufferMask = false},
    .layout = {.autoZoom = {16, 210, 47, 13},
               .preview = {70, 210, 47, 13},
               .viewSource = {124, 210, 47, 13},
               .generate = {398, 299, 49, 12}},
    .askToSaveAtExit = false,
};
