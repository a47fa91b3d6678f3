// Image export from the main window: Save As Bitmap File, the Instant
// Saving toggle and the instant save of each render that the engine's host
// hands on, and Copy Image to Clipboard. The format comes from the file's
// extension ("jpg", "bmp", "png", "tif", "gif", in any case); any other is
// refused before anything is written, and a failed write is reported, never
// shown as saved.
#pragma once

#include <cstdint>
#include <string>

#include "feature.h"
#include "host.h"

// The export dialog's filter.
extern const char* const kExportFilter;

class CImageExport : public Feature {
public:
    explicit CImageExport(WindowPort& port);
    ~CImageExport() override;

    bool RunCommand(int id) override;

    // File > Save As Bitmap File.
    void SaveAsBitmapFile();
    // File > Instant Saving: asks for the numbered files' name and starts, or stops.
    void ToggleInstantSaving();
    // Tools > Copy Image to Clipboard.
    void CopyImage();

    // Writes one numbered file of instant saving. A failure is shown over
    // the window and stops instant saving, so that later renders do not
    // repeat it.
    void InstantSave(const uint8_t* plane, int width, int height, const std::string& path, ImageFileType type);

private:
    WindowPort& m_port;
};
