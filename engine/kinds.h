// The effect families. Each family file returns the descriptor tables of its
// kinds; the executor dispatches through them by stored id. A new family adds
// its function here and in kFamilies.
#pragma once

#include <span>

#include "descriptor.h"

std::span<const KindDesc> BufferKinds();    // Clear Image, Move/Exchange/Connect/Add to Buffer, Sprites
std::span<const KindDesc> AdjustKinds();    // the colour adjustments
std::span<const KindDesc> StrokeKinds();    // Lines, Points, Circles, Rectangles
std::span<const KindDesc> CurveKinds();     // Splines, Worms, Fibers, Trees
std::span<const KindDesc> PictureKinds();   // Image File, Freehand Layer

using KindFamily = std::span<const KindDesc> (*)();
inline constexpr KindFamily kFamilies[] = {
    BufferKinds, AdjustKinds, StrokeKinds, CurveKinds, PictureKinds,
};
constexpr size_t kMaxKinds = 64;
