// The Freehand Layer panel: the layer's picture painted in a zoomed 258 x 258
// view with eleven tools (move, pencil, eraser, line, ellipse, filled
// ellipse, rectangle, filled rectangle, type, flood fill, dropper), the left
// button in the foreground colour and the right one in the background
// colour. The tools are rows of freehandtools.h and paint into
// g_layerDibBits; the panel holds the controls, the view and the undo ring:
// at the end of a stroke the picture goes into the record, into the undo
// ring, and the style is rendered again. Transparency, offset and blend mode
// follow the common panel protocol.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <cstdint>

#include "effectpanel.h"
#include "freehanddraw.h"
#include "freehandtools.h"
#include "freehandview.h"
#include "picture.h"

class CCJColorPicker;
class CSmallIconComboBox;
class QAction;
class QLabel;
class QScrollBar;
class QToolBar;
class wcSliderButton;

class CFreehandLayerDlg;
// The Freehand Layer panel while it is shown, else nullptr.
extern CFreehandLayerDlg* g_freehandShown;

class CFreehandLayerDlg : public CEffectPanel {
    Q_OBJECT
public:
    CFreehandLayerDlg(int position, const PanelTable* desc);
    ~CFreehandLayerDlg() override;

    bool OnInitDialog() override;
    void OnShowWindow(bool show, int status = 0) override;

    // The editor shown again on the current record and canvas (after a
    // Resample replaced both): the layer, the view and a new undo ring.
    void Reload();
    // The grid spacings from the settings, the view built and drawn again
    // (the Options dialog's OK).
    void RebuildView();

    void FreehandUndo();
    void FreehandRedo();

    // The mouse, as the panel's handlers take it (panel coordinates).
    void ButtonDown(QPoint at, bool left);
    void MouseMove(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void ButtonUp();

    void SelectTool(FreehandTool tool);
    FreehandTool Tool() const { return m_tool; }
    void SetBrushShape(BrushShape shape);
    void SetZoom(int zoom);
    int Zoom() const { return static_cast<int>(m_view.zoom); }
    const FreehandView& View() const { return m_view; }
    const QImage& ViewImage() const { return m_viewImage; }
    const FreehandUndoRing& Ring() const { return m_ring; }
    QAction* Action(int command) const;
    FreehandLayerRecord& Head() { return *reinterpret_cast<FreehandLayerRecord*>(WorkingCopy()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTools();
    // Undo or Redo from the panel's keys.
    void RunKeyCommand(int command);
    void BuildView();
    void DrawView();
    void OnToolCommand(int command);
    void OnTypeTool();
    void OnColorChosen(CCJColorPicker* picker, uint32_t colorref);
    void OnSliderValue(int id, int value);
    void UpdateUndoButtons();
    void OpenRing();
    // Copies the head into the record without rendering.
    void StoreHead();
    // The stroke's end: the picture into the record and the ring, render.
    void CommitStroke();
    void AfterRingChange(bool ok);
    // The undo buttons, the view and the render after the picture changed.
    void ShowNewPicture();

    FreehandView m_view;
    QImage m_viewImage;
    FreehandUndoRing m_ring;
    FreehandTool m_tool = FreehandTool::Pencil;
    BrushShape m_shape = BrushShape::Round;
    QFont m_font;
    bool m_drawing = false;
    FreehandStroke m_stroke;

    QToolBar* m_tools = nullptr;
    QToolBar* m_edit = nullptr;
    CCJColorPicker* m_foreground = nullptr;
    CCJColorPicker* m_background = nullptr;
    wcSliderButton* m_sliders[3] = {};
    CSmallIconComboBox* m_shapeCombo = nullptr;
    QScrollBar* m_zoomBar = nullptr;
    QLabel* m_zoomText = nullptr;
};
