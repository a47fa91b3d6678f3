// A combo box whose items are 16 x 16 icons of the program's resources (the
// freehand editor's brush shapes). Each item has an empty text and holds a
// block with its icon and the icon's resource id; the block, and the icon
// with it, is freed exactly once: when the item is removed, when the list is
// cleared, or when the combo goes with its items. List items and the
// selection field are 18 pixels high.
#pragma once

#include <QComboBox>
#include <QPixmap>
#include <memory>

struct SmallIconItem {
    SmallIconItem(QPixmap icon, int resourceId);
    ~SmallIconItem();
    SmallIconItem(const SmallIconItem&) = delete;
    SmallIconItem& operator=(const SmallIconItem&) = delete;

    QPixmap icon;
    int resourceId;
    // Blocks alive in the program (for tests of their release).
    static int Live();
};

class CSmallIconComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 18;

    explicit CSmallIconComboBox(QWidget* parent = nullptr);

    // Loads icon<resourceId> of the resources at 16 x 16 and appends it as an
    // item; the new index, or -1 when the icon cannot be loaded (nothing is
    // added then).
    int AddIcon(int resourceId);
    // The item's block, or nullptr for an index without one.
    const SmallIconItem* Item(int index) const;

    // Paints one item into r: the highlight colour when selected, white
    // otherwise, then the icon at (left + 1, top + 1).
    void DrawItem(QPainter& p, const QRect& r, int index, bool selected) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
