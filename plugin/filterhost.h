/* The filter host interface of veplugin, in our own words.
 *
 * A host image editor finds the plug-in through its property list (see
 * propertylist.h), loads the library and calls the entry point named there
 * (PluginMain) once per selector, always with its filter record. The record
 * holds only the fields that this plug-in reads or writes.
 *
 * One filter run, from the host's side: prepare, start, continue, finish.
 * During start the plug-in asks for its data: it sets inRect/outRect and the
 * plane ranges and calls advanceState, after which inData and outData point
 * at the top-left pixel of those rectangles, planes interleaved (one byte per
 * plane and pixel, planes lo..hi), rows inRowBytes / outRowBytes apart.
 *
 * Plain C, fixed-width types, no padding assumptions beyond the compiler's
 * own struct layout (host and plug-in are built for the same ABI).
 */
#ifndef VELMORA_FILTERHOST_H
#define VELMORA_FILTERHOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Selectors: the first argument of PluginMain, a signed 16-bit value. Every
   other value is ignored. */
enum {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5
};

/* Result codes written to *result (16-bit). The host sets *result to noErr
   before a call; the plug-in changes it only on failure. */
enum {
    noErr = 0,
    userCanceledErr = -128,   /* the user closed the window without applying */
    errReportString = -30904  /* errorString holds the reason */
};

/* Size of the host's errorString buffer: a length byte, at most
   kFilterErrorTextMax characters and a terminating zero. */
#define kFilterErrorStringBytes 256
#define kFilterErrorTextMax 254

/* A rectangle in the host's image coordinates; right and bottom exclusive.
   All four 0 is the empty rectangle ("no more data"). */
typedef struct FilterRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
} FilterRect;

/* Called by the plug-in after it has set the rectangles and plane ranges;
   0 when the host has delivered inData and outData. */
typedef int16_t (*FilterAdvanceStateProc)(void);

typedef struct FilterRecord {
    int16_t planes;          /* planes of the image: 3 (RGB) or 4 (RGB, transparency) */
    FilterRect filterRect;   /* the area to filter */
    FilterRect inRect;       /* input area requested by the plug-in */
    int16_t inLoPlane;       /* input planes requested, inclusive */
    int16_t inHiPlane;
    FilterRect outRect;      /* output area requested by the plug-in */
    int16_t outLoPlane;      /* output planes requested, inclusive */
    int16_t outHiPlane;
    FilterRect maskRect;     /* mask area requested (the plug-in reads no mask) */
    const void* inData;      /* top-left pixel of inRect, set by advanceState */
    int32_t inRowBytes;
    void* outData;           /* top-left pixel of outRect, set by advanceState */
    int32_t outRowBytes;
    FilterAdvanceStateProc advanceState;
    uint8_t* errorString;    /* null, or kFilterErrorStringBytes bytes */
} FilterRecord;

/* The plug-in's entry point; data is the host's persistent plug-in data
   (unused). A null result is not written. */
typedef void (*FilterEntryProc)(int16_t selector, FilterRecord* filterRecord, intptr_t* data,
                                int16_t* result);

#if defined(__GNUC__)
__attribute__((visibility("default")))
#endif
void PluginMain(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result);

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_FILTERHOST_H */
