/*
 * Fills the effect record's picture from an image file. The file dialog leaves the loaded image in
 * g_pickedImage. With Resize checked, the image is resampled over the whole canvas; otherwise it
 * is copied at its own size, centred, from a window the user drags in the preview. Each change
 * rewrites the picture, redraws m_preview, calls Apply and then draws the preview's frame. The
 * Resize state is kept in a word of the working copy.
 */
#include "imagefilepanel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "descriptor.h"
#include "dialog.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "messagebox.h"
#include "panelhost.h"
#include "picture.h"
#include "pictureopendialog.h"
#include "render.h"
#include "script.h"
#include "settings.h"

namespace {

constexpr int kFileButtonId = 1059;
constexpr int kResizeId = 1018;
constexpr int kSide = CImageFileDlg::kPreviewSide;


constexpr int kResizeWord = VE_FIELD(ImageFileRecord, resize).index;

size_t PictureBytesOfCanvas() { return static_cast<size_t>(g_imageBytes); }

}  // namespace

CImageFileDlg::CImageFileDlg(int position, const PanelTable* desc)
    : CEffectPanel(position, desc), m_preview(kSide, kSide, QImage::Format_RGB32) {
    m_preview.fill(Qt::black);
}

bool CImageFileDlg::OnInitDialog() {
    CEffectPanel::OnInitDialog();
    // The table's controls ("Additional Controls:") go below the preview.
    const int shift = platform::DluToPixelsY(192);
    // This runs before the panel's own controls are made, so only the table's controls move and
    // the new ones keep the places given below.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->move(w->pos() + QPoint(0, shift));

    // Drawn as the templates draw a group: the frame's top line through the
    // middle of its title, above the file row.
    QGroupBox* box = platform::GroupBox(this, "Controls:", 1001, 4, 4, 182, 186);
    // The box neither takes clicks meant for the controls over it nor covers them.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->lower();
    auto* label = new QLabel(QStringLiteral("Image File:"), this);
    label->setGeometry(platform::DluRect(10, 13, 50, 8));
    m_fileButton = new QPushButton(this);
    platform::SetControlId(m_fileButton, kFileButtonId);
    m_fileButton->setGeometry(platform::DluRect(60, 10, 24, 14));
    m_fileButton->setIcon(QIcon(QStringLiteral(":/images/icon207.png")));
    m_fileButton->setIconSize(QSize(16, 16));
    connect(m_fileButton, &QPushButton::clicked, this, [this] { platform::RunHandler([this] { OnFileButton(); }); });
    m_resize = new QCheckBox(QStringLiteral("Resize"), this);
    platform::SetControlId(m_resize, kResizeId);
    m_resize->setGeometry(platform::DluRect(100, 12, 60, 10));
    connect(m_resize, &QCheckBox::clicked, this, [this] { platform::RunHandler([this] { OnResizeClicked(); }); });
    // Moves arrive with no button held, so mouseMoveEvent can set the cursor over the preview.
    setMouseTracking(true);
    return true;
}

void CImageFileDlg::CreateImageFileRecord() { CreatePictureRecord(); }

bool CImageFileDlg::CreateImageFileRecordFrom(const uint8_t* pixels, int width, int height) {
    // This works only while an effect is being added and there are pixels to read; it also returns
    // false when making the record failed.
    if (g_addingEffect != 1 || !pixels) return false;
    CreateImageFileRecord();
    if (g_addFailed == 1) return false;
    EffectRecord* record = g_recordScratch;
    uint8_t* picture = record->bytes() + kPictureHeadBytes;
    // The given width x height image is resampled over the whole canvas into the picture that
    // follows the record's head.
    ResampleBilinear(0, 0, width, height, g_canvasWidth, g_canvasHeight, g_canvasWidth, g_canvasHeight, pixels,
                     picture);
    return true;
}

void CImageFileDlg::ClearPreview() { m_preview.fill(Qt::black); }

void CImageFileDlg::OnShowWindow(bool show, int) {
    if (!show) return;
    CreateImageFileRecord();
    if (g_addingEffect == 1 && g_addFailed == 1) return;
    // 1/242 in single precision; the longer side becomes 243 pixels, of
    // which the 242 inside the preview show.
    const float scale = static_cast<float>(std::max(g_canvasWidth, g_canvasHeight)) * 0.0041322312f;
    ClearPreview();
    // Only a stored entry has a picture to show; while an effect is being added, the preview stays
    // black.
    if (g_addingEffect != 1) {
        if (const uint8_t* picture = EntryPicture()) {
            const int dw = static_cast<int>(std::ceil(static_cast<float>(g_canvasWidth) / scale));
            const int dh = static_cast<int>(std::ceil(static_cast<float>(g_canvasHeight) / scale));
            const int x = static_cast<int>((kSide - dw) * 0.5);
            const int y = static_cast<int>((kSide - dh) * 0.5);
            ResampleBilinear(x, y, g_canvasWidth, g_canvasHeight, dw, dh, kSide, kSide, picture, m_preview.bits());
        }
    }
    LoadControls();
    {
        const QSignalBlocker block(m_resize);
        m_resize->setChecked((*WorkingCopy())[kResizeWord] != 0);
    }
    // The picture of a stored entry is not known again until a file is chosen.
    m_resize->setEnabled(false);
    DrawPreviewFrame();
    m_panX = m_panY = 0;
}

void CImageFileDlg::OnFileButton() {
    MyFileDialog dialog(true, QString(), QString(), ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames,
                        kImageImportFilter, nullptr);
    dialog.SetInitialFolder(QString::fromStdString(DialogFolder(kImageFolder)));
    if (const std::string help = PanelHelpFile(); !help.empty())
        ShowHelpOnF1(&dialog, help, QStringLiteral("dlg_picture_open.html"));
    if (dialog.DoModal() != platform::kIdOk) return;
    repaint();
    window()->repaint();
    RememberFolder(kImageFolder, QFileInfo(dialog.GetPathName()).absolutePath().toStdString());
    // A file that could not be loaded leaves the record as it was.
    if (!dialog.PictureChosen() || !g_pickedImage) {
        // The loader's own message names the file already; others get the name first.
        const std::string path = dialog.GetPathName().toStdString();
        const std::string& reason = dialog.LoadError();
        // When the reason does not contain the path, the text is "Unable to load" with the path,
        // and the reason follows on the next line.
        platform::MessageBox(this,
                             QString::fromStdString(reason.find(path) != std::string::npos
                                                        ? reason
                                                        : "Unable to load " + path + ".\n" + reason),
                             QStringLiteral("Error"), platform::MsgIcon::Exclamation);
        return;
    }
    FillFromPickedPicture();
    // From now on Resize can be changed, and with Resize off the picture can be dragged.
    m_resize->setEnabled(true);
}

void CImageFileDlg::FillFromPickedPicture() {
    // The preview is cleared first, so a picture smaller than the preview sits on black.
    ClearPreview();
    if (m_resize->isChecked()) {
        StretchPicture();
    } else {
        m_panX = m_panY = 0;
        PlacePicture();
    }
    Apply();
    // Apply renders with the new picture. The frame comes last, so it lies over the preview's edge
    // pixels.
    DrawPreviewFrame();
}

void CImageFileDlg::StretchPicture() {
    uint8_t* picture = EntryPicture();
    if (!picture || !g_pickedImage) return;
    std::memset(picture, 0, PictureBytesOfCanvas());
    ResampleBilinear(0, 0, g_pickedImageWidth, g_pickedImageHeight, g_canvasWidth, g_canvasHeight, g_canvasWidth,
                     g_canvasHeight, g_pickedImage, picture);
    // The preview gets the whole image stretched to its square, whatever the image's aspect.
    ResampleBilinear(0, 0, g_pickedImageWidth, g_pickedImageHeight, kSide, kSide, kSide, kSide, g_pickedImage,
                     m_preview.bits());
}

void CImageFileDlg::OnResizeClicked() {
    (*WorkingCopy())[kResizeWord] = m_resize->isChecked() ? 1 : 0;
    FillFromPickedPicture();
}

void CImageFileDlg::PlacePicture() {
    uint8_t* picture = EntryPicture();
    if (!picture || !g_pickedImage) return;
    std::memset(picture, 0, PictureBytesOfCanvas());
    const int pw = g_pickedImageWidth, ph = g_pickedImageHeight;
    const int cw = std::min(pw, g_canvasWidth), ch = std::min(ph, g_canvasHeight);
    // A picture smaller than the canvas always has pan 0.
    m_panX = std::max(std::min(m_panX, pw - g_canvasWidth), 0);
    m_panY = std::max(std::min(m_panY, ph - g_canvasHeight), 0);
    const int dx = (g_canvasWidth - cw) / 2, dy = (g_canvasHeight - ch) / 2;
    for (int row = 0; row < ch; ++row)
        std::memcpy(picture + (static_cast<size_t>(dy + row) * g_canvasWidth + dx) * 4,
                    g_pickedImage + (static_cast<size_t>(m_panY + row) * pw + m_panX) * 4, static_cast<size_t>(cw) * 4);
    // The preview shows the same window at 1:1, from the same pan, centred and cut to the
    // preview's side.
    const int vw = std::min(cw, kSide), vh = std::min(ch, kSide);
    const int vx = (kSide - vw) / 2, vy = (kSide - vh) / 2;
    for (int row = 0; row < vh; ++row)
        std::memcpy(m_preview.scanLine(vy + row) + static_cast<size_t>(vx) * 4,
                    g_pickedImage + (static_cast<size_t>(m_panY + row) * pw + m_panX) * 4, static_cast<size_t>(vw) * 4);
}

void CImageFileDlg::DrawPreviewFrame() {
    // The preview's outermost pixels; byte 3 stays 0xFF for the view.
    for (int i = 0; i < kSide; ++i)
        for (QPoint p : {QPoint(i, 0), QPoint(i, kSide - 1), QPoint(0, i), QPoint(kSide - 1, i)})
            m_preview.setPixel(p, 0xFF000000u);
    repaint(QRect(kPreviewAt, QSize(kSide, kSide)));
}

void CImageFileDlg::paintEvent(QPaintEvent* event) {
    CEffectPanel::paintEvent(event);
    QPainter p(this);
    p.drawImage(kPreviewAt, m_preview);
}

bool CImageFileDlg::InPreview(QPoint p) const { return QRect(kPreviewAt, QSize(kSide, kSide)).contains(p); }

// Dragging needs Resize off and enabled, that is, a file chosen since the panel was last shown.
bool CImageFileDlg::CanDrag() const { return !m_resize->isChecked() && m_resize->isEnabled(); }

void CImageFileDlg::mousePressEvent(QMouseEvent* event) {
    // Only a left press inside the preview starts a drag. m_dragging is set even when CanDrag is
    // false; the moves check CanDrag.
    if (event->button() != Qt::LeftButton || !InPreview(event->position().toPoint())) return;
    // The press holds the mouse: its moves come here until the release.
    m_dragging = true;
    g_noWaitCursor = 1;
    m_last = event->position().toPoint();
}

void CImageFileDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (InPreview(at) && CanDrag())
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    // Only a left-button drag with no modifiers moves the picture. With a modifier, another button
    // or Resize on, only the cursor changes.
    if (!m_dragging || event->buttons() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || !CanDrag())
        return;
    // The picture follows the mouse.
    m_panX += m_last.x() - at.x();
    m_panY += m_last.y() - at.y();
    m_last = at;
    platform::RunHandler([this] {
        PlacePicture();
        Apply();
        DrawPreviewFrame();
    });
}

void CImageFileDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragging = false;
    g_noWaitCursor = 0;
}
