// The full-screen preview: the working image over the whole screen of the
// main window, once in the middle or tiled without gaps, dragged with the
// left button, with lines of sample text in the font, sizes and colours of
// the preview settings. V toggles tiling, T the text, O opens the Preview
// Options; Esc, Enter and the right button close it. It shows the image as
// it stands when it paints.
//
// The feature puts the Preview button's, View > Full Screen Preview's and
// Tools > Preview Options' commands on the main window.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>

#include "dialog.h"
#include "feature.h"

struct ConfigRecord;

// value brought into 0 .. modulus - 1 (modulus > 0), as a whole number of
// moduli away.
int32_t WrapInto(int32_t value, int32_t modulus);

// The pan of an untiled picture after a drag: with a picture larger than the
// screen it stays within +-(picture - screen) / 2, otherwise it is 0.
int32_t LimitPreviewPan(int32_t pan, int32_t pictureSide, int32_t screenSide);

struct PreviewPan {
    int32_t x = 0, y = 0;
};

// Lays the picture (width x height pixels of 4 bytes, rows top-down, packed)
// onto the screen bitmap (Format_RGB32): tiled at every whole multiple of
// the picture's size from the pan, or once in the middle moved by the pan on
// black. Returns the pan as used (tiled: wrapped into the picture).
PreviewPan ComposePreview(const uint8_t* picture, int32_t width, int32_t height, QImage& screen, bool tiled,
                          PreviewPan pan);

// One line of the sample text: its top, its size in pixels and its colour
// (COLORREF).
struct PreviewTextLine {
    int32_t y;
    int32_t size;
    uint32_t color;
};
using PreviewTextLayout = std::array<PreviewTextLine, 8>;
// The eight lines at x = 8 from y = 8 down, each 8 pixels below the one
// before, in the fixed size and colour of the settings or those of the
// built-in table.
PreviewTextLayout PreviewTextLines(const ConfigRecord& config);
// The user's text when the settings say so, else "AaBb...Zz".
QString PreviewSampleText(const ConfigRecord& config);
// The font of a line of that size in the face.
QFont PreviewTextFont(const QString& face, int32_t size);
// Draws the eight lines onto the screen bitmap with a transparent background.
void DrawPreviewText(QImage& screen, const ConfigRecord& config);

class CFullScreenPreviewDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    explicit CFullScreenPreviewDlg(QWidget* parent = nullptr);

    bool Tiled() const { return m_tiled; }
    bool ShowsText() const { return m_text; }
    PreviewPan Pan() const { return m_pan; }
    // The screen bitmap as last painted (null before opening and after
    // closing).
    const QImage& Screen() const { return m_screen; }
    // The screen bitmap is composed again from the image and the settings as
    // they stand, and shown.
    void Paint();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelpInfo() override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Compose();
    void Release();

    QImage m_screen;
    bool m_ready = false;
    bool m_tiled = false;
    bool m_text = false;
    PreviewPan m_pan;
    bool m_dragging = false;
    QPoint m_last;
};

class CFullScreenPreview : public Feature {
public:
    explicit CFullScreenPreview(WindowPort& port) : m_port(port) {}
    bool RunCommand(int id) override;

    // The Preview button and View > Full Screen Preview: the effects tree
    // takes the focus, the preview runs, the window is repainted.
    void OnPreview();
    void OnPreviewOptions();

private:
    WindowPort& m_port;
};
