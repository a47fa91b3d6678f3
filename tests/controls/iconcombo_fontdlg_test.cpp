// The icon combo (its icons loaded, drawn and freed exactly once) and the
// font dialog with text (the edit over the sample, the text kept however
// the dialog ends).
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "dialog.h"
#include "fontdlg.h"
#include "messagebox.h"
#include "smalliconcombo.h"

namespace {

// An id that is accepted gets the next index (0, then 1), while one that is refused returns -1 and
// adds nothing, so the count stays 2 and Item(2), one past the end, is null.
TEST(IconCombo, AddsResourceIconsAndRefusesMissingOnes) {
    CSmallIconComboBox combo;
    EXPECT_EQ(combo.AddIcon(145), 0);
    EXPECT_EQ(combo.AddIcon(146), 1);
    EXPECT_EQ(combo.AddIcon(999), -1);
    EXPECT_EQ(combo.count(), 2);
    ASSERT_NE(combo.Item(1), nullptr);
    EXPECT_EQ(combo.Item(1)->resourceId, 146);
    EXPECT_EQ(combo.Item(1)->icon.size(), QSize(16, 16));
    EXPECT_TRUE(combo.itemText(0).isEmpty());
    EXPECT_EQ(combo.Item(2), nullptr);
}

TEST(IconCombo, FreesEachItemBlockExactlyOnce) {
    // The live count is read first so that every check is relative to it rather than to zero.
    const int before = SmallIconItem::Live();
    {
        CSmallIconComboBox combo;
        // The repeated 145 still adds its own item, so four adds make four blocks.
        for (int id : {145, 146, 175, 145}) combo.AddIcon(id);
        EXPECT_EQ(SmallIconItem::Live(), before + 4);
        // Reading an item's block does not keep it alive.
        EXPECT_EQ(combo.Item(2)->resourceId, 175);
        // Removing index 1 frees one block, and clear() frees the other three.
        combo.removeItem(1);
        EXPECT_EQ(SmallIconItem::Live(), before + 3);
        combo.clear();
        EXPECT_EQ(SmallIconItem::Live(), before);
        combo.AddIcon(145);
        combo.AddIcon(146);
        // Changing the current item allocates no block, so only the two new items count.
        combo.setCurrentIndex(1);
        EXPECT_EQ(SmallIconItem::Live(), before + 2);
    }
    // Destroyed with its items.
    EXPECT_EQ(SmallIconItem::Live(), before);
}

TEST(IconCombo, DrawsHighlightOrWhiteThenTheIconAtOneOne) {
    CSmallIconComboBox combo;
    combo.AddIcon(130);  // a filled disc
    // ARGB32 lets qAlpha read each pixel's alpha below.
    const QImage icon = combo.Item(0)->icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (bool selected : {false, true}) {
        QImage out(30, 18, QImage::Format_RGB32);
        // The black prefill exposes any pixel DrawItem leaves unpainted; (0,0) and (25,10) lie
        // outside the 16x16 icon drawn at x and y 1..16, so they must hold the fill.
        out.fill(Qt::black);
        QPainter p(&out);
        combo.DrawItem(p, QRect(0, 0, 30, 18), 0, selected);
        p.end();
        const QColor fill = selected ? combo.palette().color(QPalette::Highlight) : QColor(Qt::white);
        EXPECT_EQ(QColor(out.pixel(0, 0)), fill) << selected;
        EXPECT_EQ(QColor(out.pixel(25, 10)), fill) << selected;
        // An opaque pixel of the icon lands one pixel in.
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Only fully opaque pixels are compared, because partly transparent ones blend
                // with the fill behind them.
                if (qAlpha(icon.pixel(x, y)) != 255) continue;
                ++opaque;
                EXPECT_EQ(out.pixel(x + 1, y + 1), icon.pixel(x, y)) << x << "," << y;
            }
        // Keeps the loop from passing on a fully transparent icon that checks nothing.
        EXPECT_GT(opaque, 0);
    }
    // List items are 18 pixels high.
    EXPECT_EQ(combo.itemDelegate()->sizeHint(QStyleOptionViewItem(), combo.model()->index(0, 0)).height(), 18);
}

TEST(FontDialogWithText, TheEditLiesOverTheSampleAndTheTextIsKept) {
    g_typeText = "Text";
    QFont arial("Arial");
    arial.setPixelSize(10);
    // Cancel runs first, so the OK pass starts from "Cancelled": the edit's text reaches
    // g_typeText whichever way the dialog ends.
    for (int answer : {platform::kIdCancel, platform::kIdOk}) {
        SCOPED_TRACE(answer);
        MyFontDlg dialog(arial);
        QString seen;
        // The hook stands in for the user inside DoModal, and its return value becomes DoModal's
        // result.
        MyFontDlg::SetHook([&](MyFontDlg& d) {
            seen = d.TextEdit()->toPlainText();
            // Over the sample, five pixels in at the top and the bottom.
            QLineEdit* sample = nullptr;
            for (QLineEdit* line : d.findChildren<QLineEdit*>())
                if (qobject_cast<QGroupBox*>(line->parentWidget())) sample = line;
            EXPECT_NE(sample, nullptr);
            if (sample) {
                EXPECT_EQ(d.TextEdit()->parentWidget(), sample->parentWidget());
                // A sample at y 20 with height 30 gives an edit at y 25 with height 20.
                EXPECT_EQ(d.TextEdit()->geometry(), sample->geometry().adjusted(0, 5, 0, -5));
            }
            EXPECT_TRUE(d.TextEdit()->isVisible());
            EXPECT_EQ(d.TextEdit()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            d.TextEdit()->setPlainText(answer == platform::kIdOk ? "Two\nlines" : "Cancelled");
            return answer;
        });
        EXPECT_EQ(dialog.DoModal(), answer);
        // Cleared so that later dialogs do not call a hook that captures this loop's locals.
        MyFontDlg::SetHook({});
        EXPECT_EQ(seen, answer == platform::kIdOk ? "Cancelled" : "Text");
        EXPECT_EQ(g_typeText, answer == platform::kIdOk ? "Two\nlines" : "Cancelled");
    }
}

}  // namespace
