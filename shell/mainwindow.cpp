#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue.h"
#include "composite.h"
#include "config.h"
#include "folders.h"
#include "imagestore.h"
#include "messagebox.h"
#include "panelhost.h"
#include "random.h"
#include "render.h"
#include "settings.h"
#include "shellhost.h"
#include "splash.h"
#include "system.h"

CMainDlg* g_mainWnd = nullptr;
QListWidget* g_scriptList = nullptr;
QComboBox* g_viewSourceCombo = nullptr;
QProgressBar* g_progressBar = nullptr;
QStatusBar* g_statusBar = nullptr;
QMenuBar* g_mainMenu = nullptr;
QList<QIcon> g_scriptImageList;
QList<QIcon> g_treeImageList;
std::string g_installFolder;
std::string g_windowsFolder;
uint8_t g_defaultSeamless = 1;

namespace {

constexpr int kScriptCapacity = 65536;  // g_seamlessFlags, one byte per entry
constexpr int kStatusSecondPart = 170;  // width of the status bar's second part

QIcon ResourceIcon(int id) { return QIcon(QString(":/images/icon%1.png").arg(id)); }

QIcon WindowIcon() {
    QIcon icon;
    for (const char* name : {"icon128_16", "icon128", "icon128_48"})
        icon.addFile(QString(":/images/%1.png").arg(name));
    return icon;
}

struct MenuEntry {
    int id;              // 0 separator, -1 the Recent Files popup
    const char* caption;
};

struct MenuDef {
    const char* title;
    std::initializer_list<MenuEntry> items;
};

// Menu 129.
const MenuDef kMenus[] = {
    {"&File",
     {{cmd::FileNew, "&New..."},
      {cmd::FileOpen, "&Open..."},
      {cmd::FileMerge, "&Merge..."},
      {cmd::FileSave, "&Save"},
      {cmd::FileSaveAs, "Save &As..."},
      {0, nullptr},
      {cmd::SaveAsBitmap, "Save As &Bitmap File"},
      {0, nullptr},
      {-1, "Recent &Files"},
      {0, nullptr},
      {cmd::Exit, "E&xit"}}},
    {"&View",
     {{cmd::FullScreenPreview, "&Full Screen Preview"},
      {cmd::AutoZoom, "&Auto Zoom"},
      {cmd::AutoGenerate, "Auto &Generate"},
      {cmd::FitZoom100, "Fit &Zoom to 100%"},
      {0, nullptr},
      {cmd::Preview3D, "3D Preview"}}},
    {"&Animation",
     {{cmd::StartRecord, "&Start Record to File"}, {cmd::StopRecord, "S&top Record"}, {cmd::PlayFile, "Play File"}}},
    {"&Tools",
     {{cmd::InstantSaving, "Instant Saving"},
      {cmd::CopyImage, "Copy Image to Clipboard"},
      {cmd::BatchProcessing, "Batch Processing"},
      {cmd::Resample, "Resample"},
      {0, nullptr},
      {cmd::Options, "&Options"},
      {cmd::PreviewOptions, "&Preview Options"}}},
    {"&Help",
     {{cmd::HelpContents, "&Contents"},
      {cmd::WebSite, "&Web Site"},
      {0, nullptr},
      {cmd::TechnicalSupport, "&Technical Support"},
      {0, nullptr},
      {cmd::About, "&About..."}}},
};

struct Accelerator {
    int id;
    QKeyCombination key;
};

// Accelerator table 163, and F1 for the help file.
const Accelerator kAccelerators[] = {
    {cmd::Preview3D, Qt::CTRL | Qt::Key_3},       {cmd::PlayFile, Qt::CTRL | Qt::Key_A},
    {cmd::BatchProcessing, Qt::CTRL | Qt::Key_B}, {cmd::CopyImage, Qt::CTRL | Qt::Key_C},
    {cmd::SaveAsBitmap, Qt::CTRL | Qt::Key_E},    {cmd::FitZoom100, Qt::CTRL | Qt::Key_F},
    {cmd::AutoGenerate, Qt::CTRL | Qt::Key_G},    {cmd::FileMerge, Qt::CTRL | Qt::Key_M},
    {cmd::FileNew, Qt::CTRL | Qt::Key_N},         {cmd::FileOpen, Qt::CTRL | Qt::Key_O},
    {cmd::FullScreenPreview, Qt::CTRL | Qt::Key_P}, {cmd::FileSave, Qt::CTRL | Qt::Key_S},
    {cmd::Options, Qt::CTRL | Qt::Key_W},         {cmd::Exit, Qt::ALT | Qt::Key_X},
    {cmd::Redo, Qt::CTRL | Qt::Key_Y},            {cmd::Undo, Qt::CTRL | Qt::Key_Z},
    {cmd::HelpContents, QKeyCombination(Qt::Key_F1)},
};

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
    {ctl::Preview3D, "3D Preview"},
};

template <typename T>
T* Place(QWidget* client, T* control, int id, int x, int y, int w, int h) {
    return platform::PlaceControl(control, id, x, y, w, h);
}

QLabel* Static(QWidget* client, const char* text, int id, int x, int y, int w, int h) {
    auto* label = platform::PlaceControl(new QLabel(text, client), id, x, y, w, h);
    // Our font runs a little wider than the template's: a label never clips.
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    if (needed > label->width()) label->resize(needed, label->height());
    return label;
}

// A centred, sunken static that shows a value.
QLabel* ValueStatic(QWidget* client, int id, int x, int y, int w, int h, bool sunken) {
    auto* label = Static(client, "", id, x, y, w, h);
    label->setAlignment(Qt::AlignCenter);
    if (sunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QPushButton* Button(QWidget* client, const char* text, int id, int x, int y, int w, int h) {
    auto* button = platform::PlaceControl(new QPushButton(text, client), id, x, y, w, h);
    button->setAutoDefault(false);
    return button;
}

QToolButton* IconButton(QWidget* client, int id, int x, int y, int w, int h) {
    auto* button = platform::PlaceControl(new QToolButton(client), id, x, y, w, h);
    button->setIconSize(QSize(12, 12));
    return button;
}

QGroupBox* Group(QWidget* client, const char* title, int id, int x, int y, int w, int h) {
    return platform::PlaceControl(new platform::CGroupBox(title, client), id, x, y, w, h);
}

}  // namespace

std::string ConfigFilePath() { return g_windowsFolder + kConfigFileName; }
std::string FolderHistoryPath() { return g_windowsFolder + kFolderHistoryFileName; }

// ---------------------------------------------------------------- the view

CViewWidget::CViewWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks reach the main window, which pans the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CViewWidget::Present() {
    m_presenting = true;
    if (!m_painting) repaint();
    m_presenting = false;
}

void CViewWidget::paintEvent(QPaintEvent*) {
    m_painting = true;
    if (!m_presenting) {
        // The window's paint: the render pass's display-only run.
        g_displayOnly = 1;
        g_forceRender = 1;
        GenerateImage();
    }
    m_painting = false;
    const QImage bits(reinterpret_cast<const uchar*>(g_viewBits), kViewSide, kViewSide, kViewSide * 4,
                      QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, bits);
}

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
    setWindowTitle("Velmora");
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
    ConnectScriptSignals();
    ConnectViewSignals();
    // The splash window appears while the main window is being created.
    ShowSplash(this);
}

CMainDlg::~CMainDlg() {
    if (g_mainWnd == this) {
        SetHost(nullptr);
        g_mainWnd = nullptr;
        g_scriptList = nullptr;
        g_viewSourceCombo = nullptr;
        g_progressBar = nullptr;
        g_statusBar = nullptr;
        g_mainMenu = nullptr;
    }
    delete m_host;
}

void CMainDlg::BuildControls() {
    m_client = new QWidget(this);
    m_client->setObjectName("client");
    m_client->installEventFilter(this);
    QWidget* c = m_client;

    // Group boxes first: every other control lies over them.
    Group(c, "View Options:", ctl::ViewOptionsGroup, 9, 198, 170, 32);
    Group(c, "Main Options:", -1, 9, 233, 170, 82);
    m_panelArea = Group(c, "", ctl::PanelArea, 186, 6, 193, 309);
    Group(c, "", ctl::ScriptGroup, 385, 236, 128, 79);

    Static(c, "Image View:", -1, 9, 5, 40, 8);
    m_view = new CViewWidget(c);
    m_view->setObjectName("view");
    m_view->setGeometry(m_viewOriginX, m_viewOriginY, kViewSide, kViewSide);

    m_zoomBar = Place(c, new QScrollBar(Qt::Horizontal, c), ctl::ZoomBar, 83, 180, 68, 9);
    Static(c, "Zoom:", -1, 9, 180, 21, 8);
    m_zoomLabel = ValueStatic(c, ctl::ZoomText, 35, 180, 31, 10, true);
    m_zoomOutButton = IconButton(c, ctl::ZoomOut, 69, 180, 12, 9);
    m_zoomInButton = IconButton(c, ctl::ZoomIn, 153, 180, 12, 9);
    m_zoom100Button = IconButton(c, ctl::Zoom100, 167, 180, 12, 9);

    m_autoZoomButton = Button(c, "Auto &Zoom", ctl::AutoZoom, 14, 210, 47, 13);
    m_previewButton = Button(c, "Pre&view", ctl::Preview, 64, 210, 42, 13);
    m_preview3DButton = Button(c, "3D", ctl::Preview3D, 109, 210, 15, 13);
    g_viewSourceCombo = Place(c, new QComboBox(c), ctl::ViewSource, 128, 210, 47, 13);
    g_viewSourceCombo->setMaxVisibleItems(122 / 10);

    Static(c, "Width:", -1, 17, 251, 24, 8);
    Static(c, "Height:", -1, 17, 264, 24, 8);
    m_widthLabel = ValueStatic(c, ctl::WidthText, 43, 251, 25, 10, true);
    m_heightLabel = ValueStatic(c, ctl::HeightText, 43, 264, 25, 10, true);
    Static(c, "Pixels", -1, 73, 251, 24, 8);
    Static(c, "Pixels", -1, 73, 265, 24, 8);
    Static(c, "Seamless:", -1, 102, 251, 33, 8);
    m_seamlessLabel = ValueStatic(c, ctl::SeamlessText, 140, 251, 23, 10, false);
    m_autoGenerateCheck = Place(c, new QCheckBox("A&uto Generate", c), ctl::AutoGenerate, 102, 265, 62, 8);
    Static(c, "Author's Remark:", -1, 17, 280, 55, 8);
    m_remarkEdit = Place(c, new QLineEdit(c), ctl::Remark, 17, 292, 152, 12);
    m_recordButton = Button(c, "R&ec", ctl::Record, 106, 278, 30, 12);
    m_playButton = Button(c, "Play", ctl::Play, 140, 278, 30, 12);
    m_recordButton->hide();
    m_playButton->hide();

    Static(c, "Effects:", ctl::EffectsLabel, 385, 5, 25, 8);
    m_effectsTree = Place(c, new QTreeWidget(c), ctl::EffectsTree, 385, 15, 128, 101);
    m_effectsTree->setHeaderHidden(true);
    m_effectsTree->setRootIsDecorated(true);
    m_effectsTree->setColumnCount(1);
    m_effectsTree->setIndentation(16);
    m_effectsTree->setMouseTracking(true);  // hot tracking
    m_effectsTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_effectsTree->setIconSize(QSize(16, 16));

    Static(c, "Script:", -1, 385, 117, 21, 8);
    g_scriptList = Place(c, new QListWidget(c), ctl::ScriptList, 385, 127, 128, 109);
    g_scriptList->setSelectionMode(QAbstractItemView::SingleSelection);
    g_scriptList->setIconSize(QSize(16, 16));
    g_scriptList->setMouseTracking(true);

    g_progressBar = Place(c, new QProgressBar(c), ctl::Progress, 422, 244, 54, 9);
    g_progressBar->setTextVisible(false);
    m_addButton = Button(c, "&Add", ctl::Add, 398, 256, 49, 12);
    m_cancelButton = Button(c, "&Cancel", ctl::Cancel, 451, 256, 49, 12);
    m_stateButton = Button(c, "&State", ctl::State, 398, 270, 49, 12);
    m_removeButton = Button(c, "&Remove", ctl::Remove, 451, 270, 49, 12);
    m_copyButton = Button(c, "C&opy", ctl::Copy, 398, 284, 49, 12);
    m_pasteButton = Button(c, "&Paste", ctl::Paste, 451, 284, 49, 12);
    m_generateButton = Button(c, "&Generate", ctl::Generate, 422, 299, 54, 12);
    for (QPushButton* b : {m_addButton, m_cancelButton, m_stateButton, m_removeButton, m_copyButton, m_pasteButton})
        b->setEnabled(false);

    // Buttons are commands by their control id.
    for (QAbstractButton* b : c->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b)) continue;
        const int id = platform::ControlId(b);
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    connect(m_autoGenerateCheck, &QCheckBox::clicked, this, [this] { OnCommand(ctl::AutoGenerate); });
    connect(m_remarkEdit, &QLineEdit::textEdited, this, [this] {
        if (!Updating()) OnRemarkChanged();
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

void CMainDlg::BuildMenu() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false);
    for (const MenuDef& def : kMenus) {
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
    Action(cmd::AutoGenerate)->setCheckable(true);
    Action(cmd::StopRecord)->setEnabled(false);
    for (const Accelerator& acc : kAccelerators) {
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

void CMainDlg::BuildEffectsTree() {
    m_effectsTree->clear();
    int entry = 1;  // the catalogue after "Blank"
    for (int k = 0; k < kCategoryNodeCount; ++k) {
        const QIcon& icon = g_treeImageList.value(g_categoryIcons[k]);
        auto* root = new QTreeWidgetItem(m_effectsTree, QStringList(g_categoryNames[k]));
        root->setIcon(0, icon);
        for (int n = 0; n < g_categoryCounts[k] && entry < kCatalogueSize; ++n, ++entry) {
            auto* child = new QTreeWidgetItem(root, QStringList(g_effectNames[entry]));
            child->setIcon(0, icon);
        }
        root->setExpanded(true);
    }
    QTreeWidgetItem* first = m_effectsTree->topLevelItem(0);
    m_effectsTree->scrollToItem(first, QAbstractItemView::PositionAtTop);
    m_effectsTree->setCurrentItem(first);
}

void CMainDlg::AddToolTips() {
    for (const ToolTip& tip : kToolTips)
        if (QWidget* control = platform::FindControl(m_client, tip.id)) control->setToolTip(tip.text);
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
    m_boldListFont = g_scriptList->font();
    m_boldListFont.setWeight(QFont::Bold);
    // Accelerator table 163 is installed with the menu.
    AddToolTips();
    ShowEffectPanel("Blank");
    if (!g_commandLineFile.empty()) {
        g_recentPick = 1;
        PushRecentFile(g_config, g_commandLineFile);
        RebuildRecentFilesMenu();
        OnFileOpen();
    }
    return true;
}

bool CMainDlg::InitMainWindow() {
    g_mainWnd = this;
    if (!m_host) m_host = new CShellHost;
    SetHost(m_host);
    g_installFolder = platform::InstallFolder();
    g_windowsFolder = platform::WithTrailingSlash(platform::WindowsFolder());
    // Both are read before anything can fail, so the exit path writes back
    // what was read (and nothing that could not be read).
    LoadSettings(ConfigFilePath());
    LoadFolderHistory(FolderHistoryPath(), g_installFolder);

    g_bufferCount = g_config.totalBuffers;
    g_canvasWidth = g_config.initialWidth;
    g_canvasHeight = g_config.initialHeight;
    g_viewSourceCombo->clear();
    g_viewSourceCombo->addItem("Image");
    for (int k = 1; k <= g_bufferCount; ++k) g_viewSourceCombo->addItem(QString("Buffer %1").arg(k));
    g_viewSourceCombo->setCurrentIndex(0);
    g_viewSource = 0;

    InitBlendTables();
    if (AllocImageStore(g_canvasWidth, g_canvasHeight)) {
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

    SetStatusText("Ready");
    m_statusSecond->clear();
    g_mainMenu = m_menuBar;
    RebuildRecentFilesMenu();
    std::fill(std::begin(g_viewBits), std::end(g_viewBits), 0u);

    g_scriptImageList.clear();
    for (int id : {130, 131, 132, 133, 134, 286, 135, 297}) g_scriptImageList.append(ResourceIcon(id));
    g_treeImageList = g_scriptImageList.mid(0, 7);

    g_scriptList->clear();
    m_zoomInButton->setIcon(ResourceIcon(145));
    m_zoomOutButton->setIcon(ResourceIcon(146));
    m_zoom100Button->setIcon(ResourceIcon(175));
    BuildEffectsTree();

    m_zoomBar->setRange(1, 1600);
    m_zoomBar->setPageStep(10);
    m_zoomBar->setSingleStep(1);
    m_zoomBar->setValue(100);
    m_zoomText = "100 %";

    m_autoGenerateCheck->setChecked(g_config.autoGenerate != 0);
    SetMenuChecked(cmd::AutoGenerate, m_autoGenerateCheck->isChecked());

    g_currentEffect = 0;
    g_effectCount = 0;
    g_addingEffect = 0;
    g_modified = 0;
    g_fullRender = 0;
    g_forceRender = 0;
    g_displayOnly = 0;
    g_addFailed = 0;
    g_mergeMode = 0;
    g_keepStatusText = 0;
    g_instantSaving = 0;
    g_styleLoading = 0;
    g_copyValid = 0;
    g_aviRecording = 0;
    g_recentPick = 0;
    g_randomGenerator = 1;
    g_defaultSeamless = g_config.initialSeamless != 0;
    g_viewPanX = g_viewPanY = 0;
    g_zoomPercent = 100;
    g_shownRow = -1;

    SetSizeTexts();
    g_progressBar->setRange(0, 1);
    g_progressBar->setValue(1);

    g_appTitle = "Velmora";
    g_stylePath = "Untitled.vef";
    g_styleName = "Untitled";
    g_typeText = "Text";
    UpdateTitle();

    TakeFolderStrings();
    SetRandomSeed(static_cast<int32_t>(platform::TickCount() % 32767));
    SetSeamlessText();
    g_seamlessFlags.assign(kScriptCapacity, 0);
    OnAutoZoom();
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
    m_zoomLabel->setText(m_zoomText);
    if (m_remarkEdit->text() != m_remarkText) m_remarkEdit->setText(m_remarkText);
    m_seamlessLabel->setText(m_seamlessText);
}

void CMainDlg::UpdateTitle() { setWindowTitle(QString::fromStdString(g_appTitle + " - " + g_stylePath)); }

void CMainDlg::RebuildRecentFilesMenu() {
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

void CMainDlg::SetStatusText(const QString& text) { m_statusReady->setText(text); }

QString CMainDlg::StatusText() const { return m_statusReady->text(); }

void CMainDlg::RepaintWindow() {
    if (isVisible()) repaint();
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (OnLButtonDown(static_cast<QMouseEvent*>(event))) return true;
                break;
            case QEvent::MouseMove:
                if (OnMouseMove(static_cast<QMouseEvent*>(event))) return true;
                break;
            case QEvent::MouseButtonRelease:
                if (OnLButtonUp(static_cast<QMouseEvent*>(event))) return true;
                break;
            default:
                break;
        }
    }
    return CDialogBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands

void CMainDlg::OnCommand(int id) {
    if (id >= cmd::RecentFirst && id <= cmd::RecentLast) {
        g_recentPick = id - cmd::RecentFirst + 1;
        OnFileOpen();
        return;
    }
    switch (id) {
        case ctl::Add: OnAddEffect(); break;
        case ctl::Cancel: OnCancelEffect(); break;
        case ctl::State: OnToggleEffectState(); break;
        case ctl::Remove: OnRemoveEffect(); break;
        case ctl::Copy: OnCopyEffect(); break;
        case ctl::Paste: OnPasteEffect(); break;
        case ctl::Generate: OnGenerate(); break;
        case ctl::AutoZoom: case cmd::AutoZoom: OnAutoZoom(); break;
        case ctl::Preview: case cmd::FullScreenPreview: OnPreview(); break;
        case ctl::Preview3D: case cmd::Preview3D: On3DPreview(); break;
        case ctl::ZoomIn: OnZoomIn(); break;
        case ctl::ZoomOut: OnZoomOut(); break;
        case ctl::Zoom100: case cmd::FitZoom100: OnZoom100(); break;
        case ctl::AutoGenerate: OnAutoGenerate(false); break;
        case cmd::AutoGenerate: OnAutoGenerate(true); break;
        case ctl::Record: case ctl::Play: OnRecorder(id); break;
        case cmd::FileNew: OnFileNew(); break;
        case cmd::FileOpen: OnFileOpen(); break;
        case cmd::FileMerge: OnFileMerge(); break;
        case cmd::FileSave: OnFileSave(); break;
        case cmd::FileSaveAs: OnFileSaveAs(); break;
        case cmd::SaveAsBitmap: OnSaveAsBitmap(); break;
        case cmd::InstantSaving: OnInstantSaving(); break;
        case cmd::Exit: OnExit(); break;
        case cmd::StartRecord: OnStartRecord(); break;
        case cmd::StopRecord: OnStopRecord(); break;
        case cmd::PlayFile: OnPlayFile(); break;
        case cmd::CopyImage: OnCopyImage(); break;
        case cmd::BatchProcessing: OnBatchProcessing(); break;
        case cmd::Resample: OnResample(); break;
        case cmd::Options: OnOptions(); break;
        case cmd::PreviewOptions: OnPreviewOptions(); break;
        case cmd::HelpContents: OnHelpContents(); break;
        case cmd::WebSite: OnWebSite(); break;
        case cmd::TechnicalSupport: OnTechnicalSupport(); break;
        case cmd::About: OnAbout(); break;
        case cmd::Undo: OnUndo(); break;
        case cmd::Redo: OnRedo(); break;
        case cmd::TutorialFirst: case cmd::Tutorial2: case cmd::Tutorial3: case cmd::Tutorial4: OnTutorial(id); break;
        default: break;
    }
}

void CMainDlg::OnRemarkChanged() {
    UpdateData(true);
    g_modified = 1;
}

void CMainDlg::OnExit() { OnCancel(); }

void CMainDlg::OnOK() { UpdateData(true); }

// ---------------------------------------------------------------- exit path

void CMainDlg::FreeScript() {
    for (EffectRecord* record : g_effectList) FreeRecord(record);
    g_effectList.clear();
    g_effectCount = 0;
    g_currentEffect = 0;
    g_addingEffect = 0;
}

void CMainDlg::OnCancel() {
    if (IsEnded()) return;
    if (g_modified == 1 && g_effectCount != 0) {
        const int answer = platform::MessageBox(
            this, QString::fromStdString("Save changes to " + g_stylePath + "?"), QString::fromStdString(g_appTitle),
            platform::MsgIcon::Exclamation, platform::MsgButtons::YesNoCancel);
        if (answer == platform::kIdCancel) return;
        // A save that was cancelled or failed keeps the program and the style.
        if (answer == platform::kIdYes && !OnFileSave()) return;
    }
    DestroyEffectPanels();
    FreeScript();
    FreeImageStore();
    FreeRecord(g_copiedRecord);
    g_copiedRecord = nullptr;
    g_copyValid = 0;
    SaveFolderHistory(FolderHistoryPath());
    // Video recording releases its file here once it exists.
    m_recentMenu->clear();
    SaveSettings(ConfigFilePath());
    EndDialog(platform::kIdCancel);
}
