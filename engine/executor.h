// The effect executor: runs one effect record on the image store with the
// common steps shared by every kind (disabled test, clamps written back,
// dispatch by stored id), and the progress stepping every kind uses.
#pragma once

#include <cstdint>

#include "record.h"

extern float g_progressPos;
extern float g_progressStep;

// The canvas size the style's parameters refer to (set by the render pass).
extern int32_t g_styleWidth;
extern int32_t g_styleHeight;

// Runs one record. Blank, unknown ids, disabled records and records shorter
// than their kind's layout do nothing.
void RunEffect(EffectRecord* record);

// Advances g_progressPos by g_progressStep and moves the progress bar when
// the integer position changes.
void StepProgress();

// Spreading an effect's 32 progress units. Items: g_progressStep = 32 / items
// (untouched when there are none). Rows: 32 / height in single precision;
// an effect that walks the image several times divides it further itself.
void SpreadProgressOverItems(int64_t items);
float RowProgressStep();
