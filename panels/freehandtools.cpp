#include "freehandtools.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "brush.h"
#include "colorref.h"
#include "ellipse.h"
#include "fontdlg.h"
#include "imagestore.h"

namespace {

using Follow = FreehandToolRow::Follow;

QString PointText(QPoint a) { return QString::asprintf("(%d, %d)", a.x(), a.y()); }
QString ArrowText(int a, int b, int c, int d) { return QString::asprintf("(%d, %d) -> (%d, %d)", a, b, c, d); }

void PrepareBrush(const FreehandStroke& s) {
    SetBrushFromRecord(s.head->brushSize, s.head->brushHardness);
    g_lineStep = s.head->brushStep;
    BuildBrush();
    SetDrawColor(Rgb{int32_t(s.brush & 0xFF), int32_t(s.brush >> 8 & 0xFF), int32_t(s.brush >> 16 & 0xFF)});
    g_drawTarget = g_layerDibBits;
}

// The point the fill and the dropper read: a snapped point on the right or
// bottom edge is the last column or row; others outside do nothing.
bool InsidePicture(QPoint q, QPoint& out) {
    if (q.x() == g_canvasWidth) q.rx() -= 1;
    if (q.y() == g_canvasHeight) q.ry() -= 1;
    out = q;
    return q.x() >= 0 && q.y() >= 0 && q.x() < g_canvasWidth && q.y() < g_canvasHeight;
}

// g_typeText in the Type tool's font and the stroke's colour, as one line,
// its top-left corner at `at`.
void DrawText(const FreehandStroke& s, QPoint at) {
    if (!g_layerDibBits) return;
    QString text = g_typeText;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics(*s.font);
    // Qt's text drawing writes byte 3 of the pixels it touches; the layer
    // keeps what its own plotting leaves there.
    const QRect canvas(0, 0, g_canvasWidth, g_canvasHeight);
    const QRect touched =
        metrics.boundingRect(text).translated(at + QPoint(0, metrics.ascent())).adjusted(-4, -4, 4, 4) & canvas;
    std::vector<uint8_t> saved;
    saved.reserve(size_t(std::max(touched.width(), 0)) * size_t(std::max(touched.height(), 0)));
    for (int y = touched.top(); y <= touched.bottom(); ++y)
        for (int x = touched.left(); x <= touched.right(); ++x) saved.push_back(PixelAt(g_layerDibBits, x, y)[3]);
    {
        QImage target(g_layerDibBits, g_canvasWidth, g_canvasHeight, g_imageStride, QImage::Format_RGB32);
        QPainter p(&target);
        p.setClipRect(touched);
        p.setFont(*s.font);
        p.setPen(ColorFromColorref(s.current));
        p.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
    }
    size_t i = 0;
    for (int y = touched.top(); y <= touched.bottom(); ++y)
        for (int x = touched.left(); x <= touched.right(); ++x) PixelAt(g_layerDibBits, x, y)[3] = saved[i++];
}

// Presses.

// One dab of the brush at the press.
void Dab(FreehandStroke& s) { StampBrush(s.shape, s.wrap, s.press.x(), s.press.y()); }

void TypeAtPress(FreehandStroke& s) { DrawText(s, s.press); }

void Fill(FreehandStroke& s) {
    QPoint q;
    if (InsidePicture(s.press, q)) FloodFillLayer(q.x(), q.y(), PixelOfColorref(s.current));
}

// The layer's colour at the press becomes the button's colour.
void Pick(FreehandStroke& s) {
    QPoint q;
    if (!InsidePicture(s.press, q)) return;
    const uint32_t c = GetLayerColor(q.x(), q.y());
    (s.left ? s.head->foreground : s.head->background) = static_cast<int32_t>(c);
    s.picked = c;
}

// Moves.

// The view pans by the mouse's movement.
void Pan(FreehandStroke& s) {
    s.view->panX += s.client.x() - s.at.x();
    s.view->panY += s.client.y() - s.at.y();
    s.client = s.at;
}

// The Pencil and the Eraser: a line from the last point to the cursor.
void Trail(FreehandStroke& s) {
    const QPoint from = s.view->ToCanvas(s.client);
    BrushLine(s.shape, s.wrap, from.x(), from.y(), s.to.x(), s.to.y());
    s.client = s.at;
}

// A line from the press to the cursor; with Shift in a direction rounded down
// to a multiple of 45 degrees.
void LineTo(FreehandStroke& s) {
    const int px = s.press.x(), py = s.press.y();
    int qx = s.to.x(), qy = s.to.y();
    if (s.shift) ConstrainLine(px, py, s.to.x(), s.to.y(), qx, qy);
    BrushLine(s.shape, s.wrap, px, py, qx, qy);
    s.status = ArrowText(px, py, qx, qy);
}

// An ellipse centred on the press reaching the cursor; with Shift a circle.
template <bool filled>
void EllipseTo(FreehandStroke& s) {
    const int px = s.press.x(), py = s.press.y();
    const int rx = std::abs(s.to.x() - px), ry = s.shift ? rx : std::abs(s.to.y() - py);
    if (filled)
        FillEllipse(g_layerDibBits, s.wrap, px, py, rx, ry, PixelOfColorref(s.current));
    else
        EllipseOutline(s.shape, s.wrap, px, py, rx, ry);
    s.status = ArrowText(px, py, rx, ry);
}

// The four sides from the press to the cursor; with Shift a square.
void RectangleTo(FreehandStroke& s) {
    const int px = s.press.x(), py = s.press.y(), qx = s.to.x();
    const int bottom = s.shift ? py + (qx - px) : s.to.y();
    BrushLine(s.shape, s.wrap, px, py, qx, py);
    BrushLine(s.shape, s.wrap, px, py, px, bottom);
    BrushLine(s.shape, s.wrap, qx, py, qx, bottom);
    BrushLine(s.shape, s.wrap, px, bottom, qx, bottom);
    s.status = ArrowText(px, py, qx, bottom);
}

void FillRectangleTo(FreehandStroke& s) {
    const int px = s.press.x(), py = s.press.y(), qx = s.to.x();
    const int qy = s.shift ? py + (qx - px) : s.to.y();
    FillLayerRect(s.wrap, px, py, qx, qy, PixelOfColorref(s.current));
    s.status = ArrowText(px, py, std::abs(qx - px), std::abs(qy - py));
}

void TypeAtCursor(FreehandStroke& s) { DrawText(s, s.to); }

// command, tool tip, tool, follow, otherColor, pointStatus, stores, press, move
constexpr FreehandToolRow kTools[] = {
    {fhcmd::Move, "Move Tool", FreehandTool::Move, Follow::Pan, false, true, false, nullptr, Pan},
    {fhcmd::Pencil, "Pencil Tool", FreehandTool::Pencil, Follow::Trail, false, true, true, Dab, Trail},
    {fhcmd::Eraser, "Eraser Tool", FreehandTool::Eraser, Follow::Trail, true, true, true, Dab, Trail},
    {fhcmd::Line, "Line Tool", FreehandTool::Line, Follow::Shape, false, false, true, Dab, LineTo},
    {fhcmd::Ellipse, "Ellipse Tool", FreehandTool::Ellipse, Follow::Shape, false, false, true, Dab, EllipseTo<false>},
    {fhcmd::FilledEllipse, "Filled Ellipse Tool", FreehandTool::FilledEllipse, Follow::Shape, false, false, true,
     nullptr, EllipseTo<true>},
    {fhcmd::Rectangle, "Rectangle Tool", FreehandTool::Rectangle, Follow::Shape, false, false, true, Dab,
     RectangleTo},
    {fhcmd::FilledRectangle, "Filled Rectangle Tool", FreehandTool::FilledRectangle, Follow::Shape, false, false,
     true, nullptr, FillRectangleTo},
    {fhcmd::Type, "Type Tool", FreehandTool::Type, Follow::Shape, false, true, true, TypeAtPress, TypeAtCursor},
    {fhcmd::FloodFill, "Flood Fill Tool", FreehandTool::FloodFill, Follow::Trail, false, false, true, Fill, nullptr},
    {fhcmd::Dropper, "Dropper Tool", FreehandTool::Dropper, Follow::Shape, false, false, false, Pick, nullptr},
};

}  // namespace

std::span<const FreehandToolRow> FreehandTools() { return kTools; }

const FreehandToolRow& FreehandToolRowOf(FreehandTool tool) {
    for (const FreehandToolRow& row : kTools)
        if (row.tool == tool) return row;
    return kTools[1];
}

void PressFreehandTool(const FreehandToolRow& row, FreehandStroke& s) {
    const uint32_t fg = static_cast<uint32_t>(s.head->foreground), bg = static_cast<uint32_t>(s.head->background);
    s.current = s.left ? fg : bg;
    s.brush = row.otherColor ? (s.left ? bg : fg) : s.current;
    PrepareBrush(s);
    if (row.press) row.press(s);
}

bool MoveFreehandTool(const FreehandToolRow& row, FreehandStroke& s) {
    if (row.pointStatus) s.status = PointText(s.to);
    if (row.follow == Follow::Pan) {
        row.move(s);
        return true;
    }
    if (s.to == s.press || !s.before) return false;
    // The shapes follow the mouse: each move starts from the picture as it
    // was at the press.
    if (row.follow == Follow::Shape) FastCopy(g_layerDibBits, s.before, static_cast<size_t>(g_imageBytes));
    PrepareBrush(s);
    if (row.move) row.move(s);
    return true;
}

QString FreehandPointStatus(FreehandTool tool, QPoint q) {
    if (tool == FreehandTool::Dropper && q.x() >= 0 && q.y() >= 0 && q.x() < g_canvasWidth && q.y() < g_canvasHeight &&
        g_layerDibBits) {
        const uint32_t c = GetLayerColor(q.x(), q.y());
        return QString::asprintf("(%d, %d) -> (%d, %d, %d)", q.x(), q.y(), int(c & 0xFF), int(c >> 8 & 0xFF),
                                 int(c >> 16 & 0xFF));
    }
    return PointText(q);
}
