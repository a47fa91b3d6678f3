// The view of the main window and its controls: the 258 x 258 picture at
// client (12, 24), the zoom bar, text and buttons, the view source combo
// (the image or a buffer), Auto Zoom and the Preview button of the View
// Options, and panning with the mouse.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "feature.h"

class QComboBox;
class QLabel;
class QMouseEvent;
class QScrollBar;
class QToolButton;

// Where the view lies in the main window's client area.
constexpr int kViewOriginX = 12;
constexpr int kViewOriginY = 24;

// The view: shows g_viewBits. Painting first redraws the view bitmap, so
// the view always shows the current zoom, pan and source.
class CViewWidget : public QWidget {
public:
    explicit CViewWidget(QWidget* parent);
    // Shows g_viewBits now, as the render pass left them.
    void Present();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_painting = false;
    bool m_presenting = false;
};

// The zoom that fits a canvas of this size into the view: ceil(256 / side
// x 100) percent of the larger side, at most 1600.
int32_t AutoZoomPercent(int32_t width, int32_t height);

class CViewController : public Feature {
public:
    // Places the view and its controls in the client area.
    explicit CViewController(WindowPort& port);
    ~CViewController() override;

    bool RunCommand(int id) override;
    // Icons, the zoom bar's range, and the zoom that fits the canvas.
    void Start() override;
    // The source combo for the buffers, the zoom that fits the canvas.
    void CanvasReplaced() override;
    // Panning: a press in the view, moves, the release.
    bool ClientMouse(const QMouseEvent& event) override;

    CViewWidget* View() const { return m_view; }
    // "Image", then "Buffer 1" .. "Buffer n" for the current buffer count;
    // the image is shown.
    void FillSourceCombo();
    // The zoom that fits the canvas, without pan; with redraw the view is
    // drawn again.
    void FitCanvas(bool redraw);

    void OnHScroll(int action);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoom100();
    void OnAutoZoom();
    void OnSourceChanged();
    // Mouse in the client area (client coordinates); true when handled.
    bool OnLButtonDown(const QMouseEvent& event);
    bool OnMouseMove(const QMouseEvent& event);
    bool OnLButtonUp();

private:
    // The bar and the zoom text from g_zoomPercent.
    void ShowZoom();

    WindowPort& m_port;
    CViewWidget* m_view = nullptr;
    QScrollBar* m_zoomBar = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoom100 = nullptr;
};

// The view source combo (the program addresses it by this name).
extern QComboBox* g_viewSourceCombo;
// Panning state.
extern uint8_t g_viewPanning;
extern int32_t g_panAnchorX;
extern int32_t g_panAnchorY;
