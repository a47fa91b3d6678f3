/*
 * Builds the main window from its profile: a menu bar with accelerators, a fixed-size client area
 * with group frames, the features made by the profile's factories, and a status bar. OnInitDialog
 * checks MMX and the screen size, then InitMainWindow sets the globals, loads settings and folder
 * history, allocates the image store with a fallback size and starts every feature. Each command
 * passes through the features in order and then the window's own row, and commands that change the
 * canvas are held grey while a recording locks them. Exiting asks every feature first, then frees
 * everything and writes the settings back.
 */
#include "mainwindow.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>

#include "composite.h"
#include "config.h"
#include "folders.h"
#include "imagestore.h"
#include "messagebox.h"
#include "panelhost.h"
#include "profile.h"
#include "programfiles.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "settings.h"
#include "shellhost.h"
#include "splash.h"
#include "stylestate.h"
#include "system.h"

// Set by InitMainWindow and cleared only by the destructor of the window that set it.
CMainDlg* g_mainWnd = nullptr;

namespace {

// Fixed pixel width of the permanent label at the right of the status bar.
constexpr int kStatusSecondPart = 170;  // width of the status bar's second part

// The window's own commands, after the features' rows.
const CommandRow<CMainDlg> kCommands[] = {
    {cmd::Exit, [](CMainDlg& d) { d.OnCancel(); }},
};

// One icon built from three resource files; QIcon picks the file closest to each requested size.
QIcon WindowIcon() {
    QIcon icon;
    for (const char* name : {"icon128_16", "icon128", "icon128_48"})
        icon.addFile(QString(":/images/%1.png").arg(name));
    return icon;
}

}  // namespace

// ---------------------------------------------------------- construction

StartupChecks& CMainDlg::Checks() {
    // A function-local static, built on the first call and shared by every window; a missing
    // primary screen gives 0x0, which then fails the resolution check.
    static StartupChecks checks{
        [] { return platform::CpuHasMmx(); },
        [] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            return screen ? screen->size() : QSize(0, 0);
        },
    };
    return checks;
}

CMainDlg::CMainDlg(QWidget* parent) : CDialogBase(parent) {
    setWindowTitle(Profile().dialogCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    m_icon = WindowIcon();
    BuildMenu();
    m_client = new QWidget(this);
    m_client->setObjectName("client");
    m_client->installEventFilter(this);
    BuildFrame(m_client);
    // Features are made after the frame exists, so their controls can be placed inside it.
    for (FeatureFactory make : Profile().features) m_features.push_back(make(*this));
    // Buttons are commands by their control id.
    for (QAbstractButton* b : m_client->findChildren<QAbstractButton*>()) {
        const int id = platform::ControlId(b);
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    BuildStatusBar(m_client);

    // The menu sits on top, the client area below it, and the 20-pixel status bar lies along the
    // client area's bottom edge; the window is fixed to menu height plus client height.
    const QRect client = platform::DluRect(0, 0, 521, 336);
    const int menuHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, client.width(), menuHeight);
    m_client->setGeometry(0, menuHeight, client.width(), client.height());
    const int statusHeight = 20;
    m_statusBar->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
    setFixedSize(client.width(), menuHeight + client.height());
    // Moves without a button pressed set the cursor over the view.
    m_client->setMouseTracking(true);
    // The splash window appears while the main window is being created.
    if (Profile().splash) ShowSplash(this);
}

CMainDlg::~CMainDlg() {
    // When an error ended the dialog, KeepError left the release for this point.
    if (m_releasePending) ReleaseAndSave();
    // Only the window registered as g_mainWnd unhooks the error sink and the host.
    if (g_mainWnd == this) {
        platform::SetHandlerErrorSink({});
        SetHost(nullptr);
        g_mainWnd = nullptr;
    }
}

void CMainDlg::BuildFrame(QWidget* c) {
    platform::GroupBox(c, "View Options:", ctl::ViewOptionsGroup, 9, 198, 170, 32);
    platform::GroupBox(c, "Main Options:", -1, 9, 233, 170, 82);
    // Kept so the effect panels, created later in OnInitDialog, are placed in this frame.
    m_panelArea = platform::GroupBox(c, "", ctl::PanelArea, 186, 6, 193, 309);
    platform::GroupBox(c, "", ctl::ScriptGroup, 385, 236, 128, 79);
}

void CMainDlg::BuildStatusBar(QWidget* c) {
    // A child along the client area's bottom edge.
    m_statusBar = new QStatusBar(c);
    m_statusBar->setObjectName("statusbar");
    m_statusBar->setSizeGripEnabled(false);
    m_statusReady = new QLabel(m_statusBar);
    m_statusSecond = new QLabel(m_statusBar);
    m_statusSecond->setFixedWidth(kStatusSecondPart);
    m_statusBar->addWidget(m_statusReady, 1);
    m_statusBar->addPermanentWidget(m_statusSecond);
}

void CMainDlg::BuildMenu() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false);
    for (const MenuDef& def : Profile().menus) {
        QMenu* menu = m_menuBar->addMenu(def.title);
        for (const MenuEntry& item : def.items) {
            // An id of 0 is a separator and -1 is the recent-files submenu; every other id becomes
            // an action reachable through Action(id).
            if (item.id == 0) {
                menu->addSeparator();
            } else if (item.id == -1) {
                m_recentMenu = menu->addMenu(item.caption);
            } else {
                QAction* action = menu->addAction(item.caption);
                const int id = item.id;
                connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
                action->setEnabled(!item.grayed);
                m_actions.insert(id, action);
            }
        }
    }
    for (const Accelerator& acc : Profile().accelerators) {
        // An accelerator reuses the menu action with the same id, so the key and the item run the
        // same command.
        QAction* action = Action(acc.id);
        if (!action) {
            // Keys without a menu item (undo, redo).
            action = new QAction(this);
            const int id = acc.id;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
            addAction(action);
            m_actions.insert(id, action);
        }
        action->setShortcut(QKeySequence(acc.key));
        action->setShortcutContext(Qt::WindowShortcut);
    }
}

// ---------------------------------------------------------------- start-up

bool CMainDlg::OnInitDialog() {
    // Each refusal ends the dialog with Cancel before any settings are loaded.
    if (!Checks().hasMmx()) {
        platform::MessageBox(this, "MultiMedia eXtension has not found.", "Error", platform::MsgIcon::Exclamation);
        EndDialog(platform::kIdCancel);
        return true;
    }
    const QSize screen = Checks().screenSize();
    // For example, 1024x768 passes, while 800x599 fails on its height.
    if (screen.width() < 800 || screen.height() < 600) {
        platform::MessageBox(this, "Sorry, but this program requires at least 800x600 resolution", "Error...",
                             platform::MsgIcon::Exclamation);
        EndDialog(platform::kIdCancel);
        return true;
    }
    setWindowIcon(m_icon);
    // On failure InitMainWindow has already run the cancel path.
    if (!InitMainWindow()) return true;
    CreateEffectPanels(m_client, m_panelArea);
    SetPanelHelpFile(HelpFilePath);
    // Line edits keep only the keys an edit uses; the program's other keys
    // run their commands there too.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(this);
    // The accelerators are installed with the menu, the tool tips with the controls.
    ShowEffectPanel("Blank");
    // Started runs after the effect panels exist, whereas each feature's Start ran earlier inside
    // InitMainWindow.
    for (const std::unique_ptr<Feature>& f : m_features) f->Started();
    return true;
}

bool CMainDlg::InitMainWindow() {
    // Registered first so that handler errors during the rest of the start-up reach KeepError; the
    // host is created once and reused if this runs again.
    g_mainWnd = this;
    platform::SetHandlerErrorSink([this](std::exception_ptr error) { KeepError(error); });
    if (!m_host) m_host = std::make_unique<CShellHost>(*this);
    SetHost(m_host.get());
    g_installFolder = Profile().installFolder();
    g_windowsFolder = platform::WithTrailingSlash(platform::WindowsFolder());
    // Both are read before anything can fail, so the exit path writes back
    // what was read (and nothing that could not be read).
    LoadSettings(ConfigFilePath());
    LoadFolderHistory(FolderHistoryPath(), FirstFolders());

    g_bufferCount = g_config.totalBuffers;
    g_canvasWidth = g_config.initialWidth;
    g_canvasHeight = g_config.initialHeight;
    // A host's picture, imported before the window, is the canvas.
    if (g_hostPicture) {
        g_canvasWidth = g_hostPictureWidth;
        g_canvasHeight = g_hostPictureHeight;
    }

    InitBlendTables();
    // A nonzero result is a failure. With settings of 4000x3000 that fail, the defaults are tried
    // if they differ; when they are equal or also fail, the start is cancelled.
    if (AllocImageStore(g_canvasWidth, g_canvasHeight)) {
        // The host's picture has no other size to fall back to.
        if (g_hostPicture) {
            OnCancel();
            return false;
        }
        // An initial size the store cannot hold would refuse every start:
        // this run takes the default size, and the settings keep theirs.
        ConfigRecord defaults{};
        SetConfigDefaults(defaults);
        const bool other = g_canvasWidth != defaults.initialWidth || g_canvasHeight != defaults.initialHeight;
        if (!other || AllocImageStore(defaults.initialWidth, defaults.initialHeight)) {
            OnCancel();
            return false;
        }
    }

    ResetScriptState();
    ResetRenderState();
    SetStatusText("Ready");
    m_statusSecond->clear();
    RebuildRecentFilesMenu();
    std::fill(std::begin(g_viewBits), std::end(g_viewBits), 0u);
    g_randomGenerator = 1;
    g_defaultSeamless = g_config.initialSeamless != 0;
    SetUntitledStyle();
    platform::SetUntitledCaption(QString::fromStdString(g_appTitle));
    TakeFolderStrings();
    // The seed lies in the range 0 to 32766.
    SetRandomSeed(static_cast<int32_t>(platform::TickCount() % 32767));

    // An empty style in place, as New leaves one; then the features start
    // (the tree is filled, the zoom fits the canvas).
    ReplaceCanvas();
    ReplaceScript(0);
    for (const std::unique_ptr<Feature>& f : m_features) f->Start();
    UpdateData(false);
    return true;
}

void CMainDlg::DoDataExchange(bool save) {
    // Features exchange data in profile order, in both directions.
    for (const std::unique_ptr<Feature>& f : m_features) f->Exchange(save);
}

void CMainDlg::ReplaceCanvas() {
    for (const std::unique_ptr<Feature>& f : m_features) f->CanvasReplaced();
    UpdateData(false);
}

// A first of 0 means a whole new script, so only then is the title rebuilt; the Merge and Batch
// Processing items are re-enabled in every case.
void CMainDlg::ReplaceScript(int32_t first) {
    for (const std::unique_ptr<Feature>& f : m_features) f->ScriptReplaced(first);
    if (first == 0) setWindowTitle(StyleWindowTitle());
    UpdateData(false);
    ShowEffectPanel("Blank");
    EnableBlockedCommands();
}

void CMainDlg::SettingsChanged() {
    for (const std::unique_ptr<Feature>& f : m_features) f->SettingsChanged();
}

bool CMainDlg::AskToSave() {
    // Stops at the first feature that refuses, and the later features are not asked.
    for (const std::unique_ptr<Feature>& f : m_features)
        if (!f->AskToSave()) return false;
    return true;
}

void CMainDlg::RebuildRecentFilesMenu() {
    if (!m_recentMenu) return;
    m_recentMenu->clear();
    // Entries are numbered from &1 and stop at the first empty path; entry k gets the id
    // RecentFirst + k - 1, so the first is "&1 path" with RecentFirst.
    for (int k = 1; k <= kRecentFileCount; ++k) {
        const std::string path = RecentFile(g_config, k - 1);
        if (path.empty()) break;
        QAction* action = m_recentMenu->addAction(QString("&%1 ").arg(k) + QString::fromStdString(path));
        const int id = cmd::RecentFirst + k - 1;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

void CMainDlg::SetMenuChecked(int id, bool checked) {
    if (QAction* action = Action(id)) {
        // Becomes checkable on first use; an id without an action is ignored.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

namespace {
// The commands that a recording keeps grey.
constexpr int kCanvasCommands[] = {cmd::FileNew, cmd::FileOpen, cmd::FileMerge, cmd::BatchProcessing,
                                   cmd::Resample};
bool IsCanvasCommand(int id) {
    // The whole recent-file id range counts, besides the five listed commands.
    if (id >= cmd::RecentFirst && id <= cmd::RecentLast) return true;
    for (int c : kCanvasCommands)
        if (c == id) return true;
    return false;
}
}  // namespace

void CMainDlg::EnableMenuItem(int id, bool enabled) {
    QAction* action = Action(id);
    if (!action) return;
    // While locked, a new state is only remembered, and it is applied at unlock; an
    // EnableBlockedCommands call during a recording therefore takes effect afterwards.
    if (m_canvasLocked && IsCanvasCommand(id)) {
        m_lockedEnabled[id] = enabled;
        return;
    }
    action->setEnabled(enabled);
}

void CMainDlg::LockCanvasCommands(bool locked) {
    // A repeated call with the same state does nothing, so a second lock cannot overwrite the
    // saved states with greyed ones.
    if (locked == m_canvasLocked) return;
    if (locked) {
        for (int id : kCanvasCommands)
            if (QAction* action = Action(id)) {
                m_lockedEnabled[id] = action->isEnabled();
                action->setEnabled(false);
            }
        m_canvasLocked = true;
    } else {
        m_canvasLocked = false;
        for (auto it = m_lockedEnabled.cbegin(); it != m_lockedEnabled.cend(); ++it)
            if (QAction* action = Action(it.key())) action->setEnabled(it.value());
        m_lockedEnabled.clear();
    }
    // Recent-file items are not greyed one by one; the whole submenu is disabled instead.
    if (m_recentMenu) m_recentMenu->setEnabled(!locked);
}

// OnCommand checks this, so a locked recent-file id is dropped even though its own action stays
// enabled.
bool CMainDlg::CommandLocked(int id) const { return m_canvasLocked && IsCanvasCommand(id); }

void CMainDlg::EnableBlockedCommands() {
    EnableMenuItem(cmd::FileMerge, true);
    EnableMenuItem(cmd::BatchProcessing, true);
}

void CMainDlg::SetStatusText(const QString& text) { m_statusReady->setText(text); }

QString CMainDlg::StatusText() const { return m_statusReady->text(); }

void CMainDlg::RepaintWindow() {
    // repaint draws at once rather than queueing, and is skipped while the window is hidden.
    if (isVisible()) repaint();
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Copy, paste, cut, undo, redo and select-all stay with the edit; any other key that
        // matches an accelerator is refused by the edit, so the window's shortcut receives it.
        const bool editKey = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
                             key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
                             key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll);
        if (!editKey)
            for (const Accelerator& acc : Profile().accelerators)
                if (acc.key == key->keyCombination()) {
                    // Not the edit's: the window's shortcut takes it.
                    event->ignore();
                    return true;
                }
    }
    if (watched == m_client) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease: {
                const auto& mouse = *static_cast<QMouseEvent*>(event);
                // Features are asked last-first, and the first that takes the event stops the
                // rest.
                for (auto f = m_features.rbegin(); f != m_features.rend(); ++f)
                    if ((*f)->ClientMouse(mouse)) return true;
                break;
            }
            default:
                break;
        }
    }
    return CDialogBase::eventFilter(watched, event);
}

// OK only saves the controls' data and does not close the window.
void CMainDlg::OnOK() { UpdateData(true); }

// ---------------------------------------------------------------- commands

// Every menu item, accelerator and button by its id, through the rows of the
// profile's features, then the window's own. Ids without a row do nothing.
void CMainDlg::OnCommand(int id) {
    // Ignored once the dialog has ended and for canvas commands under a recording lock.
    if (IsEnded() || CommandLocked(id)) return;
    platform::RunHandler([this, id] {
        for (const std::unique_ptr<Feature>& f : m_features)
            if (f->RunCommand(id)) return;
        RunCommandRow(kCommands, *this, id);
    });
}

// ---------------------------------------------------------------- exit path

void CMainDlg::OnHelpInfo() { OnCommand(cmd::HelpContents); }

void CMainDlg::OnCancel() {
    if (IsEnded()) return;
    // A save that was cancelled or failed keeps the program and the style.
    for (const std::unique_ptr<Feature>& f : m_features)
        if (!f->MayExit()) return;
    ReleaseAndSave();
    EndDialog(platform::kIdCancel);
}

// Skips the features' MayExit questions but frees and saves all the same.
void CMainDlg::ExitWithoutQuestions() {
    if (IsEnded()) return;
    ReleaseAndSave();
    EndDialog(platform::kIdCancel);
}

void CMainDlg::KeepError(std::exception_ptr error) {
    // Only the first error is kept; the dialog ends once, and the release happens in the
    // destructor.
    if (!m_error) m_error = error;
    if (IsEnded()) return;
    m_releasePending = true;
    EndDialog(platform::kIdCancel);
}

// The error is returned once and cleared, so a second call gets null.
std::exception_ptr CMainDlg::TakeError() {
    std::exception_ptr error = m_error;
    m_error = nullptr;
    return error;
}

// The flag is cleared first so the destructor cannot release twice; the settings are written last,
// after the folder history and every feature's Release.
void CMainDlg::ReleaseAndSave() {
    m_releasePending = false;
    DestroyEffectPanels();
    ResetScriptState();
    FreeImageStore();
    SaveFolderHistory(FolderHistoryPath());
    for (const std::unique_ptr<Feature>& f : m_features) f->Release();
    if (m_recentMenu) m_recentMenu->clear();
    SaveSettings(ConfigFilePath());
}
