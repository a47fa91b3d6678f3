#include "profile.h"

#include "commands.h"
#include "folders.h"
#include "settings.h"

namespace {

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
constexpr MenuEntry kViewMenu[] = {
    {cmd::FullScreenPreview, "&Full Screen Preview"},
    {cmd::AutoZoom, "&Auto Zoom"},
    {cmd::AutoGenerate, "Auto &Generate"},
    {cmd::FitZoom100, "Fit &Zoom to 100%"},
    {0, nullptr},
    {cmd::Preview3D, "3D Preview"},
};
constexpr MenuEntry kAnimationMenu[] = {
    {cmd::StartRecord, "&Start Record to File"},
    {cmd::StopRecord, "S&top Record"},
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

std::string ProgramInstallFolder() { return platform::InstallFolder(); }

bool EveryKind(int32_t) { return true; }

const ProgramProfile* g_profile = &kProgramProfile;

}  // namespace

const ProgramProfile kProgramProfile{
    "Velmora", kConfigFileName, kFolderHistoryFileName, ProgramInstallFolder, true, kMenus, kAccelerators, EveryKind,
};

const ProgramProfile& Profile() { return *g_profile; }

void SetProfile(const ProgramProfile* profile) { g_profile = profile ? profile : &kProgramProfile; }
