// The engine's window onto the user interface. The engine never includes a
// GUI header; where it must reach the user (message boxes, progress, status
// text, wait cursor, the Auto Generate setting, the view, video frames,
// instant saving) it calls the host that the program, the plug-in or a test
// has installed. The default host does nothing, answers message boxes with
// OK and lets every render run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class HostIcon { None, Exclamation, Stop, Information, Question };

// The image file formats of instant saving, chosen by the file's extension.
enum class ImageFileType { Bmp, Jpeg, Png, Tiff, Gif };
// Every type, in the order the extensions are compared.
inline constexpr ImageFileType kImageFileTypes[] = {ImageFileType::Jpeg, ImageFileType::Bmp, ImageFileType::Png,
                                                    ImageFileType::Tiff, ImageFileType::Gif};
// "bmp", "jpg", "png", "tif" or "gif".
const char* ExtensionOfImageFileType(ImageFileType type);

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // A message box without owner window; returns the button pressed
    // (the platform's own codes; 1 = OK).
    virtual int MessageBox(const std::string& text, const std::string& caption, HostIcon icon) {
        (void)text; (void)caption; (void)icon;
        return 1;
    }
    virtual void SetProgressRange(int lo, int hi) { (void)lo; (void)hi; }
    virtual void SetProgressPos(int pos) { (void)pos; }
    virtual std::string StatusText() { return {}; }
    virtual void SetStatusText(const std::string& text) { (void)text; }
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // The program's Auto Generate setting: false makes GenerateImage run only
    // when forced.
    virtual bool AutoGenerate() { return true; }
    // The 258 x 258 view bitmap g_viewBits is ready to be shown at (12, 24).
    virtual void PresentView() {}
    // One recorded video frame (24-bit rows, bottom row first), key frame.
    // False when it could not be written (the recorder has stopped and said
    // why): the frame is not counted.
    virtual bool WriteVideoFrame(const uint8_t* data, size_t bytes, int sampleIndex) {
        (void)data; (void)bytes; (void)sampleIndex;
        return true;
    }
    // Instant saving of the image (width x height pixels of the store's layout).
    virtual void SaveImageFile(const uint8_t* plane, int width, int height, const std::string& path,
                               ImageFileType format) {
        (void)plane; (void)width; (void)height; (void)path; (void)format;
    }
};

// "Not enough memory." with the caption "Error" through the installed host.
void ReportOutOfMemory();

// The installed host; never null.
EngineHost& Host();
// Installs a host (nullptr restores the default). The caller keeps ownership.
void SetHost(EngineHost* host);
