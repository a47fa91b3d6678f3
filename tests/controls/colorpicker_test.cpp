// The colour picker button: the notification of a chosen colour (COLORREF,
// red in the low byte, and the picker's id), the cells' byte order on the
// painted face, tracking, the custom-colour entry, keys and disabling.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "colorpicker.h"
#include "colorref.h"
#include "dialog.h"

namespace {

// The control id given to the picker; each ColorSelected notification must carry it back as its
// second value.
constexpr int kId = 1097;

// A shown dialog with one picker that holds green, has a custom entry and tracks the pointer;
// every ColorSelected lands in chosen as a (colour, id) pair, in the order it came.
struct Picker {
    QDialog dialog;
    // The dialog is the Qt parent, so the picker goes when the fixture's dialog does.
    CCJColorPicker* picker = new CCJColorPicker(&dialog);
    std::vector<std::pair<uint32_t, int>> chosen;

    Picker() {
        platform::SetControlId(picker, kId);
        picker->setGeometry(10, 10, 40, 24);
        picker->SetPlainColorMode(true);
        picker->SetColor(0x00FF00);
        picker->SetCustomText("More Colors");
        picker->SetTrackSelection(true);
        QObject::connect(picker, &CCJColorPicker::ColorSelected,
                         [this](uint32_t c, int id) { chosen.push_back({c, id}); });
        dialog.show();
    }
    // Closes a popup left open and runs the queued events so it is gone; the colour dialog hook is
    // set on the class, not the picker, so it is cleared here to keep one test's hook out of the
    // next.
    ~Picker() {
        if (picker->Popup()) picker->Popup()->close();
        QApplication::processEvents();
        CCJColorPicker::SetColorDialogHook({});
    }
    // A left click on the face opens the popup; nullptr when no popup opened, as for a disabled
    // picker.
    CColorPopup* Open() {
        QTest::mouseClick(picker, Qt::LeftButton);
        return picker->Popup();
    }
    // Linear search of the palette for the first cell holding exactly this COLORREF, or -1.
    int CellOf(uint32_t colorref) const {
        const auto palette = CCJColorPicker::Palette();
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == colorref) return static_cast<int>(i);
        return -1;
    }
    // The painted face's centre pixel, the colour the face actually shows.
    QRgb FaceCentre() const { return picker->grab().toImage().pixel(picker->width() / 2, picker->height() / 2); }
};

TEST(ColorPicker, ColorrefByteOrder) {
    // Red sits in the low byte: (0x12, 0x34, 0x56) packs to 0x563412, and the QColor conversions
    // undo and redo that.
    EXPECT_EQ(MakeColorref(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(MakeColorref(0, 0, 255), 0xFF0000u);
    EXPECT_EQ(MakeColorref(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(ColorFromColorref(0x563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ColorrefFromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    // The face shows a COLORREF with red in the low byte as red.
    Picker p;
    p.picker->SetColor(0x0000FF);
    EXPECT_EQ(qRed(p.FaceCentre()), 255);
    EXPECT_EQ(qBlue(p.FaceCentre()), 0);
    p.picker->SetColor(0xFF0000);
    EXPECT_EQ(qBlue(p.FaceCentre()), 255);
    EXPECT_EQ(qRed(p.FaceCentre()), 0);
    // The high byte is not part of the colour.
    p.picker->SetColor(0xAB123456);
    EXPECT_EQ(p.picker->GetColor(), 0x123456u);
}

TEST(ColorPicker, ClickingACellNotifiesTheParentWithColourAndId) {
    Picker p;
    CColorPopup* popup = p.Open();
    ASSERT_NE(popup, nullptr);
    const int red = p.CellOf(MakeColorref(255, 0, 0));
    ASSERT_GE(red, 0);
    // Choosing happens on the release over a cell, without a press there first.
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->CellRect(red).center());
    // Runs the popup's close before Popup() is checked.
    QApplication::processEvents();
    EXPECT_EQ(p.picker->Popup(), nullptr);
    ASSERT_EQ(p.chosen.size(), 1u);
    EXPECT_EQ(p.chosen[0], std::make_pair(uint32_t(0x0000FF), kId));
    EXPECT_EQ(p.picker->GetColor(), 0x0000FFu);
    EXPECT_EQ(p.picker->ShownColor(), 0x0000FFu);
}

// While tracking, the face shows the hovered cell but GetColor keeps the held green; Esc sends
// nothing and the face goes back to green.
TEST(ColorPicker, TrackingFollowsThePointerAndEscRestores) {
    Picker p;
    CColorPopup* popup = p.Open();
    ASSERT_NE(popup, nullptr);
    const int blue = p.CellOf(MakeColorref(0, 0, 255));
    QTest::mouseMove(popup, popup->CellRect(blue).center());
    EXPECT_EQ(p.picker->ShownColor(), MakeColorref(0, 0, 255));
    EXPECT_EQ(p.picker->GetColor(), 0x00FF00u);
    QTest::keyClick(popup, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(p.chosen.empty());
    EXPECT_EQ(p.picker->ShownColor(), 0x00FF00u);
    // Without tracking the face keeps the held colour.
    p.picker->SetTrackSelection(false);
    // Esc closed the popup, so a new one is opened here.
    popup = p.Open();
    QTest::mouseMove(popup, popup->CellRect(blue).center());
    EXPECT_EQ(p.picker->ShownColor(), 0x00FF00u);
}

TEST(ColorPicker, KeysMoveBetweenCellsAndChoose) {
    Picker p;
    // Black is cell 0, so the popup opens with cell 0 current.
    p.picker->SetColor(MakeColorref(0, 0, 0));  // cell 0
    CColorPopup* popup = p.Open();
    ASSERT_EQ(popup->Current(), 0);
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Down);
    // Right then Down from cell 0 lands on 1 + kColumns: the cells run row by row, kColumns to a
    // row.
    EXPECT_EQ(popup->Current(), 1 + CCJColorPicker::kColumns);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(p.chosen.size(), 1u);
    EXPECT_EQ(p.chosen[0].first, CCJColorPicker::Palette()[1 + CCJColorPicker::kColumns]);
}

// The custom entry sits at index Palette().size(), one past the last colour cell; choosing it asks
// the hook, starting from the held colour, and the hook's answer is chosen.
TEST(ColorPicker, CustomEntryOpensTheColourDialog) {
    Picker p;
    std::vector<uint32_t> asked;
    std::optional<uint32_t> answer = 0x123456;
    CCJColorPicker::SetColorDialogHook([&](uint32_t initial) {
        asked.push_back(initial);
        return answer;
    });
    CColorPopup* popup = p.Open();
    const int custom = static_cast<int>(CCJColorPicker::Palette().size());
    ASSERT_FALSE(popup->CellRect(custom).isEmpty());
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->CellRect(custom).center());
    QApplication::processEvents();
    EXPECT_EQ(asked, std::vector<uint32_t>{0x00FF00});
    ASSERT_EQ(p.chosen.size(), 1u);
    EXPECT_EQ(p.chosen[0], std::make_pair(uint32_t(0x123456), kId));
    // Cancel in the dialog chooses nothing.
    answer.reset();
    popup = p.Open();
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->CellRect(custom).center());
    QApplication::processEvents();
    EXPECT_EQ(p.chosen.size(), 1u);
    // The held colour stays the one chosen before the cancelled dialog.
    EXPECT_EQ(p.picker->GetColor(), 0x123456u);
    // Without a custom text there is no such entry.
    p.picker->SetCustomText({});
    popup = p.Open();
    EXPECT_TRUE(popup->CellRect(custom).isEmpty());
}

TEST(ColorPicker, DisabledOpensNothing) {
    Picker p;
    p.picker->setEnabled(false);
    EXPECT_EQ(p.Open(), nullptr);
    p.picker->setEnabled(true);
    EXPECT_NE(p.Open(), nullptr);
}

}  // namespace
