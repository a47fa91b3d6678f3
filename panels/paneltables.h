// The panel tables, one file per effect family (tables_<family>.cpp, the
// families of the engine), gathered as the engine gathers its kinds.
//
// A new panel is one PanelTable row in its family's file: the kind's id, its
// controls (each naming the record field it edits with VE_FIELD), its
// add-time rules and, where a table cannot say everything, the factory of a
// panel class of its own (PanelOf<CMyDlg>, the class in a file of its own).
// A new family file adds its function here and in kPanelFamilies.
#pragma once

#include <span>

#include "paneltable.h"

std::span<const PanelTable> BlankPanels();     // the Blank page (blankpanel.cpp)
std::span<const PanelTable> BufferPanels();    // Clear Image, Move/Exchange/Connect/Add to Buffer, Sprites
std::span<const PanelTable> AdjustPanels();    // the colour adjustments
std::span<const PanelTable> StrokePanels();    // Lines, Points, Circles, Rectangles
std::span<const PanelTable> CurvePanels();     // Splines, Worms, Fibers, Trees
std::span<const PanelTable> PicturePanels();   // Image File
std::span<const PanelTable> PlasmaPanels();    // Noise, Blobs, Plasma, Sine Plasma
std::span<const PanelTable> LatticePanels();   // Perlin Noise, Fractal Plasma
std::span<const PanelTable> GradientPanels();  // Gradient Map, Pattern
std::span<const PanelTable> FilterPanels();    // the filters
std::span<const PanelTable> SpecialPanels();   // Zoom, Rotate, Seamless, Border, Tilt
std::span<const PanelTable> DeformPanels();    // the deformations

using PanelFamily = std::span<const PanelTable> (*)();
inline constexpr PanelFamily kPanelFamilies[] = {
    BlankPanels,   BufferPanels, AdjustPanels,  StrokePanels,   CurvePanels,
    PicturePanels, PlasmaPanels, LatticePanels, GradientPanels,
    FilterPanels,  SpecialPanels,
    DeformPanels,
};
