// The effect families. Each family file (fx_<family>.cpp, its records in
// fx_<family>.h) returns the descriptors of its kinds; the executor
// dispatches through them by stored id.
//
// Adding an effect kind takes four pieces:
//   - a record struct in the family's header: `EffectRecord head;` first,
//     then one int32 field per stored word, shared parts (CompositeWords,
//     Rgb) where the words lie together, a static_assert of its size and of
//     a field's offset;
//   - its descriptor table, one VE_WORD(Record, field, default, clamp) row
//     per field (VE_COMPOSITE_WORDS and VE_RGB_WORDS for the shared parts),
//     and a Kind<Record, table>(k...Id, RunKind) row in the family's list
//     (which checks that the table fits the record);
//   - the kernel `void RunKind(EffectRecord&)`, which takes
//     RecordAs<Record>(record) and reads fields by name;
//   - its panel: one row of its family's panel table (panels/tables_<family>.cpp)
//     whose controls name the fields with VE_FIELD(Record, field).
// A new family adds its function here and in kFamilies.
#pragma once

#include <span>

#include "descriptor.h"

std::span<const KindDesc> BufferKinds();    // Clear Image, Move/Exchange/Connect/Add to Buffer, Sprites
std::span<const KindDesc> AdjustKinds();    // the colour adjustments
std::span<const KindDesc> StrokeKinds();    // Lines, Points, Circles, Rectangles
std::span<const KindDesc> CurveKinds();     // Splines, Worms, Fibers, Trees
std::span<const KindDesc> PictureKinds();   // Image File, Freehand Layer
std::span<const KindDesc> PlasmaKinds();    // Noise, Blobs, Plasma, Sine Plasma
std::span<const KindDesc> LatticeKinds();   // Perlin Noise, Fractal Plasma
std::span<const KindDesc> GradientKinds();  // Gradient Map, Pattern
std::span<const KindDesc> FilterKinds();    // Blur, Gaussian Blur, Unsharp Mask, Motion Blur, Edge, Bump, Emboss, Maximum, Minimum, Median
std::span<const KindDesc> SpecialKinds();   // Zoom, Rotate, Seamless, Border, Tilt
std::span<const KindDesc> DeformKinds();    // the deformations

// Connect Buffer in the older 32-byte layout (no mask word), the form of
// the plug-in's build; the kernel never reads past word 7.
const KindDesc& ConnectBufferWithoutMaskKind();

using KindFamily = std::span<const KindDesc> (*)();
inline constexpr KindFamily kFamilies[] = {
    BufferKinds, AdjustKinds, StrokeKinds, CurveKinds, PictureKinds, PlasmaKinds, LatticeKinds, GradientKinds,
    FilterKinds, SpecialKinds,
    DeformKinds,
};
constexpr size_t kMaxKinds = 64;
