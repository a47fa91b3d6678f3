// Script editing in the main window: the effects tree, the script list and
// its six buttons (Add, Cancel, State, Remove, Copy, Paste), the seamless
// check boxes and drag-and-drop reordering. The script itself changes only
// through the script model (script.h); the controller keeps the rows in step
// with it.
#pragma once

#include <QFont>
#include <QList>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

#include "dialog.h"
#include "record.h"

class CMainDlg;
class QListWidget;
class QListWidgetItem;
class QMouseEvent;
class QPushButton;
class QTreeWidget;

// 'Press "Add" or "Cancel" button before', with its picture and OK.
class CAddPendingWarningDlg : public platform::CDialogBase {
public:
    explicit CAddPendingWarningDlg(QWidget* parent = nullptr);
};

// For the commands that must not run while an effect is pending (Merge,
// Batch Processing, Resample): when one is, sounds the exclamation beep,
// shows the warning modally and returns true; the command then does nothing.
bool RefuseWhileAdding(QWidget* parent);

class CScriptListController {
public:
    explicit CScriptListController(CMainDlg& dlg);

    // Places the tree, the list, the progress bar and the buttons.
    void Build(QWidget* client);
    // Start-up: the icons, an empty list, the tree of the offered kinds.
    void Init();
    // The list's bold font for the current entry, once the window has its fonts.
    void TakeListFont();

    // The six buttons: all off (a new or opened style).
    void DisableButtons();
    // One row per script entry from `first` on (Open, Merge).
    void InsertRows(int32_t first);
    // The tree's first item selected and focused, without acting on it.
    void ShowTreeTop();
    // No row selected, no panel but Blank, no entry current.
    void ResetToBlank();

    void OnTreeSelChanged();
    void OnAdd();
    void OnCancel();
    void OnToggleState();
    void OnRemove();
    void OnCopy();
    void OnPaste();
    void OnItemChanged();

    // The drag of a script row, through the main window's mouse handlers.
    bool Dragging() const { return m_dragging; }
    void BeginDrag(int row, QPoint globalPos);
    bool DragMoved(const QMouseEvent& event);
    bool DragEnded();

    const QFont& BoldFont() const { return m_boldFont; }

private:
    void MoveEntry();
    void EditCommittedRow(const std::function<void(int)>& change);
    void InsertRow(int index, const QString& text, int image, bool checked);
    void DeleteRow(int index);
    void SetEditButtons(bool enabled);
    void SetAddButtons(bool enabled);
    void SelectFirstRoot(bool notify);
    void ReadSeamlessFlags();
    void RedrawRows();

    CMainDlg& m_dlg;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_state = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_paste = nullptr;
    QFont m_boldFont;
    // Drag state.
    int m_dragRow = -1;
    bool m_dragging = false;
    QWidget* m_dropWindow = nullptr;
    QPoint m_dropPoint;
};

// Controls the program addresses through globals.
extern QListWidget* g_scriptList;
// Icons of the script list and the tree: index category - 1, 6 disabled.
extern QList<QIcon> g_scriptImageList;
extern QList<QIcon> g_treeImageList;
