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

class CCJColorPicker;
class CFontNameCombo;
class QCheckBox;
class QLineEdit;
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

// Preview Options (template 309), from the preview's O and from Tools >
// Preview Options: the font, size and colour of the preview's sample text,
// whether it shows when the preview opens, and the user's own text instead
// of the alphabet. OK stores them in g_config (the size brought into 4..500,
// the text to 255 characters, the face as the combo's selection); Cancel
// changes nothing. A stored face that is not installed shows as the
// installed font the preview draws instead, and OK keeps it unless the user
// chose a face in the box.
class CPreviewOptionsDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        kFixedColor = 1074,
        kColorPicker = 1136,
        kFixedSize = 1137,
        kDisplayText = 1138,
        kFontCombo = 1140,
        kTextSize = 1141,
        kUserDefined = 1146,
        kText = 1147,
    };
    static constexpr int kMinTextSize = 4, kMaxTextSize = 500;

    explicit CPreviewOptionsDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    void OnOK() override;
    void OnHelpInfo() override;

private:
    // A check box that enables a control was clicked (or another value
    // changed): the values are read back and the controls enabled by them.
    void OnCheckClicked();
    void EnableControls();

    CFontNameCombo* m_fontCombo = nullptr;
    CCJColorPicker* m_colorPicker = nullptr;
    QCheckBox* m_fixedSizeCheck = nullptr;
    QCheckBox* m_fixedColorCheck = nullptr;
    QCheckBox* m_displayTextCheck = nullptr;
    QCheckBox* m_userTextCheck = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QLineEdit* m_textEdit = nullptr;

    bool m_fixedSize = false;
    bool m_fixedColor = false;
    bool m_displayText = false;
    bool m_userText = false;
    int m_textSize = 14;
    QString m_text;
    // The entry shown for a stored face that is not installed, until the
    // user chooses one; else -1.
    int m_standIn = -1;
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
