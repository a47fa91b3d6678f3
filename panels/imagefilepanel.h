// The Image File panel: its record holds a whole picture of the canvas,
// filled from an image file chosen with the picture open dialog, either
// stretched over the canvas ("Resize") or placed unscaled in its middle and
// moved by dragging in the 242 x 242 preview. Transparency, offset and blend
// mode follow the common panel protocol.
#pragma once

#include <QImage>
#include <QPoint>

#include "effectpanel.h"

class QCheckBox;
class QPushButton;

class CImageFileDlg : public CEffectPanel {
    Q_OBJECT
public:
    static constexpr int kPreviewSide = 242;
    static constexpr QPoint kPreviewAt{21, 42};

    CImageFileDlg(int position, const PanelTable* desc);

    bool OnInitDialog() override;
    void OnShowWindow(bool show, int status = 0) override;

    // While adding (g_addingEffect = 1): appends a zero-filled record of the
    // canvas at g_effectCount (g_addFailed = 1 when memory runs out); always:
    // the working copy takes the head of entry g_currentEffect.
    void CreateImageFileRecord();
    // Creates the record as above and fills its picture with the one given,
    // resampled over the whole canvas (File > New with a background picture).
    [[nodiscard]] bool CreateImageFileRecordFrom(const uint8_t* pixels, int width, int height);

    void OnFileButton();
    void OnResizeClicked();
    // The unscaled placement of the picked picture at the pan position.
    void PlacePicture();
    // The black frame of the preview, then the preview onto the panel.
    void DrawPreviewFrame();

    const QImage& Preview() const { return m_preview; }
    QPoint Pan() const { return {m_panX, m_panY}; }
    QCheckBox* ResizeBox() const { return m_resize; }
    QPushButton* FileButton() const { return m_fileButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picked picture stretched over the record's picture and the preview.
    void StretchPicture();
    // The record's picture and the preview from the picked picture, stretched
    // or placed as Resize says, then Apply.
    void FillFromPickedPicture();
    void ClearPreview();
    bool InPreview(QPoint p) const;
    bool CanDrag() const;

    QImage m_preview;
    QPushButton* m_fileButton = nullptr;
    QCheckBox* m_resize = nullptr;
    int32_t m_panX = 0, m_panY = 0;
    bool m_dragging = false;
    QPoint m_last;
};
