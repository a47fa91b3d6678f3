/*
 * Holds the plug-in's global application object and two hooks installed from elsewhere: the modal
 * window run and the debug-output sink. FilterStart imports the host picture, runs the installed
 * window and requires that ApplyResult marked the hand-over. FilterContinue empties the request
 * rectangles so the host stops delivering data. Failures leave as FilterTextError or
 * FilterCodeError.
 */
#include "pluginapp.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "hostimage.h"
#include "imagestore.h"

CMFCPlugInApp theApp;

namespace {

// A function-local static is built on first use, so a static initializer in another file can
// install a window regardless of initialization order.
FilterWindowRun& InstalledWindow() {
    static FilterWindowRun run;
    return run;
}

DebugOutputSink& InstalledSink() {
    static DebugOutputSink sink;
    return sink;
}

}  // namespace

void SetFilterWindow(FilterWindowRun run) { InstalledWindow() = std::move(run); }

void SetDebugOutput(DebugOutputSink sink) { InstalledSink() = std::move(sink); }

// Without an installed sink the text goes to standard error, one line per call.
void DebugOutput(const std::string& text) {
    if (InstalledSink()) {
        InstalledSink()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Uses n + 2 bytes: the length byte, the clamped text and a closing zero. A null buffer is
// silently skipped.
void WriteErrorString(uint8_t* errorString, const std::string& text) {
    if (!errorString) return;
    const size_t n = text.size() < kFilterErrorTextMax ? text.size() : kFilterErrorTextMax;
    errorString[0] = static_cast<uint8_t>(n);
    std::memcpy(errorString + 1, text.data(), n);
    errorString[1 + n] = 0;
}

void CMFCPlugInApp::Entry(FilterRecord* record, intptr_t* data) {
    (void)data;
    if (!record) throw FilterTextError{"pFilterRecord == NULL in CMFCPlugInApp::Entry"};
    pFilterRecord = record;
}

void CMFCPlugInApp::FilterStart() {
    // Reset first, so a hand-over from an earlier run cannot count as this run's apply.
    applyRequested = 0;
    // Before the window's event loop, so a refusal never has to cross it.
    ImportHostImage(*pFilterRecord);
    if (!InstalledWindow()) throw FilterTextError{"The generator window is not available."};
    InstalledWindow()(*this);
    // The window closed without a successful ApplyResult, for example by cancel, so the host is
    // told the user cancelled.
    if (applyRequested != 1) throw FilterCodeError{userCanceledErr};
}

void CMFCPlugInApp::FilterContinue() {
    // Three all-zero rectangles tell the host that no further data is wanted.
    pFilterRecord->inRect = FilterRect{0, 0, 0, 0};
    pFilterRecord->outRect = FilterRect{0, 0, 0, 0};
    pFilterRecord->maskRect = FilterRect{0, 0, 0, 0};
}

bool CMFCPlugInApp::ApplyResult() {
    // Outside a PluginMain call pFilterRecord is null, so a late apply writes nothing and reports
    // false.
    if (!pFilterRecord || !WriteHostResult(*pFilterRecord, g_image, g_canvasWidth, g_canvasHeight))
        return false;
    applyRequested = 1;
    return true;
}
