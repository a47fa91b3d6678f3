// The main window: the effects tree, the script list, the panel area, the
// 258 x 258 view with its zoom controls, the status bar and the menu.
//
// CMainDlg builds the window from the profile, runs its start-up and its
// exit path, keeps the exchanged texts and dispatches every command through
// one table (mainwindow_commands.cpp). Three controllers hold the rest:
//   CScriptListController  the tree, the script list and its buttons (scriptlist.h)
//   CViewController        the view, zoom, panning and view source (viewcontroller.h)
//   CStyleFileController   Open, Merge, Save, Save As, the save question (stylefiles.h)
// Every control is a child of Client() placed in dialog units, with
// objectName "id<N>".
#pragma once

#include <QHash>
#include <QIcon>
#include <QSize>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "commands.h"
#include "dialog.h"
#include "scriptlist.h"
#include "stylefiles.h"
#include "viewcontroller.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;
class CShellHost;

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
    // What a handler of the window throws ends the modal loop, without a
    // question, and is kept for the one who ran the window (TakeError):
    // nothing is thrown through Qt's event loop. Handlers that are still
    // running keep a whole state; the exit path's releases and the settings
    // follow when the window is destroyed.
    void KeepError(std::exception_ptr error);
    // What a command threw, once (null when nothing was thrown).
    std::exception_ptr TakeError();

    // The apply button (button 1152 of the plug-in's build): hands the image
    // over while the store still stands, then closes through the exit path.
    void OnMoveImageToEditor();
    // What the apply button calls first; true when the image was handed over.
    void SetHandOver(std::function<bool()> handOver) { m_handOver = std::move(handOver); }
    // File > New: an empty style (over the host's picture where the canvas
    // is the host's).
    void OnFileNew();

    CScriptListController& Script() { return m_script; }
    CViewController& View() { return m_viewController; }
    CStyleFileController& Styles() { return m_styles; }

    QWidget* Client() const { return m_client; }
    QAction* Action(int id) const { return m_actions.value(id); }
    void SetMenuChecked(int id, bool checked);
    void EnableMenuItem(int id, bool enabled);
    // Merge and Batch Processing again, once nothing is pending.
    void EnableBlockedCommands();
    // Recent Files popup from the recent-files list of g_config.
    void RebuildRecentFilesMenu();
    QMenu* RecentFilesMenu() const { return m_recentMenu; }
    void SetStatusText(const QString& text);
    QString StatusText() const;
    // Redraws the whole window at once.
    void RepaintWindow();
    // The exchanged texts from the canvas and the style (shown by UpdateData(false)).
    void SetSizeTexts();
    void SetSeamlessText();
    void SetRemarkText(const QString& text) { m_remarkText = text; }
    const QString& RemarkText() const { return m_remarkText; }

    // The commands the controllers do not own (mainwindow_commands.cpp).
    void OnAutoGenerate(bool fromMenu);
    void OnGenerate();
    void OnCopyImage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildButton1152(QWidget* client);
    void BuildMenu();
    void AddToolTips();
    // The exit path after its question: panels, records, planes, folders,
    // menu, settings.
    void ReleaseAndSave();
    void OnRemarkChanged();

    CScriptListController m_script{*this};
    CViewController m_viewController{*this};
    CStyleFileController m_styles{*this};

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    QMenu* m_recentMenu = nullptr;
    QHash<int, QAction*> m_actions;
    std::unique_ptr<CShellHost> m_host;
    QIcon m_icon;
    std::function<bool()> m_handOver;
    std::exception_ptr m_error;
    bool m_releasePending = false;  // ended by an error, not yet released

    QGroupBox* m_panelArea = nullptr;  // the panels' parent
    QLabel* m_widthLabel = nullptr;
    QLabel* m_heightLabel = nullptr;
    QLabel* m_seamlessLabel = nullptr;
    QLineEdit* m_remarkEdit = nullptr;
    QCheckBox* m_autoGenerateCheck = nullptr;
    QLabel* m_statusReady = nullptr;   // status bar part 1
    QLabel* m_statusSecond = nullptr;  // status bar part 2
    QString m_widthText, m_heightText, m_remarkText, m_seamlessText;
};

// The one main window while it exists.
extern CMainDlg* g_mainWnd;
// Controls the program addresses through globals.
extern QProgressBar* g_progressBar;
extern QStatusBar* g_statusBar;
extern QMenuBar* g_mainMenu;

extern std::string g_installFolder;   // ends with '/'
extern std::string g_windowsFolder;   // ends with '/'
extern std::string g_commandLineFile;
extern uint8_t g_defaultSeamless;

// Path of the settings file and of the folder history in the Windows folder.
std::string ConfigFilePath();
std::string FolderHistoryPath();
