// A flat button that lights up under the mouse, with an optional image left
// of or above its text, a toggle mode and three border styles. It paints
// itself; the rules it paints by are plain functions so that they can be
// checked case by case. Qt's enter and leave events stand for the mouse
// tracking of the system.
#pragma once

#include <QImage>
#include <QPushButton>
#include <QSize>

// Border of a hover button as drawn.
enum class HoverBorder { None, ThinRaised, ThinSunken, EdgeRaised, EdgeSunken };

// Style 0 draws none; a flat button only while pressed, or hot and enabled;
// style 1 is a thin three-dimensional rectangle, any other an edge.
HoverBorder HoverBorderFor(int style, bool flat, bool pressed, bool hot, bool disabled);

struct HoverLayout {
    QPoint text;   // top-left corner of the text
    QPoint image;  // top-left corner of the image
};
// Where text and image go on a button of that size; alignment 3 puts the
// image left of the text, any other above it; pressed moves both by (1, 1).
HoverLayout HoverLayoutFor(QSize button, QSize text, QSize image, bool hasText, bool hasImage, int alignment,
                           bool pressed);

// The grey image is shown unless the button is hot, there is none, or a
// toggle button is pressed.
bool HoverShowsGreyImage(bool hot, bool hasGrey, bool toggle, bool pressed);

// The grey copy: grey = (green x 59 + red x 30 + blue x 11) / 100 in all
// three channels, on the colour table of indexed images, on the 5-bit
// channels of 5-5-5 images and on every pixel of 24- and 32-bit ones
// (alpha kept). A null image for any other format.
QImage MakeGreyImage(const QImage& image);

class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    enum ImageKind { Icon = 3, Bitmap = 4 };  // DST_ICON, DST_BITMAP

    explicit CHoverButton(QWidget* parent = nullptr);
    ~CHoverButton() override;

    void SetBorderStyle(int style);
    void SetFlat(bool flat);
    // Also clears the checked state.
    void SetToggle(bool toggle);
    void SetFocusRectangle(bool show);
    void SetHotTextColor(bool blue);
    void SetAlignment(int alignment);
    bool GetChecked() const { return m_checked; }
    void SetChecked(bool checked);
    bool IsHot() const { return m_hot; }

    // Loads the image (icon<N>.png or bitmap<N>.png of the resources) and,
    // with makeGrey, the grey image from greyId or made from the image. An
    // id of 0 only frees the images.
    void SetImage(int imageId, int greyId, bool makeGrey, ImageKind kind);
    // The same with images at hand.
    void SetImage(const QImage& image, const QImage& grey, bool makeGrey, ImageKind kind = Bitmap);
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_checked = false;
    int m_borderStyle = 1;
    bool m_flat = true;
    bool m_toggle = false;
    bool m_focusRect = false;
    bool m_hotTextColor = false;
    QImage m_image;
    QImage m_grey;
    ImageKind m_kind = Bitmap;
    int m_alignment = 3;
    bool m_hot = false;
};
