// vetesthost: plays an image editor for a filter plug-in.
//
//   vetesthost LIBRARY [--planes 3|4] [--size WxH] [--rect LEFT,TOP,RIGHT,BOTTOM] [--padding N]
//
// Prints the property list, runs prepare, start, continue and finish over a
// patterned document and prints every result, the error text and every
// fault the host saw. Exit status 0 when the run had no fault.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testhost.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: vetesthost LIBRARY [--planes 3|4] [--size WxH] "
                 "[--rect LEFT,TOP,RIGHT,BOTTOM] [--padding N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    testhost::HostDocument doc;
    doc.width = 64;
    doc.height = 48;
    doc.filterRect = FilterRect{0, 0, 48, 64};
    bool rectGiven = false;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return Usage();
        ++i;
        if (!std::strcmp(arg, "--planes")) {
            doc.planes = int16_t(std::atoi(value));
        } else if (!std::strcmp(arg, "--size")) {
            if (std::sscanf(value, "%dx%d", &doc.width, &doc.height) != 2) return Usage();
        } else if (!std::strcmp(arg, "--rect")) {
            FilterRect& r = doc.filterRect;
            if (std::sscanf(value, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4) return Usage();
            rectGiven = true;
        } else if (!std::strcmp(arg, "--padding")) {
            doc.rowPadding = std::atoi(value);
        } else {
            return Usage();
        }
    }
    if (doc.width < 1 || doc.height < 1 || doc.width > 30000 || doc.height > 30000 || doc.rowPadding < 0 ||
        (doc.planes != 3 && doc.planes != 4))
        return Usage();
    if (!rectGiven) doc.filterRect = FilterRect{0, 0, doc.height, doc.width};

    testhost::PluginLibrary library;
    std::string error;
    if (!library.Open(argv[1], &error)) {
        std::fprintf(stderr, "vetesthost: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const testhost::PropertyList& list = library.Properties();
    std::printf("name \"%s\", category \"%s\", entry \"%s\", version 0x%08x, mode 0x%08x\n", list.name.c_str(),
                list.category.c_str(), list.entryName.c_str(), list.version, list.mode);

    testhost::FilterHost host(library.Entry(), doc);
    for (const testhost::CallResult& call : host.RunFilter())
        std::printf("selector %d: result %d\n", call.selector, call.result);
    if (!host.ErrorText().empty()) std::printf("error text \"%s\"\n", host.ErrorText().c_str());
    for (const std::string& fault : host.Faults()) std::printf("fault: %s\n", fault.c_str());
    return host.Faults().empty() ? 0 : 1;
}
