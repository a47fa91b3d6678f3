// The freehand editor's eleven tools as rows: each tool bar button's command,
// tool tip and tool, and what a press, a move and the release of a mouse
// button do with it. A stroke carries what the press fixed (the colours, the
// point, the layer as it was) and where the mouse is; the tools paint into
// g_layerDibBits with the drawing routines of freehanddraw.h, and the panel
// shows the view, the status texts and stores the picture at the release.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "freehanddraw.h"
#include "freehandview.h"
#include "picture.h"

enum class FreehandTool : uint8_t {
    Move, Pencil, Eraser, Line, Ellipse, Rectangle, FilledRectangle, FilledEllipse, Type, FloodFill, Dropper
};

// The commands of the editor's two tool bars.
namespace fhcmd {
enum : int {
    Move = 32836, Pencil = 32818, Eraser = 32823, Line = 32819, Ellipse = 32820, FilledEllipse = 32839,
    Rectangle = 32821, FilledRectangle = 32838, Type = 32837, FloodFill = 32841, Dropper = 32843,
    Undo = 32844, Redo = 32845, Grid = 32867, Snap = 32868,
};
}

struct FreehandStroke {
    // Fixed by the press.
    FreehandView* view = nullptr;
    FreehandLayerRecord* head = nullptr;  // the working copy: brush size, hardness, step and colours
    const QFont* font = nullptr;          // the Type tool's font
    bool left = true;                     // the left button, else the right
    uint32_t current = 0;                 // COLORREF: foreground for the left button, background for the right
    uint32_t brush = 0;                   // the brush's colour: current, or the other one (the Eraser)
    QPoint press;                         // canvas point of the press (snapped)
    QPoint client;                        // panel point of the press, then of the last pan or pencil step
    // Set before each press and move.
    BrushShape shape = BrushShape::Round;
    bool wrap = false;                    // the entry's seamless flag
    bool shift = false;
    QPoint at;                            // the cursor's panel point
    QPoint to;                            // its canvas point (snapped)
    const uint8_t* before = nullptr;      // the record's picture: the layer as the press found it
    // What the tool leaves for the panel.
    QString status;                       // a status text (null: none)
    std::optional<uint32_t> picked;       // the Dropper's colour, for the button's picker
};

struct FreehandToolRow {
    // How the tool follows the mouse while a button is held.
    enum class Follow : uint8_t {
        Pan,    // every move pans the view
        Trail,  // draws on over the layer as it is
        Shape,  // draws again over the layer as the press found it
    };

    int command;
    const char* tip;
    FreehandTool tool;
    Follow follow;
    bool otherColor;   // the brush paints the other button's colour
    bool pointStatus;  // the status shows the cursor's point while painting
    bool stores;       // the release stores the picture, takes an undo snapshot and renders
    void (*press)(FreehandStroke& s);  // nullptr: nothing
    void (*move)(FreehandStroke& s);   // nullptr: nothing is drawn
};

// The tool bar's rows in button order; row i is picture i of bitmap 258.
std::span<const FreehandToolRow> FreehandTools();
const FreehandToolRow& FreehandToolRowOf(FreehandTool tool);

// The press: the stroke's colours from the head's and the button, its brush
// made (thickness, hardness and step from the head, the brush colour, the
// layer as the target), then the tool's press at the press point.
void PressFreehandTool(const FreehandToolRow& row, FreehandStroke& s);
// A move while a button is held; true when the view must be built and drawn
// again. Nothing is drawn while the mouse is on the press's canvas point.
bool MoveFreehandTool(const FreehandToolRow& row, FreehandStroke& s);
// The status text over the picture while no button is held: the canvas
// point, with the Dropper also the red, green and blue of the layer there.
QString FreehandPointStatus(FreehandTool tool, QPoint canvas);
