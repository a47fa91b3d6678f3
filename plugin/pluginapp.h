// The plug-in's application object and the handling of the host's selectors.
//
// PluginMain (pluginmain.cpp) stores the host's record in theApp, runs the
// selector and turns whatever was thrown below it into the host's result:
//   FilterTextError  errReportString, the text also into errorString
//   FilterCodeError  the code
//   anything else    -1
// Nothing is thrown through Qt's event loop: the host picture is imported
// before the window starts, and the window's handlers catch their own errors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "filterhost.h"

struct FilterTextError {
    std::string text;
};
struct FilterCodeError {
    int16_t code;
};

class CMFCPlugInApp {
public:
    // The host's record; set for the length of one PluginMain call.
    FilterRecord* pFilterRecord = nullptr;
    // Set once the image has been handed to the host.
    uint8_t applyRequested = 0;

    // Stores the record; data (the host's persistent plug-in data) is unused.
    void Entry(FilterRecord* record, intptr_t* data);
    // The start selector: imports the host picture, runs the generator's
    // window, and throws userCanceledErr unless the image was handed over.
    void FilterStart();
    // The continue selector: no more data is needed.
    void FilterContinue();
    // The apply button: writes the working image into the host's output
    // while the image store still stands, then sets applyRequested. False
    // (and nothing written) when the record or the store cannot take it.
    bool ApplyResult();
};

extern CMFCPlugInApp theApp;

// The generator's window over the imported picture: runs modally and returns
// when it has closed; its apply button calls app.ApplyResult() first.
using FilterWindowRun = std::function<void(CMFCPlugInApp& app)>;
// Installs the window; the library installs its own when it is loaded.
void SetFilterWindow(FilterWindowRun run);

// The debugger output (standard error); tests may catch it.
using DebugOutputSink = std::function<void(const std::string& text)>;
void SetDebugOutput(DebugOutputSink sink);
void DebugOutput(const std::string& text);

// Writes text into a host errorString buffer of kFilterErrorStringBytes: a
// length byte, at most kFilterErrorTextMax characters and a zero byte.
void WriteErrorString(uint8_t* errorString, const std::string& text);
