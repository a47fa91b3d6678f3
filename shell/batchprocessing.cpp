/*
 * Runs the batch dialog and the run it starts. CBatchProcessing opens CBatchProcessingDlg modally
 * over the main window. The dialog keeps its input list only in its list widget, and writes the
 * output folder, suffix and format into g_config as they change. Start! checks the output and
 * hands a BatchRun to RunBatch. During the run a RunGuard blocks input, CBatchProgressDlg shows
 * each step, and the Esc poll can stop the run. Afterwards the style's image store is rebuilt
 * through m_port, and either the end messages are shown or the program ends when that rebuild
 * fails.
 */
#include "batchprocessing.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "addpending.h"
#include "batch.h"
#include "batchlist.h"
#include "commands.h"
#include "config.h"
#include "configtext.h"
#include "folderdialog.h"
#include "folders.h"
#include "helpwindow.h"
#include "hosticon.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "messagebox.h"
#include "pictureopendialog.h"
#include "programfiles.h"
#include "render.h"
#include "settings.h"
#include "system.h"
#include "text.h"
#include "windowport.h"

namespace {

// The filter of the Save List and Add List file dialogs, which AskListFile passes along with the
// default extension "vbl".
constexpr const char* kBatchListFilter = "Velmora Batch List (*.vbl)|*.vbl||";
constexpr const char* kHelpPage = "dlg_batch_processing.html";

// Empty unless a test sets it through SetStepHook; the progress callback in OnOK calls it only
// when it is non-empty.
CBatchProcessingDlg::StepHook g_stepHook;

using platform::Q;

void Warn(QWidget* parent, const QString& text, const char* caption) {
    platform::MessageBox(parent, text, QString::fromLatin1(caption), platform::MsgIcon::Exclamation);
}

// While a batch runs, every window repaints but none takes input (a click,
// a key or a shortcut would start another command over the image store in
// use); an Esc press is noted for the poll. Requests of a second copy wait
// until the run is over.
class RunGuard : public QObject {
public:
    // The filter is installed before the first poll, so events handled by that poll are already
    // filtered.
    RunGuard() {
        qApp->installEventFilter(this);
        EscPressed();  // an earlier press does not count
    }
    ~RunGuard() override { qApp->removeEventFilter(this); }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // Lets the windows repaint, then tells whether Esc was pressed since the
    // last call.
    bool EscPressed() {
        // Socket notifiers are left out, so nothing that arrives over a socket is served in the
        // middle of a step; paint and timer events still run.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        // Returns the flag and clears it in one step, so each press is reported to exactly one
        // poll.
        return std::exchange(m_escPressed, false);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                // Every key press is swallowed; only Esc leaves a trace, for the next EscPressed
                // call.
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) m_escPressed = true;
                return true;
            case QEvent::ShortcutOverride:
                // Accepting the override makes Qt send the key as a KeyPress, which the case above
                // then swallows or notes. Without it, an Esc that is bound to a shortcut would
                // fire that shortcut and never be noted.
                event->accept();  // the key is not a shortcut now
                return true;
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::Close:
                // Close is swallowed too, so no window can be closed while the run uses the image
                // store.
                return true;
            default:
                return false;
        }
    }

private:
    bool m_escPressed = false;
};

// The one command this feature serves; RunCommand finds it through RunCommandRow.
const CommandRow<CBatchProcessing> kCommands[] = {
    {cmd::BatchProcessing, [](CBatchProcessing& f) { f.OnBatchProcessing(); }},
};

}  // namespace

// ------------------------------------------------------------ progress

CBatchProgressDlg::CBatchProgressDlg(QWidget* parent) : CDialogBase(parent) {
    // CustomizeWindowHint with no title hints drops the title-bar buttons, so the user has no
    // button that closes the progress window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setFixedSize(platform::DluRect(0, 0, 221, 41).size());
    platform::GroupBox(this, "", -1, 4, 2, 213, 36);
    m_label = platform::StaticText(this, "", kText, 12, 10, 197, 9);
    m_bar = platform::PlaceControl(new QProgressBar(this), kProgress, 12, 22, 197, 10);
    m_bar->setTextVisible(false);
}

// Centres the window over the parent's frame, title bar included. For example, a parent frame 800
// wide at left 100 and a window 400 wide give x = 100 + (800 − 400) / 2 = 300.
bool CBatchProgressDlg::OnInitDialog() {
    if (const QWidget* parent = parentWidget()) {
        const QRect p = parent->frameGeometry();
        move(p.left() + (p.width() - width()) / 2, p.top() + (p.height() - height()) / 2);
    }
    UpdateData(false);
    return true;
}

void CBatchProgressDlg::DoDataExchange(bool save) {
    if (save) m_text = m_label->text();
    else m_label->setText(m_text);
}

// index is zero-based. For example, index 4 with count 20 shows "Processing file 5 of 20", sets
// the range to 0..19 and the value to 4; a count of 0 gives a range of 0..0 instead of an inverted
// one.
void CBatchProgressDlg::ShowStep(int32_t index, int32_t count) {
    m_text = QStringLiteral("Processing file %1 of %2").arg(index + 1).arg(count);
    UpdateData(false);
    m_bar->setRange(0, std::max(0, count - 1));
    m_bar->setValue(index);
    // repaint() paints at once, because the batch keeps the event loop busy between the guard's
    // polls.
    if (isVisible()) m_label->repaint();
}

// ------------------------------------------------------------ dialog

CBatchProcessingDlg::CBatchProcessingDlg(WindowPort& port, QWidget* parent) : CDialogBase(parent), m_port(port) {
    setWindowTitle(QStringLiteral("Batch Processing"));
    setFixedSize(platform::DluRect(0, 0, 282, 234).size());

    platform::GroupBox(this, "Input Files List:", -1, 7, 4, 268, 138);
    m_list = platform::PlaceControl(new QListWidget(this), kInputList, 14, 16, 190, 119);
    // MultiSelection lets a click toggle a row without clearing the others, which is the selection
    // that Remove acts on.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setSortingEnabled(false);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const struct {
        const char* text;
        int id;
        int y;
        void (CBatchProcessingDlg::*handler)();
    } buttons[] = {
        {"&Add...", kAdd, 16, &CBatchProcessingDlg::OnAdd},
        {"Add &Folder", kAddFolder, 33, &CBatchProcessingDlg::OnAddFolder},
        {"&Remove...", kRemove, 50, &CBatchProcessingDlg::OnRemove},
        {"Re&move All", kRemoveAll, 67, &CBatchProcessingDlg::OnRemoveAll},
        {"Add &List", kAddList, 104, &CBatchProcessingDlg::OnAddList},
        {"&Save List", kSaveList, 121, &CBatchProcessingDlg::OnSaveList},
    };
    for (const auto& b : buttons) {
        QPushButton* button = platform::PushButton(this, b.text, b.id, 211, b.y, 57, 14);
        // The member pointer is captured by value, so each button keeps its own handler after the
        // table goes out of scope.
        connect(button, &QPushButton::clicked, this, [this, h = b.handler] { platform::RunHandler([&] { (this->*h)(); }); });
    }

    platform::GroupBox(this, "Output:", -1, 7, 146, 268, 62);
    platform::StaticText(this, "Path:", -1, 14, 160, 40, 8);
    m_folderEdit = platform::PlaceControl(new QLineEdit(this), kOutputFolder, 56, 158, 190, 12);
    connect(m_folderEdit, &QLineEdit::textChanged, this,
            [this] { platform::RunHandler([this] { OnOutputFolderChanged(); }); });
    QPushButton* choose = platform::PushButton(this, "...", kChooseOutput, 250, 158, 18, 12);
    connect(choose, &QPushButton::clicked, this, [this] { platform::RunHandler([this] { OnChooseOutput(); }); });
    platform::StaticText(this, "Add String:", -1, 14, 180, 40, 8);
    m_suffixEdit = platform::PlaceControl(new QLineEdit(this), kSuffix, 56, 178, 78, 12);
    // The limit counts characters while the field counts bytes, less its zero byte. Text that
    // still runs over is cut back to whole UTF-8 characters by StoreConfigText.
    m_suffixEdit->setMaxLength(static_cast<int>(sizeof(ConfigRecord::batchSuffix) - 1));
    connect(m_suffixEdit, &QLineEdit::textChanged, this, [this] { platform::RunHandler([this] { OnSuffixChanged(); }); });
    platform::StaticText(this, "File Format:", -1, 142, 180, 44, 8);
    // The template's height takes in the dropped list; the box itself is one row.
    m_format = platform::PlaceControl(new QComboBox(this), kFileFormat, 188, 178, 80, 12);
    // The signal gives -1 when the combo box has no current item, and OnFormatChanged ignores that
    // value.
    connect(m_format, &QComboBox::currentIndexChanged, this,
            [this](int position) { platform::RunHandler([this, position] { OnFormatChanged(position); }); });

    QPushButton* start = platform::PushButton(this, "Start!", platform::kIdOk, 158, 214, 56, 14);
    start->setDefault(true);
    connect(start, &QPushButton::clicked, this, [this] { platform::RunHandler([this] { OnOK(); }); });
    QPushButton* exit = platform::PushButton(this, "Exit", platform::kIdCancel, 219, 214, 56, 14);
    connect(exit, &QPushButton::clicked, this, [this] { OnCancel(); });

    const struct {
        int id;
        const char* tip;
    } tips[] = {
        {kAdd, "Add Files to Input List"},
        {kAddFolder, "Add All Files in a Specified Folder to Input List"},
        {kRemove, "Remove Marked Files From Input List"},
        {kRemoveAll, "Remove All Files From Input List"},
        {kChooseOutput, "Select an Output Path"},
        {kAddList, "Add a Saved Input List to Current Input List"},
        {kSaveList, "Save Input List"},
        {platform::kIdOk, "Start Batch Processing"},
        {platform::kIdCancel, "Exit From Batch Processing"},
        {kSuffix, "Add This String to Filename of All Output Files"},
        {kFileFormat, "An Output File Format"},
        {kInputList, "Input List"},
    };
    // Each id in the table must name a control placed above, since the result of FindControl is
    // used without a check.
    for (const auto& t : tips) platform::FindControl(this, t.id)->setToolTip(QString::fromLatin1(t.tip));
}

// The hook is static, so it applies to every dialog until it is replaced; an empty hook turns it
// off.
void CBatchProcessingDlg::SetStepHook(StepHook hook) { g_stepHook = std::move(hook); }

bool CBatchProcessingDlg::OnInitDialog() {
    {
        // Filling the combo box fires currentIndexChanged, since the first addItem selects row 0.
        // The guard is held so that OnFormatChanged does not write these positions into
        // g_config.batchFormat.
        const ExchangeGuard guard(*this);
        for (const char* name : kBatchFormatNames) m_format->addItem(QString::fromLatin1(name));
        // A stored format outside the list is clamped into it: with 4 names, 7 becomes 3 and −1
        // becomes 0.
        m_format->setCurrentIndex(std::clamp(g_config.batchFormat, 0, kBatchFormatCount - 1));
    }
    m_outputFolder = ConfigText(g_config.batchOutputFolder);
    m_suffix = ConfigText(g_config.batchSuffix);
    UpdateData(false);
    return true;
}

void CBatchProcessingDlg::DoDataExchange(bool save) {
    if (save) {
        m_outputFolder = m_folderEdit->text();
        m_suffix = m_suffixEdit->text();
    } else {
        m_folderEdit->setText(m_outputFolder);
        m_suffixEdit->setText(m_suffix);
    }
}

QStringList CBatchProcessingDlg::Inputs() const {
    QStringList paths;
    // Rows are read in list order, and duplicates are kept as they are.
    for (int i = 0; i < m_list->count(); ++i) paths << m_list->item(i)->text();
    return paths;
}

void CBatchProcessingDlg::OnAdd() {
    MyFileDialog dialog(true, QString(), QString(),
                        ofn::AllowMultiSelect | ofn::FileMustExist | ofn::HideReadOnly | ofn::Explorer | ofn::LongNames,
                        kImageImportFilter, this);
    dialog.SetInitialFolder(Q(g_batchFolder));
    ShowHelpOnF1(&dialog, HelpFilePath(), QStringLiteral("dlg_picture_open.html"));
    if (dialog.DoModal() != platform::kIdOk) return;
    // The chosen folder is remembered under kBatchFolder, and the next Add and the list-file
    // dialogs start there.
    RememberFolder(kBatchFolder, QFileInfo(dialog.GetPathName()).absolutePath().toStdString());
    // Paths are added in the dialog's order, and paths already in the list are not checked for.
    m_list->addItems(dialog.GetPathNames());
}

void CBatchProcessingDlg::OnAddFolder() {
    const QString folder = BrowseForFolder();
    // An empty result means no folder was chosen, and the list stays as it is.
    if (folder.isEmpty()) return;
    for (const std::string& path : ListFolderFiles(folder.toStdString())) m_list->addItem(Q(path));
}

void CBatchProcessingDlg::OnRemove() {
    // By the rows' selection, never by their texts: two items may hold one
    // path, and any text can be a file name.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return;
    for (QListWidgetItem* item : selected) delete item;
    // After the delete, row 0 becomes the current row without being selected (NoUpdate), so the
    // rows left are not marked.
    if (m_list->count() > 0)
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void CBatchProcessingDlg::OnRemoveAll() { m_list->clear(); }

void CBatchProcessingDlg::OnChooseOutput() {
    const QString folder = BrowseForFolder();
    if (folder.isEmpty()) return;
    // The folder is kept with a trailing separator. StoreConfigPath leaves the settings field
    // empty when the path is too long for it, rather than storing a cut path.
    m_outputFolder = Q(platform::WithTrailingSlash(folder.toStdString()));
    StoreConfigPath(g_config.batchOutputFolder, m_outputFolder);
    UpdateData(false);
}

void CBatchProcessingDlg::OnOutputFolderChanged() {
    // Skipped while the dialog writes its own controls, for example the UpdateData(false) in
    // OnChooseOutput. Otherwise that write would store the same text a second time.
    if (Updating()) return;
    UpdateData(true);
    StoreConfigText(g_config.batchOutputFolder, m_outputFolder);
}

void CBatchProcessingDlg::OnSuffixChanged() {
    if (Updating()) return;
    UpdateData(true);
    StoreConfigText(g_config.batchSuffix, m_suffix);
}

void CBatchProcessingDlg::OnFormatChanged(int position) {
    // A position of −1 means the combo box has no current item, and it is not stored.
    if (Updating() || position < 0) return;
    g_config.batchFormat = position;
}

// The list-file dialog of Save List and Add List; the chosen path, or empty.
QString CBatchProcessingDlg::AskListFile(bool open) {
    // The dialog starts at "Untitled" in the remembered batch folder, and the save form asks
    // before it overwrites a file.
    CKSFileDialog dialog(open, QStringLiteral("vbl"), Q(g_batchFolder) + QStringLiteral("Untitled"),
                         ofn::HideReadOnly | ofn::OverwritePrompt, kBatchListFilter, this);
    dialog.SetOwner(this);
    ShowHelpOnF1(&dialog, HelpFilePath(), kHelpPage);
    return dialog.DoModal() == platform::kIdOk ? dialog.GetPathName() : QString();
}

void CBatchProcessingDlg::OnSaveList() {
    const QString path = AskListFile(false);
    if (path.isEmpty()) return;
    std::vector<std::string> paths;
    // The list file gets the paths in list order, duplicates included.
    for (const QString& input : Inputs()) paths.push_back(input.toStdString());
    std::string error;
    if (!WriteBatchListFile(path.toStdString(), paths, error)) Warn(this, Q(error), "Error");
}

void CBatchProcessingDlg::OnAddList() {
    const QString path = AskListFile(true);
    if (path.isEmpty()) return;
    std::vector<std::string> paths;
    std::string error;
    // When the read fails, no path is added, even if some were read before the error.
    if (!ReadBatchListFile(path.toStdString(), paths, error)) {
        Warn(this, Q(error), "Error");
        return;
    }
    for (const std::string& input : paths) m_list->addItem(Q(input));
}

void CBatchProcessingDlg::OnHelpInfo() { ShowHelp(this, HelpFilePath(), kHelpPage); }

void CBatchProcessingDlg::OnOK() {
    UpdateData(true);
    std::string folder = m_outputFolder.toStdString();
    // CheckBatchOutput may rewrite folder in place. An empty refusal means the output is accepted.
    const std::string refusal = CheckBatchOutput(folder, m_suffix.toStdString());
    // A rewritten folder is shown in the edit even when the run is then refused, so the user sees
    // the form that was checked.
    if (!folder.empty() && Q(folder) != m_outputFolder) {
        m_outputFolder = Q(folder);
        UpdateData(false);
    }
    if (!refusal.empty()) {
        Warn(this, Q(refusal), "Warning...");
        return;
    }

    // The style's size is taken before the run, because the image store is rebuilt at this size
    // once the run is over.
    const int32_t styleWidth = g_canvasWidth, styleHeight = g_canvasHeight;
    BatchRun run;
    for (const QString& path : Inputs()) run.inputs.push_back(path.toStdString());
    run.outputFolder = folder;
    run.suffix = m_suffix.toStdString();
    run.format = g_config.batchFormat;

    CBatchProgressDlg progress(this);
    progress.Create();
    BatchReport report;
    bool storeFailed = false;
    {
        const platform::WaitCursor wait;
        // The guard lives through the run and the rebuild, so input stays blocked until the
        // style's store stands again.
        RunGuard guard;
        // Progress is shown first and the test hook runs second, so an Esc the hook posts is seen
        // by the stop poll that follows.
        run.progress = [&](int32_t index, int32_t count) {
            progress.ShowStep(index, count);
            if (g_stepHook) g_stepHook(index, count);
        };
        run.stopRequested = [&] { return guard.EscPressed(); };
        report = RunBatch(run);

        // The style again, at its own size, rendered in full and cached.
        storeFailed = AllocImageStore(styleWidth, styleHeight);
        if (!storeFailed) {
            // The port is told of the new store before the render, then the full render is copied
            // into g_cachedImage as its cache.
            m_port.ReplaceCanvas();
            Render({.force = true, .full = 1});
            FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
        }
    }
    // The progress window is hidden before any message box, so no box opens under it.
    progress.hide();

    if (storeFailed) {
        // "Not enough memory." has been shown: the program ends, as after a failed Open.
        EndDialog(platform::kIdCancel);
        // g_modified is cleared so that the exit path does not ask to save a style whose store
        // could not be rebuilt.
        g_modified = 0;
        m_port.Exit();
        return;
    }
    // The end messages are shown one after another, each as a modal box.
    for (const BatchMessage& box : BatchEndMessages(report))
        platform::MessageBox(this, Q(box.text), Q(box.caption), ToPlatformIcon(box.icon));
    // The dialog ends with Cancel when the run reported running out of memory, and with OK
    // otherwise.
    EndDialog(report.outOfMemory ? platform::kIdCancel : platform::kIdOk);
}

// ------------------------------------------------------------ feature

bool CBatchProcessing::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CBatchProcessing::OnBatchProcessing() {
    // The dialog does not open while an effect is being added to the script.
    if (RefuseWhileAdding(&m_port.Window())) return;
    CBatchProcessingDlg dialog(m_port, &m_port.Window());
    dialog.DoModal();
}
