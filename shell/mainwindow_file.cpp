// Style files in the main window: Open (also a recent file or the
// command-line file, picked by g_recentPick), Merge, Save and Save As.
//
// The file is read and checked whole (stylefile.h) before the current style
// is touched, so every refusal leaves the script, the image store and the
// settings of the style as they were.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "catalogue.h"
#include "config.h"
#include "imagestore.h"
#include "mainwindow.h"
#include "panelhost.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "scriptedit.h"
#include "settings.h"
#include "stylecommands.h"
#include "stylefile.h"
#include "system.h"

std::string g_appTitle = "Velmora";
std::string g_stylePath = "Untitled.vef";
std::string g_styleName = "Untitled";
std::string g_typeText = "Text";
int32_t g_recentPick = 0;
uint8_t g_mergeMode = 0;

namespace {

StyleFileDialogHook g_openHook;
StyleFileDialogHook g_saveHook;

const QString kStyleFilters = "Velmora Files (*.vef);;All Files (*)";

// Control ids of the "File Information:" panel, in the order of its labels.
constexpr int kInfoIds[6] = {1032, 1033, 1078, 1037, 1045, 1079};
const char* const kInfoLabels[6] = {"Width:", "Height:", "Seamless:", "Total Commands:", "Author's Remark:", "Size:"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

int Message(QWidget* parent, const std::string& text, const std::string& caption) {
    return platform::MessageBox(parent, Q(text), Q(caption), platform::MsgIcon::Exclamation);
}

void ReportStyleError(QWidget* parent, StyleError error) {
    const char* caption = StyleErrorCaption(error);
    Message(parent, StyleErrorText(error), caption ? caption : g_appTitle);
}

std::string FileName(const std::string& path) { return QFileInfo(Q(path)).fileName().toStdString(); }

// The file's title: its name without folder and extension.
std::string FileTitle(const std::string& path) {
    return QFileInfo(Q(path)).completeBaseName().toStdString();
}

// A script-list row for entry i: the effect's name, its category icon (the
// disabled icon when it is switched off) and its seamless box.
void InsertScriptRow(int32_t i) {
    const EffectRecord* r = g_effectList[static_cast<size_t>(i)];
    const int position = FindCataloguePosition(r->effectId);
    const int icon = r->disabled != 0 ? 6 : (position >= 0 ? g_effectCatalogue[position].category - 1 : 6);
    auto* row = new QListWidgetItem(g_scriptImageList.value(icon), position >= 0 ? g_effectNames[position] : "");
    // Rows as script editing makes them: the image index beside the icon (a
    // dragged row is rebuilt from it), selectable and checkable only.
    row->setData(Qt::UserRole, icon);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(SeamlessFlag(i) ? Qt::Checked : Qt::Unchecked);
    g_scriptList->insertItem(i, row);
}

// The check boxes are the truth of the seamless flags; the writer reads the flags.
void TakeSeamlessFlagsFromList() {
    for (int i = 0; g_scriptList && i < g_scriptList->count(); ++i) {
        const QListWidgetItem* row = g_scriptList->item(i);
        if (row->flags() & Qt::ItemIsUserCheckable) SetSeamlessFlag(i, row->checkState() == Qt::Checked);
    }
}

}  // namespace

void SetOpenStyleDialogHook(StyleFileDialogHook hook) { g_openHook = std::move(hook); }
void SetSaveStyleDialogHook(StyleFileDialogHook hook) { g_saveHook = std::move(hook); }

LoadFileDialog::LoadFileDialog(QWidget* parent, const QString& folder)
    : QFileDialog(parent, QString(), folder, kStyleFilters) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(false);
    auto* group = new QGroupBox("File Information:", this);
    auto* grid = new QGridLayout(group);
    for (int k = 0; k < 6; ++k) {
        grid->addWidget(new QLabel(kInfoLabels[k], group), k / 3, (k % 3) * 2);
        m_values[k] = new QLabel(group);
        m_values[k]->setObjectName(QString("id%1").arg(kInfoIds[k]));
        grid->addWidget(m_values[k], k / 3, (k % 3) * 2 + 1);
    }
    if (auto* layout = qobject_cast<QGridLayout*>(this->layout()))
        layout->addWidget(group, layout->rowCount(), 0, 1, layout->columnCount());
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { ShowFileInformation(path); });
    // Centred over the main window.
    if (parent) move(parent->geometry().center() - rect().center());
}

void LoadFileDialog::ShowFileInformation(const QString& path) {
    StyleFileInfo info;
    if (path.isEmpty() || !PeekStyleFile(path.toStdString(), info)) {
        for (QLabel* v : m_values) v->clear();
        return;
    }
    const StyleFileHeader& h = info.header;
    m_values[0]->setText(QString::number(h.width));
    m_values[1]->setText(QString::number(h.height));
    m_values[2]->setText(h.defaultSeamless == 1 ? "Yes" : "No");
    m_values[3]->setText(QString::number(h.effectCount));
    m_values[4]->setText(QString::fromLocal8Bit(h.remark, static_cast<int>(strnlen(h.remark, sizeof h.remark))));
    m_values[5]->setText(QString::number(info.fileLength));
}

void CMainDlg::OnFileOpen() {
    const bool merge = g_mergeMode == 1;
    // 2. Merge waits for a pending effect; Open drops it with the script.
    if (merge && RefuseWhileAdding(this)) return;
    // 3. The save question.
    if (!merge && g_modified == 1 && g_effectCount != 0) {
        const int answer = platform::MessageBox(this, Q("Save changes to " + g_stylePath + "?"), Q(g_appTitle),
                                                platform::MsgIcon::Exclamation, platform::MsgButtons::YesNoCancel);
        if (answer == platform::kIdCancel) return;
        // A save that did not happen keeps the style open.
        if (answer == platform::kIdYes && !OnFileSave()) return;
    }
    // 4. The file: a recent one, or the dialog's choice.
    if (g_recentPick >= 1 && g_recentPick <= kRecentFileCount) {
        g_stylePath = RecentFile(g_config, g_recentPick - 1);
    } else {
        QString chosen;
        if (g_openHook) {
            chosen = g_openHook(Q(g_styleFolder));
        } else {
            LoadFileDialog dialog(this, Q(g_styleFolder));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                chosen = dialog.selectedFiles().first();
        }
        if (chosen.isEmpty()) return;
        RememberFolder(kStyleFolder, QFileInfo(chosen).absolutePath().toStdString());
        RepaintWindow();
        g_stylePath = chosen.toStdString();
        PushRecentFile(g_config, g_stylePath);
        RebuildRecentFilesMenu();
    }
    g_recentPick = 0;

    // 5-9. Read and check the whole file before anything changes.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(g_stylePath, bytes)) {
        ReportStyleError(this, StyleError::UnableToOpen);
        return;
    }
    StyleFileHeader header;
    if (StyleError e = ReadStyleHeader(bytes, header); e != StyleError::None) {
        ReportStyleError(this, e);
        return;
    }
    if (merge) {
        const MergeRefusal refusal = CheckMerge(header, g_canvasWidth, g_canvasHeight, g_randomGenerator, g_bufferCount);
        if (refusal != MergeRefusal::None) {
            Message(this, MergeRefusalText(refusal), "Warning...");
            return;
        }
    }
    LoadedStyle style;
    {
        platform::WaitCursor wait;
        if (StyleError e = ReadStyle(bytes, style); e != StyleError::None) {
            ReportStyleError(this, e);
            return;
        }
    }

    platform::WaitCursor wait;
    g_styleLoading = 1;
    g_scriptList->setUpdatesEnabled(false);
    const int32_t first = merge ? g_effectCount : 0;
    const std::string remark = style.remark;
    const bool defaultSeamless = style.defaultSeamless;
    if (!merge) {
        // 11. The pending entry goes with the whole script.
        g_pendingEffect = 0;
        g_shownRow = -1;
        for (QPushButton* b : {m_addButton, m_cancelButton, m_stateButton, m_removeButton, m_copyButton, m_pasteButton})
            b->setEnabled(false);
        g_scriptList->setEnabled(true);
        g_scriptList->clear();
        if (InstallOpenedStyle(std::move(style))) {
            // The image store could not be rebuilt ("Not enough memory." shown): the program ends.
            g_styleLoading = 0;
            g_modified = 0;
            OnCancel();
            return;
        }
    } else {
        AppendMergedStyle(std::move(style));
    }
    if (g_seamlessFlags.size() < 65536) g_seamlessFlags.resize(65536, 0);
    // 12. One row per new entry.
    for (int32_t i = first; i < g_effectCount; ++i) InsertScriptRow(i);

    if (!merge) {
        // 13, 15. Title, name, buffers, size texts, remark and zoom.
        setWindowTitle(Q(g_appTitle + " - " + FileName(g_stylePath)));
        g_styleName = FileTitle(g_stylePath);
        g_viewSourceCombo->clear();
        g_viewSourceCombo->addItem("Image");
        for (int k = 1; k <= g_bufferCount; ++k) g_viewSourceCombo->addItem(QString("Buffer %1").arg(k));
        g_viewSourceCombo->setCurrentIndex(0);
        g_viewSource = 0;
        g_defaultSeamless = defaultSeamless ? 1 : 0;
        SetSizeTexts();
        SetSeamlessText();
        m_remarkText = QString::fromLocal8Bit(remark.c_str());
        const double zoom = std::ceil(256.0 / std::max(g_canvasWidth, g_canvasHeight) * 100.0);
        g_zoomPercent = std::min(1600, static_cast<int>(zoom));
        {
            ExchangeGuard guard(*this);
            m_zoomBar->setValue(g_zoomPercent);
        }
        m_zoomText = QString::asprintf("%d %%", g_zoomPercent);
        g_viewPanX = g_viewPanY = 0;
        UpdateData(false);
    } else if (QListWidgetItem* row = g_scriptList->item(g_currentEffect)) {
        row->setSelected(false);
    }

    // 16. The full render, leaving the status bar to this command.
    g_addingEffect = 0;
    g_fullRender = 1;
    const uint8_t keep = g_keepStatusText;
    g_keepStatusText = 1;
    GenerateImage();
    g_keepStatusText = keep;
    if (!keep) SetStatusText(Q(" " + g_stylePath + (merge ? " merged" : " loaded")));

    // 17.
    g_modified = 0;
    g_fullRender = 0;
    g_mergeMode = 0;
    EnableMenuItem(cmd::FileMerge, true);
    EnableMenuItem(cmd::BatchProcessing, true);
    if (g_cachedImage && g_image) FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
    ShowEffectPanel("Blank");
    g_scriptList->setUpdatesEnabled(true);
    g_scriptList->update();
    g_styleLoading = 0;
    if (m_effectsTree && m_effectsTree->topLevelItemCount() > 0) {
        m_effectsTree->scrollToTop();
        m_effectsTree->setCurrentItem(m_effectsTree->topLevelItem(0));
        m_effectsTree->setFocus();
    }
}

void CMainDlg::OnFileMerge() {
    g_mergeMode = 1;
    OnFileOpen();
    g_mergeMode = 0;
}

bool CMainDlg::OnFileSave() {
    // A style that was never saved has no folder yet: ask for a name first.
    if (g_stylePath.find('/') == std::string::npos) return OnFileSaveAs();
    RepaintWindow();
    platform::WaitCursor wait;
    UpdateData(true);
    TakeSeamlessFlagsFromList();
    const std::vector<uint8_t> file =
        BuildStyleFile(CurrentStyleToSave(g_defaultSeamless != 0, m_remarkText.toLocal8Bit().toStdString()),
                       g_config.compressionLevel);
    std::string error;
    if (!WriteFileAtomically(g_stylePath, file, error)) {
        Message(this, error, "Error");
        return false;
    }
    setWindowTitle(Q(g_appTitle + " - " + FileName(g_stylePath)));
    SetStatusText(Q(" " + g_stylePath + " saved"));
    g_modified = 0;
    return true;
}

bool CMainDlg::OnFileSaveAs() {
    const QString proposed = Q(g_styleFolder) + Q(FileName(g_stylePath));
    QString chosen;
    if (g_saveHook) {
        chosen = g_saveHook(proposed);
    } else {
        QFileDialog dialog(this, QString(), proposed, kStyleFilters);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("vef");  // the overwrite question is the dialog's own
        dialog.selectFile(proposed);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty()) return false;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".vef";
    chosen = QFileInfo(chosen).absoluteFilePath();
    g_stylePath = chosen.toStdString();
    g_styleName = FileTitle(g_stylePath);
    SetStatusText(Q(" " + g_stylePath));
    return OnFileSave();
}
