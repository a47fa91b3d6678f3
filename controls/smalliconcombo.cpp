/*
 * Keeps one shared_ptr block per item in the item's data, so each icon lives as long as some
 * QVariant copy still holds it. The delegate draws each row of the open list through DrawItem, and
 * paintEvent draws the closed field with the platform helper before calling DrawItem for the
 * current item. Item is the one way back from an index to its block.
 */
#include "smalliconcombo.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionComboBox>

#include "dialog.h"

namespace {

using ItemPtr = std::shared_ptr<const SmallIconItem>;
// The number of SmallIconItem blocks constructed and not yet destroyed, raised and lowered by
// their constructor and destructor and read by Live.
int g_liveItems = 0;

class IconItemDelegate : public QStyledItemDelegate {
public:
    explicit IconItemDelegate(CSmallIconComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // DrawItem paints the whole row and no text is drawn; the selection comes from the
        // option's state flags.
        m_combo->DrawItem(*p, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Every list row is kItemHeight (18) pixels high and as wide as the row's rect.
        return {option.rect.width(), CSmallIconComboBox::kItemHeight};
    }

private:
    CSmallIconComboBox* m_combo;
};

}  // namespace

// Registers the shared_ptr type so that QVariant can hold it as item data.
Q_DECLARE_METATYPE(ItemPtr)

SmallIconItem::SmallIconItem(QPixmap i, int id) : icon(std::move(i)), resourceId(id) { ++g_liveItems; }
SmallIconItem::~SmallIconItem() { --g_liveItems; }
int SmallIconItem::Live() { return g_liveItems; }

CSmallIconComboBox::CSmallIconComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new IconItemDelegate(this));
}

int CSmallIconComboBox::AddIcon(int resourceId) {
    const QPixmap icon = platform::ResourceIcon(resourceId).pixmap(16, 16);
    if (icon.isNull()) return -1;
    // The block goes into the item's data; count() - 1 is the new last index, so the third icon
    // added gets 2.
    addItem(QString(), QVariant::fromValue(std::make_shared<const SmallIconItem>(icon, resourceId)));
    return count() - 1;
}

const SmallIconItem* CSmallIconComboBox::Item(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    // Data holding no block converts to an empty pointer, so get() yields nullptr.
    return itemData(index).value<ItemPtr>().get();
}

void CSmallIconComboBox::DrawItem(QPainter& p, const QRect& r, int index, bool selected) const {
    p.fillRect(r, selected ? palette().color(QPalette::Highlight) : QColor(Qt::white));
    // The 16 x 16 icon sits 1 pixel in from the top-left corner, which leaves a 1-pixel margin in
    // an 18-pixel row.
    if (const SmallIconItem* item = Item(index); item && !item->icon.isNull())
        p.drawPixmap(QRect(r.left() + 1, r.top() + 1, 16, 16), item->icon);
}

QSize CSmallIconComboBox::sizeHint() const {
    QSize size = QComboBox::sizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style sizes a field for 18 x 18 content (the icon plus 2); only the height is taken, and
    // the width stays QComboBox's own.
    const QSize field = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(16 + 2, kItemHeight), this);
    size.setHeight(field.height());
    return size;
}

QSize CSmallIconComboBox::minimumSizeHint() const { return sizeHint(); }

void CSmallIconComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = platform::DrawOwnerDrawnCombo(*this, option, painter);
    // The item is centred in the field, so a 24-pixel field puts it 3 pixels down; focus paints it
    // as selected.
    DrawItem(painter, QRect(field.left(), field.top() + (field.height() - kItemHeight) / 2, field.width(), kItemHeight),
             currentIndex(), hasFocus());
}
