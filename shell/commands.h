// The main window's command ids (menu items and accelerators) and control
// ids (buttons and the other controls of its layout). A button's command is
// its control id.
#pragma once

namespace cmd {
enum : int {
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    FileSaveAs = 32777,
    SaveAsBitmap = 32778,
    Exit = 32779,
    HelpContents = 32780,
    WebSite = 32781,
    About = 32783,
    TutorialFirst = 32784,
    FullScreenPreview = 32785,
    AutoZoom = 32787,
    FitZoom100 = 32788,
    AutoGenerate = 32789,
    StartRecord = 32790,
    StopRecord = 32791,
    Options = 32792,
    FileMerge = 32794,
    Tutorial2 = 32795,
    Tutorial3 = 32798,
    Tutorial4 = 32799,
    Undo = 32844,
    Redo = 32845,
    TechnicalSupport = 32846,
    InstantSaving = 32850,
    BatchProcessing = 32851,
    RecentFirst = 32855,  // recent file k (1..) is RecentFirst + k - 1
    RecentLast = 32863,
    PlayFile = 32866,
    CopyImage = 32869,
    PreviewOptions = 32870,
    Resample = 32871,
    Preview3D = 32872,
};
}  // namespace cmd

namespace ctl {
enum : int {
    PanelArea = 1001,
    EffectsTree = 1012,
    ScriptList = 1013,
    ViewOptionsGroup = 1015,
    ScriptGroup = 1017,
    Add = 1022,
    Remove = 1023,
    Copy = 1024,
    Generate = 1030,
    Cancel = 1031,
    WidthText = 1032,
    HeightText = 1033,
    AutoGenerate = 1034,
    State = 1035,
    ZoomText = 1036,
    Paste = 1037,
    Progress = 1040,
    Remark = 1045,
    ZoomBar = 1050,
    AutoZoom = 1063,
    Preview = 1064,
    SeamlessText = 1078,
    ZoomIn = 1081,
    ZoomOut = 1082,
    Zoom100 = 1083,
    Record = 1089,
    Play = 1090,
    ViewSource = 1123,
    EffectsLabel = 1145,
    Preview3D = 1152,          // the 3D button, or in the plug-in's build
    MoveImageToEditor = 1152,  // the apply button in its place
};
}  // namespace ctl
