/*
 * Builds and drives the effects tree and the script list of the main window. The tree offers the
 * catalogue's kinds grouped by category. Selecting a kind creates a pending entry whose row sits
 * in the list until Add commits it; Cancel or selecting a category drops it. State, Remove, Copy
 * and Paste change committed rows through the script functions, then rebuild the affected list
 * rows and render. The list rows mirror g_effectList one to one, each with a category image and a
 * seamless check box. g_styleLoading is raised while rows are rebuilt, so OnItemChanged does not
 * read the boxes. Row drags start in an event filter on the list viewport and are tracked through
 * the client's mouse grab until the release moves the entry.
 */
#include "scriptlist.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "catalogue.h"
#include "commands.h"
#include "dialog.h"
#include "messagebox.h"
#include "panelhost.h"
#include "profile.h"
#include "render.h"
#include "script.h"
#include "stylestate.h"
#include "system.h"
#include "windowport.h"

// These widgets and image lists are shared with other code; the destructor clears the two widget
// pointers only when the widgets belong to this controller's client.
QListWidget* g_scriptList = nullptr;
QProgressBar* g_progressBar = nullptr;
// g_scriptImageList holds the eight icons loaded in Start, and g_treeImageList holds its first
// seven.
QList<QIcon> g_scriptImageList;
QList<QIcon> g_treeImageList;

namespace {

// Index of the disabled image in g_scriptImageList, used for disabled records and for kinds whose
// catalogue position is 0 or below.
constexpr int kDisabledImage = 6;
constexpr int kImageRole = Qt::UserRole;  // a row's image index
constexpr QPoint kDragHotSpot{8, 8};

// Image index of a catalogue kind: its category - 1.
int CategoryImage(int32_t effectId) {
    // A position of 0 or below gets the disabled image instead of a category image.
    const int pos = FindCataloguePosition(effectId);
    if (pos <= 0) return kDisabledImage;
    return g_effectCatalogue[pos].category - 1;
}

int RecordImage(const EffectRecord* record) {
    // A disabled record shows the disabled image whatever its kind.
    return record->disabled != 0 ? kDisabledImage : CategoryImage(record->effectId);
}

// A missing row counts as unchecked, so an index past the list's end reads false.
bool RowChecked(int index) {
    const QListWidgetItem* row = g_scriptList->item(index);
    return row && row->checkState() == Qt::Checked;
}

// The current entry's row is drawn in the bold list font.
class CScriptRowDelegate : public QStyledItemDelegate {
public:
    CScriptRowDelegate(const CScriptListController& owner, QObject* parent)
        : QStyledItemDelegate(parent), m_owner(owner) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The row is compared with g_currentEffect at paint time, so the bold row follows the
        // current entry whenever the list repaints; RedrawRows forces that after a change.
        if (index.row() == g_currentEffect) option->font = m_owner.BoldFont();
    }

private:
    const CScriptListController& m_owner;
};

// Starts a row drag when the left button moves far enough over a row.
class CScriptDragStarter : public QObject {
public:
    CScriptDragStarter(CScriptListController& owner, QObject* parent) : QObject(parent), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                // Records where the left button went down and on which row; a press that hits no
                // row stores -1 and so can start no drag.
                m_pressPos = e->position().toPoint();
                QListWidgetItem* row = g_scriptList->itemAt(m_pressPos);
                m_pressRow = row ? g_scriptList->row(row) : -1;
            }
        } else if (event->type() == QEvent::MouseMove) {
            const auto* e = static_cast<QMouseEvent*>(event);
            // A drag starts once the pointer, with the left button held, has moved at least the
            // platform drag distance (Manhattan length) from the press, and only while no drag
            // runs.
            if (m_pressRow >= 0 && (e->buttons() & Qt::LeftButton) && !m_owner.Dragging() &&
                (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                const int row = m_pressRow;
                // Cleared before BeginDrag, so the same press cannot start a second drag.
                m_pressRow = -1;
                m_owner.BeginDrag(row, e->globalPosition().toPoint());
                // Returning true consumes this move, so the list view does not act on it as well.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A release ends any chance of a drag from this press.
            m_pressRow = -1;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CScriptListController& m_owner;
    QPoint m_pressPos;
    int m_pressRow = -1;
};

// The drag image: a picture of the dragged row that follows the cursor.
QPointer<QLabel> g_dragImage;

// Maps each control id to its handler; Generate skips the controller and asks for a forced full
// render.
const CommandRow<CScriptListController> kCommands[] = {
    {ctl::Add, [](CScriptListController& s) { s.OnAdd(); }},
    {ctl::Cancel, [](CScriptListController& s) { s.OnCancel(); }},
    {ctl::State, [](CScriptListController& s) { s.OnToggleState(); }},
    {ctl::Remove, [](CScriptListController& s) { s.OnRemove(); }},
    {ctl::Copy, [](CScriptListController& s) { s.OnCopy(); }},
    {ctl::Paste, [](CScriptListController& s) { s.OnPaste(); }},
    {ctl::Generate, [](CScriptListController&) { Render({.force = true, .full = 1}); }},
};

}  // namespace

// ------------------------------------------------------------ building

CScriptListController::CScriptListController(WindowPort& port) : m_port(port) {
    QWidget* c = port.Client();
    platform::StaticText(c, "Effects:", ctl::EffectsLabel, 385, 5, 25, 8);
    m_tree = platform::PlaceControl(new QTreeWidget(c), ctl::EffectsTree, 385, 15, 128, 101);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setColumnCount(1);
    m_tree->setIndentation(16);
    m_tree->setMouseTracking(true);  // hot tracking
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setToolTip("Effects Window");

    platform::StaticText(c, "Script:", -1, 385, 117, 21, 8);
    g_scriptList = platform::PlaceControl(new QListWidget(c), ctl::ScriptList, 385, 127, 128, 109);
    g_scriptList->setSelectionMode(QAbstractItemView::SingleSelection);
    g_scriptList->setIconSize(QSize(16, 16));
    g_scriptList->setMouseTracking(true);
    g_scriptList->setToolTip("Script Window");

    // Alt+A is the Animation menu's.
    m_add = platform::PushButton(c, "A&dd", ctl::Add, 398, 256, 49, 12);
    m_cancel = platform::PushButton(c, "&Cancel", ctl::Cancel, 451, 256, 49, 12);
    m_state = platform::PushButton(c, "&State", ctl::State, 398, 270, 49, 12);
    m_remove = platform::PushButton(c, "&Remove", ctl::Remove, 451, 270, 49, 12);
    m_copy = platform::PushButton(c, "C&opy", ctl::Copy, 398, 284, 49, 12);
    m_paste = platform::PushButton(c, "&Paste", ctl::Paste, 451, 284, 49, 12);
    m_add->setToolTip("Add Effect to Script Window");
    m_cancel->setToolTip("Cancel Effect");
    m_state->setToolTip("Enable/Disable Effect");
    m_remove->setToolTip("Remove Effect From Script Window");
    m_copy->setToolTip("Copy Effect to Clipboard");
    m_paste->setToolTip("Paste Effect From Clipboard");
    // All six script buttons start disabled; the tree and list handlers turn them on as entries
    // become pending or selected.
    DisableButtons();

    g_progressBar = platform::PlaceControl(new QProgressBar(c), ctl::Progress, 422, 244, 54, 9);
    g_progressBar->setTextVisible(false);
    // The host uses the same progress bar; the destructor clears this pointer again.
    port.ForHost().progressBar = g_progressBar;
    // The Generate button's place comes from the profile's layout, not from fixed numbers as the
    // other controls.
    const DluPlace& generate = Profile().layout.generate;
    platform::PushButton(c, "&Generate", ctl::Generate, generate.x, generate.y, generate.w, generate.h)
        ->setToolTip("Generate Image");

    QObject* context = &port.Window();
    // Each handler runs through platform::RunHandler. The main window is the connection context,
    // so the connections end when it is destroyed.
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, context,
                     [this] { platform::RunHandler([this] { OnTreeSelChanged(); }); });
    QObject::connect(g_scriptList, &QListWidget::itemSelectionChanged, context,
                     [this] { platform::RunHandler([this] { OnItemChanged(); }); });
    // Check box toggles arrive as itemChanged and reach the same handler as selection changes;
    // OnItemChanged tells them apart.
    QObject::connect(g_scriptList, &QListWidget::itemChanged, context,
                     [this] { platform::RunHandler([this] { OnItemChanged(); }); });
    g_scriptList->setItemDelegate(new CScriptRowDelegate(*this, g_scriptList));
    // The filter is installed on the viewport because the mouse events over the rows are delivered
    // there, not to the list widget.
    g_scriptList->viewport()->installEventFilter(new CScriptDragStarter(*this, g_scriptList));
}

CScriptListController::~CScriptListController() {
    m_port.ForHost().progressBar = nullptr;
    // Only pointers to this client's widgets are cleared, so a global set by another controller
    // stays.
    if (g_scriptList && g_scriptList->parent() == m_port.Client()) g_scriptList = nullptr;
    if (g_progressBar && g_progressBar->parent() == m_port.Client()) g_progressBar = nullptr;
}

bool CScriptListController::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CScriptListController::Start() {
    g_scriptImageList.clear();
    // The order fixes the image indexes: category c uses index c - 1, and index 6 is
    // kDisabledImage.
    for (int id : {130, 131, 132, 133, 134, 286, 135, 297}) g_scriptImageList.append(platform::ResourceIcon(id));
    g_treeImageList = g_scriptImageList.mid(0, 7);
    g_scriptList->clear();

    // One node per category in tree order, with the kinds this build offers.
    m_tree->clear();
    // entry walks the catalogue in step with the categories. Each category takes the next
    // g_categoryCounts[k] entries, offered or not, so a skipped kind still advances it. Example:
    // counts 3 and 2 give entries 1..3 to the first node and 4..5 to the second.
    int entry = 1;  // the catalogue after "Blank"
    for (int k = 0; k < kCategoryNodeCount; ++k) {
        const QIcon& icon = g_treeImageList.value(g_categoryIcons[k]);
        auto* root = new QTreeWidgetItem(m_tree, QStringList(g_categoryNames[k]));
        root->setIcon(0, icon);
        // The kCatalogueSize bound stops the walk if the counts add up to more entries than the
        // catalogue has.
        for (int n = 0; n < g_categoryCounts[k] && entry < kCatalogueSize; ++n, ++entry) {
            if (!Profile().offersKind(g_effectCatalogue[entry].effectId)) continue;
            auto* child = new QTreeWidgetItem(root, QStringList(g_effectNames[entry]));
            child->setIcon(0, icon);
        }
        root->setExpanded(true);
    }
    QTreeWidgetItem* first = m_tree->topLevelItem(0);
    m_tree->scrollToItem(first, QAbstractItemView::PositionAtTop);
    // Making the first node current emits currentItemChanged, so OnTreeSelChanged runs on the
    // first category.
    m_tree->setCurrentItem(first);

    // A range of 0..1 at value 1 shows a full bar while nothing renders.
    g_progressBar->setRange(0, 1);
    g_progressBar->setValue(1);
}

void CScriptListController::Started() {
    // Copies the list's current font and raises only its weight; the row delegate draws the
    // current entry with it.
    m_boldFont = g_scriptList->font();
    m_boldFont.setWeight(QFont::Bold);
}

void CScriptListController::ScriptReplaced(int32_t first) {
    // The rows are rebuilt: their notifications scan no check boxes.
    const uint8_t loading = g_styleLoading;
    g_styleLoading = 1;
    g_scriptList->setUpdatesEnabled(false);
    // With first 0 the whole script is new: the list is cleared and the buttons are turned off.
    // Otherwise only rows from first on are inserted, and the earlier rows stay.
    if (first == 0) {
        DisableButtons();
        g_scriptList->setEnabled(true);
        g_scriptList->clear();
    }
    InsertRows(first);
    if (first > 0)
        if (QListWidgetItem* row = g_scriptList->item(g_currentEffect)) row->setSelected(false);
    g_scriptList->setUpdatesEnabled(true);
    g_scriptList->update();
    g_styleLoading = loading;
    ShowTreeTop();
}

// Receives the client's mouse events, which the grab in BeginDrag routes here. False when no drag
// runs, so the caller handles the event itself.
bool CScriptListController::ClientMouse(const QMouseEvent& event) {
    switch (event.type()) {
        case QEvent::MouseMove: return DragMoved(event);
        case QEvent::MouseButtonRelease: return DragEnded();
        default: return false;
    }
}

// ------------------------------------------------------------ the rows

void CScriptListController::InsertRow(int index, const QString& text, int image, bool checked) {
    // QList::value gives an empty icon for an image index out of range.
    auto* row = new QListWidgetItem(g_scriptImageList.value(image), text);
    // The image index beside the icon: a dragged row is rebuilt from it.
    row->setData(kImageRole, image);
    // Rows are selectable and checkable but not editable, and the view itself does not drag them;
    // drags go through CScriptDragStarter.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    g_scriptList->insertItem(index, row);
}

// Deleting the current row must not select its neighbour (the list view
// would, to keep one row selected), so the selection goes first.
void CScriptListController::DeleteRow(int index) {
    if (g_scriptList->currentRow() == index) g_scriptList->selectionModel()->clear();
    delete g_scriptList->takeItem(index);
}

void CScriptListController::InsertRows(int32_t first) {
    // Row i shows record i; an id with no name gets an empty text.
    for (int32_t i = first; i < g_effectCount; ++i) {
        const EffectRecord* r = g_effectList[static_cast<size_t>(i)];
        const char* name = EffectNameForId(r->effectId);
        InsertRow(i, name ? name : "", RecordImage(r), SeamlessFlag(i) != 0);
    }
}

// g_seamlessFlags from the committed rows' check boxes.
void CScriptListController::ReadSeamlessFlags() {
    // Bounded by both the script and the row count, so flags past the list's last row are left as
    // they are.
    for (int i = 0; i < g_effectCount && i < g_scriptList->count(); ++i) SetSeamlessFlag(i, RowChecked(i));
}

void CScriptListController::RedrawRows() { g_scriptList->viewport()->update(); }

// ---------------------------------------------------------- the buttons

void CScriptListController::DisableButtons() {
    for (QPushButton* b : {m_add, m_cancel, m_state, m_remove, m_copy, m_paste}) b->setEnabled(false);
}

void CScriptListController::SetEditButtons(bool enabled) {
    // Paste goes off with the edit buttons here; OnItemChanged turns it on only when a copy is
    // held.
    for (QPushButton* b : {m_remove, m_state, m_copy, m_paste}) b->setEnabled(enabled);
}

void CScriptListController::SetAddButtons(bool enabled) {
    m_add->setEnabled(enabled);
    m_cancel->setEnabled(enabled);
}

// Focuses the tree and makes its first root item the selection; with
// notify, the selection-changed handling runs at once.
void CScriptListController::SelectFirstRoot(bool notify) {
    m_tree->setFocus();
    QTreeWidgetItem* first = m_tree->topLevelItem(0);
    if (notify) {
        m_tree->setCurrentItem(first);
        return;
    }
    // The blocker suppresses currentItemChanged, so OnTreeSelChanged does not run for this change.
    const QSignalBlocker block(m_tree);
    m_tree->setCurrentItem(first);
}

void CScriptListController::ShowTreeTop() {
    // A tree that Start has not filled has no item to show.
    if (m_tree->topLevelItemCount() == 0) return;
    m_tree->scrollToTop();
    // Unlike SelectFirstRoot(false), signals are not blocked here, so the tree's handler runs if
    // the current item changes.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_tree->setFocus();
}

// ------------------------------------------------------- the effects tree

void CScriptListController::OnTreeSelChanged() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) return;
    // The item's text is the name handed to the script and to ShowEffectPanel.
    const std::string name = item->text(0).toStdString();
    ScriptNoteTreeSelection(name);

    // A value of 1 takes the kind branch; the other branches treat the item as a category.
    if (g_treeEffectSelected == 1) {
        g_scriptList->setUpdatesEnabled(false);
        // The current row loses its highlight before the pending row appears.
        if (QListWidgetItem* row = g_scriptList->item(g_currentEffect)) row->setSelected(false);
        const bool wasPending = ScriptBeginPending();
        // When an entry was already pending, its row, at index g_effectCount past the committed
        // ones, is deleted before the new one is made.
        if (wasPending) DeleteRow(g_effectCount);
        // The panel, seeing g_addingEffect, appends the new record (a kind
        // without a panel table appends none, which is no memory failure).
        g_addFailed = 0;
        // g_addFailed was reset just before, so only a failure of this panel's append is seen
        // below.
        ShowEffectPanel(name.c_str());
        if (!ScriptPendingCreated()) {
            // Only a recorded memory failure shows the message; a kind without a panel table fails
            // without one.
            if (g_addFailed == 1)
                platform::MessageBox(&m_port.Window(), "Not enough memory.", "Error", platform::MsgIcon::Exclamation);
            // Nothing is pending or selected: the state a cancelled Add leaves.
            DisableButtons();
            m_port.EnableBlockedCommands();
            g_scriptList->setEnabled(true);
            SelectFirstRoot(true);
            ShowEffectPanel("Blank");
            g_scriptList->setUpdatesEnabled(true);
            // A mouse press selects the clicked item after this handler has
            // run; the highlight goes back to the first item once it is done.
            QTimer::singleShot(0, m_tree, [tree = m_tree] {
                QTreeWidgetItem* first = tree->topLevelItem(0);
                // The timer does nothing once the tree's current item is no longer the first node.
                if (!first || tree->currentItem() != first) return;
                const QSignalBlocker block(tree);
                tree->setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect);
            });
            return;
        }
        // While an entry is pending, the list is disabled and only Add and Cancel stay on.
        g_scriptList->setEnabled(false);
        SetEditButtons(false);
        SetAddButtons(true);
        const EffectRecord* record = g_effectList[static_cast<size_t>(g_currentEffect)];
        // The pending row goes at g_currentEffect with the default seamless state, and the same
        // default is passed to ScriptPendingInserted.
        InsertRow(g_currentEffect, QString::fromStdString(name), CategoryImage(record->effectId),
                  g_defaultSeamless != 0);
        g_scriptList->scrollToItem(g_scriptList->item(g_currentEffect));
        ScriptPendingInserted(wasPending, g_defaultSeamless);
        g_scriptList->setUpdatesEnabled(true);
        m_port.Window().UpdateData(false);
        m_port.RepaintWindow();
        GenerateImage();
    } else if (g_pendingEffect == 1) {
        // A category: the pending entry is dropped.
        SetAddButtons(false);
        m_port.EnableBlockedCommands();
        // ScriptDropPending is told whether the pending entry came from the buffer and returns
        // whether a list row must be deleted.
        if (ScriptDropPending(g_pendingWasBufferEffect == 1)) DeleteRow(g_effectCount);
        g_scriptList->setEnabled(true);
        ShowEffectPanel("Blank");
        m_port.RepaintWindow();
        GenerateImage();
    } else {
        // With nothing pending, a category only re-enables the list and shows the Blank panel.
        g_scriptList->setEnabled(true);
        ShowEffectPanel("Blank");
    }
}

// ------------------------------------------------------- the commands

void CScriptListController::OnAdd() {
    // Nothing changes when the pending entry cannot be committed.
    if (!ScriptCommitPending()) return;
    // Nothing is pending now: the tree's handling enables the list and
    // shows the Blank panel.
    SelectFirstRoot(true);
    SetAddButtons(false);
    m_port.EnableBlockedCommands();
    g_scriptList->setEnabled(true);
    ShowEffectPanel("Blank");
    // The repaint moves the bold font to the new current row.
    RedrawRows();
}

void CScriptListController::OnCancel() {
    if (g_pendingEffect != 1) return;
    // Whether the pending entry is a buffer effect is read from the last tree text before the tree
    // is reset to its first item.
    const bool buffer = IsBufferEffectName(g_lastTreeText);
    // Cleared before SelectFirstRoot(true): the tree handler, which runs at once, would otherwise
    // take its pending branch and drop the entry as well.
    g_pendingEffect = 0;
    SelectFirstRoot(true);
    SetAddButtons(false);
    m_port.EnableBlockedCommands();
    if (ScriptDropPending(buffer)) DeleteRow(g_effectCount);
    m_port.RepaintWindow();
    ScriptClearIfEmpty();
    GenerateImage();
}

// State and Remove: the tree back at its first item without acting on it,
// the edit buttons off, the change, a render, the Blank panel.
void CScriptListController::EditCommittedRow(const std::function<void(int)>& change) {
    const int row = g_currentEffect;
    // Rows that are not committed are left alone.
    if (!ScriptIsCommittedRow(row)) return;
    g_scriptList->setUpdatesEnabled(false);
    // Keeps OnItemChanged from scanning the check boxes while rows are deleted and inserted.
    g_styleLoading = 1;
    // Signals are blocked here, so the tree's handler does not act on its first item.
    SelectFirstRoot(false);
    SetEditButtons(false);
    change(row);
    GenerateImage();
    g_scriptList->setUpdatesEnabled(true);
    RedrawRows();
    ShowEffectPanel("Blank");
    // Afterwards no row is shown in the panel, and the check-box scan is turned back on.
    g_shownRow = -1;
    g_styleLoading = 0;
}

void CScriptListController::OnToggleState() {
    EditCommittedRow([this](int row) {
        // The row is rebuilt so that its image follows the new disabled state; its text and
        // seamless box are kept.
        ScriptToggleState(row);
        const QString text = g_scriptList->item(row)->text();
        DeleteRow(row);
        InsertRow(row, text, RecordImage(g_effectList[static_cast<size_t>(row)]), SeamlessFlag(row) != 0);
    });
}

void CScriptListController::OnRemove() {
    EditCommittedRow([this](int row) {
        ScriptRemove(row);
        DeleteRow(row);
        // The rows below the removed one shift up, so every flag is read again from the boxes.
        ReadSeamlessFlags();
        ScriptClearIfEmpty();
    });
}

void CScriptListController::OnCopy() {
    const QListWidgetItem* row = g_scriptList->item(g_currentEffect);
    // Nothing is copied without a row at g_currentEffect or when ScriptCopy refuses; the row's
    // text goes with the copy for Paste.
    if (!row || !ScriptCopy(g_currentEffect, row->text().toStdString())) return;
    // Paste becomes available once something is held.
    m_paste->setEnabled(true);
    g_scriptList->setFocus();
}

void CScriptListController::OnPaste() {
    // g_pasting makes OnItemChanged ignore the notifications raised by inserting the pasted row.
    g_pasting = 1;
    const int at = ScriptPaste();
    if (at < 0) {
        // Nothing held, no place to paste, or a record this build cannot run.
        g_pasting = 0;
        platform::Beep(platform::BeepKind::Default);
        return;
    }
    // The row is built from the copied text, record and seamless state at the index ScriptPaste
    // returned.
    InsertRow(at, QString::fromStdString(g_copiedRowText), RecordImage(g_copiedRecord), g_copiedSeamless != 0);
    g_pasting = 0;
    g_scriptList->setFocus();
    m_port.RepaintWindow();
    // The flags are read again because the rows after the pasted one shifted down.
    ReadSeamlessFlags();
    GenerateImage();
    RedrawRows();
}

// -------------------------------------------------------- the script list

void CScriptListController::OnItemChanged() {
    if (g_pasting == 1) return;
    const QList<QListWidgetItem*> selected = g_scriptList->selectedItems();
    // -1 when nothing is selected.
    const int row = selected.isEmpty() ? -1 : g_scriptList->row(selected.first());
    // When ScriptSelectRow accepts the row, the edit buttons come on and the row's effect panel is
    // shown; Paste comes on only when a copy is held.
    if (ScriptSelectRow(row)) {
        m_remove->setEnabled(true);
        m_state->setEnabled(true);
        m_copy->setEnabled(true);
        if (g_copyValid == 1) m_paste->setEnabled(true);
        {
            // The tree loses its highlight; a later click on any item is a change.
            const QSignalBlocker block(m_tree);
            m_tree->setCurrentItem(nullptr);
            m_tree->clearSelection();
        }
        RedrawRows();
        ShowEffectPanel(selected.first()->text().toStdString().c_str());
        return;
    }
    // While rows are rebuilt, the boxes do not yet match the flags and are not read.
    if (g_styleLoading == 1) return;
    // A seamless box the user changed writes its entry's flag; the render
    // reads only the flags.
    bool changed = false;
    // Example: a checked box on row 2 whose flag is 0 sets flag 2 and asks for a full render; when
    // no box differs, nothing renders.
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

void CScriptListController::BeginDrag(int row, QPoint globalPos) {
    // A row out of the list's range starts no drag.
    if (row < 0 || row >= g_scriptList->count()) return;
    m_dragRow = row;
    m_dropPoint = globalPos;
    const QRect rect = g_scriptList->visualItemRect(g_scriptList->item(m_dragRow));
    // Any earlier drag image is deleted first; after a close has deleted it, the QPointer is null
    // and the delete does nothing.
    delete g_dragImage;
    // A frameless tool-tip window lets the picture float above other windows.
    g_dragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // Transparent to the mouse, so the image never becomes the widget under the cursor in
    // DragMoved.
    g_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    g_dragImage->setAttribute(Qt::WA_DeleteOnClose);
    // The picture is the row's rectangle grabbed from the viewport.
    g_dragImage->setPixmap(g_scriptList->viewport()->grab(rect));
    g_dragImage->move(m_dropPoint - kDragHotSpot);
    g_dragImage->show();
    m_dragging = true;
    m_dropWindow = nullptr;
    // The client grabs the mouse, so the moves and the release reach ClientMouse wherever the
    // cursor goes.
    m_port.Client()->grabMouse();
}

bool CScriptListController::DragMoved(const QMouseEvent& event) {
    if (!m_dragging) return false;
    const QPoint global = event.globalPosition().toPoint();
    if (g_dragImage) g_dragImage->move(global - kDragHotSpot);
    // The window under the cursor among the main window's own; the list
    // counts as one window with its viewport as the client area.
    QWidget* client = m_port.Client();
    // childAt gives the deepest child, so a point over the rows gives the viewport, whose parent
    // is the list.
    QWidget* under = client->childAt(client->mapFromGlobal(global));
    if (under && (under == g_scriptList || under->parentWidget() == g_scriptList)) {
        m_dropWindow = g_scriptList;
        m_dropPoint = g_scriptList->viewport()->mapFromGlobal(global);
    } else {
        m_dropWindow = under;
        // Outside every child, the drop point stays in global coordinates.
        m_dropPoint = under ? under->mapFromGlobal(global) : global;
    }
    return true;
}

bool CScriptListController::DragEnded() {
    if (!m_dragging) return false;
    // The grab is released and the image closed, which deletes it, before any move.
    m_port.Client()->releaseMouse();
    if (g_dragImage) g_dragImage->close();
    m_dragging = false;
    // Only a drop on the list moves the entry; a drop anywhere else just ends the drag.
    if (m_dropWindow == g_scriptList) MoveEntry();
    return true;
}

void CScriptListController::MoveEntry() {
    g_styleLoading = 1;
    const int from = m_dragRow;
    // Only a committed entry can be moved.
    if (!ScriptIsCommittedRow(from)) {
        g_styleLoading = 0;
        return;
    }
    // Looking 10 pixels below the drop point makes a drop near a row's bottom edge target the next
    // row.
    const QListWidgetItem* hit = g_scriptList->itemAt(m_dropPoint + QPoint(0, 10));
    // Below the last row, the target is the row count, the end of the list.
    const int target = hit ? g_scriptList->row(hit) : g_scriptList->count();
    const QListWidgetItem* dragged = g_scriptList->item(from);
    const QString text = dragged->text().left(255);
    // The stored image index rebuilds the moved row's icon without a catalogue lookup.
    const int image = dragged->data(kImageRole).toInt();
    const bool checked = dragged->checkState() == Qt::Checked;

    // ScriptMoveEntry returns where the entry ends up, and the row is reinserted there.
    const int to = ScriptMoveEntry(from, target);
    DeleteRow(from);
    InsertRow(to, text, image, checked);
    // Its item-changed handling shows the moved entry's panel.
    g_scriptList->setCurrentRow(to);
    m_port.RepaintWindow();
    RedrawRows();
    // A drop back on the entry's own place neither rereads the flags nor renders.
    if (to != from) {
        ReadSeamlessFlags();
        GenerateImage();
    }
    g_styleLoading = 0;
}
