/*
 * Builds the image view, its zoom controls and the view source list on the main window's client
 * area. The shared view state lives in globals: g_zoomPercent, the pan offsets g_viewPanX and
 * g_viewPanY, and g_viewSource. Handlers change that state, update the bar and label, then call
 * RedrawView. The host's presentView callback paints the finished bits, and mouse events come in
 * through ClientMouse.
 */
#include "viewcontroller.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "dialog.h"
#include "imagestore.h"
#include "profile.h"
#include "render.h"
#include "windowport.h"

// Set by the controller's constructor and cleared by its destructor while it still belongs to that
// client.
QComboBox* g_viewSourceCombo = nullptr;
// Set to 1 while a left-button drag that started inside the view is panning it.
uint8_t g_viewPanning = 0;
// The last mouse position of the drag; each move adds only its distance from here.
int32_t g_panAnchorX = 0;
int32_t g_panAnchorY = 0;

namespace {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 1600;

QRect ViewRect() { return {kViewOriginX, kViewOriginY, kViewSide, kViewSide}; }

// The Auto Zoom control and menu command share one handler, as do Zoom100 and FitZoom100.
const CommandRow<CViewController> kCommands[] = {
    {ctl::AutoZoom, [](CViewController& v) { v.OnAutoZoom(); }},
    {cmd::AutoZoom, [](CViewController& v) { v.OnAutoZoom(); }},
    {ctl::ZoomIn, [](CViewController& v) { v.OnZoomIn(); }},
    {ctl::ZoomOut, [](CViewController& v) { v.OnZoomOut(); }},
    {ctl::Zoom100, [](CViewController& v) { v.OnZoom100(); }},
    {cmd::FitZoom100, [](CViewController& v) { v.OnZoom100(); }},
};

}  // namespace

// ---------------------------------------------------------------- the view

CViewWidget::CViewWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks reach the main window, which pans the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Paints the bits already rendered. Inside a paint that is already running it does nothing, since
// that paint draws them afterwards; otherwise m_presenting keeps paintEvent from calling
// RedrawView again.
void CViewWidget::Present() {
    m_presenting = true;
    if (!m_painting) repaint();
    m_presenting = false;
}

void CViewWidget::paintEvent(QPaintEvent*) {
    m_painting = true;
    // The window's own paint redraws the view bitmap first.
    if (!m_presenting) RedrawView();
    m_painting = false;
    // The image wraps g_viewBits without copying: kViewSide square, 4 bytes a pixel.
    const QImage bits(reinterpret_cast<const uchar*>(g_viewBits), kViewSide, kViewSide, kViewSide * 4,
                      QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, bits);
}

// ---------------------------------------------------------- the controller

int32_t AutoZoomPercent(int32_t width, int32_t height) {
    // The zoom that makes the longer side at least 256 pixels, rounded up and capped: 512 by 300
    // gives 50, 100 by 40 gives 256, a side of 3 gives 1600, and an empty canvas gives 100.
    const int32_t side = std::max(width, height);
    const double zoom = side > 0 ? std::ceil(256.0 / side * 100.0) : 100.0;
    return static_cast<int32_t>(std::min(zoom, static_cast<double>(kMaxZoom)));
}

CViewController::CViewController(WindowPort& port) : m_port(port) {
    QWidget* c = port.Client();
    platform::StaticText(c, "Image View:", -1, 9, 5, 40, 8);
    m_view = new CViewWidget(c);
    m_view->setObjectName("view");
    m_view->setGeometry(kViewOriginX, kViewOriginY, kViewSide, kViewSide);
    // The callback captures this controller; the destructor removes it.
    port.ForHost().presentView = [this] { m_view->Present(); };

    m_zoomBar = platform::PlaceControl(new QScrollBar(Qt::Horizontal, c), ctl::ZoomBar, 83, 180, 68, 9);
    platform::StaticText(c, "Zoom:", -1, 9, 180, 21, 8);
    m_zoomLabel = platform::ValueText(c, ctl::ZoomText, 35, 180, 31, 10, true);
    m_zoomOut = platform::IconButton(c, ctl::ZoomOut, 69, 180, 12, 9);
    m_zoomIn = platform::IconButton(c, ctl::ZoomIn, 153, 180, 12, 9);
    m_zoom100 = platform::IconButton(c, ctl::Zoom100, 167, 180, 12, 9);
    m_zoomOut->setToolTip("Reduce Twice Zoom Ratio");
    m_zoomIn->setToolTip("Increase Twice Zoom Ratio");
    m_zoom100->setToolTip("Fit Zoom Ratio to 100%");

    const MainLayout& layout = Profile().layout;
    const DluPlace& at = layout.viewSource;
    g_viewSourceCombo = platform::PlaceControl(new QComboBox(c), ctl::ViewSource, at.x, at.y, at.w, at.h);
    g_viewSourceCombo->setMaxVisibleItems(122 / 10);
    g_viewSourceCombo->setToolTip("Select Image or Buffer to View Area");

    const DluPlace& zoom = layout.autoZoom;
    platform::PushButton(c, "Auto &Zoom", ctl::AutoZoom, zoom.x, zoom.y, zoom.w, zoom.h)
        ->setToolTip("Set Optimal Zoom Ratio");
    const DluPlace& preview = layout.preview;
    // Alt+V is the View menu's.
    platform::PushButton(c, "Prev&iew", ctl::Preview, preview.x, preview.y, preview.w, preview.h)
        ->setToolTip("Fullscreen Preview of Image");

    QObject* context = &port.Window();
    QObject::connect(m_zoomBar, &QScrollBar::actionTriggered, context,
                     [this](int action) { platform::RunHandler([&] { OnHScroll(action); }); });
    QObject::connect(g_viewSourceCombo, &QComboBox::activated, context,
                     [this] { platform::RunHandler([this] { OnSourceChanged(); }); });
}

CViewController::~CViewController() {
    m_port.ForHost().presentView = nullptr;
    // Another controller's combo box may have taken the global since; only this controller's own
    // combo box is cleared.
    if (g_viewSourceCombo && g_viewSourceCombo->parent() == m_port.Client()) g_viewSourceCombo = nullptr;
}

bool CViewController::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CViewController::Start() {
    m_zoomIn->setIcon(platform::ResourceIcon(145));
    m_zoomOut->setIcon(platform::ResourceIcon(146));
    m_zoom100->setIcon(platform::ResourceIcon(175));
    // The range is set before OnAutoZoom, since a scroll bar still at its default range of 0 to 99
    // would clamp a zoom such as 256.
    m_zoomBar->setRange(kMinZoom, kMaxZoom);
    m_zoomBar->setPageStep(10);
    m_zoomBar->setSingleStep(1);
    OnAutoZoom();
}

void CViewController::CanvasReplaced() {
    FillSourceCombo();
    // A new canvas shows the image again at its fitting zoom, but the view is not redrawn here.
    FitCanvas(false);
}

// Only a pan move returns true.
bool CViewController::ClientMouse(const QMouseEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress: return OnLButtonDown(event);
        case QEvent::MouseMove: return OnMouseMove(event);
        case QEvent::MouseButtonRelease: return OnLButtonUp();
        default: return false;
    }
}

void CViewController::FillSourceCombo() {
    g_viewSourceCombo->clear();
    g_viewSourceCombo->addItem("Image");
    for (int k = 1; k <= g_bufferCount; ++k) g_viewSourceCombo->addItem(QString("Buffer %1").arg(k));
    g_viewSourceCombo->setCurrentIndex(0);
    g_viewSource = 0;
}

void CViewController::ShowZoom() {
    {
        platform::CDialogBase::ExchangeGuard guard(m_port.Window());
        m_zoomBar->setValue(g_zoomPercent);
    }
    m_zoomLabel->setText(QString::asprintf("%d %%", g_zoomPercent));
}

void CViewController::FitCanvas(bool redraw) {
    g_zoomPercent = AutoZoomPercent(g_canvasWidth, g_canvasHeight);
    ShowZoom();
    g_viewPanX = g_viewPanY = 0;
    if (redraw) RedrawView();
}

// actionTriggered comes before the bar moves, so the new zoom is worked out from g_zoomPercent and
// the bar is then set to it: at 1595 a page step gives 1605, clamped to 1600.
void CViewController::OnHScroll(int action) {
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
    g_zoomPercent = pos;
    m_zoomLabel->setText(QString::asprintf("%d %%", pos));
    if (pos != before) RedrawView();
}

void CViewController::OnZoomIn() {
    // Doubling stops at 1600: 1000 gives 1600.
    g_zoomPercent = std::min(g_zoomPercent * 2, kMaxZoom);
    ShowZoom();
    RedrawView();
}

void CViewController::OnZoomOut() {
    // Halving rounds down and stops at 1: 75 gives 37, and 1 stays 1.
    g_zoomPercent = std::max(g_zoomPercent / 2, kMinZoom);
    ShowZoom();
    RedrawView();
}

void CViewController::OnZoom100() {
    g_zoomPercent = 100;
    ShowZoom();
    RedrawView();
}

void CViewController::OnAutoZoom() { FitCanvas(true); }

void CViewController::OnSourceChanged() {
    g_viewSource = std::max(g_viewSourceCombo->currentIndex(), 0);
    RedrawView();
}

bool CViewController::OnLButtonDown(const QMouseEvent& event) {
    const QPoint p = event.position().toPoint();
    // Only the left button inside the view starts a pan; grabbing the mouse keeps moves arriving
    // after the cursor leaves the client area.
    if (event.button() == Qt::LeftButton && ViewRect().contains(p)) {
        g_viewPanning = 1;
        g_panAnchorX = p.x();
        g_panAnchorY = p.y();
        m_port.Client()->grabMouse();
    }
    return false;
}

bool CViewController::OnMouseMove(const QMouseEvent& event) {
    const QPoint p = event.position().toPoint();
    if (ViewRect().contains(p)) m_port.Client()->setCursor(Qt::SizeAllCursor);
    else m_port.Client()->unsetCursor();
    // Panning needs the left button alone with no modifier key. The offset moves by the distance
    // since the last move: from 100, 100 to 110, 95 adds 10 and -5.
    if (g_viewPanning == 1 && event.buttons() == Qt::LeftButton && event.modifiers() == Qt::NoModifier) {
        g_viewPanX += p.x() - g_panAnchorX;
        g_viewPanY += p.y() - g_panAnchorY;
        g_panAnchorX = p.x();
        g_panAnchorY = p.y();
        RedrawView();
        return true;
    }
    return false;
}

bool CViewController::OnLButtonUp() {
    if (g_viewPanning == 1) m_port.Client()->releaseMouse();
    g_viewPanning = 0;
    return false;
}
