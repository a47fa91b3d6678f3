// The view and the main window's smaller commands: zoom, Auto Zoom, panning,
// the view source, Generate, Auto Generate, Copy Image to Clipboard, the
// dialog launchers, help links, undo and redo.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "config.h"
#include "imagestore.h"
#include "mainwindow.h"
#include "panelhost.h"
#include "render.h"
#include "script.h"
#include "scriptedit.h"
#include "system.h"

uint8_t g_viewPanning = 0;
int32_t g_panAnchorX = 0;
int32_t g_panAnchorY = 0;

namespace {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 1600;
const char* const kWebSite = "https://www.tobrind.example/velmora/";
const char* const kSupportMail = "mailto:support@tobrind.example?subject=Velmora%204.7";

// A render that only redraws the view, whatever Auto Generate says.
void RedrawViewOnly() {
    g_displayOnly = 1;
    g_forceRender = 1;
    GenerateImage();
}

QRect ViewRect(const CMainDlg& dlg) { return {dlg.m_viewOriginX, dlg.m_viewOriginY, kViewSide, kViewSide}; }

}  // namespace

void CMainDlg::ConnectViewSignals() {
    connect(m_zoomBar, &QScrollBar::actionTriggered, this, [this](int action) { OnHScroll(action); });
    connect(g_viewSourceCombo, &QComboBox::activated, this, [this] { OnViewSourceChanged(); });
    // Moves without a button pressed set the cursor over the view.
    Client()->setMouseTracking(true);
}

// ------------------------------------------------------------------ zoom

// Sets the bar and the zoom text from g_zoomPercent.
static void ShowZoom(CMainDlg& dlg) {
    dlg.m_zoomBar->setValue(g_zoomPercent);
    dlg.m_zoomText = QString::asprintf("%d %%", g_zoomPercent);
    dlg.UpdateData(false);
}

void CMainDlg::OnHScroll(int action) {
    const int before = g_zoomPercent;
    int pos = before;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: pos -= 1; break;
        case QAbstractSlider::SliderSingleStepAdd: pos += 1; break;
        case QAbstractSlider::SliderPageStepSub: pos -= 10; break;
        case QAbstractSlider::SliderPageStepAdd: pos += 10; break;
        case QAbstractSlider::SliderMove: pos = m_zoomBar->sliderPosition(); break;
        default: break;
    }
    pos = std::clamp(pos, kMinZoom, kMaxZoom);
    // The bar takes this position instead of its own step.
    m_zoomBar->setSliderPosition(pos);
    m_zoomText = QString::asprintf("%d %%", pos);
    g_zoomPercent = pos;
    UpdateData(false);
    if (pos != before) RedrawViewOnly();
}

void CMainDlg::OnZoomIn() {
    g_zoomPercent = std::min(g_zoomPercent * 2, kMaxZoom);
    ShowZoom(*this);
    RedrawViewOnly();
}

void CMainDlg::OnZoomOut() {
    g_zoomPercent = std::max(g_zoomPercent / 2, kMinZoom);
    ShowZoom(*this);
    RedrawViewOnly();
}

void CMainDlg::OnZoom100() {
    g_zoomPercent = 100;
    ShowZoom(*this);
    RedrawViewOnly();
}

void CMainDlg::OnAutoZoom() {
    const int side = std::max(g_canvasWidth, g_canvasHeight);
    const double zoom = side > 0 ? std::ceil(256.0 / side * 100.0) : 100.0;
    g_zoomPercent = static_cast<int32_t>(std::min(zoom, static_cast<double>(kMaxZoom)));
    ShowZoom(*this);
    g_viewPanX = g_viewPanY = 0;
    RedrawViewOnly();
}

// --------------------------------------------------------------- panning

bool CMainDlg::OnLButtonDown(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && ViewRect(*this).contains(p)) {
        g_viewPanning = 1;
        g_panAnchorX = p.x();
        g_panAnchorY = p.y();
        Client()->grabMouse();
    }
    return false;
}

bool CMainDlg::OnMouseMove(QMouseEvent* event) {
    if (ScriptDragMoved(*this, *event)) return true;
    const QPoint p = event->position().toPoint();
    if (ViewRect(*this).contains(p)) Client()->setCursor(Qt::SizeAllCursor);
    else Client()->unsetCursor();
    if (g_viewPanning == 1 && event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        g_viewPanX += p.x() - g_panAnchorX;
        g_viewPanY += p.y() - g_panAnchorY;
        g_panAnchorX = p.x();
        g_panAnchorY = p.y();
        RedrawViewOnly();
        return true;
    }
    return false;
}

bool CMainDlg::OnLButtonUp(QMouseEvent* event) {
    (void)event;
    if (g_viewPanning == 1) Client()->releaseMouse();
    g_viewPanning = 0;
    return ScriptDragEnded(*this);
}

void CMainDlg::OnViewSourceChanged() {
    g_viewSource = std::max(g_viewSourceCombo->currentIndex(), 0);
    RedrawViewOnly();
}

// ------------------------------------------------------------- rendering

void CMainDlg::OnAutoGenerate(bool fromMenu) {
    if (fromMenu) m_autoGenerateCheck->setChecked(!m_autoGenerateCheck->isChecked());
    const bool on = m_autoGenerateCheck->isChecked();
    SetMenuChecked(cmd::AutoGenerate, on);
    g_config.autoGenerate = on ? 1 : 0;
    // Nothing rendered while the setting was off, so the cached image may be
    // older than the committed entries: an incremental run needs it rebuilt.
    if (on && g_fullRender == 0) ScriptRebuildCache();
    GenerateImage();
}

void CMainDlg::OnGenerate() {
    const uint8_t full = g_fullRender;
    g_forceRender = 1;
    g_fullRender = 1;
    GenerateImage();
    g_fullRender = full;
    g_forceRender = 0;
}

void CMainDlg::OnCopyImage() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !g_image) return;
    const platform::WaitCursor wait;
    QImage picture(g_canvasWidth, g_canvasHeight, QImage::Format_RGB32);
    for (int y = 0; y < g_canvasHeight; ++y) {
        const uint8_t* src = g_image + static_cast<size_t>(y) * static_cast<size_t>(g_imageStride);
        auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < g_canvasWidth; ++x, src += 4) dst[x] = qRgb(src[2], src[1], src[0]);
    }
    clipboard->setImage(picture);
    SetStatusText("Image is copied to clipboard.");
}

// -------------------------------------------------------------- commands

// The New, Resample, Batch Processing, preview, Options and About dialogs
// come with their own commands; until then these open nothing.
void CMainDlg::OnFileNew() {}

void CMainDlg::OnResample() {
    if (RefuseWhileAdding(this)) return;
}

void CMainDlg::ResetToBlank() {
    ShowEffectPanel("Blank");
    g_shownRow = -1;
    if (QListWidgetItem* row = g_scriptList->item(g_currentEffect)) row->setSelected(false);
    m_effectsTree->setFocus();
    g_currentEffect = g_effectCount;
    g_scriptList->viewport()->update();
}

void CMainDlg::OnBatchProcessing() {
    if (RefuseWhileAdding(this)) return;
}

void CMainDlg::OnPreview() {}
void CMainDlg::On3DPreview() {}
void CMainDlg::OnOptions() {}
void CMainDlg::OnPreviewOptions() {}
void CMainDlg::OnAbout() {}

void CMainDlg::OnHelpContents() {
    platform::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(g_installFolder + "ve.chm")).toString());
}

void CMainDlg::OnWebSite() { platform::OpenUrl(kWebSite); }

void CMainDlg::OnTechnicalSupport() { platform::OpenUrl(kSupportMail); }

// Undo and redo serve the freehand layer editor, which brings its own.
void CMainDlg::OnUndo() {}
void CMainDlg::OnRedo() {}
