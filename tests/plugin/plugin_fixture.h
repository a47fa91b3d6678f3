// Shared by the plug-in tests: a window stand-in that the tests script, a
// host that records message boxes, and clean global state around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostimage.h"
#include "host.h"
#include "imagestore.h"
#include "pluginapp.h"
#include "premultiplied.h"
#include "testhost.h"

struct BoxRecorder : EngineHost {
    std::vector<std::string> boxes;  // "text|caption"
    int MessageBox(const std::string& text, const std::string& caption, HostIcon) override {
        boxes.push_back(text + "|" + caption);
        return 1;
    }
};

// What the window stand-in does between opening and closing.
enum class WindowAct { Cancel, Apply, ApplyInverted, ThrowText, ThrowCode, ThrowBadAlloc, ThrowOther };

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetHost(&recorder);
        SetDebugOutput([this](const std::string& text) { debugTexts.push_back(text); });
        SetFilterWindow([this](CMFCPlugInApp& app) { RunWindow(app); });
    }
    void TearDown() override {
        SetFilterWindow({});
        SetDebugOutput({});
        SetHost(nullptr);
        SetMemoryBudget(0);
        FreeImageStore();
        FreeHostPicture();
    }

    // The stand-in opens its store at the host picture's size (or storeWidth
    // x storeHeight when set, as after a batch run), then acts.
    void RunWindow(CMFCPlugInApp& app) {
        ++windowRuns;
        windowRecord = app.pFilterRecord;
        const int32_t w = storeWidth ? storeWidth : g_hostPictureWidth;
        const int32_t h = storeHeight ? storeHeight : g_hostPictureHeight;
        g_bufferCount = 1;
        ASSERT_FALSE(AllocImageStore(w, h));
        openedImage.assign(g_image, g_image + g_imageBytes);
        switch (act) {
        case WindowAct::Cancel:
            break;
        case WindowAct::ApplyInverted:
            for (int32_t i = 0; i < g_imageBytes; ++i) g_image[i] = uint8_t(255 - g_image[i]);
            [[fallthrough]];
        case WindowAct::Apply:
            applied = app.ApplyResult();
            break;
        case WindowAct::ThrowText:
            throw FilterTextError{thrownText};
        case WindowAct::ThrowCode:
            throw FilterCodeError{-108};
        case WindowAct::ThrowBadAlloc:
            throw std::bad_alloc();
        case WindowAct::ThrowOther:
            throw 42;
        }
        FreeImageStore();  // the exit path frees the planes
    }

    // A document whose filter rectangle lies inside it, away from the origin.
    static testhost::HostDocument Document(int32_t w, int32_t h, int16_t planes, int32_t padding = 3,
                                           int32_t left = 5, int32_t top = 2) {
        testhost::HostDocument doc;
        doc.width = left + w + 4;
        doc.height = top + h + 3;
        doc.planes = planes;
        doc.rowPadding = padding;
        doc.filterRect = FilterRect{top, left, top + h, left + w};
        return doc;
    }

    BoxRecorder recorder;
    std::vector<std::string> debugTexts;
    WindowAct act = WindowAct::Cancel;
    std::string thrownText = "a text";
    int32_t storeWidth = 0, storeHeight = 0;
    int windowRuns = 0;
    bool applied = false;
    FilterRecord* windowRecord = nullptr;
    std::vector<uint8_t> openedImage;
};
