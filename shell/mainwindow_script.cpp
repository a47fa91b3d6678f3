// Script editing in the main window: the effects tree, the script list and
// its buttons (Add, Cancel, State, Remove, Copy, Paste), the seamless check
// boxes and drag-and-drop reordering.
#include <QListWidget>
#include <QTreeWidget>

#include "mainwindow.h"
#include "record.h"

uint8_t g_pendingEffect = 0;
uint8_t g_pendingWasBufferEffect = 0;
std::string g_lastTreeText;
uint8_t g_treeEffectSelected = 0;
uint8_t g_addFailed = 0;
int32_t g_shownRow = -1;
uint8_t g_styleLoading = 0;
uint8_t g_pasting = 0;
EffectRecord* g_copiedRecord = nullptr;
std::string g_copiedRowText;
uint8_t g_copiedSeamless = 0;
uint8_t g_copyValid = 0;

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
