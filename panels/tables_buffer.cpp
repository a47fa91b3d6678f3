// The panels of the buffer kinds: Clear Image, Move to Buffer, Exchange
// Buffer, Connect Buffer (a class of its own, in either record layout), Add
// to Buffer, Sprites.
#include "catalogue.h"
#include "connectbufferpanel.h"
#include "fx_buffer.h"
#include "paneltables.h"

namespace {

// Size starts at Fixed(1) and ends at kMostSpriteSize; the buffer combo 1124 has neither label nor
// trailer, and its selection index is the bufferIndex word.
constexpr ControlDesc kSprites[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(SpritesRecord),
    VE_AMOUNT_SLIDER(SpritesRecord),
    Slider(1024, 1050, "Size:", VE_FIELD(SpritesRecord, spriteSize), Fixed(1), kMostSpriteSize),
    Slider(1028, 1051, "Transparency:", VE_FIELD(SpritesRecord, transparency), 0, 255),
    Slider(1025, 1052, "X Offset:", VE_FIELD(SpritesRecord, xOffset), kOffsetLoX, kOffsetHiX),
    Slider(1019, 1053, "Y Offset:", VE_FIELD(SpritesRecord, yOffset), kOffsetLoY, kOffsetHiY),
    Blend(VE_FIELD(SpritesRecord, blendCode)),
    Buffers(1124, nullptr, nullptr, VE_FIELD(SpritesRecord, bufferIndex)),
    Check(1074, "Fixed Size", VE_FIELD(SpritesRecord, fixedSize)),
};

// Move to Buffer and Exchange Buffer differ only in the label before the same combo 1124, and both
// edit the bufferIndex word of BufferIndexRecord.
constexpr ControlDesc kMoveToBuffer[] = {
    Group(1001, "Controls:"),
    Buffers(1124, "Move Image to:", nullptr, VE_FIELD(BufferIndexRecord, bufferIndex)),
};

constexpr ControlDesc kExchangeBuffer[] = {
    Group(1001, "Controls:"),
    Buffers(1124, "Exchange Image with:", nullptr, VE_FIELD(BufferIndexRecord, bufferIndex)),
};

// Connect Buffer and Add to Buffer share their first controls.
#define COMPOSITE_CONTROLS(R)                                                                        \
    Group(1002, "Controls:"), Blend(VE_FIELD(R, composite.blendCode)),                               \
        Slider(1026, 1048, "Transparency:", VE_FIELD(R, composite.transparency), 0, 255),            \
        Slider(1027, 1049, "XY-Offset:", VE_FIELD(R, composite.xOffset), kOffsetLoX, kOffsetHiX),    \
        Slider(1029, 1050, nullptr, VE_FIELD(R, composite.yOffset), kOffsetLoY, kOffsetHiY)

// The mask combo lists "None" before the buffers, so a selection index of 0 stores 0 in maskBuffer
// and index 1 stores the first buffer.
constexpr ControlDesc kConnectBuffer[] = {
    COMPOSITE_CONTROLS(ConnectBufferRecord),
    Buffers(1125, "Connect:", "with Image", VE_FIELD(ConnectBufferRecord, bufferIndex)),
    Mask(1126, "Use:", "as alpha mask", VE_FIELD(ConnectBufferRecord, maskBuffer)),
};
// The older 32-byte layout (the plug-in's build): no mask word, no mask combo.
constexpr ControlDesc kConnectBufferWithoutMask[] = {
    COMPOSITE_CONTROLS(BufferCompositeRecord),
    Buffers(1125, "Connect:", "with Image", VE_FIELD(BufferCompositeRecord, bufferIndex)),
};

// Add to Buffer reuses the composite controls on the 32-byte BufferCompositeRecord, with its
// buffer combo at 1125 and no mask.
constexpr ControlDesc kAddToBuffer[] = {
    COMPOSITE_CONTROLS(BufferCompositeRecord),
    Buffers(1125, "Add Image to:", nullptr, VE_FIELD(BufferCompositeRecord, bufferIndex)),
};

// An added Sprites record gets a random variant up to 32767 and a spriteSize taken from the
// canvas's Big dimension with the divisor 4.
constexpr AddRule kSpritesAdd[] = {NewVariant(VE_FIELD(SpritesRecord, variant)),
                                   Scaled(VE_FIELD(SpritesRecord, spriteSize), Dim::Big, 4)};

// Connect Buffer has two rows for one kind id; FitsCurrentLayout keeps the row whose layoutBytes
// equals the kind's record size in the current kind set, and that row builds a CConnectBufferDlg
// either way.
constexpr PanelTable kTables[] = {
    {kSpritesId, kSprites, kSpritesAdd},
    {kMoveToBufferId, kMoveToBuffer, {}},
    {kExchangeBufferId, kExchangeBuffer, {}},
    {kConnectBufferId, kConnectBuffer, {}, PanelOf<CConnectBufferDlg>, sizeof(ConnectBufferRecord)},
    {kConnectBufferId, kConnectBufferWithoutMask, {}, PanelOf<CConnectBufferDlg>, sizeof(BufferCompositeRecord)},
    {kAddToBufferId, kAddToBuffer, {}},
    {kClearImageId, kNoControls, {}},
};

}  // namespace

// Rows whose layoutBytes differs from the current kind's record size are skipped in the lookup, so
// at most one Connect Buffer row is used at a time.
std::span<const PanelTable> BufferPanels() { return kTables; }
