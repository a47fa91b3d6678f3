// A host of our own for the filter plug-in: it finds the library's entry
// point through the property list, hands it a document through the filter
// record and drives prepare, start, continue and finish, watching every byte
// it lends the plug-in.
//
// The document is width x height pixels of `planes` interleaved bytes with
// rowPadding spare bytes after every row; the filter rectangle may lie
// anywhere inside it. The plug-in reads the input copy and writes the output
// copy (which starts equal to the input). Guard bytes surround both copies
// and follow errorString; every call checks them, checks that the input and
// the output outside the filter rectangle are unchanged, and that an error
// text is well formed. Whatever is wrong is collected in Faults().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filterhost.h"
#include "propertylistreader.h"

namespace testhost {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Reads the property list, checks that it describes an RGB filter, loads
    // the library and finds the entry point the list names.
    bool Open(const std::string& path, std::string* error);
    const PropertyList& Properties() const { return m_properties; }
    FilterEntryProc Entry() const { return m_entry; }

private:
    PropertyList m_properties;
    void* m_handle = nullptr;
    FilterEntryProc m_entry = nullptr;
};

// Bytes with guard bytes before and after.
class GuardedBuffer {
public:
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuardValue = 0xa5;

    explicit GuardedBuffer(size_t size);
    uint8_t* data() { return m_storage.data() + kGuardBytes; }
    const uint8_t* data() const { return m_storage.data() + kGuardBytes; }
    size_t size() const { return m_size; }
    bool GuardsIntact() const;

private:
    size_t m_size;
    std::vector<uint8_t> m_storage;
};

struct HostDocument {
    int32_t width = 0;
    int32_t height = 0;
    int16_t planes = 3;
    int32_t rowPadding = 0;
    FilterRect filterRect{};
    bool errorString = true;  // false: the record carries no errorString
};

struct CallResult {
    int16_t selector;
    int16_t result;
};

class FilterHost {
public:
    // The input starts with a fixed pattern of every byte value.
    FilterHost(FilterEntryProc entry, const HostDocument& document);
    ~FilterHost();
    FilterHost(const FilterHost&) = delete;
    FilterHost& operator=(const FilterHost&) = delete;

    const HostDocument& Document() const { return m_document; }
    int32_t RowBytes() const { return m_rowBytes; }
    // Pixel (x, y) of the document, `planes` bytes.
    uint8_t* InputPixel(int32_t x, int32_t y);
    const uint8_t* OutputPixel(int32_t x, int32_t y) const;
    // Call before the first selector: the output is made a copy of the input.
    void SetInputPixels(const std::function<void(int32_t x, int32_t y, uint8_t* pixel)>& fill);

    // What advanceState answers (0: the data is delivered).
    void SetAdvanceStateResult(int16_t code) { m_advanceResult = code; }
    int AdvanceStateCalls() const { return m_advanceCalls; }

    // One call with *result preset to noErr; returns *result.
    int16_t Call(int16_t selector);
    // prepare, start, continue (until no more data is asked for) and finish;
    // stops at the first failing selector, as a host does.
    std::vector<CallResult> RunFilter();

    // The output is still a copy of the input.
    bool OutputUnchanged() const;

    FilterRecord& Record() { return m_record; }
    // The error text the plug-in left (empty when none).
    std::string ErrorText() const;
    const std::vector<std::string>& Faults() const { return m_faults; }

    // The entry point of advanceState.
    static int16_t AdvanceState();

private:
    int16_t Deliver();
    void Check(int16_t selector, int16_t result);
    size_t Offset(int32_t x, int32_t y) const;
    void Fault(const std::string& text);

    FilterEntryProc m_entry;
    HostDocument m_document;
    int32_t m_rowBytes;
    GuardedBuffer m_input;
    GuardedBuffer m_output;
    GuardedBuffer m_errorString;
    std::vector<uint8_t> m_inputCopy;
    FilterRecord m_record{};
    int16_t m_advanceResult = 0;
    int m_advanceCalls = 0;
    std::vector<std::string> m_faults;
};

}  // namespace testhost
