// Image export from the main window: Save As Bitmap File, the Instant
// Saving toggle and the instant save of each render that the shell host
// hands on. The format comes from the file's extension ("jpg", "bmp",
// "png", "tif", "gif", in any case); any other is refused before anything
// is written, and a failed write is reported, never shown as saved.
#pragma once

#include <cstdint>
#include <string>

#include "host.h"

class CMainDlg;

// The export dialog's filter.
extern const char* const kExportFilter;

// File > Save As Bitmap File.
void SaveAsBitmapFile(CMainDlg& main);
// File > Instant Saving: asks for the numbered files' name and starts, or stops.
void ToggleInstantSaving(CMainDlg& main);
// Writes one numbered file of instant saving. A failure is shown and stops
// instant saving, so that later renders do not repeat it.
void InstantSaveImage(const uint8_t* plane, int width, int height, const std::string& path, ImageFileType type);
