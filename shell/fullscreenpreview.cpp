/*
 * Builds a screen-sized RGB32 bitmap from the working image g_image and shows it in a frameless
 * full-screen dialog, with eight lines of sample text on top when the text is on. The free
 * functions do the layout: ComposePreview tiles or centres the picture through CopyClipped, and
 * PreviewTextLines, PreviewSampleText and PreviewTextFont feed DrawPreviewText. The dialog holds
 * the bitmap, the pan and the tiled and text flags. A change to any of these goes through Paint,
 * which composes again and repaints, while paintEvent only draws the bitmap. CPreviewOptionsDlg
 * edits the preview fields of g_config, and CFullScreenPreview opens either dialog modally for the
 * main window's commands.
 */
#include "fullscreenpreview.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "colorpicker.h"
#include "colorref.h"
#include "commands.h"
#include "config.h"
#include "configtext.h"
#include "fontnamecombo.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "programfiles.h"
#include "stylestate.h"
#include "windowport.h"

namespace {

// The built-in line table: sizes in pixels and colours (COLORREF) of the
// eight lines when the settings do not fix them.
constexpr int32_t kLineSizes[8] = {10, 14, 18, 24, 30, 36, 48, 60};
// Entry i pairs with kLineSizes[i].
constexpr uint32_t kLineColors[8] = {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FF00, 0xFF0000, 0x000000};
// Lines start 8 pixels from the left and the top, with 8 pixels between one line's top plus its
// size and the next line's top.
constexpr int kTextLeft = 8;
constexpr int kTextTop = 8;
constexpr int kLineGap = 8;

// Copies the picture with its top-left corner at (x, y), clipped to the
// screen, whole rows between the clip edges.
void CopyClipped(const uint8_t* picture, int32_t width, int32_t height, QImage& screen, int64_t x, int64_t y) {
    // The clip rectangle in screen coordinates, in 64 bits so that x + width cannot overflow
    // however far the pan pushes x.
    const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(x + width, screen.width());
    const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(y + height, screen.height());
    // No part of the picture falls on the screen.
    if (left >= right || top >= bottom) return;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        // Screen row `row` takes picture row row - y, starting at picture column left - x. For
        // example, x = -5 gives left = 0, so the copy begins at picture column 5.
        const uint8_t* src = picture + ((row - y) * width + (left - x)) * 4;
        std::memcpy(screen.scanLine(static_cast<int>(row)) + left * 4, src, bytes);
    }
}

const CommandRow<CFullScreenPreview> kCommands[] = {
    {ctl::Preview, [](CFullScreenPreview& p) { p.OnPreview(); }},
    {cmd::FullScreenPreview, [](CFullScreenPreview& p) { p.OnPreview(); }},
    {cmd::PreviewOptions, [](CFullScreenPreview& p) { p.OnPreviewOptions(); }},
};

}  // namespace

// C++ % keeps the sign of value, so a negative remainder is shifted up once. For example,
// WrapInto(-3, 10) gives -3 + 10 = 7. modulus must be positive.
int32_t WrapInto(int32_t value, int32_t modulus) {
    const int32_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

int32_t LimitPreviewPan(int32_t pan, int32_t pictureSide, int32_t screenSide) {
    // An untiled picture no larger than the screen cannot be panned.
    if (pictureSide <= screenSide) return 0;
    // For example, a 1000 px side on an 800 px screen may move 100 px either way. This keeps the
    // picture's edges at or beyond the screen's edges, because the centred offset is (800 - 1000)
    // / 2 = -100.
    const int32_t reach = (pictureSide - screenSide) / 2;
    return std::clamp(pan, -reach, reach);
}

PreviewPan ComposePreview(const uint8_t* picture, int32_t width, int32_t height, QImage& screen, bool tiled,
                          PreviewPan pan) {
    if (tiled) {
        // Wrapping keeps the pan within one picture, so the loops start at most one picture left
        // of and above the screen. For example, pan.x = -30 with width 100 becomes 70, and the
        // first tile column is at x = -30.
        pan = {WrapInto(pan.x, width), WrapInto(pan.y, height)};
        // Starting one tile before the wrapped pan covers the strip above and left of it. Every
        // screen pixel then gets a tile, so no fill is needed.
        for (int64_t y = int64_t(pan.y) - height; y < screen.height(); y += height)
            for (int64_t x = int64_t(pan.x) - width; x < screen.width(); x += width)
                CopyClipped(picture, width, height, screen, x, y);
        return pan;
    }
    // Untiled, the parts that the picture does not cover stay black.
    screen.fill(Qt::black);
    // Centre offset plus pan. An odd size difference rounds toward zero in the integer division.
    CopyClipped(picture, width, height, screen, int64_t(pan.x) + (screen.width() - width) / 2,
                int64_t(pan.y) + (screen.height() - height) / 2);
    // The untiled pan comes back unchanged; it is clamped in mouseMoveEvent instead.
    return pan;
}

PreviewTextLayout PreviewTextLines(const ConfigRecord& config) {
    PreviewTextLayout lines{};
    int32_t y = kTextTop;
    for (int i = 0; i < 8; ++i) {
        // The fixed size needs previewFixedSize to be exactly 1, while any nonzero
        // previewFixedColor picks the fixed colour.
        const int32_t size = config.previewFixedSize == 1 ? config.previewTextSize : kLineSizes[i];
        const uint32_t color = config.previewFixedColor != 0 ? static_cast<uint32_t>(config.previewTextColor)
                                                             : kLineColors[i];
        lines[i] = {y, size, color};
        // With the table sizes, the lines start at y = 8, 26, 48, 74 and so on.
        y += size + kLineGap;
    }
    return lines;
}

QString PreviewSampleText(const ConfigRecord& config) {
    if (config.previewUserText != 0) return ConfigText(config.previewText);
    QString text;
    // Pairs each upper-case letter with its lower-case one, giving 52 characters.
    for (char c = 'A'; c <= 'Z'; ++c) {
        text += QChar(c);
        text += QChar(c - 'A' + 'a');
    }
    return text;
}

QFont PreviewTextFont(const QString& face, int32_t size) {
    // Height -size (the characters' own height), normal weight,
    // antialiased, a variable-pitch Swiss face.
    QFont font(face);
    // Sizes below 1 are raised to 1, because a pixel size must be positive.
    font.setPixelSize(std::max(size, 1));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
    return font;
}

void DrawPreviewText(QImage& screen, const ConfigRecord& config) {
    const QString text = PreviewSampleText(config);
    const QString face = ConfigText(config.previewFont);
    // Draws straight into the bitmap; the painter ends with the function.
    QPainter painter(&screen);
    for (const PreviewTextLine& line : PreviewTextLines(config)) {
        const QFont font = PreviewTextFont(face, line.size);
        painter.setFont(font);
        painter.setPen(ColorFromColorref(line.color));
        // drawText takes the baseline, so the ascent is added to put the top of the characters at
        // line.y.
        painter.drawText(QPoint(kTextLeft, line.y + QFontMetrics(font).ascent()), text);
    }
}

// ------------------------------------------------------------- the dialog

CFullScreenPreviewDlg::CFullScreenPreviewDlg(QWidget* parent) : platform::CDialogBase(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("CFullScreenPreviewDlg"));
    // paintEvent covers the whole widget with the bitmap, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A placeholder size; OnInitDialog sets the real geometry to the screen's.
    setGeometry(platform::DluRect(0, 0, 186, 95));
    // The template's only control, never shown.
    platform::PushButton(this, "OK", platform::kIdOk, 0, 0, 50, 14)->hide();
}

bool CFullScreenPreviewDlg::OnInitDialog() {
    // Text and tiling start from the settings each time the preview opens, and the pan starts at
    // zero.
    m_text = g_config.previewDisplayText != 0;
    m_tiled = g_defaultSeamless != 0;
    // Uses the screen of the parent window, else the dialog's own screen, else an 800 x 600 area.
    QScreen* shown = parentWidget() ? parentWidget()->screen() : screen();
    const QRect area = shown ? shown->geometry() : QRect(0, 0, 800, 600);
    // 4 bytes per pixel, counted in 64 bits. For example, 1920 x 1080 needs 8,294,400 bytes.
    const uint64_t bytes = uint64_t(area.width()) * uint64_t(area.height()) * 4;
    // An area over the budget leaves m_screen null, as does a failed allocation. Either case ends
    // the dialog with Cancel.
    if (bytes <= MemoryBudget()) m_screen = QImage(area.size(), QImage::Format_RGB32);
    if (m_screen.isNull()) {
        platform::MessageBox(this, "Not enough memory.", "Error", platform::MsgIcon::Exclamation);
        EndDialog(platform::kIdCancel);
        return false;
    }
    m_pan = {};
    // Must be set before Compose, which returns early while it is false.
    m_ready = true;
    Compose();
    setGeometry(area);
    setWindowState(Qt::WindowFullScreen);
    return true;
}

void CFullScreenPreviewDlg::Paint() {
    Compose();
    repaint();
}

void CFullScreenPreviewDlg::Compose() {
    // There is no bitmap to draw into before OnInitDialog succeeds or after Release.
    if (!m_ready) return;
    // A tiled pan comes back wrapped, so repeated drags never push it beyond one picture.
    m_pan = ComposePreview(g_image, g_canvasWidth, g_canvasHeight, m_screen, m_tiled, m_pan);
    if (m_text) DrawPreviewText(m_screen, g_config);
}

void CFullScreenPreviewDlg::paintEvent(QPaintEvent*) {
    if (m_ready) QPainter(this).drawImage(0, 0, m_screen);
}

// Frees the bitmap before the dialog ends. Clearing m_ready stops Compose and paintEvent from
// touching it afterwards.
void CFullScreenPreviewDlg::Release() {
    m_ready = false;
    m_dragging = false;
    m_screen = QImage();
}

void CFullScreenPreviewDlg::OnOK() {
    Release();
    EndDialog(platform::kIdOk);
}

void CFullScreenPreviewDlg::OnCancel() {
    Release();
    EndDialog(platform::kIdCancel);
}

void CFullScreenPreviewDlg::OnHelpInfo() {
    // The preview keeps the keyboard: its keys go on working.
    ShowHelp(this, HelpFilePath(), QStringLiteral("dlg_full_screen_preview.html"), HelpFocus::Owner);
}

void CFullScreenPreviewDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_V:
            // The pan is reset because a tiled pan (wrapped) and an untiled one (clamped) have
            // different ranges.
            m_tiled = !m_tiled;
            m_pan = {};
            Paint();
            return;
        case Qt::Key_O: {
            // The options dialog edits g_config, and Paint picks up the new font, size and colour.
            // m_text is not reread from previewDisplayText here.
            CPreviewOptionsDlg options(this);
            options.DoModal();
            Paint();
            return;
        }
        case Qt::Key_T:
            m_text = !m_text;
            Paint();
            return;
        default:
            // Other keys go to the base dialog.
            platform::CDialogBase::keyPressEvent(event);
    }
}

void CFullScreenPreviewDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The drag's last point; each move adds only the change since that point.
        m_last = event->position().toPoint();
        setCursor(Qt::SizeAllCursor);
    } else if (event->button() == Qt::RightButton) {
        // The right button closes the preview as OK does.
        OnOK();
    }
}

void CFullScreenPreviewDlg::mouseMoveEvent(QMouseEvent* event) {
    // Moves with any other button also held are ignored, and so are moves after Release.
    if (!m_dragging || event->buttons() != Qt::LeftButton || !m_ready) return;
    const QPoint p = event->position().toPoint();
    m_pan.x += p.x() - m_last.x();
    m_pan.y += p.y() - m_last.y();
    m_last = p;
    // Untiled, the pan is clamped after each step. Tiled, it is left free, and ComposePreview
    // wraps it.
    if (!m_tiled) {
        m_pan.x = LimitPreviewPan(m_pan.x, g_canvasWidth, m_screen.width());
        m_pan.y = LimitPreviewPan(m_pan.y, g_canvasHeight, m_screen.height());
    }
    Paint();
}

void CFullScreenPreviewDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragging = false;
    setCursor(Qt::ArrowCursor);
}

// ----------------------------------------------------- Preview Options

CPreviewOptionsDlg::CPreviewOptionsDlg(QWidget* parent) : platform::CDialogBase(parent) {
    setWindowTitle("Preview Options");
    setObjectName(QStringLiteral("CPreviewOptionsDlg"));
    setFixedSize(platform::DluRect(0, 0, 197, 122).size());

    platform::StaticText(this, "Font:", -1, 7, 9, 30, 8);
    m_fontCombo = platform::PlaceControl(new CFontNameCombo(this), kFontCombo, 40, 7, 150, 12);
    m_fixedSizeCheck = platform::CheckBox(this, "Fixed Size", kFixedSize, 7, 27, 60, 10);
    m_sizeEdit = platform::PlaceControl(new QLineEdit(this), kTextSize, 70, 25, 30, 12);
    // Accepts only digits in 0..99999; OnOK narrows the value to 4..500.
    m_sizeEdit->setValidator(new QIntValidator(0, 99999, m_sizeEdit));
    platform::StaticText(this, "pixels", -1, 104, 27, 30, 8);
    m_fixedColorCheck = platform::CheckBox(this, "Fixed Color", kFixedColor, 7, 45, 60, 10);
    m_colorPicker = platform::PlaceControl(new CCJColorPicker(this), kColorPicker, 70, 43, 30, 14);
    m_displayTextCheck = platform::CheckBox(this, "Display Text", kDisplayText, 7, 63, 80, 10);
    m_userTextCheck = platform::CheckBox(this, "User Defined", kUserDefined, 7, 81, 60, 10);
    m_textEdit = platform::PlaceControl(new QLineEdit(this), kText, 70, 79, 120, 12);
    // The same 255-character limit that OnOK applies.
    m_textEdit->setMaxLength(255);
    auto* ok = platform::PushButton(this, "OK", platform::kIdOk, 86, 101, 50, 14);
    auto* cancel = platform::PushButton(this, "Cancel", platform::kIdCancel, 140, 101, 50, 14);
    ok->setDefault(true);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // A click on any of the four boxes reads the values back and re-enables the controls. This is
    // skipped while Updating() is true.
    for (QCheckBox* box : {m_fixedSizeCheck, m_fixedColorCheck, m_displayTextCheck, m_userTextCheck})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (!Updating()) OnCheckClicked();
        });
    connect(m_fontCombo, &QComboBox::activated, this, [this] { m_standIn = -1; });
    // Each edit of the text copies every control back into the members.
    connect(m_textEdit, &QLineEdit::textEdited, this, [this] {
        if (!Updating()) UpdateData(true);
    });
}

bool CPreviewOptionsDlg::OnInitDialog() {
    m_fontCombo->SetDisplayMode(1);
    m_fontCombo->FillFontList();
    m_colorPicker->SetPlainColorMode(true);
    m_colorPicker->SetColor(static_cast<uint32_t>(g_config.previewTextColor));
    m_colorPicker->SetCustomText("More Colors");
    m_fixedSize = g_config.previewFixedSize != 0;
    m_textSize = g_config.previewTextSize;
    m_fixedColor = g_config.previewFixedColor != 0;
    m_displayText = g_config.previewDisplayText != 0;
    m_userText = g_config.previewUserText != 0;
    m_text = ConfigText(g_config.previewText);
    // Fills the controls from the members just read; EnableControls then disables each control
    // whose check box is off.
    UpdateData(false);
    EnableControls();
    // A face that is not installed shows as the font the preview draws in
    // its place, and stays stored until the user chooses a face.
    const QString face = ConfigText(g_config.previewFont);
    m_standIn = -1;
    if (m_fontCombo->SelectString(face) < 0) m_standIn = m_fontCombo->SelectFace(PreviewTextFont(face, m_textSize));
    return true;
}

void CPreviewOptionsDlg::DoDataExchange(bool save) {
    if (save) {
        m_fixedSize = m_fixedSizeCheck->isChecked();
        m_fixedColor = m_fixedColorCheck->isChecked();
        m_displayText = m_displayTextCheck->isChecked();
        m_userText = m_userTextCheck->isChecked();
        // TextToInt reads the size edit; the value is clamped only in OnOK.
        m_textSize = platform::TextToInt(m_sizeEdit->text());
        m_text = m_textEdit->text();
        return;
    }
    m_fixedSizeCheck->setChecked(m_fixedSize);
    m_fixedColorCheck->setChecked(m_fixedColor);
    m_displayTextCheck->setChecked(m_displayText);
    m_userTextCheck->setChecked(m_userText);
    m_sizeEdit->setText(QString::number(m_textSize));
    m_textEdit->setText(m_text);
}

void CPreviewOptionsDlg::EnableControls() {
    m_sizeEdit->setEnabled(m_fixedSize);
    m_colorPicker->setEnabled(m_fixedColor);
    m_textEdit->setEnabled(m_userText);
}

void CPreviewOptionsDlg::OnCheckClicked() {
    UpdateData(true);
    EnableControls();
}

void CPreviewOptionsDlg::OnOK() {
    UpdateData(true);
    g_config.previewFixedSize = m_fixedSize ? 1 : 0;
    // For example, a typed 2 is stored as 4, and 900 as 500.
    g_config.previewTextSize = std::clamp(m_textSize, kMinTextSize, kMaxTextSize);
    g_config.previewFixedColor = m_fixedColor ? 1 : 0;
    g_config.previewTextColor = static_cast<int32_t>(m_colorPicker->GetColor());
    g_config.previewDisplayText = m_displayText ? 1 : 0;
    g_config.previewUserText = m_userText ? 1 : 0;
    // left(255) also bounds text that did not come through the length-limited edit.
    StoreConfigText(g_config.previewText, m_text.left(255));
    if (m_fontCombo->currentIndex() >= 0 && m_fontCombo->currentIndex() != m_standIn)
        StoreConfigText(g_config.previewFont, m_fontCombo->currentText());
    EndDialog(platform::kIdOk);
}

void CPreviewOptionsDlg::OnHelpInfo() {
    ShowHelp(this, HelpFilePath(), QStringLiteral("dlg_preview_options.html"));
}

// ------------------------------------------------------------ the feature

bool CFullScreenPreview::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CFullScreenPreview::OnPreview() {
    if (QWidget* tree = platform::FindControl(m_port.Client(), ctl::EffectsTree)) tree->setFocus();
    // Runs on the stack for the modal call; OnOK and OnCancel free its bitmap through Release
    // before it closes.
    CFullScreenPreviewDlg preview(&m_port.Window());
    preview.DoModal();
    m_port.RepaintWindow();
}

void CFullScreenPreview::OnPreviewOptions() {
    CPreviewOptionsDlg options(&m_port.Window());
    options.DoModal();
}
