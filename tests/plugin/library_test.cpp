// The built library file as a host sees it: its property list read without
// loading it, its dynamic symbol table, and calls through dlopen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elffile.h"
#include "propertylistreader.h"
#include "testhost.h"

namespace {

// Checks the built library file, first without running it and then by loading it. The property
// list section is read through ReadPropertyList and as raw bytes from the ELF file, and
// ParsePropertyList must refuse each corrupted copy of it. The dynamic table must export
// PluginMain alone, with a fixed soname and the no-delete flag. The entry reached through
// PluginLibrary must answer selectors as the in-process tests expect.
const char kLibrary[] = VE_PLUGIN_FILE;

// A 20 by 10 document with padded rows and a filter area of top 2, left 4, bottom 9, right 15,
// which is 11 by 7 pixels.
testhost::HostDocument SmallDocument(int16_t planes) {
    testhost::HostDocument doc;
    doc.width = 20;
    doc.height = 10;
    doc.planes = planes;
    doc.rowPadding = 3;
    doc.filterRect = FilterRect{2, 4, 9, 15};
    return doc;
}

// Returns an empty vector when the section is missing, so later size checks fail instead of
// reading nothing.
std::vector<uint8_t> LibraryPropertyList() {
    testhost::ElfFile file;
    std::string error;
    EXPECT_TRUE(file.Load(kLibrary, &error)) << error;
    return file.Section(kPropertyListSection).value_or(std::vector<uint8_t>());
}

}  // namespace

TEST(PluginLibrary, PropertyListDescribesAnRgbFilter) {
    std::string error;
    const std::optional<testhost::PropertyList> list = testhost::ReadPropertyList(kLibrary, &error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->kind, kPropertyKindFilter);
    EXPECT_EQ(list->name, "Velmora Plug-in");
    EXPECT_EQ(list->category, "Tobrind");
    EXPECT_EQ(list->version, 0x00040000u);
    EXPECT_EQ(list->entryName, "PluginMain");
    EXPECT_EQ(list->mode, 0x00000010u);
    EXPECT_EQ(list->enable, "in (PSHOP_ImageMode, RGBMode)");
    // Seven filter cases, and each carries the same handling values.
    ASSERT_EQ(list->filterCases.size(), 7u);
    for (const FilterCaseInfo& c : list->filterCases) {
        EXPECT_EQ(c.inputHandling, 1);
        EXPECT_EQ(c.outputHandling, 1);
        EXPECT_EQ(c.flags1, 1);
        EXPECT_EQ(c.flags2, 0);
    }
    // The keys must appear in exactly this order.
    EXPECT_EQ(list->keys, (std::vector<uint32_t>{kPropertyKind, kPropertyName, kPropertyCategory, kPropertyVersion,
                                                 kPropertyEntryX86, kPropertyMode, kPropertyEnable,
                                                 kPropertyFilterCases}));
    // The codes lie byte-reversed in the file.
    const std::vector<uint8_t> bytes = LibraryPropertyList();
    // This is the fixed size of the whole section; the offsets below and in the malformed cases
    // depend on it.
    ASSERT_EQ(bytes.size(), 246u);
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 18), "MIB8dnik");
    EXPECT_EQ(std::string(bytes.begin() + 26, bytes.begin() + 30), "MFB8");
}

TEST(PluginLibrary, ExportsOnlyItsEntryPoint) {
    testhost::ElfFile file;
    std::string error;
    ASSERT_TRUE(file.Load(kLibrary, &error)) << error;
    EXPECT_EQ(file.ExportedSymbols(), (std::vector<std::string>{"PluginMain"}));
    EXPECT_EQ(file.SoName(), "MFCPlugIn.8bf");
    EXPECT_TRUE(file.NoDelete());
}

TEST(PluginLibrary, MalformedPropertyListsAreRefused) {
    // Each case either changes one byte of the good list or cuts the list to a length; a value of
    // -1 selects cutting.
    const std::vector<uint8_t> good = LibraryPropertyList();
    // The unmodified list must parse, so each failure below comes from its own change.
    ASSERT_TRUE(testhost::ParsePropertyList(good, nullptr));
    const struct {
        const char* name;
        size_t offset;  // byte changed, or the length kept when value is -1
        int value;
    } cases[] = {
        {"no header", 0, -1},
        {"cut in the first head", 20, -1},
        {"cut in the last data", 240, -1},
        {"resource version 2", 0, 2},
        {"list version 1", 2, 1},
        {"more properties than there are", 6, 9},
        {"other vendor", 10, 'X'},
        {"kind of 5 bytes", 22, 5},
        {"name longer than its data", 46, 16},
        {"entry without its zero", 132, 'x'},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.value < 0) bytes.resize(c.offset);
        else bytes[c.offset] = uint8_t(c.value);
        std::string error;
        EXPECT_FALSE(testhost::ParsePropertyList(bytes, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    testhost::ElfFile notElf;
    // The property list bytes are not an ELF image, so Parse must refuse them.
    EXPECT_FALSE(notElf.Parse(std::vector<uint8_t>(good.begin(), good.end()), nullptr));
}

TEST(PluginLibrary, SelectorsThroughTheLoadedLibrary) {
    testhost::PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Open(kLibrary, &error)) << error;
    // The same checks run for three and for four planes.
    for (int16_t planes : {int16_t(3), int16_t(4)}) {
        testhost::FilterHost host(library.Entry(), SmallDocument(planes));
        const int16_t selectors[] = {filterSelectorAbout, filterSelectorParameters, filterSelectorPrepare,
                                     filterSelectorFinish, -2, 77};
        for (int16_t selector : selectors) EXPECT_EQ(host.Call(selector), noErr) << selector;
        host.Record().inRect = host.Record().outRect = host.Record().maskRect = FilterRect{1, 1, 2, 2};
        EXPECT_EQ(host.Call(filterSelectorContinue), noErr);
        EXPECT_EQ(host.Record().inRect.right, 0);
        EXPECT_EQ(host.Record().maskRect.bottom, 0);

        // A refused data request: the host's reason, no window.
        host.SetAdvanceStateResult(-1);
        EXPECT_EQ(host.Call(filterSelectorStart), errReportString);
        EXPECT_EQ(host.ErrorText(), "advanceState no go!");
        EXPECT_TRUE(host.OutputUnchanged());
        EXPECT_TRUE(host.Faults().empty()) << host.Faults().front();
    }
    // A record the plug-in cannot work on is refused the same way.
    testhost::HostDocument doc = SmallDocument(3);
    // Two planes are outside what the plug-in accepts, so Start refuses the record before calling
    // advanceState.
    doc.planes = 2;
    testhost::FilterHost host(library.Entry(), doc);
    EXPECT_EQ(host.Call(filterSelectorStart), errReportString);
    EXPECT_EQ(host.AdvanceStateCalls(), 0);
    int16_t result = noErr;
    library.Entry()(filterSelectorStart, nullptr, nullptr, &result);
    EXPECT_EQ(result, errReportString);
    // A null record with a null result, called through the loaded entry, must return without
    // writing anything.
    library.Entry()(filterSelectorAbout, nullptr, nullptr, nullptr);
}
