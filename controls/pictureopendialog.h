// The picture open dialog, MyFileDialog (the Image File panel, New, batch
// input files): a non-native file dialog with a preview column ("Show
// Preview", the width, height and size of the file under the selection, and
// a 120 x 90 thumbnail). Every selection change loads the file (GIF through
// the program's own reader, the rest through FreeImage).
//
// The picture chosen with OK is left in g_pickedImage for the caller. A
// picture loaded while browsing stays the dialog's own until OK, so a
// cancelled dialog never changes g_pickedImage; when the chosen file cannot
// be loaded, g_pickedImage keeps the earlier picture and PictureChosen()
// says so.
#pragma once

#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

#include "imagefile.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The filter of the picture open dialogs ("All Formats" and each format).
extern const char* const kImageImportFilter;

// The picture of the file chosen last (4 bytes a pixel in the image store's
// order, rows top-down, row length its width), owned by the import; null
// until a picture was chosen. Callers only read it.
extern uint8_t* g_pickedImage;
extern int32_t g_pickedImageWidth;
extern int32_t g_pickedImageHeight;
// 1 while the dialog's preview holds the picture of the file selected last.
extern uint8_t g_previewReady;

struct ThumbnailRect {
    int x, y, width, height;
};
// Where a picture of w x h pixels lies in the 120 x 90 thumbnail: the
// longer side 82 pixels (81 for some sizes), centred.
ThumbnailRect ThumbnailGeometry(int width, int height);
// The 120 x 90 thumbnail: white, the picture resampled into its rectangle,
// a black frame along the edges.
QImage RenderThumbnail(const uint8_t* pixels, int width, int height);

class MyFileDialog : public QFileDialog {
    Q_OBJECT
public:
    MyFileDialog(bool open, const QString& defaultExt, const QString& fileName, uint32_t flags, const QString& filter,
                 QWidget* parent = nullptr);

    // The folder the dialog starts in.
    void SetInitialFolder(const QString& folder);
    // Runs the dialog; platform::kIdOk when a file was chosen, else kIdCancel.
    int DoModal();
    QString GetPathName() const { return m_chosen; }
    // Every chosen path, in the dialog's order (a multiple selection; the
    // first is GetPathName()).
    const QStringList& GetPathNames() const { return m_chosenAll; }
    // True when g_pickedImage holds the picture of the chosen file.
    bool PictureChosen() const { return m_pictureChosen; }
    // Why the chosen file could not be loaded.
    const std::string& LoadError() const { return m_loadError; }

    // The selection moved to path: loads it into the preview.
    void OnSelectionChanged(const QString& path);
    const Picture& Preview() const { return m_preview; }
    QCheckBox* ShowPreviewBox() const { return m_showPreview; }
    QWidget* Thumbnail() const { return m_thumbnail; }
    QLabel* Field(int id) const;

    // With a hook installed, DoModal calls it instead of showing the dialog:
    // it may move the selection (OnSelectionChanged) and returns the chosen
    // path, or an empty string for Cancel. An empty function removes it.
    using Hook = std::function<QString(MyFileDialog&)>;
    static void SetHook(Hook hook);
    // The same for a multiple selection: the hook returns the chosen paths
    // (none for Cancel). Without it such a dialog takes the single hook's path.
    using MultiHook = std::function<QStringList(MyFileDialog&)>;
    static void SetMultiHook(MultiHook hook);

private:
    void BuildPreviewColumn();
    void ShowFields(bool loaded, int64_t fileSize);
    // Takes the chosen file's picture into g_pickedImage.
    void TakeChosenPicture();

    QCheckBox* m_showPreview = nullptr;
    QLabel* m_width = nullptr;
    QLabel* m_height = nullptr;
    QLabel* m_size = nullptr;
    QWidget* m_thumbnail = nullptr;
    Picture m_preview;
    QString m_previewPath;
    QString m_chosen;
    QStringList m_chosenAll;
    bool m_pictureChosen = false;
    std::string m_loadError;
};
