/*
 * Drives a filter plug-in the way an image editor would. PluginLibrary checks the property list in
 * the file, then loads the library and resolves the entry point it names. FilterHost owns a
 * patterned input buffer, an output buffer starting as a copy of it, and an errorString buffer,
 * each wrapped in guard bytes. advanceState is a static function without context, so Call
 * publishes the running host in a thread-local pointer for each entry call. After every call,
 * Check records faults instead of stopping, and RunFilter sequences the selectors.
 */
#include "testhost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace testhost {

namespace {

// Call saves and restores the previous value, so one host running inside another's call still
// finds its own.
thread_local FilterHost* t_current = nullptr;

constexpr int kMaxContinueCalls = 16;

// All four sides zero is the plug-in's signal that it wants no more data.
bool Empty(const FilterRect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

bool Equal(const FilterRect& a, const FilterRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

// Open can leave m_handle set after a failed dlsym, and it is still closed here.
PluginLibrary::~PluginLibrary() {
    if (m_handle) dlclose(m_handle);
}

bool PluginLibrary::Open(const std::string& path, std::string* error) {
    std::optional<PropertyList> list = ReadPropertyList(path, error);
    if (!list) return false;
    // Checked before dlopen, so a library that is not an RGB filter is never loaded.
    if (list->kind != kPropertyKindFilter || (list->mode & kPropertyModeRgb) == 0 || list->entryName.empty()) {
        if (error) *error = "the property list describes no RGB filter";
        return false;
    }
    m_properties = std::move(*list);
    // RTLD_NOW resolves every symbol now, so a missing one fails here, not during a selector.
    // RTLD_LOCAL keeps the plug-in's symbols from resolving later loads.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        if (error) *error = dlerror();
        return false;
    }
    m_entry = reinterpret_cast<FilterEntryProc>(dlsym(m_handle, m_properties.entryName.c_str()));
    if (!m_entry) {
        if (error) *error = "no entry point " + m_properties.entryName;
        return false;
    }
    return true;
}

// The whole storage is first filled with the guard value. Then the inner size bytes are zeroed,
// leaving kGuardBytes guards on each side.
GuardedBuffer::GuardedBuffer(size_t size) : m_size(size), m_storage(size + 2 * kGuardBytes, kGuardValue) {
    std::fill(m_storage.begin() + kGuardBytes, m_storage.end() - kGuardBytes, uint8_t(0));
}

bool GuardedBuffer::GuardsIntact() const {
    auto guard = [](uint8_t b) { return b == kGuardValue; };
    return std::all_of(m_storage.begin(), m_storage.begin() + kGuardBytes, guard) &&
           std::all_of(m_storage.end() - kGuardBytes, m_storage.end(), guard);
}

// m_rowBytes = width × planes + padding. Example: 64 × 4 + 3 = 259. The buffer size is multiplied
// in size_t.
FilterHost::FilterHost(FilterEntryProc entry, const HostDocument& document)
    : m_entry(entry),
      m_document(document),
      m_rowBytes(document.width * document.planes + document.rowPadding),
      m_input(size_t(m_rowBytes) * size_t(document.height)),
      m_output(m_input.size()),
      m_errorString(kFilterErrorStringBytes) {
    // A non-repeating byte pattern: i = 1 gives 7, and i = 251 gives 1757 + 1 = 1758, truncated to
    // 222. The output starts as a copy, and m_inputCopy is the baseline Check compares against.
    for (size_t i = 0; i < m_input.size(); ++i) m_input.data()[i] = uint8_t(i * 7 + i / 251);
    std::memcpy(m_output.data(), m_input.data(), m_input.size());
    m_inputCopy.assign(m_input.data(), m_input.data() + m_input.size());
    m_record.planes = document.planes;
    m_record.filterRect = document.filterRect;
    m_record.advanceState = &FilterHost::AdvanceState;
    // The document decides whether the plug-in gets a buffer at all. With null, WriteErrorString
    // writes nothing.
    m_record.errorString = document.errorString ? m_errorString.data() : nullptr;
}

FilterHost::~FilterHost() {
    if (t_current == this) t_current = nullptr;
}

// Byte offset of pixel (x, y), in size_t so large documents cannot overflow int.
size_t FilterHost::Offset(int32_t x, int32_t y) const {
    return size_t(y) * size_t(m_rowBytes) + size_t(x) * size_t(m_document.planes);
}

uint8_t* FilterHost::InputPixel(int32_t x, int32_t y) { return m_input.data() + Offset(x, y); }

const uint8_t* FilterHost::OutputPixel(int32_t x, int32_t y) const { return m_output.data() + Offset(x, y); }

// Refills every pixel, then resets the output and the baseline so later checks compare against the
// new input.
void FilterHost::SetInputPixels(const std::function<void(int32_t, int32_t, uint8_t*)>& fill) {
    for (int32_t y = 0; y < m_document.height; ++y)
        for (int32_t x = 0; x < m_document.width; ++x) fill(x, y, InputPixel(x, y));
    std::memcpy(m_output.data(), m_input.data(), m_input.size());
    m_inputCopy.assign(m_input.data(), m_input.data() + m_input.size());
}

void FilterHost::Fault(const std::string& text) { m_faults.push_back(text); }

// Outside Call there is no current host, and the request is refused with -1.
int16_t FilterHost::AdvanceState() {
    FilterHost* host = t_current;
    return host ? host->Deliver() : int16_t(-1);
}

// A nonzero m_advanceResult simulates a refusal and is returned without a fault. Only non-empty
// rectangles inside the document with every plane are served. The data pointers point at each
// rectangle's top-left pixel, and rows keep the full document stride.
int16_t FilterHost::Deliver() {
    ++m_advanceCalls;
    if (m_advanceResult != 0) return m_advanceResult;
    // The plug-in may ask for any part of the document, all planes.
    const FilterRecord& r = m_record;
    auto inside = [&](const FilterRect& rect) {
        return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
               rect.right <= m_document.width && rect.bottom <= m_document.height;
    };
    const int16_t last = int16_t(m_document.planes - 1);
    if (!inside(r.inRect) || !inside(r.outRect) || r.inLoPlane != 0 || r.inHiPlane != last ||
        r.outLoPlane != 0 || r.outHiPlane != last) {
        Fault("a data request the host cannot serve");
        return -1;
    }
    m_record.inData = m_input.data() + Offset(r.inRect.left, r.inRect.top);
    m_record.inRowBytes = m_rowBytes;
    m_record.outData = m_output.data() + Offset(r.outRect.left, r.outRect.top);
    m_record.outRowBytes = m_rowBytes;
    return 0;
}

// result is preset to noErr because PluginMain writes it only on failure.
int16_t FilterHost::Call(int16_t selector) {
    int16_t result = noErr;
    FilterHost* previous = t_current;
    t_current = this;
    intptr_t data = 0;
    m_entry(selector, &m_record, &data, &result);
    t_current = previous;
    Check(selector, result);
    return result;
}

// The output scan returns at the first difference, so the errorString and rectangle checks are
// skipped for that call.
void FilterHost::Check(int16_t selector, int16_t result) {
    const std::string when = " (selector " + std::to_string(selector) + ")";
    if (!m_input.GuardsIntact()) Fault("guard bytes around the input overwritten" + when);
    if (!m_output.GuardsIntact()) Fault("guard bytes around the output overwritten" + when);
    if (!m_errorString.GuardsIntact()) Fault("guard bytes after errorString overwritten" + when);
    if (std::memcmp(m_input.data(), m_inputCopy.data(), m_input.size()) != 0) Fault("input changed" + when);

    const FilterRect& f = m_document.filterRect;
    for (int32_t y = 0; y < m_document.height; ++y) {
        const size_t row = size_t(y) * size_t(m_rowBytes);
        for (size_t i = 0; i < size_t(m_rowBytes); ++i) {
            // x comes from the byte index. Padding bytes past width × planes always count as
            // outside and must stay unchanged.
            const int32_t x = int32_t(i / size_t(m_document.planes));
            const bool inFilter = y >= f.top && y < f.bottom && x >= f.left && x < f.right &&
                                  i < size_t(m_document.width) * size_t(m_document.planes);
            if (!inFilter && m_output.data()[row + i] != m_inputCopy[row + i]) {
                Fault("output changed outside the filter rectangle" + when);
                return;
            }
        }
    }
    if (result == errReportString && m_record.errorString) {
        const uint8_t* s = m_record.errorString;
        // Faults when the length byte exceeds kFilterErrorTextMax or no zero follows the text.
        if (s[0] > kFilterErrorTextMax || s[1 + s[0]] != 0) Fault("malformed errorString" + when);
    }
    if (!Equal(m_record.filterRect, f) || m_record.planes != m_document.planes)
        Fault("the plug-in changed the filter rectangle or the planes" + when);
}

// Prepare and start must both return noErr before continue is called. Continue repeats until all
// three rectangles are empty. Finish is called last, and its result is recorded without affecting
// the run.
std::vector<CallResult> FilterHost::RunFilter() {
    std::vector<CallResult> results;
    auto call = [&](int16_t selector) {
        results.push_back({selector, Call(selector)});
        return results.back().result == noErr;
    };
    if (!call(filterSelectorPrepare) || !call(filterSelectorStart)) return results;
    for (int i = 0;; ++i) {
        if (!call(filterSelectorContinue)) return results;
        if (Empty(m_record.inRect) && Empty(m_record.outRect) && Empty(m_record.maskRect)) break;
        // The sixteenth continue still left a rectangle non-empty, so the loop ends with a fault.
        if (i + 1 == kMaxContinueCalls) {
            Fault("the plug-in keeps asking for data");
            return results;
        }
    }
    call(filterSelectorFinish);
    return results;
}

// Compares the whole output, padding included, with the input baseline.
bool FilterHost::OutputUnchanged() const {
    return std::memcmp(m_output.data(), m_inputCopy.data(), m_output.size()) == 0;
}

std::string FilterHost::ErrorText() const {
    if (!m_record.errorString) return {};
    const uint8_t* s = m_record.errorString;
    // The length byte is clamped, so a bad length cannot read past the text area.
    return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], kFilterErrorTextMax));
}

}  // namespace testhost
