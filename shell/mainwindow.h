// The main window: the effects tree, the script list, the panel area, the
// 258 x 258 view with its zoom controls, the status bar and the menu.
//
// CMainDlg builds the menu, the group boxes and the status bar from the
// profile, makes the profile's features (feature.h), which place the other
// controls, and runs the start-up and the exit path. It is the features'
// window port (windowport.h): every command goes through the features' rows,
// and a replaced canvas or script or a change of the settings runs every
// feature's hook. Every control is a child of Client() placed in dialog
// units, with objectName "id<N>".
#pragma once

#include <QHash>
#include <QIcon>
#include <QSize>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "dialog.h"
#include "feature.h"
#include "windowport.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class CShellHost;

// Start-up checks, replaceable by tests.
struct StartupChecks {
    std::function<bool()> hasMmx;
    std::function<QSize()> screenSize;
};

class CMainDlg : public platform::CDialogBase, public WindowPort {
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
    // The exit path without its questions (a termination signal): nothing is
    // saved that the user was to be asked about; the rest runs as on Exit.
    void ExitWithoutQuestions();
    // F1 where no accelerator takes it: Help > Contents.
    void OnHelpInfo() override;
    // Every menu command, accelerator and button click, by id.
    void OnCommand(int id);
    // A command that a recording keeps grey.
    bool CommandLocked(int id) const;
    // What a handler of the window throws ends the modal loop, without a
    // question, and is kept for the one who ran the window (TakeError):
    // nothing is thrown through Qt's event loop. Handlers that are still
    // running keep a whole state; the exit path's releases and the settings
    // follow when the window is destroyed.
    void KeepError(std::exception_ptr error);
    // What a command threw, once (null when nothing was thrown).
    std::exception_ptr TakeError();

    // The feature of this class, or null when the profile has none.
    template <class F>
    F* FindFeature() const {
        for (const std::unique_ptr<Feature>& f : m_features)
            if (auto* found = dynamic_cast<F*>(f.get())) return found;
        return nullptr;
    }

    QAction* Action(int id) const { return m_actions.value(id); }
    QMenu* RecentFilesMenu() const { return m_recentMenu; }

    // The window port.
    platform::CDialogBase& Window() override { return *this; }
    QWidget* Client() override { return m_client; }
    QWidget* Client() const { return m_client; }
    void SetStatusText(const QString& text) override;
    QString StatusText() const override;
    void SetMenuChecked(int id, bool checked) override;
    void EnableMenuItem(int id, bool enabled) override;
    void EnableBlockedCommands() override;
    void LockCanvasCommands(bool locked) override;
    void RebuildRecentFilesMenu() override;
    void RepaintWindow() override;
    void ReplaceCanvas() override;
    void ReplaceScript(int32_t first) override;
    void SettingsChanged() override;
    bool AskToSave() override;
    HostParts& ForHost() override { return m_hostParts; }
    void Exit() override { OnCancel(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The group boxes every other control lies over.
    void BuildFrame(QWidget* client);
    void BuildStatusBar(QWidget* client);
    void BuildMenu();
    // The exit path after its question: panels, records, planes, folders,
    // the features' releases, menu, settings.
    void ReleaseAndSave();

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    QMenu* m_recentMenu = nullptr;
    QHash<int, QAction*> m_actions;
    HostParts m_hostParts;  // outlives the features, which empty their parts
    std::vector<std::unique_ptr<Feature>> m_features;
    std::unique_ptr<CShellHost> m_host;
    QIcon m_icon;
    std::exception_ptr m_error;
    bool m_releasePending = false;  // ended by an error, not yet released
    bool m_canvasLocked = false;    // a video records
    QHash<int, bool> m_lockedEnabled;  // what the locked commands would show

    QGroupBox* m_panelArea = nullptr;  // the panels' parent
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusReady = nullptr;   // status bar part 1
    QLabel* m_statusSecond = nullptr;  // status bar part 2
};

// The one main window while it exists.
extern CMainDlg* g_mainWnd;
