// Packs the help pages into the help document (helparchive.h):
//   packhelp <output> <page>...
// Each page is stored under its file name. The packing fails, naming the
// page, when a name is not a valid page name, the contents page is missing,
// a page links to (href or src) a page that is not among them, or an HTML
// page cannot be reached from the contents page by following links.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "helparchive.h"
#include "stylefile.h"

namespace {

// The local targets of href="..." and src="..." in a page (external
// addresses and links within the page are not checked).
std::vector<std::string> LocalLinks(const std::string& page) {
    std::vector<std::string> links;
    for (const char* attribute : {"href=\"", "src=\""}) {
        const std::string key = attribute;
        for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
            const size_t start = at + key.size(), end = page.find('"', start);
            if (end == std::string::npos) break;
            std::string target = page.substr(start, end - start);
            if (target.empty() || target[0] == '#' || target.find(':') != std::string::npos) continue;
            target = target.substr(0, target.find('#'));
            links.push_back(target);
        }
    }
    return links;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: packhelp <output> <page>...\n");
        return 2;
    }
    HelpPages pages;
    for (int i = 2; i < argc; ++i) {
        const std::string name = std::filesystem::path(argv[i]).filename().string();
        std::vector<uint8_t> bytes;
        if (!IsValidHelpPageName(name) || !ReadWholeFile(argv[i], bytes)) {
            std::fprintf(stderr, "packhelp: %s: not a page name or not readable\n", argv[i]);
            return 1;
        }
        pages[name] = std::string(bytes.begin(), bytes.end());
    }
    if (!pages.contains(kHelpContentsPage)) {
        std::fprintf(stderr, "packhelp: no %s\n", kHelpContentsPage);
        return 1;
    }
    int broken = 0;
    for (const auto& [name, page] : pages)
        for (const std::string& link : LocalLinks(page))
            if (!pages.contains(link)) {
                std::fprintf(stderr, "packhelp: %s links to %s, which is not a page\n", name.c_str(), link.c_str());
                ++broken;
            }
    if (broken) return 1;
    std::set<std::string> reached{kHelpContentsPage};
    std::vector<std::string> open{kHelpContentsPage};
    while (!open.empty()) {
        const std::string name = open.back();
        open.pop_back();
        for (const std::string& link : LocalLinks(pages[name]))
            if (reached.insert(link).second) open.push_back(link);
    }
    for (const auto& [name, page] : pages)
        if (name.ends_with(".html") && !reached.contains(name)) {
            std::fprintf(stderr, "packhelp: %s is not reached from %s\n", name.c_str(), kHelpContentsPage);
            ++broken;
        }
    if (broken) return 1;
    std::string error;
    if (!WriteFileAtomically(argv[1], WriteHelpDocument(pages), error)) {
        std::fprintf(stderr, "packhelp: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
