/*
 * Builds the picture open dialog on the shared file-dialog setup, adds a preview column, and hands
 * the chosen picture to the rest of the program through the g_picked globals. Each selection
 * change loads the file into m_preview and sets g_previewReady, and the thumbnail paints only
 * while that flag is 1. DoModal runs the dialog or a hook. TakeChosenPicture then moves the
 * preview into g_picked when it came from the chosen path, and otherwise loads the chosen file
 * afresh. ThumbnailGeometry and RenderThumbnail fit any picture into the fixed thumbnail.
 */
#include "pictureopendialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "dialog.h"
#include "ksfiledialog.h"
#include "messagebox.h"
#include "picture.h"
#include "plainfiles.h"

const char* const kImageImportFilter =
    "All Formats|*.jpg;*.jpeg;*.jif;*.gif;*.ico;*.cut;*.bmp;*.tif;*.tiff;*.tga;*.ras;*.png;*.pcx;*.pcd;*.iff;*.lbm;*."
    "psd;*.wbmp|Windows Bitmap File (*.BMP)|*.bmp|CompuServe GIF (*.GIF)|*.gif|Dr. Halo (*.CUT)|*.cut|Windows Icon "
    "(*.ICO)|*.ico|JPEG (*.JPG,*.JPEG,*.JIF)|*.jpg;*.jpeg;*.jif|Amiga IFF (*.IFF, *.LBM)|*.iff;*.lbm|Kodak PhotoCD "
    "(*.PCD)|*.pcd|PCX bitmap format (*.PCX)|*.pcx|Photoshop (*.PSD)|*.psd|Portable Network Graphics "
    "(*.PNG)|*.png|Sun Rasterfile (*.RAS)|*.ras|Targa files (*.TGA)|*.tga|Tagged Image File Format (*.TIFF, "
    "*.TIF)|*.tif;*.tiff|Wireless Bitmap (*.WBMP)|*.wbmp||";

// Points into g_picked.pixels, so it stays valid only until the next SetPickedPicture.
uint8_t* g_pickedImage = nullptr;
int32_t g_pickedImageWidth = 0;
int32_t g_pickedImageHeight = 0;
// Global rather than a member: the thumbnail's paintEvent reads it, and each new MyFileDialog
// resets it.
uint8_t g_previewReady = 0;

namespace {

constexpr int kThumbWidth = 120, kThumbHeight = 90;
constexpr int kShowPreviewId = 1060, kWidthId = 1047, kHeightId = 1048, kSizeId = 1061, kThumbnailId = 1097;

// The picture behind g_pickedImage; a new one replaces (and frees) the old.
Picture g_picked;

void SetPickedPicture(Picture&& p) {
    g_picked = std::move(p);
    // An empty picture leaves the pointer null.
    g_pickedImage = g_picked.pixels.empty() ? nullptr : g_picked.pixels.data();
    g_pickedImageWidth = g_picked.width;
    g_pickedImageHeight = g_picked.height;
}

MyFileDialog::Hook g_hook;
MyFileDialog::MultiHook g_multiHook;

// The owner-drawn button the thumbnail is painted on. The thumbnail is
// drawn once per loaded picture, not at every paint.
class ThumbnailButton : public QPushButton {
public:
    ThumbnailButton(QWidget* parent, const QCheckBox* show) : QPushButton(parent), m_show(show) {}
    // The picture's thumbnail, or none when pixels is null.
    void SetPicture(const uint8_t* pixels, int width, int height) {
        // The thumbnail is rendered here, once per picture, so paintEvent only copies it.
        m_image = pixels ? RenderThumbnail(pixels, width, height) : QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        // Only the button face shows when no preview is ready, the box is unchecked or no picture
        // was given. Unchecking therefore hides the thumbnail without discarding it.
        if (g_previewReady != 1 || !m_show->isChecked() || m_image.isNull()) return;
        p.drawImage(0, 0, m_image);
    }

private:
    const QCheckBox* m_show;
    QImage m_image;
};

}  // namespace

ThumbnailRect ThumbnailGeometry(int width, int height) {
    // s is the scale that brings the longer side down to about 82 pixels. For 400 x 300, s is
    // about 4.88, so the width truncates to 82 or 81 and the height to 61, giving x = 19 and y =
    // 14. With both sides 0, s is 0 and the rectangle is empty, centred at (60, 45).
    const double s = std::max(width, height) * 0.012195121951219513;
    const int dw = s > 0 ? static_cast<int>(width / s) : 0;
    const int dh = s > 0 ? static_cast<int>(height / s) : 0;
    return {(kThumbWidth - dw) / 2, (kThumbHeight - dh) / 2, dw, dh};
}

QImage RenderThumbnail(const uint8_t* pixels, int width, int height) {
    QImage image(kThumbWidth, kThumbHeight, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    const ThumbnailRect r = ThumbnailGeometry(width, height);
    ResampleBilinear(r.x, r.y, width, height, r.width, r.height, kThumbWidth, kThumbHeight, pixels, image.bits());
    QPainter p(&image);
    p.setPen(Qt::black);
    // The frame is drawn last, so it lies over any picture pixels at the edges.
    p.drawRect(0, 0, kThumbWidth - 1, kThumbHeight - 1);
    return image;
}

MyFileDialog::MyFileDialog(bool open, const QString& defaultExt, const QString& fileName, uint32_t flags,
                           const QString& filter, QWidget* parent)
    : QFileDialog(parent) {
    ConfigureFileDialog(*this, open, defaultExt, fileName, flags, filter);
    // Overrides the EnableSizing flag that ConfigureFileDialog applied.
    setSizeGripEnabled(false);
    // A new dialog starts with no preview, whatever an earlier dialog left in the shared flag.
    g_previewReady = 0;
    BuildPreviewColumn();
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { OnSelectionChanged(path); });
}

void MyFileDialog::BuildPreviewColumn() {
    auto* box = new platform::CGroupBox(this);
    box->setFont(platform::DialogFont());
    auto* column = new QVBoxLayout(box);
    m_showPreview = new QCheckBox(QStringLiteral("Show Preview"), box);
    platform::SetControlId(m_showPreview, kShowPreviewId);
    m_showPreview->setChecked(true);
    // Toggling the box only repaints; the rendered thumbnail is kept.
    connect(m_showPreview, &QCheckBox::clicked, this, [this] { m_thumbnail->update(); });
    column->addWidget(m_showPreview);
    auto* grid = new QGridLayout;
    const struct {
        const char* label;
        int id;
        QLabel** field;
    } fields[] = {{"Width:", kWidthId, &m_width}, {"Height:", kHeightId, &m_height}, {"Size:", kSizeId, &m_size}};
    int row = 0;
    for (const auto& f : fields) {
        grid->addWidget(new QLabel(QString::fromLatin1(f.label), box), row, 0);
        *f.field = new QLabel(box);
        platform::SetControlId(*f.field, f.id);
        (*f.field)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(*f.field, row++, 1);
    }
    column->addLayout(grid);
    m_thumbnail = new ThumbnailButton(box, m_showPreview);
    platform::SetControlId(m_thumbnail, kThumbnailId);
    // The thumbnail is at least 120 x 90 pixels, and larger when 82 x 56 dialog units are larger
    // in the current font.
    m_thumbnail->setFixedSize(platform::DluRect(0, 0, 82, 56).size().expandedTo(QSize(kThumbWidth, kThumbHeight)));
    column->addWidget(m_thumbnail);
    column->addStretch();
    // The column is appended to the right of the dialog's grid, spanning all its rows; with any
    // other layout the box is left unplaced.
    if (auto* layout = qobject_cast<QGridLayout*>(this->layout()))
        layout->addWidget(box, 0, layout->columnCount(), layout->rowCount(), 1);
}

QLabel* MyFileDialog::Field(int id) const {
    return id == kWidthId ? m_width : id == kHeightId ? m_height : id == kSizeId ? m_size : nullptr;
}

void MyFileDialog::SetInitialFolder(const QString& folder) { setDirectory(folder); }

void MyFileDialog::SetHook(Hook hook) { g_hook = std::move(hook); }

void MyFileDialog::SetMultiHook(MultiHook hook) { g_multiHook = std::move(hook); }

void MyFileDialog::ShowFields(bool loaded, int64_t fileSize) {
    if (!loaded) {
        m_width->clear();
        m_height->clear();
        m_size->clear();
        return;
    }
    m_width->setText(QString::number(m_preview.width));
    m_height->setText(QString::number(m_preview.height));
    // A negative size clears the field instead of showing a number.
    if (fileSize >= 0)
        m_size->setText(QString::number(fileSize));
    else
        m_size->clear();
}

void MyFileDialog::OnSelectionChanged(const QString& path) {
    Picture loaded;
    std::string error;
    // Only regular files outside the kernel file systems are read, so selecting a device or pipe
    // never reads it.
    if (IsPlainFile(path) && LoadPictureFile(path.toStdString(), loaded, error)) {
        m_preview = std::move(loaded);
        m_previewPath = path;
        g_previewReady = 1;
        ShowFields(true, QFileInfo(path).size());
    } else {
        // After a failed load, m_preview and m_previewPath still hold the last good picture. The
        // flag at 0 keeps TakeChosenPicture and the thumbnail from using it.
        g_previewReady = 0;
        ShowFields(false, -1);
    }
    auto* thumbnail = static_cast<ThumbnailButton*>(m_thumbnail);
    if (g_previewReady == 1) thumbnail->SetPicture(m_preview.pixels.data(), m_preview.width, m_preview.height);
    else thumbnail->SetPicture(nullptr, 0, 0);
}

int MyFileDialog::DoModal() {
    m_chosen.clear();
    m_chosenAll.clear();
    m_pictureChosen = false;
    m_loadError.clear();
    // Centred over the main window.
    if (const QWidget* main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow()) {
        const QRect m = main->frameGeometry();
        const QSize d = frameGeometry().size();
        // The left edge goes to m.left + (m.width - d.width) / 2: a dialog 600 wide over a window
        // 800 wide at x = 100 goes to x = 200.
        move((m.left() + m.left() + m.width() - d.width()) / 2, (m.top() + m.top() + m.height() - d.height()) / 2);
    }
    // Each run starts with the preview shown, even if it was unchecked last time.
    m_showPreview->setChecked(true);
    QStringList paths;
    // The multiple hook serves only a multiple-selection dialog; otherwise the single hook's path,
    // possibly empty, is taken.
    if (g_multiHook && fileMode() == QFileDialog::ExistingFiles)
        paths = g_multiHook(*this);
    else if (g_hook)
        paths << g_hook(*this);
    else if (exec() == QDialog::Accepted)
        paths = selectedFiles();
    // Empty paths are dropped, so a hook's empty string turns into Cancel.
    paths.removeAll(QString());
    if (paths.isEmpty()) return platform::kIdCancel;
    m_chosenAll = paths;
    m_chosen = paths.first();
    // The result is OK even when the picture fails to load; callers learn of that from
    // PictureChosen and LoadError.
    TakeChosenPicture();
    return platform::kIdOk;
}

void MyFileDialog::TakeChosenPicture() {
    // The preview is reused only when it is ready and was loaded from exactly the chosen path. A
    // typed name or a stale preview falls through to a fresh load.
    if (g_previewReady == 1 && m_previewPath == m_chosen && !m_preview.pixels.empty()) {
        SetPickedPicture(std::move(m_preview));
        // Puts the moved-from picture back into a known empty state.
        m_preview = Picture{};
        // The thumbnail's copy is dropped too, since the picture now belongs to g_picked.
        static_cast<ThumbnailButton*>(m_thumbnail)->SetPicture(nullptr, 0, 0);
        m_previewPath.clear();
        g_previewReady = 0;
        m_pictureChosen = true;
        return;
    }
    // A typed name, or a file that failed while browsing: load it now, when
    // it is a regular file.
    Picture loaded;
    if (!IsPlainFile(m_chosen)) {
        m_loadError = "It is not a regular file.";
        return;
    }
    // On failure the error text goes to m_loadError, and g_picked keeps the earlier picture.
    if (LoadPictureFile(m_chosen.toStdString(), loaded, m_loadError)) {
        SetPickedPicture(std::move(loaded));
        m_pictureChosen = true;
    }
}
