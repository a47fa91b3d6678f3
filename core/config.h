// The program's settings record: 3804 bytes, little-endian, byte for byte as
// stored in the configuration file. The shell and the panels read it
// (auto generate, slider step, compression level, ...); core/settings reads
// and writes the file. The engine never sees it.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ConfigRecord {
    int32_t autoGenerate;          // 0x000
    int32_t aviFramesPerSecond;    // 0x004
    int32_t sliderStep;            // 0x008
    int32_t totalBuffers;          // 0x00C
    int32_t batchFormat;           // 0x010
    char recentFiles[5][260];      // 0x014
    char reserved[5][260];         // 0x528
    char batchOutputFolder[260];   // 0xA3C
    char batchSuffix[100];         // 0xB40
    int32_t gridSpacingX;          // 0xBA4
    int32_t gridSpacingY;          // 0xBA8
    int32_t showGrid;              // 0xBAC
    int32_t snapToGrid;            // 0xBB0
    int32_t compressionLevel;      // 0xBB4
    char previewFont[512];         // 0xBB8
    int32_t previewFixedSize;      // 0xDB8
    int32_t previewTextSize;       // 0xDBC
    int32_t previewFixedColor;     // 0xDC0
    int32_t previewTextColor;      // 0xDC4
    int32_t previewDisplayText;    // 0xDC8
    int32_t initialWidth;          // 0xDCC
    int32_t initialHeight;         // 0xDD0
    int32_t initialSeamless;       // 0xDD4
    int32_t previewUserText;       // 0xDD8
    char previewText[256];         // 0xDDC
};
#pragma pack(pop)

static_assert(sizeof(ConfigRecord) == 3804, "the settings record is 3804 bytes");
static_assert(offsetof(ConfigRecord, reserved) == 0x528);
static_assert(offsetof(ConfigRecord, batchOutputFolder) == 0xA3C);
static_assert(offsetof(ConfigRecord, gridSpacingX) == 0xBA4);
static_assert(offsetof(ConfigRecord, previewFont) == 0xBB8);
static_assert(offsetof(ConfigRecord, initialWidth) == 0xDCC);
static_assert(offsetof(ConfigRecord, previewText) == 0xDDC);

extern ConfigRecord g_config;
