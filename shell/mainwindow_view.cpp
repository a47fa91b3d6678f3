// The view and the main window's smaller commands: zoom, Auto Zoom, panning,
// the view source, Generate, Auto Generate, New, Copy Image to Clipboard,
// the dialog launchers, help links, undo and redo.
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <cmath>

#include "imagestore.h"
#include "mainwindow.h"
#include "render.h"

uint8_t g_viewPanning = 0;
int32_t g_panAnchorX = 0;
int32_t g_panAnchorY = 0;

void CMainDlg::ConnectViewSignals() {
    connect(m_zoomBar, &QScrollBar::actionTriggered, this, [this](int action) { OnHScroll(action); });
    connect(g_viewSourceCombo, &QComboBox::activated, this, [this] { OnViewSourceChanged(); });
}

void CMainDlg::OnHScroll(int action) { (void)action; }

void CMainDlg::OnAutoZoom() {
    const int side = std::max(g_canvasWidth, g_canvasHeight);
    const double zoom = side > 0 ? std::ceil(256.0 / side * 100.0) : 100.0;
    g_zoomPercent = zoom > 1600.0 ? 1600 : static_cast<int32_t>(zoom);
    m_zoomBar->setValue(g_zoomPercent);
    m_zoomText = QString("%1 %").arg(g_zoomPercent);
    m_zoomLabel->setText(m_zoomText);
    g_viewPanX = g_viewPanY = 0;
    g_displayOnly = 1;
    g_forceRender = 1;
    GenerateImage();
}

void CMainDlg::OnZoomIn() {}
void CMainDlg::OnZoomOut() {}
void CMainDlg::OnZoom100() {}
bool CMainDlg::OnLButtonDown(QMouseEvent*) { return false; }
bool CMainDlg::OnMouseMove(QMouseEvent*) { return false; }
bool CMainDlg::OnLButtonUp(QMouseEvent*) { return false; }
void CMainDlg::OnViewSourceChanged() {}
void CMainDlg::OnAutoGenerate(bool fromMenu) { (void)fromMenu; }
void CMainDlg::OnGenerate() {}
void CMainDlg::OnFileNew() {}
void CMainDlg::OnCopyImage() {}
void CMainDlg::OnResample() {}
void CMainDlg::ResetToBlank() {}
void CMainDlg::OnBatchProcessing() {}
void CMainDlg::OnPreview() {}
void CMainDlg::On3DPreview() {}
void CMainDlg::OnOptions() {}
void CMainDlg::OnPreviewOptions() {}
void CMainDlg::OnHelpContents() {}
void CMainDlg::OnWebSite() {}
void CMainDlg::OnTechnicalSupport() {}
void CMainDlg::OnAbout() {}
void CMainDlg::OnUndo() {}
void CMainDlg::OnRedo() {}
