// Style files in the main window: Open (also a recent file or the
// command-line file, picked by g_recentPick), Merge, Save and Save As.
#include "mainwindow.h"

std::string g_appTitle = "Velmora";
std::string g_stylePath = "Untitled.vef";
std::string g_styleName = "Untitled";
std::string g_typeText = "Text";
int32_t g_recentPick = 0;
uint8_t g_mergeMode = 0;

void CMainDlg::OnFileOpen() {}
void CMainDlg::OnFileMerge() {}
void CMainDlg::OnFileSave() {}
void CMainDlg::OnFileSaveAs() {}
