// The help document: the program's HTML pages packed into one file, which is
// installed as "ve.chm" and read by the help window.
//
// Layout, little-endian:
//   "VEHELP1" and a zero byte
//   uint32 page count
//   per page: uint16 name length, the name, uint32 data length, the data
// Nothing follows the last page. A name is a relative path of letters,
// digits, '_', '-', '.' and '/', with no empty, "." or ".." part; names are
// unique. The page named kHelpContentsPage is the document's default topic.
//
// The reader checks the whole file before it fills anything, so a damaged or
// foreign file yields no pages at all. An HTML page nested deeper than
// kMaxHelpNesting elements counts as damaged: no page of ours comes near,
// and the help window's layout grows steeply with the depth of tables.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kHelpContentsPage = "index.html";
// Larger files are refused unread.
inline constexpr uint64_t kMaxHelpFileBytes = uint64_t(64) << 20;
inline constexpr uint32_t kMaxHelpPages = 10000;
inline constexpr size_t kMaxHelpNesting = 16;

// Page name -> page bytes.
using HelpPages = std::map<std::string, std::string, std::less<>>;

enum class HelpFileError {
    None,
    Missing,     // no such file, or not a regular file
    Unreadable,  // it exists but cannot be read
    TooLarge,    // over kMaxHelpFileBytes
    NotHelp,     // not a help document, or a damaged one
};

bool IsValidHelpPageName(std::string_view name);
// The deepest nesting of elements in an HTML page: start tags not yet
// closed, void elements and "<.../>" not counted; comments, declarations and
// the text of scripts and styles skipped.
size_t HtmlNestingDepth(std::string_view html);

// Reads a packed document held in memory; on failure pages is left empty.
HelpFileError ReadHelpDocument(std::span<const uint8_t> file, HelpPages& pages);
// Reads the file at path (a regular file only) and then as ReadHelpDocument.
HelpFileError ReadHelpDocumentFile(const std::string& path, HelpPages& pages);
// Packs pages (every name valid) in name order.
std::vector<uint8_t> WriteHelpDocument(const HelpPages& pages);
