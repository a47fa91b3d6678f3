// Script editing in the main window: the effects tree, the script list and
// its buttons (Add, Cancel, State, Remove, Copy, Paste), the seamless check
// boxes and drag-and-drop reordering. The script itself changes only through
// the script model (script.h); this file keeps the rows in step with it.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QItemSelectionModel>
#include <QTreeWidget>

#include "catalogue.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "panelhost.h"
#include "record.h"
#include "render.h"
#include "script.h"
#include "scriptedit.h"
#include "system.h"

namespace {

// Image index of the disabled icon, used for switched-off records and for effect ids whose
// catalogue lookup gives a position of zero or below.
constexpr int kDisabledImage = 6;
// Each row keeps its image index here beside its icon, so MoveScriptEntry can rebuild a dragged
// row with the same icon.
constexpr int kImageRole = Qt::UserRole;  // a row's image index
// Offset between the cursor and the drag image's top-left corner: with the cursor at (100, 50) the
// image sits at (92, 42).
constexpr QPoint kDragHotSpot{8, 8};

// Image index of a catalogue kind: its category - 1.
int CategoryImage(int32_t effectId) {
    // Positive positions map to category - 1, so category 3 gives image 2; anything else gets the
    // disabled image.
    const int pos = FindCataloguePosition(effectId);
    if (pos <= 0) return kDisabledImage;
    return g_effectCatalogue[pos].category - 1;
}

// A switched-off record shows the disabled icon whatever its kind; otherwise its icon comes from
// its category.
int RecordImage(const EffectRecord* record) {
    return record->disabled != 0 ? kDisabledImage : CategoryImage(record->effectId);
}

// The flags leave out editable and drag-enabled, so the view neither renames rows nor runs its own
// drag; reordering goes through CScriptDragStarter. The check box carries the entry's seamless
// flag.
QListWidgetItem* MakeRow(const QString& text, int image, bool checked) {
    auto* row = new QListWidgetItem(g_scriptImageList.value(image), text);
    row->setData(kImageRole, image);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return row;
}

// The list takes ownership of the new row.
void InsertRow(int index, const QString& text, int image, bool checked) {
    g_scriptList->insertItem(index, MakeRow(text, image, checked));
}

// Deleting the current row must not select its neighbour (the list view
// would, to keep one row selected), so the selection goes first.
void DeleteRow(int index) {
    if (g_scriptList->currentRow() == index) g_scriptList->selectionModel()->clear();
    // takeItem only unlinks the row, so it is deleted here.
    delete g_scriptList->takeItem(index);
}

// A missing row reads as unchecked, so an index past the end of the list gives false.
bool RowChecked(int index) {
    const QListWidgetItem* row = g_scriptList->item(index);
    return row && row->checkState() == Qt::Checked;
}

// g_seamlessFlags from the committed rows' check boxes.
void ReadSeamlessFlags() {
    // Bounded by g_effectCount as well, so a pending row at index g_effectCount never writes a
    // flag.
    for (int i = 0; i < g_effectCount && i < g_scriptList->count(); ++i) SetSeamlessFlag(i, RowChecked(i));
}

// The current entry's row is drawn in the bold list font.
class CScriptRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first; the font is then swapped for the row at
    // g_currentEffect only. RedrawRows repaints so the bold font follows g_currentEffect.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (g_mainWnd && index.row() == g_currentEffect) option->font = g_mainWnd->m_boldListFont;
    }
};

// Starts a row drag when the left button moves far enough over a row.
class CScriptDragStarter : public QObject {
public:
    // Parented to the dialog, so it is destroyed with it; it is installed on the list's viewport,
    // where the mouse events arrive.
    explicit CScriptDragStarter(CMainDlg* dlg) : QObject(dlg), m_dlg(dlg) {}

protected:
    // A left press records the point and the row under it; a move with the left button held past
    // startDragDistance (Manhattan: a move of (4, 7) counts as 11) starts the drag; a release
    // forgets the press.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                m_pressPos = e->position().toPoint();
                QListWidgetItem* row = g_scriptList->itemAt(m_pressPos);
                m_pressRow = row ? g_scriptList->row(row) : -1;
            }
        } else if (event->type() == QEvent::MouseMove) {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (m_pressRow >= 0 && (e->buttons() & Qt::LeftButton) && !m_dlg->m_dragging &&
                (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                // The global point at the start places the drag image in OnBeginDrag.
                m_dlg->m_dragRow = m_pressRow;
                m_dlg->m_dropPoint = e->globalPosition().toPoint();
                m_pressRow = -1;
                m_dlg->OnBeginDrag();
                // Consuming the move keeps the list from extending its selection while the drag
                // starts.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressRow = -1;
        }
        // Every other event, and every move that starts no drag, goes on to the list.
        return QObject::eventFilter(watched, event);
    }

private:
    CMainDlg* m_dlg;
    QPoint m_pressPos;
    // -1 when the press was not on a row, or after a release or a started drag.
    int m_pressRow = -1;
};

// The drag image: a picture of the dragged row that follows the cursor.
QPointer<QLabel> g_dragImage;

// Remove, State, Copy and Paste change together; Add and Cancel are set apart by SetAddButtons.
void SetEditButtons(CMainDlg& dlg, bool enabled) {
    for (QPushButton* b : {dlg.m_removeButton, dlg.m_stateButton, dlg.m_copyButton, dlg.m_pasteButton})
        b->setEnabled(enabled);
}

void SetAddButtons(CMainDlg& dlg, bool enabled) {
    dlg.m_addButton->setEnabled(enabled);
    dlg.m_cancelButton->setEnabled(enabled);
}

// Merge and Batch Processing are enabled again once no entry is pending.
void EnableBlockedMenuItems(CMainDlg& dlg) {
    dlg.EnableMenuItem(cmd::FileMerge, true);
    dlg.EnableMenuItem(cmd::BatchProcessing, true);
}

// Focuses the tree and makes its first root item the selection; with
// notify, the selection-changed handling runs at once.
void SelectFirstRoot(QTreeWidget* tree, bool notify) {
    // Without notify, the QSignalBlocker keeps currentItemChanged from firing, so
    // OnEffectsTreeSelChanged does not run for this change.
    tree->setFocus();
    QTreeWidgetItem* first = tree->topLevelItem(0);
    if (notify) {
        tree->setCurrentItem(first);
        return;
    }
    const QSignalBlocker block(tree);
    tree->setCurrentItem(first);
}

// Repainting only the viewport is enough for the delegate to redraw the bold row at the new
// g_currentEffect.
void RedrawRows() { g_scriptList->viewport()->update(); }

}  // namespace

// ----------------------------------------------------------- the warning

CAddPendingWarningDlg::CAddPendingWarningDlg(QWidget* parent) : CDialogBase(parent) {
    setWindowTitle("Warning...");
    // The window size is fixed at 165 x 125 dialog units.
    setFixedSize(platform::DluRect(0, 0, 165, 125).size());
    auto* text = platform::PlaceControl(new QLabel("Press \"Add\" or \"Cancel\" button before", this), -1, 7, 7,
                                        151, 10);
    text->setAlignment(Qt::AlignCenter);
    auto* frame = new QLabel(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Loaded from the Qt resources; when the picture is missing the frame stays empty.
    const QPixmap picture(":/images/bitmap306.png");
    if (!picture.isNull()) frame->setPixmap(picture);
    frame->setAlignment(Qt::AlignCenter);
    // The picture's 196 x 119 pixels plus 2 pixels for the box frame; the frame is centred across
    // the width, 20 dialog units from the top.
    const int frameW = 196 + 2, frameH = 119 + 2;
    frame->setGeometry((width() - frameW) / 2, platform::DluToPixelsY(20), frameW, frameH);
    auto* ok = platform::PlaceControl(new QPushButton("OK", this), platform::kIdOk, 57, 104, 50, 14);
    ok->setDefault(true);
    // OK ends the modal loop through OnOK.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

// Returns true after the warning when an entry is being added (g_addingEffect 1); the caller then
// abandons its command, as OnFileOpen does for Merge.
bool RefuseWhileAdding(QWidget* parent) {
    if (g_addingEffect != 1) return false;
    platform::Beep(platform::BeepKind::Exclamation);
    CAddPendingWarningDlg warning(parent);
    warning.DoModal();
    return true;
}

// -------------------------------------------------------------- signals

void CMainDlg::ConnectScriptSignals() {
    connect(m_effectsTree, &QTreeWidget::currentItemChanged, this, [this] { OnEffectsTreeSelChanged(); });
    connect(g_scriptList, &QListWidget::itemSelectionChanged, this, [this] { OnScriptItemChanged(); });
    // itemChanged catches the seamless box toggles and itemSelectionChanged the selection; both go
    // to the same handler, which tells them apart.
    connect(g_scriptList, &QListWidget::itemChanged, this, [this] { OnScriptItemChanged(); });
    g_scriptList->setItemDelegate(new CScriptRowDelegate(g_scriptList));
    // The viewport, not the list, receives the mouse presses and moves over the rows.
    g_scriptList->viewport()->installEventFilter(new CScriptDragStarter(this));
}

// ------------------------------------------------------- the effects tree

void CMainDlg::OnEffectsTreeSelChanged() {
    const QTreeWidgetItem* item = m_effectsTree->currentItem();
    // No current item, as when the tree's selection was cleared under a signal blocker: nothing to
    // do.
    if (!item) return;
    const std::string name = item->text(0).toStdString();
    ScriptNoteTreeSelection(name);

    // The branches below depend on g_treeEffectSelected and g_pendingEffect as
    // ScriptNoteTreeSelection and earlier commands left them.
    if (g_treeEffectSelected == 1) {
        g_scriptList->setUpdatesEnabled(false);
        if (QListWidgetItem* row = g_scriptList->item(g_currentEffect)) row->setSelected(false);
        const bool wasPending = ScriptBeginPending();
        // A pending row always sits at index g_effectCount, after every committed row, and is
        // replaced by the new choice.
        if (wasPending) DeleteRow(g_effectCount);
        // The panel, seeing g_addingEffect, appends the new record (a kind
        // without a panel yet appends none, which is no memory failure).
        g_addFailed = 0;
        ShowEffectPanel(name.c_str());
        // No pending entry was created: report the memory failure only when flagged, then fall
        // back to the first root with notification and the Blank panel.
        if (!ScriptPendingCreated()) {
            if (g_addFailed == 1)
                platform::MessageBox(this, "Not enough memory.", "Error", platform::MsgIcon::Exclamation);
            SelectFirstRoot(m_effectsTree, true);
            ShowEffectPanel("Blank");
            g_scriptList->setUpdatesEnabled(true);
            return;
        }
        // The list stays disabled while an entry is pending, so the user must Add or Cancel before
        // editing other rows.
        g_scriptList->setEnabled(false);
        SetEditButtons(*this, false);
        SetAddButtons(*this, true);
        const EffectRecord* record = g_effectList[static_cast<size_t>(g_currentEffect)];
        InsertRow(g_currentEffect, QString::fromStdString(name), CategoryImage(record->effectId),
                  g_defaultSeamless != 0);
        g_scriptList->scrollToItem(g_scriptList->item(g_currentEffect));
        // Told whether an earlier pending entry was replaced.
        ScriptPendingInserted(wasPending, g_defaultSeamless);
        g_scriptList->setUpdatesEnabled(true);
        // Pushes the values to the controls before the render.
        UpdateData(false);
        RepaintWindow();
        GenerateImage();
    } else if (g_pendingEffect == 1) {
        // A category: the pending entry is dropped.
        SetAddButtons(*this, false);
        EnableBlockedMenuItems(*this);
        // The bool says whether there was a pending row to remove from the list.
        if (ScriptDropPending(g_pendingWasBufferEffect == 1)) DeleteRow(g_effectCount);
        g_scriptList->setEnabled(true);
        ShowEffectPanel("Blank");
        RepaintWindow();
        GenerateImage();
    } else {
        g_scriptList->setEnabled(true);
        ShowEffectPanel("Blank");
    }
}

// ------------------------------------------------------------ the buttons

void CMainDlg::OnAddEffect() {
    // A commit that fails leaves the buttons, the tree and the list untouched.
    if (!ScriptCommitPending()) return;
    // Nothing is pending now: the tree's handling enables the list and
    // shows the Blank panel.
    SelectFirstRoot(m_effectsTree, true);
    SetAddButtons(*this, false);
    EnableBlockedMenuItems(*this);
    g_scriptList->setEnabled(true);
    ShowEffectPanel("Blank");
    RedrawRows();
}

void CMainDlg::OnCancelEffect() {
    if (g_pendingEffect != 1) return;
    const bool buffer = IsBufferEffectName(g_lastTreeText);
    // Cleared before the tree selection changes, so the tree handling it starts cannot take the
    // drop branch and drop the entry a second time.
    g_pendingEffect = 0;
    SelectFirstRoot(m_effectsTree, true);
    SetAddButtons(*this, false);
    EnableBlockedMenuItems(*this);
    if (ScriptDropPending(buffer)) DeleteRow(g_effectCount);
    RepaintWindow();
    // Runs only after the drop, so an empty script is cleared.
    ScriptClearIfEmpty();
    GenerateImage();
}

void CMainDlg::OnToggleEffectState() {
    const int row = g_currentEffect;
    if (!ScriptIsCommittedRow(row)) return;
    g_scriptList->setUpdatesEnabled(false);
    // Set so the item-changed signals of the rebuilt row do not write the seamless flags from it.
    g_styleLoading = 1;
    SelectFirstRoot(m_effectsTree, false);
    ScriptToggleState(row);
    const QString text = g_scriptList->item(row)->text();
    DeleteRow(row);
    // The row is rebuilt rather than given a new icon, keeping its text and seamless flag;
    // DeleteRow cleared the selection, so the edit buttons are greyed.
    InsertRow(row, text, RecordImage(g_effectList[static_cast<size_t>(row)]), SeamlessFlag(row) != 0);
    SetEditButtons(*this, false);
    GenerateImage();
    g_scriptList->setUpdatesEnabled(true);
    RedrawRows();
    ShowEffectPanel("Blank");
    g_styleLoading = 0;
}

void CMainDlg::OnRemoveEffect() {
    const int row = g_currentEffect;
    if (!ScriptIsCommittedRow(row)) return;
    g_scriptList->setUpdatesEnabled(false);
    g_styleLoading = 1;
    SelectFirstRoot(m_effectsTree, false);
    SetEditButtons(*this, false);
    ScriptRemove(row);
    DeleteRow(row);
    // The indexes after the removed row shift down by one, so every flag is read again from the
    // boxes.
    ReadSeamlessFlags();
    ScriptClearIfEmpty();
    GenerateImage();
    g_scriptList->setUpdatesEnabled(true);
    RedrawRows();
    ShowEffectPanel("Blank");
    g_shownRow = -1;
    g_styleLoading = 0;
}

void CMainDlg::OnCopyEffect() {
    const QListWidgetItem* row = g_scriptList->item(g_currentEffect);
    // Copying needs a row at g_currentEffect and ScriptCopy's consent; the row text is kept for
    // the paste.
    if (!row || !ScriptCopy(g_currentEffect, row->text().toStdString())) return;
    m_pasteButton->setEnabled(true);
    g_scriptList->setFocus();
}

void CMainDlg::OnPasteEffect() {
    // OnScriptItemChanged ignores the signals the inserted row raises while this is 1.
    g_pasting = 1;
    // A negative index means nothing was pasted.
    const int at = ScriptPaste();
    if (at < 0) {
        // Nothing held, no place to paste, or a record this build cannot run.
        g_pasting = 0;
        platform::Beep(platform::BeepKind::Default);
        return;
    }
    // The row is built from the copied text, record and seamless flag, at the place ScriptPaste
    // chose.
    InsertRow(at, QString::fromStdString(g_copiedRowText), RecordImage(g_copiedRecord), g_copiedSeamless != 0);
    g_pasting = 0;
    g_scriptList->setFocus();
    RepaintWindow();
    ReadSeamlessFlags();
    GenerateImage();
    RedrawRows();
}

// -------------------------------------------------------- the script list

void CMainDlg::OnScriptItemChanged() {
    if (g_pasting == 1) return;
    const QList<QListWidgetItem*> selected = g_scriptList->selectedItems();
    // -1 when no row is selected.
    const int row = selected.isEmpty() ? -1 : g_scriptList->row(selected.first());
    // When ScriptSelectRow accepts the row, the edit buttons come on and the row's panel is shown
    // by the row's text.
    if (ScriptSelectRow(row)) {
        m_removeButton->setEnabled(true);
        m_stateButton->setEnabled(true);
        m_copyButton->setEnabled(true);
        if (g_copyValid == 1) m_pasteButton->setEnabled(true);
        {
            // The tree loses its highlight; a later click on any item is a change.
            const QSignalBlocker block(m_effectsTree);
            // Blocked so clearing the tree does not run OnEffectsTreeSelChanged.
            m_effectsTree->setCurrentItem(nullptr);
            m_effectsTree->clearSelection();
        }
        RedrawRows();
        ShowEffectPanel(selected.first()->text().toStdString().c_str());
        return;
    }
    // During loads and row rebuilds the boxes are not to be read.
    if (g_styleLoading == 1) return;
    // A seamless box the user changed writes its entry's flag; the render
    // reads only the flags.
    bool changed = false;
    // Example: the user ticks row 2 while its flag is 0; the flag becomes 1 and a full render
    // follows. Unchanged boxes cause no render.
    for (int i = 0; i < g_effectCount && i < g_scriptList->count(); ++i) {
        if (RowChecked(i) != (SeamlessFlag(i) != 0)) {
            SetSeamlessFlag(i, RowChecked(i));
            changed = true;
        }
    }
    if (changed) {
        g_fullRender = 1;
        GenerateImage();
    }
}

// ---------------------------------------------------------- drag and drop

void CMainDlg::OnBeginDrag() {
    // A drag row outside the list ends the drag before it starts.
    if (m_dragRow < 0 || m_dragRow >= g_scriptList->count()) return;
    const QRect rect = g_scriptList->visualItemRect(g_scriptList->item(m_dragRow));
    // The earlier image, if still open; the QPointer is null once WA_DeleteOnClose has deleted it.
    delete g_dragImage;
    // A parentless tool-tip window, so the picture can float anywhere over the screen.
    g_dragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    g_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Closing it in ScriptDragEnded also deletes it.
    g_dragImage->setAttribute(Qt::WA_DeleteOnClose);
    g_dragImage->setPixmap(g_scriptList->viewport()->grab(rect));
    g_dragImage->move(m_dropPoint - kDragHotSpot);
    g_dragImage->show();
    m_dragging = true;
    m_dropRow = -1;
    m_dropWindow = nullptr;
    // The client takes the mouse, so the moves and the release still reach the main window while
    // the cursor is off the list.
    Client()->grabMouse();
}

// False when no drag runs, so the caller handles the event as usual.
bool ScriptDragMoved(CMainDlg& dlg, const QMouseEvent& event) {
    if (!dlg.m_dragging) return false;
    const QPoint global = event.globalPosition().toPoint();
    if (g_dragImage) g_dragImage->move(global - kDragHotSpot);
    // The window under the cursor among the main window's own; the list
    // counts as one window with its viewport as the client area.
    QWidget* under = dlg.Client()->childAt(dlg.Client()->mapFromGlobal(global));
    // childAt returns the deepest child, which over the list is its viewport or a scroll bar, so a
    // child of the list counts as the list.
    if (under && (under == g_scriptList || under->parentWidget() == g_scriptList)) {
        dlg.m_dropWindow = g_scriptList;
        // Viewport coordinates, which MoveScriptEntry passes to itemAt.
        dlg.m_dropPoint = g_scriptList->viewport()->mapFromGlobal(global);
    } else {
        dlg.m_dropWindow = under;
        // With nothing under the cursor the point stays global.
        dlg.m_dropPoint = under ? under->mapFromGlobal(global) : global;
    }
    return true;
}

bool ScriptDragEnded(CMainDlg& dlg) {
    if (!dlg.m_dragging) return false;
    dlg.Client()->releaseMouse();
    if (g_dragImage) g_dragImage->close();
    dlg.m_dragging = false;
    // Only a drop on the list moves an entry; any other target just ends the drag.
    if (dlg.m_dropWindow == g_scriptList) dlg.MoveScriptEntry();
    return true;
}

void CMainDlg::MoveScriptEntry() {
    // Keeps the rebuilt row's item-changed signals from writing the seamless flags.
    g_styleLoading = 1;
    const int from = m_dragRow;
    // A pending or out-of-range row is not moved.
    if (!ScriptIsCommittedRow(from)) {
        g_styleLoading = 0;
        return;
    }
    // Probed 10 pixels below the drop point, so a drop near a row's lower edge targets the next
    // row; below the last row the target is the end.
    const QListWidgetItem* hit = g_scriptList->itemAt(m_dropPoint + QPoint(0, 10));
    const int target = hit ? g_scriptList->row(hit) : g_scriptList->count();
    const QListWidgetItem* dragged = g_scriptList->item(from);
    // The rebuilt row's text is cut to 255 characters.
    const QString text = dragged->text().left(255);
    const int image = dragged->data(kImageRole).toInt();
    const bool checked = dragged->checkState() == Qt::Checked;

    // ScriptMoveEntry gives the entry's final index, which the new row takes.
    const int to = ScriptMoveEntry(from, target);
    DeleteRow(from);
    InsertRow(to, text, image, checked);
    // Its item-changed handling shows the moved entry's panel.
    g_scriptList->setCurrentRow(to);
    RepaintWindow();
    RedrawRows();
    // A drop onto its own place changes no order, so no flags are read and no render is run.
    if (to != from) {
        ReadSeamlessFlags();
        GenerateImage();
    }
    g_styleLoading = 0;
}
