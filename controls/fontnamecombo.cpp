/*
 * A self-painted font combo. The list's delegate and the combo's own paintEvent both go through
 * DrawItem, which lays out the name and the sample according to the display mode. FillFontList
 * loads the installed families and marks the smoothly scalable ones with kTrueTypeFont in the item
 * data. MeasureItems then caches the widest name and sample. DroppedWidth reads those cached
 * widths when the popup opens, so MeasureItems must run again after the items or the mode change.
 * Item heights come from each face's metrics at m_fontHeight pixels.
 */
#include "fontnamecombo.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "colorref.h"
#include "dialog.h"

namespace {

// Paints the list's items through the combo.
class FontItemDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the combo, so it is deleted together with the combo.
    explicit FontItemDelegate(CFontNameCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The final false marks a list row. In modes 2 and 3 the second part of a row then lines
        // up at the widest first part instead of following this row's own text.
        m_combo->DrawItem(*p, option.rect, index.row(), option.state & QStyle::State_Selected,
                          option.state & QStyle::State_HasFocus, false);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width comes from the view. The height comes from the item's own face, so rows differ
        // in height by face.
        return {option.rect.width(), m_combo->ItemHeight(index.row())};
    }

private:
    CFontNameCombo* m_combo;
};

// Image 0 of the 15-pixel-wide strip of bitmap 310, white transparent.
QPixmap TrueTypeMark() {
    const QImage strip(QStringLiteral(":/images/bitmap310.png"));
    // A missing resource gives a null pixmap, and DrawItem then draws no mark.
    if (strip.isNull()) return {};
    QPixmap mark = QPixmap::fromImage(strip.copy(0, 0, 15, strip.height()));
    mark.setMask(mark.createMaskFromColor(Qt::white));
    return mark;
}

}  // namespace

CFontNameCombo::CFontNameCombo(QWidget* parent) : QComboBox(parent), m_trueTypeMark(TrueTypeMark()) {
    setItemDelegate(new FontItemDelegate(this));
}

QFont CFontNameCombo::ItemFont(const QString& face) const {
    QFont f(face);
    f.setPixelSize(m_fontHeight);
    f.setWeight(QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

int CFontNameCombo::ItemHeight(int index) const {
    // An out-of-range index, including -1, is measured in the combo's own family, so an empty
    // combo still gets a height.
    const QString face = index >= 0 && index < count() ? itemText(index) : font().family();
    return QFontMetrics(ItemFont(face)).height() + 4;
}

void CFontNameCombo::FillFontList() {
    clear();
    for (const QString& family : QFontDatabase::families())
        AddFont(family, QFontDatabase::isSmoothlyScalable(family) ? kTrueTypeFont : 1);
    // The index is -1 when the font database lists no families.
    setCurrentIndex(count() > 0 ? 0 : -1);
    MeasureItems();
}

void CFontNameCombo::AddFont(const QString& face, int fontType) { addItem(face, fontType); }

// Scans in list order, so the first family beginning with the prefix in any case wins. An empty
// prefix matches item 0.
int CFontNameCombo::SelectString(const QString& prefix) {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return i;
        }
    // With no match the selection is cleared rather than kept.
    setCurrentIndex(-1);
    return -1;
}

int CFontNameCombo::SelectFace(const QFont& font) {
    int index = SelectString(font.family());
    if (index >= 0) return index;
    // The family the font matcher puts in its place, or else the first.
    index = findText(QFontInfo(font).family(), Qt::MatchFixedString);
    // Falls back to item 0, so -1 comes back only for an empty list.
    setCurrentIndex(index >= 0 ? index : count() > 0 ? 0 : -1);
    return currentIndex();
}

void CFontNameCombo::MeasureItems() {
    m_widestName = m_widestSample = 0;
    if (m_mode != 2 && m_mode != 3) return;
    const QFontMetrics names(font());
    for (int i = 0; i < count(); ++i) {
        m_widestName = std::max(m_widestName, names.horizontalAdvance(itemText(i)));
        // Each item builds a QFontMetrics for its own face, so measuring costs one font lookup per
        // family.
        m_widestSample = std::max(m_widestSample, QFontMetrics(ItemFont(itemText(i))).horizontalAdvance(m_sample));
    }
}

int CFontNameCombo::DroppedWidth() const {
    int content = 0;
    switch (m_mode) {
        case 0:
        case 1: content = m_widestName; break;
        case 2:
        // The 20 pixels are the gaps DrawItem leaves: 10 before the first part and 10 between the
        // parts. With names up to 120, samples up to 90 and a 16-pixel scroll bar, the width is
        // 16+15+120+90+20 = 261.
        case 3: content = m_widestName + m_widestSample + 20; break;
        // Mode 4 and any unknown mode are sized to the widest sample.
        default: content = m_widestSample; break;
    }
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 15 + content;
}

bool CFontNameCombo::ItemHasTrueTypeMark(int index) const {
    // A bit test on the item data: type 4 or 5 shows the mark, type 1 does not, and an
    // out-of-range index never does.
    return index >= 0 && index < count() && (itemData(index).toInt() & kTrueTypeFont) != 0;
}

void CFontNameCombo::DrawItem(QPainter& p, const QRect& r, int index, bool selected, bool focus,
                              bool editPart) const {
    if (focus) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
    if (index < 0 || index >= count()) return;
    const QPalette& pal = palette();
    p.fillRect(r, pal.color(selected ? QPalette::Highlight : QPalette::Base));
    const QColor textColor = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // An unselected row converts m_sampleColor from its COLORREF byte order for the sample.
    const QColor sampleColor = selected ? textColor : ColorFromColorref(m_sampleColor);
    // The mark is drawn 5 pixels in and 4 down. The text begins at left+10, which is 25 pixels in,
    // past the 15-pixel mark.
    if (ItemHasTrueTypeMark(index) && !m_trueTypeMark.isNull()) p.drawPixmap(r.left() + 5, r.top() + 4, m_trueTypeMark);

    const QString face = itemText(index);
    const QFont own = ItemFont(face);
    const int left = r.left() + 15;
    struct Part {
        QString text;
        QFont font;
        QColor color;
    };
    // Only mode 0 draws the name in its own face; every other mode uses the combo's font.
    const Part name{face, m_mode == 0 ? own : font(), textColor};
    const Part sample{m_sample, own, sampleColor};
    auto draw = [&](const Part& part, int x) {
        p.setFont(part.font);
        p.setPen(part.color);
        p.drawText(QRect(x, r.top(), std::max(0, r.right() - x + 1), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   part.text);
        // draw returns the part's advance, so the edit field can place the second part right after
        // the first.
        return QFontMetrics(part.font).horizontalAdvance(part.text);
    };
    switch (m_mode) {
        case 2:
        case 3: {
            const Part& first = m_mode == 2 ? name : sample;
            const Part& second = m_mode == 2 ? sample : name;
            const int firstWidth = draw(first, left + 10);
            const int widest = m_mode == 2 ? m_widestName : m_widestSample;
            // In the edit field the second part follows this item's own first part. In the list it
            // starts at a column shared by all rows: with a widest name of 120 in mode 2, it
            // starts 15+20+120 = 155 pixels in.
            draw(second, left + 20 + (editPart ? firstWidth : widest));
            break;
        }
        case 4: draw(sample, left + 10); break;
        // Modes 0 and 1, and any other value, draw the name alone.
        default: draw(name, left + 10); break;
    }
}

void CFontNameCombo::showPopup() {
    // Set each time the list opens, so the width follows the last MeasureItems.
    view()->setMinimumWidth(DroppedWidth());
    QComboBox::showPopup();
}

void CFontNameCombo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect edit = platform::DrawOwnerDrawnCombo(*this, option, painter);
    // hasFocus is passed as selected, with the focus flag false, so a focused combo shows its item
    // highlighted. editPart true makes the second part follow the first.
    DrawItem(painter, edit, currentIndex(), hasFocus(), false, true);
}
