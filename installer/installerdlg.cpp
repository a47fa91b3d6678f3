/*
 * Builds the installer dialog and drives its two jobs. The constructor lays out the list, status
 * line and buttons from a table of handlers, and OnInitDialog reads the system folders into the
 * two globals that OnOK passes to InstallPayload. Find Programs runs ScanForPluginFolders on its
 * own thread, which posts each status text, match and its own end back to the dialog as queued
 * calls stamped with a scan number. EndScan joins the thread and bumps the number so later reports
 * of that scan are dropped, and StopScan, run by Exit and the destructor, sets the stop flag and
 * ends the scan at once.
 */
#include "installerdlg.h"

#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QStyledItemDelegate>

#include "folderdialog.h"
#include "folders.h"
#include "helpwindow.h"
#include "hoverbutton.h"
#include "messagebox.h"
#include "system.h"

// Set once by OnInitDialog; OnFindPrograms scans below the second and OnOK installs into the
// first.
std::string g_windowsFolder;
std::string g_programFilesFolder;

namespace {

constexpr const char* kCaption = "Velmora Plug-in Installer";
constexpr const char* kHelpFile = "vep.chm";
constexpr const char* kHelpPage = "dlg_installer.html";

// The item under the mouse is underlined, as a list that activates on one
// click shows it.
class HotUnderlineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_MouseOver) option->font.setUnderline(true);
    }
};

QIcon InstallerIcon() {
    QIcon icon;
    for (const char* name : {"icon128_16", "icon128", "icon128_48"})
        icon.addFile(QStringLiteral(":/installer/%1.png").arg(QLatin1String(name)));
    return icon;
}

}  // namespace

CInstallerDlg::CInstallerDlg(QWidget* parent) : CDialogBase(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setFixedSize(platform::DluRect(0, 0, 392, 178).size());

    platform::GroupBox(this, "", -1, 7, 4, 378, 127);
    m_list = platform::PlaceControl(new QTreeWidget(this), kFolderList, 14, 14, 292, 110);
    m_statusLine = platform::ValueText(this, kStatusLine, 7, 137, 378, 12, true);
    m_statusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    struct Button {
        const char* text;
        int id;
        int x, y, w;
        void (CInstallerDlg::*handler)();
    };
    // Install must stay first: the default button and the fallback focus in EndScan are both taken
    // as m_buttons.front().
    const Button buttons[] = {
        {"Install", platform::kIdOk, 256, 156, 63, &CInstallerDlg::OnOK},
        {"Exit", platform::kIdCancel, 322, 156, 63, &CInstallerDlg::OnCancel},
        {"Find Programs", kFindPrograms, 313, 14, 65, &CInstallerDlg::OnFindPrograms},
        {"Add Folder", kAddFolder, 313, 33, 65, &CInstallerDlg::OnAddFolder},
        {"Check All", kCheckAll, 313, 52, 65, &CInstallerDlg::OnCheckAll},
        {"Clear All", kClearAll, 313, 71, 65, &CInstallerDlg::OnClearAll},
        {"Help", kHelp, 7, 156, 63, &CInstallerDlg::OnHelpButton},
    };
    for (const Button& b : buttons) {
        auto* button = platform::PlaceControl(new CHoverButton(this), b.id, b.x, b.y, b.w, 15);
        button->setText(QString::fromLatin1(b.text));
        // Only Install is the default; with auto-default off the other buttons do not take Enter
        // when focused.
        button->setAutoDefault(false);
        // The member pointer is copied out because b is gone once the constructor returns.
        const auto handler = b.handler;
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { platform::RunHandler([&] { (this->*handler)(); }); });
        m_buttons.push_back(button);
    }
    m_buttons.front()->setDefault(true);
}

// The scan thread calls into this dialog, so it must be stopped and joined before the members go.
CInstallerDlg::~CInstallerDlg() { StopScan(); }

bool CInstallerDlg::OnInitDialog() {
    // A report-style list with check boxes and one column, "Folders".
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Folders")});
    m_list->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setStretchLastSection(false);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setMouseTracking(true);
    m_list->setItemDelegate(new HotUnderlineDelegate(m_list));
    m_list->setColumnWidth(0, m_list->width() - 2 * m_list->frameWidth() - 25);

    const QIcon icon = InstallerIcon();
    setWindowIcon(icon);
    for (CHoverButton* button : m_buttons) {
        button->SetBorderStyle(2);
        button->SetFlat(false);
    }
    g_windowsFolder = platform::WithTrailingSlash(platform::WindowsFolder());
    g_programFilesFolder = platform::ProgramFilesFolder();
    while (g_programFilesFolder.size() > 1 && g_programFilesFolder.back() == '/') g_programFilesFolder.pop_back();
    UpdateData(false);
    return true;
}

void CInstallerDlg::DoDataExchange(bool save) {
    // Only the dialog-to-screen direction exists: the status text is shown and nothing is read
    // back.
    if (!save) m_statusLine->setText(m_status);
}

void CInstallerDlg::SetStatus(const std::string& text) {
    m_status = QString::fromStdString(text);
    UpdateData(false);
}

void CInstallerDlg::InsertFolder(const QString& path, bool ticked) {
    auto* item = new QTreeWidgetItem(QStringList{path});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    // Each folder goes to row 0, so the latest match or added folder is on top.
    m_list->insertTopLevelItem(0, item);
}

void CInstallerDlg::SetAllChecks(bool ticked) {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void CInstallerDlg::OnCheckAll() { SetAllChecks(true); }

void CInstallerDlg::OnClearAll() { SetAllChecks(false); }

void CInstallerDlg::OnAddFolder() {
    const QString folder = BrowseForFolder();
    if (!folder.isEmpty()) InsertFolder(folder, true);
}

void CInstallerDlg::OnHelpButton() {
    // The installer's own help file in the current folder, read by the help
    // window itself.
    ShowHelp(this, QDir::current().filePath(QString::fromLatin1(kHelpFile)).toStdString(),
             QString::fromLatin1(kHelpPage));
}

void CInstallerDlg::EnableCommands(bool enable) {
    for (CHoverButton* button : m_buttons) {
        const int id = platform::ControlId(button);
        // Exit and Help stay usable during a scan, so it can be stopped or help read.
        if (id != platform::kIdCancel && id != kHelp) button->setEnabled(enable);
    }
    m_list->setEnabled(enable);
}

void CInstallerDlg::OnFindPrograms() {
    if (IsScanning()) return;
    m_list->clear();
    platform::BeginWaitCursor();
    // Painting of the list is held off while matches arrive and is turned back on by EndScan.
    m_list->setUpdatesEnabled(false);
    EnableCommands(false);
    m_stopScan = false;
    // Every report below carries this number and EndScan increments it, so a report queued before
    // then is ignored; e.g. when scan 3 is stopped m_scanNumber becomes 4 and its queued status
    // lines, stamped 3, are dropped.
    const int number = ++m_scanNumber;
    // The reports reach the dialog as queued calls in the order they were
    // made; a stopped scan's are dropped by its number.
    const auto report = [this, number](std::function<void()> act) {
        QMetaObject::invokeMethod(
            this,
            [this, number, act = std::move(act)] {
                if (number == m_scanNumber) act();
            },
            Qt::QueuedConnection);
    };
    // The root and lister are copied in, so the thread does not read the dialog's members while
    // they may change.
    m_scanThread = std::thread([this, report, root = g_programFilesFolder, lister = m_lister] {
        const ScanSink sink{
            .folder =
                [&](const std::string& path) {
                    report([this, path] { SetStatus(path); });
                    // Setting m_stopScan makes this false at the next folder, which ends
                    // ScanForPluginFolders.
                    return !m_stopScan.load();
                },
            .match = [&](const std::string& path) {
                report([this, path] { InsertFolder(QString::fromStdString(path), false); });
            },
        };
        ScanForPluginFolders(root, lister, sink);
        // On a normal end this last report runs EndScan on the dialog's thread, which then joins
        // the finished thread.
        report([this] { EndScan(); });
    });
}

void CInstallerDlg::EndScan() {
    // Called from StopScan this waits for the thread to notice the stop flag at its next folder.
    if (m_scanThread.joinable()) m_scanThread.join();
    ++m_scanNumber;
    m_list->setUpdatesEnabled(true);
    m_list->viewport()->update();
    SetStatus({});
    platform::EndWaitCursor();
    EnableCommands(true);
    // The scan took the focus from Find Programs to Help or Exit: it goes
    // where Enter installs, the folders found, or Install when none was.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->setFocus();
    } else {
        m_buttons.front()->setFocus();
    }
}

void CInstallerDlg::StopScan() {
    // After EndScan the thread is no longer joinable, so a second call, as from OnCancel and then
    // the destructor, does nothing.
    if (!IsScanning()) return;
    m_stopScan = true;
    EndScan();
}

void CInstallerDlg::OnOK() {
    if (IsScanning()) return;
    std::vector<std::string> ticked;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        // An item's text is its full folder path.
        if (item->checkState(0) == Qt::Checked) ticked.push_back(item->text(0).toStdString());
    }
    if (ticked.empty()) {
        platform::MessageBox(this, QStringLiteral("Please select at least one folder for installation."),
                             QStringLiteral("Installation"), platform::MsgIcon::Exclamation);
        return;
    }
    InstallResult result;
    {
        // The wait cursor is scoped to the install, so it is gone before any message box.
        platform::WaitCursor wait;
        result = InstallPayload(InstallFiles(), ticked, {g_windowsFolder, platform::MakerFolder()}, m_io);
    }
    if (!result.ok) {
        platform::MessageBox(this, QString::fromStdString(result.error), QStringLiteral("Error"),
                             platform::MsgIcon::Exclamation);
        return;
    }
    platform::MessageBox(this, QStringLiteral("Installation was completed successfully."),
                         QStringLiteral("Installation"), platform::MsgIcon::Information);
}

void CInstallerDlg::OnCancel() {
    StopScan();
    EndDialog(platform::kIdCancel);
}
