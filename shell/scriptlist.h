// Script editing in the main window: the effects tree, the script list and
// its six buttons (Add, Cancel, State, Remove, Copy, Paste), the seamless
// check boxes and drag-and-drop reordering; below them the progress bar and
// Generate. The script itself changes only through the script model
// (script.h); the feature keeps the rows in step with it.
#pragma once

#include <QFont>
#include <QList>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

#include "feature.h"
#include "record.h"

class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CScriptListController : public Feature {
public:
    // Places the tree, the list, the buttons, the progress bar and Generate.
    explicit CScriptListController(WindowPort& port);
    ~CScriptListController() override;

    bool RunCommand(int id) override;
    // The icons, an empty list, the tree of the offered kinds, the progress
    // bar full.
    void Start() override;
    // The list's bold font for the current entry, once the window has its fonts.
    void Started() override;
    // A new style: the buttons off, the list emptied; then one row per entry
    // from `first` on, and the tree's first item shown.
    void ScriptReplaced(int32_t first) override;
    // The drag of a script row ends over the list.
    bool ClientMouse(const QMouseEvent& event) override;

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
    // The six buttons: all off.
    void DisableButtons();
    // One row per script entry from `first` on.
    void InsertRows(int32_t first);
    // The tree's first item selected and focused, without acting on it.
    void ShowTreeTop();
    void MoveEntry();
    void EditCommittedRow(const std::function<void(int)>& change);
    void InsertRow(int index, const QString& text, int image, bool checked);
    void DeleteRow(int index);
    void SetEditButtons(bool enabled);
    void SetAddButtons(bool enabled);
    void SelectFirstRoot(bool notify);
    void ReadSeamlessFlags();
    void RedrawRows();

    WindowPort& m_port;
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
extern QProgressBar* g_progressBar;
// Icons of the script list and the tree: index category - 1, 6 disabled.
extern QList<QIcon> g_scriptImageList;
extern QList<QIcon> g_treeImageList;
