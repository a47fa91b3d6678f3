// The panels of Noise, Blobs, Plasma and Sine Plasma.
#include "catalogue.h"
#include "fx_plasma.h"
#include "paneltables.h"

namespace {

// Width and height run up to kWholeWidth and kWholeHeight; the colour sliders sit at 1025, 1019
// and 1020 because 1023 to 1028 are taken.
constexpr ControlDesc kNoise[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(NoiseRecord),
    Slider(1023, 1049, "Width:", VE_FIELD(NoiseRecord, width), Fixed(1), kWholeWidth),
    Slider(1024, 1050, "Height:", VE_FIELD(NoiseRecord, height), Fixed(1), kWholeHeight),
    Slider(1028, 1051, "Smoothness:", VE_FIELD(NoiseRecord, smoothness), 0, kMostNoisePasses),
    VE_RGB_SLIDERS(NoiseRecord, color, 1025, 1019, 1020, 1052, 1053, 1054),
    VE_FIXED_COLORS(NoiseRecord),
    VE_GENERATOR_COMMON(NoiseRecord, composite),
};

// A new Blobs entry gets a maximum radius of half the Big dimension, e.g. 320 when it is 640.
constexpr ControlDesc kBlobs[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(BlobsRecord),
    VE_AMOUNT_SLIDER(BlobsRecord),
    Slider(1024, 1050, "Maximum Radius:", VE_FIELD(BlobsRecord, maximumRadius), Fixed(1), kBigLess1),
    Slider(1028, 1051, "Additional Value:", VE_FIELD(BlobsRecord, additionalValue), Fixed(1), kBigLess1),
    VE_RGB_SLIDERS(BlobsRecord, color, 1025, 1019, 1020, 1052, 1053, 1054),
    VE_FIXED_COLORS(BlobsRecord),
    VE_GENERATOR_COMMON(BlobsRecord, composite),
};

// Plasma's colours scale the cloud: 256 keeps it, 512 doubles it.
constexpr ControlDesc kPlasma[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(PlasmaRecord),
    Slider(1023, 1049, "Roughness:", VE_FIELD(PlasmaRecord, roughness), 1, 512),
    Slider(1024, 1050, "Red:", VE_FIELD(PlasmaRecord, color.red), 0, 512),
    Slider(1028, 1051, "Green:", VE_FIELD(PlasmaRecord, color.green), 0, 512),
    Slider(1025, 1052, "Blue:", VE_FIELD(PlasmaRecord, color.blue), 0, 512),
    VE_FIXED_COLORS(PlasmaRecord),
    VE_GENERATOR_COMMON(PlasmaRecord, composite),
};

// Sine Plasma has no variant slider, no fixed-colour controls and no add rules, so its first
// slider takes 1006.
constexpr ControlDesc kSinePlasma[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Period of X Sine:", VE_FIELD(SinePlasmaRecord, periodOfXSine), 1, 32),
    Slider(1023, 1049, "Period of Y Sine:", VE_FIELD(SinePlasmaRecord, periodOfYSine), 1, 32),
    Slider(1024, 1050, "X Coefficient:", VE_FIELD(SinePlasmaRecord, xCoefficient), 0, 255),
    Slider(1028, 1051, "Y Coefficient:", VE_FIELD(SinePlasmaRecord, yCoefficient), 0, 255),
    VE_RGB_SLIDERS(SinePlasmaRecord, color, 1025, 1019, 1020, 1052, 1053, 1054),
    VE_GENERATOR_COMMON(SinePlasmaRecord, composite),
};

constexpr AddRule kNoiseAdd[] = {NewVariant(VE_FIELD(NoiseRecord, variant))};
constexpr AddRule kBlobsAdd[] = {NewVariant(VE_FIELD(BlobsRecord, variant)),
                                 Scaled(VE_FIELD(BlobsRecord, maximumRadius), Dim::Big, 2)};
constexpr AddRule kPlasmaAdd[] = {NewVariant(VE_FIELD(PlasmaRecord, variant))};

// Sine Plasma is the only row here with {} for add rules.
constexpr PanelTable kTables[] = {
    {kNoiseId, kNoise, kNoiseAdd},
    {kBlobsId, kBlobs, kBlobsAdd},
    {kPlasmaId, kPlasma, kPlasmaAdd},
    {kSinePlasmaId, kSinePlasma, {}},
};

}  // namespace

std::span<const PanelTable> PlasmaPanels() { return kTables; }
