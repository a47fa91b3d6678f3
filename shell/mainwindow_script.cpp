// Script editing in the main window: the effects tree, the script list and
// its buttons (Add, Cancel, State, Remove, Copy, Paste), the seamless check
// boxes and drag-and-drop reordering.
#include <QListWidget>
#include <QTreeWidget>

#include "mainwindow.h"
#include "record.h"
#include "script.h"

void CMainDlg::ConnectScriptSignals() {
    connect(m_effectsTree, &QTreeWidget::currentItemChanged, this, [this] { OnEffectsTreeSelChanged(); });
    connect(g_scriptList, &QListWidget::itemSelectionChanged, this, [this] { OnScriptItemChanged(); });
    connect(g_scriptList, &QListWidget::itemChanged, this, [this] { OnScriptItemChanged(); });
}

void CMainDlg::OnEffectsTreeSelChanged() {}
void CMainDlg::OnAddEffect() {}
void CMainDlg::OnCancelEffect() {}
void CMainDlg::OnToggleEffectState() {}
void CMainDlg::OnRemoveEffect() {}
void CMainDlg::OnCopyEffect() {}
void CMainDlg::OnPasteEffect() {}
void CMainDlg::OnScriptItemChanged() {}
void CMainDlg::OnBeginDrag() {}
void CMainDlg::MoveScriptEntry() {}
