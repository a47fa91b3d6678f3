// The library's entry point and its property list.
#include "filterhost.h"
#include "pluginapp.h"
#include "propertylist.h"

// The property list, byte for byte (layout in propertylist.h). It travels in
// the same object as PluginMain, so it is in every library that exports it.
#define LE16(v) uint8_t((v) & 0xff), uint8_t(((v) >> 8) & 0xff)
// Each macro expands to the value's bytes, low byte first, matching the little-endian layout the
// host reads.
#define LE32(v) uint8_t((v) & 0xff), uint8_t(((v) >> 8) & 0xff), uint8_t(((v) >> 16) & 0xff), uint8_t(((v) >> 24) & 0xff)
// A 16-byte property head: vendor, key, id 0 and the unpadded data length.
#define PROPERTY(key, length) LE32(kPropertyVendor), LE32(key), LE32(0), LE32(length)

// The used attribute keeps the unreferenced array from being discarded. The section attribute puts
// it where a host reads it from the file.
__attribute__((used, section(kPropertyListSection))) static const uint8_t g_propertyList[] = {
    LE16(kPropertyListResourceVersion), LE32(kPropertyListVersion), LE32(8),
    PROPERTY(kPropertyKind, 4), LE32(kPropertyKindFilter),
    PROPERTY(kPropertyName, 16),
        15, 'V', 'e', 'l', 'm', 'o', 'r', 'a', ' ', 'P', 'l', 'u', 'g', '-', 'i', 'n',
    PROPERTY(kPropertyCategory, 8),
        7, 'T', 'o', 'b', 'r', 'i', 'n', 'd',
    PROPERTY(kPropertyVersion, 4), LE32(0x00040000),
    PROPERTY(kPropertyEntryX86, 11),
        'P', 'l', 'u', 'g', 'i', 'n', 'M', 'a', 'i', 'n', 0, /* padding */ 0,
    PROPERTY(kPropertyMode, 4), LE32(kPropertyModeRgb),
    PROPERTY(kPropertyEnable, 30),
        'i', 'n', ' ', '(', 'P', 'S', 'H', 'O', 'P', '_', 'I', 'm', 'a', 'g', 'e', 'M',
        'o', 'd', 'e', ',', ' ', 'R', 'G', 'B', 'M', 'o', 'd', 'e', ')', 0, /* padding */ 0, 0,
    PROPERTY(kPropertyFilterCases, 4 * kFilterCaseCount),
        1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,
};
// 10 header bytes, plus 8 heads of 16 bytes (128), plus padded data of 4+16+8+4+12+4+32+28 (108),
// gives 246.
static_assert(sizeof g_propertyList == 246, "the property list is 246 bytes");

// *result is written only on failure. On success the host's preset value stays.
extern "C" void PluginMain(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result) {
    bool failed = false;
    int16_t code = noErr;
    try {
        // Entry throws on a null record. WriteErrorString is then skipped, because filterRecord is
        // null.
        theApp.Entry(filterRecord, data);
        switch (selector) {
        case filterSelectorStart:
            theApp.FilterStart();
            break;
        case filterSelectorContinue:
            theApp.FilterContinue();
            break;
        // These selectors succeed without doing anything.
        default:  // about, parameters, prepare, finish and any other value
            break;
        }
    } catch (const FilterTextError& error) {
        DebugOutput(error.text);
        // The text is also reported through DebugOutput, so it is seen even when the host passed
        // no errorString buffer.
        if (filterRecord) WriteErrorString(filterRecord->errorString, error.text);
        failed = true;
        code = errReportString;
    } catch (const FilterCodeError& error) {
        failed = true;
        code = error.code;
    } catch (...) {
        failed = true;
        code = -1;
    }
    // Cleared on every path, so no call after this one sees a stale record.
    theApp.pFilterRecord = nullptr;
    if (failed && result) *result = code;
}
