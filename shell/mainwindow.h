// The main window: the effects tree, the script list, the panel area, the
// 258 x 258 view with its zoom controls, the status bar and the menu.
//
// mainwindow.cpp builds the window, runs its start-up and its exit path and
// dispatches every command (OnCommand). The handlers live beside it:
//   mainwindow_script.cpp  script editing (tree, Add, Cancel, State, Remove,
//                          Copy, Paste, list selection, seamless boxes, drag)
//   mainwindow_view.cpp    zoom, Auto Zoom, panning, view source, Generate,
//                          Auto Generate, New, clipboard, launchers, help, undo
//   mainwindow_file.cpp    style files: Open, Merge, Save, Save As, recent files
//   mainwindow_media.cpp   image export, instant saving, video, the recorder
// Every control is a child of Client() placed from the template in dialog
// units, with objectName "id<N>".
#pragma once

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "dialog.h"
#include "record.h"
#include "script.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class CMainDlg;
class CShellHost;

// Commands of menu 129 and accelerator table 163.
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

// Control ids of template 102.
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
    Preview3D = 1152,
};
}  // namespace ctl

// The view: shows g_viewBits at client (12, 24). Painting first runs the
// render pass's display-only step, so the view always shows the current
// zoom, pan and source.
class CViewWidget : public QWidget {
public:
    explicit CViewWidget(QWidget* parent);
    // Shows g_viewBits now, as the render pass left them.
    void Present();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_painting = false;
    bool m_presenting = false;
};

// Start-up checks, replaceable by tests.
struct StartupChecks {
    std::function<bool()> hasMmx;
    std::function<QSize()> screenSize;
};

class CMainDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    static StartupChecks& Checks();

    // --- window, start-up and exit (mainwindow.cpp) ---
    bool OnInitDialog() override;
    // False when start-up ended the window (the image store failed).
    bool InitMainWindow();
    void DoDataExchange(bool save) override;
    // Enter: takes the controls' values, never closes the window.
    void OnOK() override;
    // The exit path (Esc, close box, File > Exit, a second copy's request).
    void OnCancel() override;
    // Every menu command, accelerator and button click, by id.
    void OnCommand(int id);
    void OnRemarkChanged();
    void OnExit();

    QWidget* Client() const { return m_client; }
    CViewWidget* View() const { return m_view; }
    QAction* Action(int id) const { return m_actions.value(id); }
    void SetMenuChecked(int id, bool checked);
    void EnableMenuItem(int id, bool enabled);
    // Recent Files popup from the recent-files list of g_config.
    void RebuildRecentFilesMenu();
    QMenu* RecentFilesMenu() const { return m_recentMenu; }
    void SetStatusText(const QString& text);
    QString StatusText() const;
    // Window title g_appTitle + " - " + g_stylePath.
    void UpdateTitle();
    // Redraws the whole window at once.
    void RepaintWindow();
    // The texts of the five exchanged controls from the canvas and settings.
    void SetSizeTexts();
    void SetSeamlessText();

    // --- script editing (mainwindow_script.cpp) ---
    void ConnectScriptSignals();
    void OnEffectsTreeSelChanged();
    void OnAddEffect();
    void OnCancelEffect();
    void OnToggleEffectState();
    void OnRemoveEffect();
    void OnCopyEffect();
    void OnPasteEffect();
    void OnScriptItemChanged();
    void OnBeginDrag();
    void MoveScriptEntry();

    // --- view and window commands (mainwindow_view.cpp) ---
    void ConnectViewSignals();
    void OnHScroll(int action);
    void OnAutoZoom();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoom100();
    // Mouse in the client area (client coordinates); true when handled.
    bool OnLButtonDown(QMouseEvent* event);
    bool OnMouseMove(QMouseEvent* event);
    bool OnLButtonUp(QMouseEvent* event);
    void OnViewSourceChanged();
    void OnAutoGenerate(bool fromMenu);
    void OnGenerate();
    void OnFileNew();
    void OnCopyImage();
    void OnResample();
    void ResetToBlank();
    void OnBatchProcessing();
    void OnPreview();
    void On3DPreview();
    void OnOptions();
    void OnPreviewOptions();
    void OnHelpContents();
    void OnWebSite();
    void OnTechnicalSupport();
    void OnAbout();
    void OnUndo();
    void OnRedo();

    // --- style files (mainwindow_file.cpp) ---
    void OnFileOpen();
    void OnFileMerge();
    // False when the style was not written (the name was not given, or the
    // write failed): a command that saves first then stops.
    bool OnFileSave();
    bool OnFileSaveAs();

    // --- export, video, recorder (mainwindow_media.cpp) ---
    void OnSaveAsBitmap();
    void OnInstantSaving();
    void OnStartRecord();
    void OnStopRecord();
    void OnPlayFile();
    void OnRecorder(int id);
    void OnTutorial(int id);

    // --- members, in the template's roles ---
    QFont m_boldListFont;
    int m_viewOriginX = 12;
    int m_viewOriginY = 24;
    QToolButton* m_zoom100Button = nullptr;   // 1083
    QToolButton* m_zoomInButton = nullptr;    // 1081
    QToolButton* m_zoomOutButton = nullptr;   // 1082
    QScrollBar* m_zoomBar = nullptr;          // 1050
    QCheckBox* m_autoGenerateCheck = nullptr; // 1034
    QTreeWidget* m_effectsTree = nullptr;     // 1012
    QString m_widthText, m_heightText, m_zoomText, m_remarkText, m_seamlessText;
    QIcon m_icon;

    // Drag state of the script list.
    int m_dragRow = -1;
    bool m_dragging = false;
    int m_dropRow = -1;
    QWidget* m_dropWindow = nullptr;
    QPoint m_dropPoint;

    QLabel* m_widthLabel = nullptr;       // 1032
    QLabel* m_heightLabel = nullptr;      // 1033
    QLabel* m_zoomLabel = nullptr;        // 1036
    QLineEdit* m_remarkEdit = nullptr;    // 1045
    QLabel* m_seamlessLabel = nullptr;    // 1078
    QPushButton* m_addButton = nullptr;       // 1022
    QPushButton* m_cancelButton = nullptr;    // 1031
    QPushButton* m_stateButton = nullptr;     // 1035
    QPushButton* m_removeButton = nullptr;    // 1023
    QPushButton* m_copyButton = nullptr;      // 1024
    QPushButton* m_pasteButton = nullptr;     // 1037
    QPushButton* m_generateButton = nullptr;  // 1030
    QPushButton* m_autoZoomButton = nullptr;  // 1063
    QPushButton* m_previewButton = nullptr;   // 1064
    QPushButton* m_preview3DButton = nullptr; // 1152
    QPushButton* m_recordButton = nullptr;    // 1089, hidden
    QPushButton* m_playButton = nullptr;      // 1090, hidden
    QGroupBox* m_panelArea = nullptr;         // 1001, the panels' parent
    QLabel* m_statusReady = nullptr;          // status bar part 1
    QLabel* m_statusSecond = nullptr;         // status bar part 2

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void BuildEffectsTree();
    void AddToolTips();
    void FreeScript();

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    CViewWidget* m_view = nullptr;
    QMenu* m_recentMenu = nullptr;
    QHash<int, QAction*> m_actions;
    CShellHost* m_host = nullptr;
};

// The one main window while it exists.
extern CMainDlg* g_mainWnd;
// Controls the program addresses through globals.
extern QListWidget* g_scriptList;      // 1013
extern QComboBox* g_viewSourceCombo;   // 1123
extern QProgressBar* g_progressBar;    // 1040
extern QStatusBar* g_statusBar;
extern QMenuBar* g_mainMenu;
// Icons of the script list and the tree: index category - 1, 6 disabled.
extern QList<QIcon> g_scriptImageList;
extern QList<QIcon> g_treeImageList;

extern std::string g_installFolder;   // ends with '/'
extern std::string g_windowsFolder;   // ends with '/'
extern std::string g_commandLineFile;
extern uint8_t g_defaultSeamless;

// Script editing state: g_pendingEffect, g_shownRow, g_copiedRecord, ... (script.h).

// View state (defined in mainwindow_view.cpp).
extern uint8_t g_viewPanning;
extern int32_t g_panAnchorX;
extern int32_t g_panAnchorY;

// Style file state (defined in mainwindow_file.cpp).
extern std::string g_appTitle;
extern std::string g_stylePath;
extern std::string g_styleName;
extern std::string g_typeText;
extern int32_t g_recentPick;
extern uint8_t g_mergeMode;

// Path of the settings file and of the folder history in the Windows folder.
std::string ConfigFilePath();
std::string FolderHistoryPath();
