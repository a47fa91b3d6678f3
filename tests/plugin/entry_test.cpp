// The entry point over a host of ours, with a window stand-in: every
// selector, every result and every row of the failure table.
#include <cstdlib>
#include <cstring>

#include "plugin_fixture.h"

namespace {

// Drives PluginMain through a FilterHost built on a fixture Document, or directly with hand-built
// FilterRecords. It checks the result code, the record's rectangles, the host's error text and
// output, and fixture counters such as windowRuns, debugTexts and recorder.boxes. The global act
// chooses what the window run does, so each case sets it before calling filterSelectorStart. Start
// is the only selector that calls advanceState and opens the window; Continue only empties the
// rectangles, and every other selector returns noErr without touching anything. After every call
// theApp.pFilterRecord is expected back at nullptr.
const char kNoRecord[] = "pFilterRecord == NULL in CMFCPlugInApp::Entry";
// Text expected in the host's errorString and in debugTexts whenever the plug-in refuses a record
// or advanceState returns nonzero.
const char kRefused[] = "advanceState no go!";

// Two rectangles count as equal only when top, left, bottom and right all match.
bool SameRect(const FilterRect& a, const FilterRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

// Negative, out-of-range and extreme int16_t values sit beside the four named selectors, so any
// selector other than Start and Continue must fall through to noErr with no side effects.
TEST_F(PluginTest, SelectorsWithoutWorkLeaveTheResultAndTheRecordAlone) {
    const int16_t selectors[] = {filterSelectorAbout, filterSelectorParameters, filterSelectorPrepare,
                                 filterSelectorFinish, -1, -3, INT16_MIN, 6, 100, INT16_MAX};
    for (int16_t selector : selectors) {
        // A fresh host per selector keeps AdvanceStateCalls and Faults counting from zero for each
        // case.
        testhost::FilterHost host(PluginMain, Document(8, 6, 3));
        const FilterRect untouched{1, 2, 3, 4};
        // A non-zero value in inRect, outRect and maskRect shows whether the selector wrote them;
        // Continue would zero them.
        host.Record().inRect = host.Record().outRect = host.Record().maskRect = untouched;
        EXPECT_EQ(host.Call(selector), noErr) << selector;
        EXPECT_TRUE(SameRect(host.Record().inRect, untouched)) << selector;
        EXPECT_TRUE(SameRect(host.Record().maskRect, untouched)) << selector;
        EXPECT_EQ(host.AdvanceStateCalls(), 0) << selector;
        EXPECT_TRUE(host.Faults().empty()) << selector;
        // Checked on every pass: the entry point must clear the global record pointer even when it
        // did no work.
        EXPECT_EQ(theApp.pFilterRecord, nullptr);
    }
    EXPECT_EQ(windowRuns, 0);
    EXPECT_TRUE(recorder.boxes.empty());
}

// Continue sets inRect, outRect and maskRect to {0, 0, 0, 0}, while filterRect keeps the {2, 5, 8,
// 13} the host gave it.
TEST_F(PluginTest, ContinueEmptiesTheRectangles) {
    testhost::FilterHost host(PluginMain, Document(8, 6, 4));
    host.Record().inRect = host.Record().outRect = host.Record().maskRect = FilterRect{2, 5, 8, 13};
    EXPECT_EQ(host.Call(filterSelectorContinue), noErr);
    for (const FilterRect& r : {host.Record().inRect, host.Record().outRect, host.Record().maskRect})
        EXPECT_TRUE(SameRect(r, FilterRect{0, 0, 0, 0}));
    EXPECT_TRUE(SameRect(host.Record().filterRect, FilterRect{2, 5, 8, 13}));
}

// Without a record there is no errorString to fill, so the only report is one debugTexts entry,
// and the result is errReportString for every selector listed.
TEST_F(PluginTest, NullRecordReportsToTheDebuggerOnly) {
    const int16_t selectors[] = {filterSelectorAbout, filterSelectorStart, filterSelectorContinue, -7};
    for (int16_t selector : selectors) {
        debugTexts.clear();
        int16_t result = noErr;
        intptr_t data = 0;
        PluginMain(selector, nullptr, &data, &result);
        EXPECT_EQ(result, errReportString) << selector;
        ASSERT_EQ(debugTexts.size(), 1u);
        EXPECT_EQ(debugTexts[0], kNoRecord);
        PluginMain(selector, nullptr, nullptr, nullptr);  // no result to write: nothing happens
    }
    EXPECT_EQ(windowRuns, 0);
}

// Each WindowAct maps to one host result: thrown text becomes errReportString carrying that text,
// a thrown code passes through as the result (-108 here), and both ThrowBadAlloc and ThrowOther
// give -1.
TEST_F(PluginTest, StartOutcomes) {
    const struct {
        const char* name;
        WindowAct act;
        int16_t result;
        const char* text;  // expected error text, nullptr for none
        bool outputWritten;
    } cases[] = {
        {"apply", WindowAct::Apply, noErr, nullptr, true},
        {"cancel", WindowAct::Cancel, userCanceledErr, nullptr, false},
        {"thrown text", WindowAct::ThrowText, errReportString, "a text", false},
        {"thrown code", WindowAct::ThrowCode, -108, nullptr, false},
        {"out of memory", WindowAct::ThrowBadAlloc, -1, nullptr, false},
        {"anything else", WindowAct::ThrowOther, -1, nullptr, false},
    };
    for (const auto& c : cases) {
        // Each case runs with and without a host errorString buffer; without it the text is
        // dropped, but the result code stays the same.
        for (bool errorString : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (errorString ? "" : ", no errorString"));
            act = c.act;
            windowRuns = 0;
            testhost::HostDocument doc = Document(7, 5, 4);
            doc.errorString = errorString;
            testhost::FilterHost host(PluginMain, doc);
            EXPECT_EQ(host.Call(filterSelectorStart), c.result);
            EXPECT_EQ(windowRuns, 1);
            // The window receives the host's own record by address.
            EXPECT_EQ(windowRecord, &host.Record());
            EXPECT_EQ(theApp.pFilterRecord, nullptr);
            // advanceState is called exactly once per Start, and it is called before the window
            // runs.
            EXPECT_EQ(host.AdvanceStateCalls(), 1);
            EXPECT_TRUE(host.Faults().empty()) << host.Faults().front();
            // The expected text is empty both when the case throws no text and when the host
            // offers no errorString buffer.
            EXPECT_EQ(host.ErrorText(), c.text && errorString ? c.text : "");
            EXPECT_EQ(host.OutputUnchanged(), !c.outputWritten);
            if (c.outputWritten) {
                // Only the fourth plane is compared here: with four planes and Apply, transparency
                // comes back equal to the input at this pixel.
                EXPECT_EQ(host.OutputPixel(5, 2)[3], host.InputPixel(5, 2)[3]);
            }
        }
    }
}

// The text starts at byte 1 of errorString and is followed by a zero, with at most 254 characters
// kept.
TEST_F(PluginTest, ErrorTextIsCutToFitTheHostBuffer) {
    act = WindowAct::ThrowText;
    for (size_t length : {0u, 1u, 253u, 254u, 255u, 300u, 1000u}) {
        thrownText.assign(length, 'x');
        testhost::FilterHost host(PluginMain, Document(3, 3, 3));
        EXPECT_EQ(host.Call(filterSelectorStart), errReportString);
        // Lengths 0 to 253 are kept whole; 254 and above are cut to 254, so 1000 gives 254 x's.
        const size_t kept = length < 254 ? length : 254;
        EXPECT_EQ(host.ErrorText(), std::string(kept, 'x')) << length;
        // The terminating zero sits at index 1 + kept; for 300 characters that is
        // errorString[255].
        EXPECT_EQ(host.Record().errorString[1 + kept], 0);
        EXPECT_TRUE(host.Faults().empty()) << length << ": " << host.Faults().front();
    }
}

// A nonzero advanceState result (-30901) stops Start before the window opens. The result is
// errReportString, kRefused goes to the host text when a buffer exists, and it goes to debugTexts
// every time.
TEST_F(PluginTest, RefusedDataRequestOpensNoWindow) {
    for (bool errorString : {true, false}) {
        testhost::HostDocument doc = Document(9, 4, 3);
        doc.errorString = errorString;
        testhost::FilterHost host(PluginMain, doc);
        host.SetAdvanceStateResult(-30901);
        EXPECT_EQ(host.Call(filterSelectorStart), errReportString);
        EXPECT_EQ(host.ErrorText(), errorString ? kRefused : "");
        EXPECT_EQ(host.AdvanceStateCalls(), 1);
        EXPECT_TRUE(host.Faults().empty());
    }
    EXPECT_EQ(windowRuns, 0);
    // Two entries, one per loop pass, show the debugger report is made whether or not errorString
    // exists.
    EXPECT_EQ(debugTexts, (std::vector<std::string>{kRefused, kRefused}));
}

// advanceState of a host that delivers something other than it was asked for.
namespace {
// Set per case in the test below. BadAdvanceState hands it the record in g_badRecord, which must
// be set before PluginMain runs.
std::function<void(FilterRecord&)> g_badDelivery;
FilterRecord* g_badRecord = nullptr;
// A plain function stands in as advanceState, so per-case behaviour goes through these globals. It
// always returns 0, so only what it writes into the record can make the plug-in refuse.
int16_t BadAdvanceState() {
    g_badDelivery(*g_badRecord);
    return 0;
}
}  // namespace

// The before cases spoil the record, so the plug-in must refuse it without calling advanceState.
// The after cases let advanceState run and then spoil what it delivered, which must still be
// refused before any output byte is written.
TEST_F(PluginTest, BadRecordsAreRefusedBeforeAnyPixelIsRead) {
    // A well-formed 6 x 4 delivery, spoilt one way per case.
    static uint8_t input[6 * 4 * 4], output[6 * 4 * 4];
    // A sound delivery has rows of exactly 6 pixels times planes bytes, matching the 6-wide
    // filterRect set below.
    const auto deliver = [](FilterRecord& r) {
        r.inData = input;
        r.outData = output;
        // 6 * planes is the smallest row length accepted; the short-row cases take one byte off
        // it.
        r.inRowBytes = r.outRowBytes = 6 * r.planes;
    };
    const struct {
        const char* name;
        std::function<void(FilterRecord&)> before;  // spoils the record the host passes
        std::function<void(FilterRecord&)> after;   // spoils the delivery
        bool asks;                                  // advanceState is reached
    } cases[] = {
        {"sound record", {}, {}, true},
        {"one plane", [](FilterRecord& r) { r.planes = 1; }, {}, false},
        {"five planes", [](FilterRecord& r) { r.planes = 5; }, {}, false},
        {"no width", [](FilterRecord& r) { r.filterRect.right = r.filterRect.left; }, {}, false},
        {"negative height", [](FilterRecord& r) { r.filterRect.bottom = r.filterRect.top - 1; }, {}, false},
        {"too wide", [](FilterRecord& r) { r.filterRect.right = r.filterRect.left + 30001; }, {}, false},
        {"too high", [](FilterRecord& r) { r.filterRect.bottom = r.filterRect.top + 30001; }, {}, false},
        {"overflowing rectangle", [](FilterRecord& r) { r.filterRect = FilterRect{0, INT32_MIN, 4, INT32_MAX}; },
         {}, false},
        {"no advanceState", [](FilterRecord& r) { r.advanceState = nullptr; }, {}, false},
        {"no input", {}, [](FilterRecord& r) { r.inData = nullptr; }, true},
        {"no output", {}, [](FilterRecord& r) { r.outData = nullptr; }, true},
        {"short input rows", {}, [](FilterRecord& r) { r.inRowBytes = 6 * r.planes - 1; }, true},
        {"short output rows", {}, [](FilterRecord& r) { r.outRowBytes = 6 * r.planes - 1; }, true},
        {"negative rows", {}, [](FilterRecord& r) { r.inRowBytes = -24; }, true},
        {"planes changed", {}, [](FilterRecord& r) { r.planes = 4; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling the output with 0x33 lets each refused case prove that no output byte was
        // written.
        std::memset(output, 0x33, sizeof output);
        FilterRecord record{};
        uint8_t errorString[kFilterErrorStringBytes] = {};
        record.planes = 3;
        // Top 10, left 20, bottom 14, right 26 gives a 6 by 4 area, which fits the 6 * 4 * 4
        // static buffers.
        record.filterRect = FilterRect{10, 20, 14, 26};
        record.errorString = errorString;
        record.advanceState = BadAdvanceState;
        int calls = 0;
        g_badRecord = &record;
        // Counts advanceState calls and applies the after spoiler to each delivery.
        g_badDelivery = [&](FilterRecord& r) {
            ++calls;
            deliver(r);
            if (c.after) c.after(r);
        };
        if (c.before) c.before(record);
        // A case refused before advanceState must leave inRect as it was, showing the request
        // rectangles were never filled in.
        const FilterRect inBefore = record.inRect;
        windowRuns = 0;
        act = WindowAct::Apply;
        int16_t result = noErr;
        // The call passes a null data pointer, so the record is used exactly as built.
        PluginMain(filterSelectorStart, &record, nullptr, &result);
        // Only the case with neither spoiler is sound; it must return noErr and open the window
        // once.
        const bool sound = !c.before && !c.after;
        EXPECT_EQ(result, sound ? noErr : errReportString);
        EXPECT_EQ(calls, c.asks ? 1 : 0);
        EXPECT_EQ(windowRuns, sound ? 1 : 0);
        if (!sound) {
            EXPECT_STREQ(reinterpret_cast<char*>(errorString + 1), kRefused);
            for (uint8_t b : output) ASSERT_EQ(b, 0x33);
        }
        if (!c.asks) {
            EXPECT_TRUE(SameRect(record.inRect, inBefore));  // nothing written
        }
    }
}

// A 40 by 30 picture needs far more than the 1000-byte budget (44 * 34 * 4 = 5984 bytes with the
// margin). The plug-in shows one message box, returns userCanceledErr, and leaves g_hostPicture
// null with width 0.
TEST_F(PluginTest, OutOfMemoryForTheHostPictureCancels) {
    testhost::FilterHost host(PluginMain, Document(40, 30, 3));
    SetMemoryBudget(1000);
    EXPECT_EQ(host.Call(filterSelectorStart), userCanceledErr);
    EXPECT_EQ(recorder.boxes, (std::vector<std::string>{"Not enough memory.|Error"}));
    EXPECT_EQ(g_hostPicture, nullptr);
    EXPECT_EQ(g_hostPictureWidth, 0);
    EXPECT_EQ(windowRuns, 0);
    EXPECT_TRUE(host.Faults().empty());
}

// With no window installed, Start returns errReportString and puts some text in the host buffer;
// the exact text is not fixed.
TEST_F(PluginTest, NoWindowInstalledIsAnError) {
    SetFilterWindow({});
    testhost::FilterHost host(PluginMain, Document(4, 4, 3));
    EXPECT_EQ(host.Call(filterSelectorStart), errReportString);
    EXPECT_FALSE(host.ErrorText().empty());
}

// A layer with transparency goes through the plug-in and keeps its shape:
// the host gets its own transparency plane back unchanged, and the colours
// as they were where the layer shows (up to the rounding of the import's
// premultiplication), as well as under full opacity exactly.
TEST_F(PluginTest, AHalfTransparentLayerKeepsItsTransparency) {
    act = WindowAct::Apply;
    // The arguments give a 12 by 8 image with four planes and row padding 2, placed at host pixel
    // (3, 1), which is why pixels are read at 3 + x, 1 + y.
    testhost::FilterHost host(PluginMain, Document(12, 8, 4, 2, 3, 1));
    host.SetInputPixels([](int32_t x, int32_t y, uint8_t* p) {
        p[0] = uint8_t(40 + 17 * x), p[1] = uint8_t(250 - 9 * y), p[2] = uint8_t(x * y * 3);
        p[3] = x < 4 ? 128 : x < 8 ? 255 : (y % 2 ? 0 : 1);  // half, opaque, clear or nearly
    });
    // RunFilter yields four CallResults here, and each one must be noErr.
    const std::vector<testhost::CallResult> results = host.RunFilter();
    ASSERT_EQ(results.size(), 4u);
    for (const auto& r : results) EXPECT_EQ(r.result, noErr) << r.selector;
    EXPECT_TRUE(host.Faults().empty()) << host.Faults().front();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const uint8_t* in = host.InputPixel(3 + x, 1 + y);
            const uint8_t* out = host.OutputPixel(3 + x, 1 + y);
            ASSERT_EQ(out[3], in[3]) << x << "," << y;
            for (int p = 0; p < 3; ++p) {
                // The expected colour is premultiplied with truncating division by 255, then
                // passed through Unpremultiplied, the same round trip the plug-in makes. For red
                // 200 at transparency 128, 200 * 128 / 255 gives 100 before Unpremultiplied.
                ASSERT_EQ(out[p], Unpremultiplied(in[p] * in[3] / 255u, in[3])) << x << "," << y;
                // Under full opacity the premultiply step is exact, so the colour must come back
                // unchanged.
                if (in[3] == 255) {
                    ASSERT_EQ(out[p], in[p]);
                }
                // Half transparency loses precision in the truncating divide, so a difference of
                // up to 2 is allowed.
                if (in[3] == 128) {
                    ASSERT_LE(std::abs(out[p] - in[p]), 2) << x << "," << y;
                }
            }
        }
}

TEST_F(PluginTest, WholeRunsOfDifferentSizesInOneProcess) {
    // ApplyInverted makes the window return the inverse of what it opened, so the output exposes
    // both the import and the export paths.
    act = WindowAct::ApplyInverted;
    const struct {
        int32_t w, h;
        int16_t planes;
        int32_t padding;
    } runs[] = {{40, 30, 4, 5}, {17, 9, 3, 0}, {1, 1, 3, 1}, {64, 3, 4, 0}, {17, 9, 3, 7}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::to_string(run.w) + "x" + std::to_string(run.h));
        testhost::FilterHost host(PluginMain, Document(run.w, run.h, run.planes, run.padding, 3, 1));
        const std::vector<testhost::CallResult> results = host.RunFilter();
        ASSERT_EQ(results.size(), 4u);
        for (const auto& r : results) EXPECT_EQ(r.result, noErr) << r.selector;
        EXPECT_TRUE(host.Faults().empty()) << host.Faults().front();
        // The host picture globals follow the current run's size, not the size of the first run.
        EXPECT_EQ(g_hostPictureWidth, run.w);
        EXPECT_EQ(g_hostPictureHeight, run.h);
        // The window opened on the host picture; the host got its inverse.
        for (int32_t y = 0; y < run.h; ++y) {
            for (int32_t x = 0; x < run.w; ++x) {
                const uint8_t* in = host.InputPixel(3 + x, 1 + y);
                const uint8_t* out = host.OutputPixel(3 + x, 1 + y);
                const unsigned a = run.planes == 4 ? in[3] : 255;
                // openedImage holds 4 bytes per pixel, packed at width, blue first, so byte 2 is
                // premultiplied red.
                const uint8_t* opened = openedImage.data() + (size_t(y) * run.w + x) * 4;
                ASSERT_EQ(opened[2], in[0] * a / 255);
                for (int p = 0; p < 3; ++p) {
                    // The window inverts premultiplied colour; with four planes, export then
                    // unpremultiplies it against the input transparency.
                    const unsigned inverse = 255 - in[p] * a / 255;
                    ASSERT_EQ(out[p], run.planes == 4 ? Unpremultiplied(inverse, a) : inverse);
                }
                if (run.planes == 4) {
                    ASSERT_EQ(out[3], in[3]);
                }
            }
        }
    }
}
