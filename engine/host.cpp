/*
 * Holds the installed host behind a pointer that starts at, and falls back to, a do-nothing
 * default, and maps image file types to their extensions.
 */
#include "host.h"

namespace {
EngineHost g_defaultHost;
EngineHost* g_host = &g_defaultHost;
}  // namespace

EngineHost& Host() { return *g_host; }

const char* ExtensionOfImageFileType(ImageFileType type) {
    switch (type) {
        case ImageFileType::Bmp: return "bmp";
        case ImageFileType::Jpeg: return "jpg";
        case ImageFileType::Png: return "png";
        case ImageFileType::Tiff: return "tif";
        case ImageFileType::Gif: return "gif";
    }
    // Reached only by a value outside the enumerators, which gets the empty extension.
    return "";
}

void ReportOutOfMemory() { Host().MessageBox("Not enough memory.", "Error", HostIcon::Exclamation); }

void SetHost(EngineHost* host) { g_host = host ? host : &g_defaultHost; }
