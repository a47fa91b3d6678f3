#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

#include "composite.h"
#include "config.h"
#include "folders.h"
#include "imagestore.h"
#include "messagebox.h"
#include "panelhost.h"
#include "profile.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "settings.h"
#include "shellhost.h"
#include "splash.h"
#include "system.h"

CMainDlg* g_mainWnd = nullptr;
QProgressBar* g_progressBar = nullptr;
QStatusBar* g_statusBar = nullptr;
QMenuBar* g_mainMenu = nullptr;
std::string g_installFolder;
std::string g_windowsFolder;
uint8_t g_defaultSeamless = 1;

namespace {

constexpr int kStatusSecondPart = 170;  // width of the status bar's second part

QIcon WindowIcon() {
    QIcon icon;
    for (const char* name : {"icon128_16", "icon128", "icon128_48"})
        icon.addFile(QString(":/images/%1.png").arg(name));
    return icon;
}

struct ToolTip {
    int id;
    const char* text;
};

const ToolTip kToolTips[] = {
    {ctl::ScriptList, "Script Window"},
    {ctl::EffectsTree, "Effects Window"},
    {ctl::Add, "Add Effect to Script Window"},
    {ctl::Cancel, "Cancel Effect"},
    {ctl::State, "Enable/Disable Effect"},
    {ctl::Remove, "Remove Effect From Script Window"},
    {ctl::Generate, "Generate Image"},
    {ctl::Copy, "Copy Effect to Clipboard"},
    {ctl::Paste, "Paste Effect From Clipboard"},
    {ctl::ViewSource, "Select Image or Buffer to View Area"},
    {ctl::Preview, "Fullscreen Preview of Image"},
    {ctl::AutoZoom, "Set Optimal Zoom Ratio"},
    {ctl::ZoomIn, "Increase Twice Zoom Ratio"},
    {ctl::ZoomOut, "Reduce Twice Zoom Ratio"},
    {ctl::Zoom100, "Fit Zoom Ratio to 100%"},
};

// Button 1152's tip follows what the button is.
const char* Button1152Tip() {
    return Profile().button1152 == Button1152::MoveImageToEditor ? "Move Image to Graphic Editor" : "3D Preview";
}

}  // namespace

std::string ConfigFilePath() { return g_windowsFolder + Profile().configFileName; }
std::string FolderHistoryPath() { return g_windowsFolder + Profile().folderHistoryFileName; }

// ---------------------------------------------------------- construction

StartupChecks& CMainDlg::Checks() {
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
    BuildControls();
    const QRect client = platform::DluRect(0, 0, 521, 336);
    const int menuHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, client.width(), menuHeight);
    m_client->setGeometry(0, menuHeight, client.width(), client.height());
    const int statusHeight = 20;
    g_statusBar->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
    setFixedSize(client.width(), menuHeight + client.height());
    // Moves without a button pressed set the cursor over the view.
    m_client->setMouseTracking(true);
    // The splash window appears while the main window is being created.
    if (Profile().splash) ShowSplash(this);
}

CMainDlg::~CMainDlg() {
    if (m_releasePending) ReleaseAndSave();
    if (g_mainWnd == this) {
        platform::SetHandlerErrorSink({});
        SetHost(nullptr);
        g_mainWnd = nullptr;
        g_scriptList = nullptr;
        g_viewSourceCombo = nullptr;
        g_progressBar = nullptr;
        g_statusBar = nullptr;
        g_mainMenu = nullptr;
    }
}

void CMainDlg::BuildControls() {
    m_client = new QWidget(this);
    m_client->setObjectName("client");
    m_client->installEventFilter(this);
    QWidget* c = m_client;

    // Group boxes first: every other control lies over them.
    platform::GroupBox(c, "View Options:", ctl::ViewOptionsGroup, 9, 198, 170, 32);
    platform::GroupBox(c, "Main Options:", -1, 9, 233, 170, 82);
    m_panelArea = platform::GroupBox(c, "", ctl::PanelArea, 186, 6, 193, 309);
    platform::GroupBox(c, "", ctl::ScriptGroup, 385, 236, 128, 79);

    const MainLayout& layout = Profile().layout;
    m_viewController.Build(c);
    const DluPlace& zoom = layout.autoZoom;
    platform::PushButton(c, "Auto &Zoom", ctl::AutoZoom, zoom.x, zoom.y, zoom.w, zoom.h);
    const DluPlace& preview = layout.preview;
    platform::PushButton(c, "Pre&view", ctl::Preview, preview.x, preview.y, preview.w, preview.h);
    BuildButton1152(c);

    platform::StaticText(c, "Width:", -1, 17, 251, 24, 8);
    platform::StaticText(c, "Height:", -1, 17, 264, 24, 8);
    m_widthLabel = platform::ValueText(c, ctl::WidthText, 43, 251, 25, 10, true);
    m_heightLabel = platform::ValueText(c, ctl::HeightText, 43, 264, 25, 10, true);
    platform::StaticText(c, "Pixels", -1, 73, 251, 24, 8);
    platform::StaticText(c, "Pixels", -1, 73, 265, 24, 8);
    platform::StaticText(c, "Seamless:", -1, 102, 251, 33, 8);
    m_seamlessLabel = platform::ValueText(c, ctl::SeamlessText, 140, 251, 23, 10, false);
    m_autoGenerateCheck =
        platform::PlaceControl(new QCheckBox("A&uto Generate", c), ctl::AutoGenerate, 102, 265, 62, 8);
    platform::StaticText(c, "Author's Remark:", -1, 17, 280, 55, 8);
    m_remarkEdit = platform::PlaceControl(new QLineEdit(c), ctl::Remark, 17, 292, 152, 12);
    platform::PushButton(c, "R&ec", ctl::Record, 106, 278, 30, 12)->hide();
    platform::PushButton(c, "Play", ctl::Play, 140, 278, 30, 12)->hide();

    m_script.Build(c);
    g_progressBar = platform::PlaceControl(new QProgressBar(c), ctl::Progress, 422, 244, 54, 9);
    g_progressBar->setTextVisible(false);
    const DluPlace& generate = layout.generate;
    platform::PushButton(c, "&Generate", ctl::Generate, generate.x, generate.y, generate.w, generate.h);

    // Buttons are commands by their control id.
    for (QAbstractButton* b : c->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b)) continue;
        const int id = platform::ControlId(b);
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    connect(m_autoGenerateCheck, &QCheckBox::clicked, this, [this] { OnCommand(ctl::AutoGenerate); });
    connect(m_remarkEdit, &QLineEdit::textEdited, this, [this] {
        if (!Updating()) platform::RunHandler([this] { OnRemarkChanged(); });
    });

    // The status bar: a child along the client area's bottom edge.
    g_statusBar = new QStatusBar(c);
    g_statusBar->setObjectName("statusbar");
    g_statusBar->setSizeGripEnabled(false);
    m_statusReady = new QLabel(g_statusBar);
    m_statusSecond = new QLabel(g_statusBar);
    m_statusSecond->setFixedWidth(kStatusSecondPart);
    g_statusBar->addWidget(m_statusReady, 1);
    g_statusBar->addPermanentWidget(m_statusSecond);
}

void CMainDlg::BuildButton1152(QWidget* c) {
    const DluPlace& at = Profile().layout.button1152;
    if (Profile().button1152 == Button1152::Preview3D) {
        platform::PushButton(c, "3D", ctl::Preview3D, at.x, at.y, at.w, at.h);
        return;
    }
    // The apply button shows the program's icon: the picture goes to the editor.
    QToolButton* apply = platform::IconButton(c, ctl::MoveImageToEditor, at.x, at.y, at.w, at.h);
    apply->setIcon(QIcon(":/images/icon128_16.png"));
}

void CMainDlg::BuildMenu() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false);
    for (const MenuDef& def : Profile().menus) {
        QMenu* menu = m_menuBar->addMenu(def.title);
        for (const MenuEntry& item : def.items) {
            if (item.id == 0) {
                menu->addSeparator();
            } else if (item.id == -1) {
                m_recentMenu = menu->addMenu(item.caption);
            } else {
                QAction* action = menu->addAction(item.caption);
                const int id = item.id;
                connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
                m_actions.insert(id, action);
            }
        }
    }
    if (QAction* autoGenerate = Action(cmd::AutoGenerate)) autoGenerate->setCheckable(true);
    EnableMenuItem(cmd::StopRecord, false);
    for (const Accelerator& acc : Profile().accelerators) {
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

void CMainDlg::AddToolTips() {
    for (const ToolTip& tip : kToolTips)
        if (QWidget* control = platform::FindControl(m_client, tip.id)) control->setToolTip(tip.text);
    if (QWidget* button = platform::FindControl(m_client, ctl::Preview3D)) button->setToolTip(Button1152Tip());
}

// ---------------------------------------------------------------- start-up

bool CMainDlg::OnInitDialog() {
    if (!Checks().hasMmx()) {
        platform::MessageBox(this, "MultiMedia eXtension has not found.", "Error", platform::MsgIcon::Exclamation);
        EndDialog(platform::kIdCancel);
        return true;
    }
    const QSize screen = Checks().screenSize();
    if (screen.width() < 800 || screen.height() < 600) {
        platform::MessageBox(this, "Sorry, but this program requires at least 800x600 resolution", "Error...",
                             platform::MsgIcon::Exclamation);
        EndDialog(platform::kIdCancel);
        return true;
    }
    setWindowIcon(m_icon);
    if (!InitMainWindow()) return true;
    CreateEffectPanels(m_client, m_panelArea);
    m_script.TakeListFont();
    // The accelerators are installed with the menu.
    AddToolTips();
    ShowEffectPanel("Blank");
    if (!g_commandLineFile.empty()) m_styles.OpenStyle(StyleSource::Path(g_commandLineFile), false);
    return true;
}

bool CMainDlg::InitMainWindow() {
    g_mainWnd = this;
    platform::SetHandlerErrorSink([this](std::exception_ptr error) { KeepError(error); });
    if (!m_host) m_host = std::make_unique<CShellHost>();
    SetHost(m_host.get());
    g_installFolder = Profile().installFolder();
    g_windowsFolder = platform::WithTrailingSlash(platform::WindowsFolder());
    // Both are read before anything can fail, so the exit path writes back
    // what was read (and nothing that could not be read).
    LoadSettings(ConfigFilePath());
    LoadFolderHistory(FolderHistoryPath(), g_installFolder);

    g_bufferCount = g_config.totalBuffers;
    g_canvasWidth = g_config.initialWidth;
    g_canvasHeight = g_config.initialHeight;
    // The plug-in's canvas is the host's picture, imported before the window.
    if (Profile().hostCanvas && g_hostPicture) {
        g_canvasWidth = g_hostPictureWidth;
        g_canvasHeight = g_hostPictureHeight;
    }
    m_viewController.FillSourceCombo();

    InitBlendTables();
    if (AllocImageStore(g_canvasWidth, g_canvasHeight)) {
        // The host's picture has no other size to fall back to.
        if (Profile().hostCanvas && g_hostPicture) {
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
    g_mainMenu = m_menuBar;
    RebuildRecentFilesMenu();
    std::fill(std::begin(g_viewBits), std::end(g_viewBits), 0u);

    m_script.Init();
    m_viewController.Init();

    m_autoGenerateCheck->setChecked(g_config.autoGenerate != 0);
    SetMenuChecked(cmd::AutoGenerate, m_autoGenerateCheck->isChecked());

    g_randomGenerator = 1;
    g_defaultSeamless = g_config.initialSeamless != 0;

    SetSizeTexts();
    g_progressBar->setRange(0, 1);
    g_progressBar->setValue(1);

    m_styles.Reset();

    TakeFolderStrings();
    SetRandomSeed(static_cast<int32_t>(platform::TickCount() % 32767));
    SetSeamlessText();
    m_viewController.OnAutoZoom();
    UpdateData(false);
    return true;
}

void CMainDlg::SetSizeTexts() {
    m_widthText = QString::number(g_canvasWidth);
    m_heightText = QString::number(g_canvasHeight);
}

void CMainDlg::SetSeamlessText() { m_seamlessText = g_defaultSeamless ? "Yes" : "No"; }

void CMainDlg::DoDataExchange(bool save) {
    if (save) {
        m_remarkText = m_remarkEdit->text();
        return;
    }
    m_widthLabel->setText(m_widthText);
    m_heightLabel->setText(m_heightText);
    if (m_remarkEdit->text() != m_remarkText) m_remarkEdit->setText(m_remarkText);
    m_seamlessLabel->setText(m_seamlessText);
}

void CMainDlg::RebuildRecentFilesMenu() {
    if (!m_recentMenu) return;
    m_recentMenu->clear();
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
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void CMainDlg::EnableMenuItem(int id, bool enabled) {
    if (QAction* action = Action(id)) action->setEnabled(enabled);
}

void CMainDlg::EnableBlockedCommands() {
    EnableMenuItem(cmd::FileMerge, true);
    EnableMenuItem(cmd::BatchProcessing, true);
}

void CMainDlg::SetStatusText(const QString& text) { m_statusReady->setText(text); }

QString CMainDlg::StatusText() const { return m_statusReady->text(); }

void CMainDlg::RepaintWindow() {
    if (isVisible()) repaint();
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (m_viewController.OnLButtonDown(*static_cast<QMouseEvent*>(event))) return true;
                break;
            case QEvent::MouseMove:
                if (m_script.DragMoved(*static_cast<QMouseEvent*>(event))) return true;
                if (m_viewController.OnMouseMove(*static_cast<QMouseEvent*>(event))) return true;
                break;
            case QEvent::MouseButtonRelease:
                m_viewController.OnLButtonUp();
                if (m_script.DragEnded()) return true;
                break;
            default:
                break;
        }
    }
    return CDialogBase::eventFilter(watched, event);
}

void CMainDlg::OnRemarkChanged() {
    UpdateData(true);
    g_modified = 1;
}

void CMainDlg::OnOK() { UpdateData(true); }

// ---------------------------------------------------------------- exit path

void CMainDlg::OnCancel() {
    if (IsEnded()) return;
    // A save that was cancelled or failed keeps the program and the style.
    if (Profile().askToSaveAtExit && !m_styles.AskToSave()) return;
    ReleaseAndSave();
    EndDialog(platform::kIdCancel);
}

void CMainDlg::KeepError(std::exception_ptr error) {
    if (!m_error) m_error = error;
    if (IsEnded()) return;
    m_releasePending = true;
    EndDialog(platform::kIdCancel);
}

void CMainDlg::ReleaseAndSave() {
    m_releasePending = false;
    DestroyEffectPanels();
    ResetScriptState();
    FreeImageStore();
    SaveFolderHistory(FolderHistoryPath());
    // Video recording releases its file here once it exists (where the
    // profile records video).
    if (m_recentMenu) m_recentMenu->clear();
    SaveSettings(ConfigFilePath());
}
