// Image export, instant saving, video recording and playback, and the
// action recorder's hidden buttons and tutorials.
#include "imageexport.h"
#include "mainwindow.h"

void CMainDlg::OnSaveAsBitmap() { SaveAsBitmapFile(*this); }
void CMainDlg::OnInstantSaving() { ToggleInstantSaving(*this); }
void CMainDlg::OnStartRecord() {}
void CMainDlg::OnStopRecord() {}
void CMainDlg::OnPlayFile() {}
void CMainDlg::OnRecorder(int id) { (void)id; }
void CMainDlg::OnTutorial(int id) { (void)id; }
