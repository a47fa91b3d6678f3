/*
 * The colour picker button and its popup of cells. A click opens a CColorPopup under the button.
 * The popup reports the cell under the pointer or keyboard through OnTrack, and a choice through
 * Choose, which leads to OnChosen or OnCustomColor. Its closeEvent calls OnPopupClosed, which
 * clears m_popup. The picker keeps two colours: m_color is the held one and m_shown is the one the
 * face paints. The palette is a constexpr table of COLORREFs built from 0xRRGGBB literals, and the
 * dialog hook is one static shared by every picker.
 */
#include "colorpicker.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <array>

#include "colorref.h"
#include "dialog.h"

namespace {

// Turns a 0xRRGGBB literal into a COLORREF by handing MakeColorref the value shifted so that red,
// green and blue each sit in the lowest byte in turn.
constexpr uint32_t FromRgb(uint32_t rgb) { return MakeColorref(rgb >> 16, rgb >> 8, rgb); }

// Five rows of eight: darks, middles, pure colours, lights and pastels.
constexpr std::array<uint32_t, 40> kPalette = {
    FromRgb(0x000000), FromRgb(0x993300), FromRgb(0x333300), FromRgb(0x003300),
    FromRgb(0x003366), FromRgb(0x000080), FromRgb(0x333399), FromRgb(0x333333),
    FromRgb(0x800000), FromRgb(0xFF6600), FromRgb(0x808000), FromRgb(0x008000),
    FromRgb(0x008080), FromRgb(0x0000FF), FromRgb(0x666699), FromRgb(0x808080),
    FromRgb(0xFF0000), FromRgb(0xFF9900), FromRgb(0x99CC00), FromRgb(0x339966),
    FromRgb(0x33CCCC), FromRgb(0x3366FF), FromRgb(0x800080), FromRgb(0x999999),
    FromRgb(0xFF00FF), FromRgb(0xFFCC00), FromRgb(0xFFFF00), FromRgb(0x00FF00),
    FromRgb(0x00FFFF), FromRgb(0x00CCFF), FromRgb(0x993366), FromRgb(0xC0C0C0),
    FromRgb(0xFF99CC), FromRgb(0xFFCC99), FromRgb(0xFFFF99), FromRgb(0xCCFFCC),
    FromRgb(0xCCFFFF), FromRgb(0x99CCFF), FromRgb(0xCC99FF), FromRgb(0xFFFFFF),
};
// 40 cells over 8 columns gives 5 rows; the popup's height and the custom entry's top are both
// built from this.
constexpr int kRows = static_cast<int>(kPalette.size()) / CCJColorPicker::kColumns;

// A function-local static, so every picker shares one hook, created on first use.
CCJColorPicker::ColorDialogHook& DialogHook() {
    static CCJColorPicker::ColorDialogHook hook;
    return hook;
}

void DrawSwatch(QPainter& p, const QRect& r, const QColor& fill, const QPalette& pal, bool enabled) {
    // A disabled swatch shows the palette's disabled button colour, not its own. The outline
    // rectangle is shrunk by one pixel so the pen stays inside r.
    p.fillRect(r, enabled ? fill : pal.color(QPalette::Disabled, QPalette::Button));
    p.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Shadow));
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

// ---------------------------------------------------------------- picker

CCJColorPicker::CCJColorPicker(QWidget* parent) : QPushButton(parent) {
    // Keeps the button from becoming a dialog's default when it gets focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { platform::RunHandler([this] { ShowPopup(); }); });
}

std::span<const uint32_t> CCJColorPicker::Palette() { return kPalette; }

void CCJColorPicker::SetColorDialogHook(ColorDialogHook hook) { DialogHook() = std::move(hook); }

void CCJColorPicker::SetPlainColorMode(bool plain) {
    m_plain = plain;
    update();
}

void CCJColorPicker::SetColor(uint32_t colorref) {
    // Drops the high byte and sets the shown colour too, so the face shows the new colour at once,
    // even while tracking.
    m_color = m_shown = colorref & 0xFFFFFF;
    update();
}

void CCJColorPicker::ShowPopup() {
    // At most one popup at a time. m_popup is a QPointer and is cleared again in OnPopupClosed.
    if (m_popup || !isEnabled()) return;
    m_popup = new CColorPopup(this);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_popup->setFocus();
}

void CCJColorPicker::OnTrack(std::optional<uint32_t> colorref) {
    // With tracking off the face keeps the held colour. With it on, nullopt (no cell under the
    // pointer, or the custom entry) shows the held colour.
    if (!m_track) return;
    m_shown = colorref.value_or(m_color);
    update();
}

void CCJColorPicker::OnChosen(uint32_t colorref) {
    SetColor(colorref);
    // Emitted after SetColor, so listeners get the masked 24-bit value.
    emit ColorSelected(m_color, platform::ControlId(this));
}

void CCJColorPicker::OnPopupClosed(bool chosen) {
    m_popup = nullptr;
    // On a choice, m_shown was already set by SetColor; without one, the face goes back to the
    // held colour.
    if (!chosen) m_shown = m_color;
    update();
}

void CCJColorPicker::OnCustomColor() {
    std::optional<uint32_t> chosen;
    // An installed hook answers in place of the dialog. Nullopt means Cancel, so nothing is chosen
    // or emitted.
    if (DialogHook()) {
        chosen = DialogHook()(m_color);
    } else {
        QColorDialog dialog(ColorFromColorref(m_color), window());
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec() == QDialog::Accepted) chosen = ColorrefFromColor(dialog.selectedColor());
    }
    if (chosen) OnChosen(*chosen);
}

void CCJColorPicker::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The button looks pressed while its popup is open.
    if (m_popup) option.state |= QStyle::State_Sunken;
    const bool enabled = isEnabled();
    const QColor shown = ColorFromColorref(m_shown);
    if (m_plain) {
        // Plain mode draws only the bevel, with the colour filling it inset by 4 pixels.
        option.text.clear();
        p.drawControl(QStyle::CE_PushButtonBevel, option);
        DrawSwatch(p, rect().adjusted(4, 4, -4, -4), shown, palette(), enabled);
        return;
    }
    // A button with its text above a bar of the colour and a drop arrow.
    const int arrow = 10;
    p.drawControl(QStyle::CE_PushButtonBevel, option);
    // The inner area leaves 10 pixels on the right for the arrow. The bar is the inner area's
    // bottom 5 rows, and the label gets what lies above it. Example: height 24 gives inner rows 3
    // to 20, the bar at 16 to 20 and a label 13 high; the label height is clamped at 0.
    const QRect inner = rect().adjusted(4, 3, -4 - arrow, -3);
    const QRect bar(inner.left(), inner.bottom() - 4, inner.width(), 5);
    option.rect = QRect(inner.left(), inner.top(), inner.width(), std::max(0, bar.top() - inner.top()));
    p.drawControl(QStyle::CE_PushButtonLabel, option);
    DrawSwatch(p, bar, shown, palette(), enabled);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = QRect(width() - 4 - arrow, 0, arrow, height());
    p.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrowOption);
}

// ---------------------------------------------------------------- popup

CColorPopup::CColorPopup(CCJColorPicker* owner) : QWidget(owner, Qt::Popup), m_owner(owner) {
    // The popup deletes itself once closed, and the picker's QPointer then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(owner->font());
    // Example: 2*4 + 8*18 + 7*2 = 166 wide, and 8 + 5*18 + 4*2 = 106 high, or 130 with the custom
    // entry.
    const int width = 2 * kMargin + CCJColorPicker::kColumns * kCell + (CCJColorPicker::kColumns - 1) * kGap;
    int height = 2 * kMargin + kRows * kCell + (kRows - 1) * kGap;
    if (!owner->CustomText().isEmpty()) height += kGap + kCustomHeight;
    setFixedSize(width, height);
    const auto palette = CCJColorPicker::Palette();
    // Starts on the cell matching the held colour; if several match, the last one wins, and if
    // none match it stays -1.
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == owner->GetColor()) m_current = static_cast<int>(i);
}

int CColorPopup::Positions() const {
    // 40 positions, or 41 when a custom entry text is set.
    return static_cast<int>(CCJColorPicker::Palette().size()) + (m_owner->CustomText().isEmpty() ? 0 : 1);
}

QRect CColorPopup::CellRect(int index) const {
    const int cells = static_cast<int>(CCJColorPicker::Palette().size());
    // An out-of-range index gives an empty rectangle, which contains no point.
    if (index < 0 || index >= Positions()) return {};
    if (index == cells) {
        // The custom entry sits one gap below the last row and spans the inner width: top = 4 + 90
        // + 8 + 2 = 104.
        const int top = kMargin + kRows * kCell + (kRows - 1) * kGap + kGap;
        return QRect(kMargin, top, width() - 2 * kMargin, kCustomHeight);
    }
    const int column = index % CCJColorPicker::kColumns, row = index / CCJColorPicker::kColumns;
    // Example: index 13 is column 5, row 1, so its rectangle starts at (104, 24).
    return QRect(kMargin + column * (kCell + kGap), kMargin + row * (kCell + kGap), kCell, kCell);
}

int CColorPopup::IndexAt(const QPoint& point) const {
    for (int i = 0; i < Positions(); ++i)
        if (CellRect(i).contains(point)) return i;
    return -1;
}

void CColorPopup::SetCurrent(int index) {
    // An unchanged index sends no OnTrack and causes no repaint.
    if (index == m_current) return;
    m_current = index;
    const auto palette = CCJColorPicker::Palette();
    const bool cell = index >= 0 && index < static_cast<int>(palette.size());
    // The custom entry and -1 both track nullopt, so the face shows the held colour.
    m_owner->OnTrack(cell ? std::optional<uint32_t>(palette[static_cast<size_t>(index)]) : std::nullopt);
    update();
}

void CColorPopup::Choose(int index) {
    if (index < 0 || index >= Positions()) return;
    // m_done is set before close(), so closeEvent reports a choice. OnPopupClosed therefore runs
    // before OnChosen or OnCustomColor; the index equal to the palette size is the custom entry.
    m_done = true;
    CCJColorPicker* owner = m_owner;
    close();
    const auto palette = CCJColorPicker::Palette();
    platform::RunHandler([&] {
        if (index == static_cast<int>(palette.size())) owner->OnCustomColor();
        else owner->OnChosen(palette[static_cast<size_t>(index)]);
    });
}

void CColorPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    p.setPen(pal.color(QPalette::Shadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const auto colors = CCJColorPicker::Palette();
    for (int i = 0; i < Positions(); ++i) {
        const QRect r = CellRect(i);
        if (i == m_current) {
            // The highlight reaches 2 pixels around the cell, filling the gap.
            p.fillRect(r.adjusted(-2, -2, 2, 2), pal.color(QPalette::Highlight));
        }
        if (i < static_cast<int>(colors.size())) {
            DrawSwatch(p, r, ColorFromColorref(colors[static_cast<size_t>(i)]), pal, true);
            continue;
        }
        // The custom entry gets an outline only when it is not current; when current it shows the
        // highlight with highlighted text.
        if (i != m_current) {
            p.setPen(pal.color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setPen(pal.color(i == m_current ? QPalette::HighlightedText : QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, m_owner->CustomText());
    }
}

// Gaps and margins give -1, which drops the tracked colour.
void CColorPopup::mouseMoveEvent(QMouseEvent* event) { SetCurrent(IndexAt(event->position().toPoint())); }

void CColorPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = IndexAt(event->position().toPoint());
    // A release over no cell leaves the popup open.
    if (index >= 0) Choose(index);
}

void CColorPopup::leaveEvent(QEvent*) { SetCurrent(-1); }

void CColorPopup::keyPressEvent(QKeyEvent* event) {
    const int cells = static_cast<int>(CCJColorPicker::Palette().size());
    const int columns = CCJColorPicker::kColumns;
    const int last = Positions() - 1;
    const int at = m_current;
    switch (event->key()) {
        // Indices are linear, so Left wraps to the row above: 8 goes to 7. From -1 or 0 it lands
        // on 0.
        case Qt::Key_Left: SetCurrent(at <= 0 ? 0 : at - 1); return;
        // Stops at the last position, which is the custom entry when there is one.
        case Qt::Key_Right: SetCurrent(at < 0 ? 0 : std::min(at + 1, last)); return;
        case Qt::Key_Up:
            if (at < 0) SetCurrent(0);
            else if (at == cells) SetCurrent(cells - columns);
            else if (at >= columns) SetCurrent(at - columns);
            return;
        case Qt::Key_Down:
            if (at < 0) SetCurrent(0);
            else if (at + columns < cells) SetCurrent(at + columns);
            else if (last == cells) SetCurrent(cells);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // With nothing current, Choose(-1) returns without doing anything.
        case Qt::Key_Space: Choose(at); return;
        case Qt::Key_Escape: close(); return;
        default: QWidget::keyPressEvent(event);
    }
}

void CColorPopup::closeEvent(QCloseEvent* event) {
    // This covers every close: a choice, Esc, and a click outside, which closes a Qt::Popup. Only
    // a choice leaves m_done true.
    m_owner->OnPopupClosed(m_done);
    QWidget::closeEvent(event);
}
