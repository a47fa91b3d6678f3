// The slider edit: what typing does to its text (a table of keystrokes),
// how it reads and validates numbers, the popup's thumb and value by drag
// and by key, Ctrl+period, the arrow, and binding to a dialog's edit.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "dialog.h"
#include "sliderbutton.h"
#include "system.h"

namespace {

constexpr int kId = 1104;

// A slider edit of range lo..hi in a shown dialog, holding value with the
// caret at the end; beeps and notifications recorded.
struct Edit {
    QDialog dialog;
    wcSliderButton* edit;
    std::vector<platform::BeepKind> beeps;
    std::vector<std::pair<int, int>> changed, closed;

    Edit(int lo, int hi, int value) {
        dialog.resize(200, 80);
        edit = new wcSliderButton;
        EXPECT_TRUE(edit->CreateEdit(0, "", QRect(10, 10, 80, 22), &dialog, kId));
        edit->SetRange(lo, hi);
        edit->SetValue(value);
        QObject::connect(edit, &wcSliderButton::ValueChanged, [this](int v, int id) { changed.push_back({v, id}); });
        QObject::connect(edit, &wcSliderButton::PopupClosed, [this](int v, int id) { closed.push_back({v, id}); });
        platform::SetBeepHook([this](platform::BeepKind k) { beeps.push_back(k); });
        dialog.show();
        // Focus selects the whole text; let it arrive before the typing.
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        QApplication::processEvents();
        edit->deselect();
        edit->end(false);
    }
    ~Edit() {
        if (edit->Popup()) edit->Popup()->close();
        QApplication::processEvents();
        platform::SetBeepHook({});
    }
    void Type(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(edit, &release);
        // A refused character drops the ones queued behind it only.
        QApplication::processEvents();
    }
    bool AllSelected() const { return edit->selectedText() == edit->text() && !edit->text().isEmpty(); }
};

TEST(SliderEdit, TypedText) {
    const struct {
        const char* what;
        const char* start;  // the text before, caret at its end ("" = empty)
        Qt::Key key;
        const char* typed;
        const char* text;       // afterwards
        bool restored;          // the previous value back, whole text selected
        int value;              // Value() afterwards
        int beeps;
        std::vector<int> notified;
    } rows[] = {
        {"a digit in range", "1", Qt::Key_5, "5", "15", false, 15, 0, {15}},
        {"up to the top end", "6", Qt::Key_4, "4", "64", false, 64, 0, {64}},
        {"past the top end", "12", Qt::Key_9, "9", "12", true, 12, 1, {}},
        {"a letter", "12", Qt::Key_X, "x", "12", true, 12, 0, {12}},
        {"a sign into an empty text", "", Qt::Key_Minus, "-", "-", false, 12, 1, {}},
        {"a sign after digits", "12", Qt::Key_Minus, "-", "12", true, 12, 0, {12}},
        {"a space is swallowed", "12", Qt::Key_Space, " ", "12", false, 12, 0, {}},
        {"backspace to one digit", "12", Qt::Key_Backspace, "\b", "1", false, 1, 0, {1}},
        {"backspace to nothing", "5", Qt::Key_Backspace, "\b", "12", true, 12, 1, {}},
        {"below the bottom end", "", Qt::Key_0, "0", "12", true, 12, 1, {}},
        {"a point", "12", Qt::Key_Period, ".", "12", true, 12, 0, {12}},
        {"long digits saturate", "9999999999", Qt::Key_9, "9", "12", true, 12, 1, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Edit e(1, 64, 12);
        e.edit->setText(r.start);
        e.edit->end(false);
        e.beeps.clear();
        e.Type(r.key, r.typed);
        EXPECT_EQ(e.edit->text().toStdString(), r.text);
        EXPECT_EQ(e.AllSelected(), r.restored);
        EXPECT_EQ(e.edit->Value(), r.value);
        EXPECT_EQ(static_cast<int>(e.beeps.size()), r.beeps);
        std::vector<int> notified;
        for (auto [v, id] : e.changed) {
            EXPECT_EQ(id, kId);
            notified.push_back(v);
        }
        EXPECT_EQ(notified, r.notified);
    }
}

TEST(SliderEdit, RefusedCharacterDropsTheQueuedOnes) {
    Edit e(1, 64, 12);
    // Two characters queued before the edit sees either: the letter is
    // refused, and the digit behind it never arrives.
    for (const char* c : {"x", "3"}) {
        QApplication::postEvent(e.edit, new QKeyEvent(QEvent::KeyPress, c[0] == 'x' ? Qt::Key_X : Qt::Key_3,
                                                      Qt::NoModifier, c));
    }
    QApplication::processEvents();
    EXPECT_EQ(e.edit->text(), "12");
    // Once the queue has been worked through, typing works again.
    QApplication::processEvents();
    e.edit->end(false);
    e.Type(Qt::Key_Backspace, "\b");
    e.Type(Qt::Key_3, "3");
    EXPECT_EQ(e.edit->text(), "13");
}

TEST(SliderEdit, ValidateAndRead) {
    const struct {
        const char* text;
        int result;
    } rows[] = {
        {"+", 3}, {"-", 3}, {"", 2}, {"   ", 2}, {"12x", 2}, {"1 2", 2}, {"x", 2}, {"- 5", 2}, {"++5", 2},
        {"12", 0}, {" 12 ", 0}, {"+12", 0}, {"64", 0}, {"1", 0}, {"65", 1}, {"0", 1}, {"-3", 1},
        {"99999999999999999999", 1}, {"-99999999999999999999", 1},
    };
    Edit e(1, 64, 12);
    for (const auto& r : rows) {
        e.edit->setText(r.text);
        EXPECT_EQ(e.edit->ValidateText(), r.result) << '"' << r.text << '"';
    }
    const struct {
        const char* text;
        int32_t value;
    } reads[] = {{"", 0}, {"-", 0}, {"  42x", 42}, {"-17", -17}, {"+8", 8}, {"2147483647", INT32_MAX},
                 {"2147483648", INT32_MAX}, {"99999999999999999999", INT32_MAX}, {"-2147483648", INT32_MIN},
                 {"-99999999999999999999", INT32_MIN}};
    for (const auto& r : reads) EXPECT_EQ(platform::TextToInt(r.text), r.value) << r.text;
}

TEST(SliderEdit, SetValueIgnoresValuesOutsideTheRange) {
    Edit e(1, 64, 12);
    e.edit->SetValue(0);
    e.edit->SetValue(65);
    EXPECT_EQ(e.edit->Value(), 12);
    EXPECT_EQ(e.edit->text(), "12");
    e.edit->SetValue(64);
    EXPECT_EQ(e.edit->text(), "64");
    // The program's own writes notify nobody.
    EXPECT_TRUE(e.changed.empty());
}

TEST(SliderEdit, PercentOfTheThumb) {
    const struct {
        int lo, hi, value, percent;
    } rows[] = {
        {1, 64, 64, 101},  // one pixel past the track's right end
        {1, 64, 1, 1},     {0, 100, 0, 0},   {0, 100, 37, 37}, {0, 100, 100, 100},
        {-50, 50, 0, 50},  {-50, 50, -50, 0}, {5, 5, 5, 0},    // equal ends: 0, not a division by zero
        {-7, -7, -7, 0},   {0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        wcSliderButton edit;
        edit.SetRange(r.lo, r.hi);
        EXPECT_EQ(edit.PercentOf(r.value), r.percent) << r.lo << ".." << r.hi << " at " << r.value;
    }
}

TEST(SliderEdit, CtrlPeriodOpensThePopupThatMovesOnlyWithTheButton) {
    Edit e(1, 64, 12);
    e.Type(Qt::Key_Period, ".", Qt::ControlModifier);
    CSliderPopup* popup = e.edit->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->size(), QSize(124, 20));
    EXPECT_EQ(popup->Thumb(), 12 * 100 / 63);
    EXPECT_EQ(popup->Value(), 12);
    EXPECT_EQ(e.edit->GetArrowState(), wcSliderButton::Pressed);
    EXPECT_EQ(e.edit->text(), "12");  // Ctrl+period types nothing
    // The popup's left edge follows the thumb: arrow left - percent - width / 2 + 8.
    const QRect arrow = e.edit->ArrowRect();
    EXPECT_EQ(popup->pos(), e.edit->mapToGlobal(QPoint(arrow.left() - 19 - arrow.width() / 2 + 8, arrow.bottom() + 1)));

    // Without the button held, moving does nothing.
    QTest::mouseMove(popup, QPoint(90, 8));
    EXPECT_EQ(popup->Value(), 12);
    EXPECT_TRUE(e.changed.empty());
    // With it: the right end gives 1 + 63 x 100 x 0.01 = 64, left of the track
    // the minimum, and each move reaches the owner and the text.
    const struct {
        int x, thumb, value;
    } drags[] = {{112, 100, 64}, {200, 100, 64}, {11, 0, 1}, {-30, 0, 1}, {62, 50, 32}, {45, 33, 21}};
    for (const auto& d : drags) {
        QMouseEvent move(QEvent::MouseMove, QPointF(d.x, 8), popup->mapToGlobal(QPointF(d.x, 8)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(popup, &move);
        EXPECT_EQ(popup->Thumb(), d.thumb) << d.x;
        EXPECT_EQ(popup->Value(), d.value) << d.x;
        ASSERT_FALSE(e.changed.empty());
        EXPECT_EQ(e.changed.back(), std::make_pair(d.value, kId));
        EXPECT_EQ(e.edit->text(), QString::number(d.value));
    }
    // Releasing the button closes it: the arrow is plain again and the owner
    // hears of it with the value.
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, QPoint(45, 8));
    QApplication::processEvents();
    EXPECT_EQ(e.edit->Popup(), nullptr);
    EXPECT_EQ(e.edit->GetArrowState(), wcSliderButton::Normal);
    ASSERT_EQ(e.closed.size(), 1u);
    EXPECT_EQ(e.closed[0], std::make_pair(21, kId));
    EXPECT_EQ(e.edit->Value(), 21);
}

TEST(SliderEdit, PopupKeys) {
    Edit e(1, 64, 63);
    e.edit->OpenPopup();
    CSliderPopup* popup = e.edit->Popup();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_EQ(popup->Value(), 64);
    EXPECT_EQ(popup->Thumb(), 101);
    // At the maximum Up changes nothing but still notifies.
    e.changed.clear();
    QTest::keyClick(popup, Qt::Key_Right);
    EXPECT_EQ(popup->Value(), 64);
    EXPECT_EQ(e.changed, (std::vector<std::pair<int, int>>{{64, kId}}));
    QTest::keyClick(popup, Qt::Key_Left);
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(popup->Value(), 62);
    EXPECT_EQ(e.edit->text(), "62");
    QTest::keyClick(popup, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(e.edit->Popup(), nullptr);
    EXPECT_EQ(e.closed.size(), 1u);
}

TEST(SliderEdit, OpeningBringsTheTextIntoTheRange) {
    Edit e(1, 64, 12);
    e.edit->setText("900");
    e.edit->OpenPopup();
    ASSERT_NE(e.edit->Popup(), nullptr);
    EXPECT_EQ(e.edit->text(), "64");
    EXPECT_EQ(e.edit->Popup()->Value(), 64);
    e.edit->Popup()->close();
    QApplication::processEvents();
    e.edit->setText("-4");
    e.edit->OpenPopup();
    EXPECT_EQ(e.edit->text(), "1");
    EXPECT_EQ(e.edit->Popup()->Thumb(), 1);
}

TEST(SliderEdit, ArrowPressOpensThePopupAndDisablingGreysIt) {
    Edit e(0, 100, 40);
    const QRect arrow = e.edit->ArrowRect();
    // The arrow sits at the right edge.
    EXPECT_GE(arrow.right(), e.edit->width() - 4);
    QTest::mousePress(e.edit, Qt::LeftButton, Qt::NoModifier, arrow.center());
    ASSERT_NE(e.edit->Popup(), nullptr);
    EXPECT_EQ(e.edit->Popup()->Thumb(), 40);
    e.edit->Popup()->close();
    QApplication::processEvents();
    // A press in the text opens nothing.
    QTest::mousePress(e.edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(e.edit->Popup(), nullptr);
    QTest::mouseRelease(e.edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    e.edit->setEnabled(false);
    EXPECT_EQ(e.edit->GetArrowState(), wcSliderButton::Disabled);
    e.edit->setEnabled(true);
    EXPECT_EQ(e.edit->GetArrowState(), wcSliderButton::Normal);
    // The arrow on the left side.
    wcSliderButton left;
    EXPECT_TRUE(left.CreateEdit(1, "5", QRect(10, 40, 80, 22), &e.dialog, 1105));
    EXPECT_LE(left.ArrowRect().left(), 3);
}

TEST(SliderEdit, BindsToTheDialogsEditOnce) {
    QDialog dialog;
    auto* placeholder = platform::PlaceControl(new QLineEdit("7", &dialog), 1106, 10, 10, 40, 12);
    const QRect where = placeholder->geometry();
    wcSliderButton edit;
    DDX_SliderButton(&dialog, 1106, edit, 0);
    EXPECT_EQ(platform::FindControl<QLineEdit>(&dialog, 1106), &edit);
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 1);
    EXPECT_EQ(edit.geometry(), where);
    EXPECT_EQ(edit.text(), "7");
    // A second exchange leaves it as it is.
    DDX_SliderButton(&dialog, 1106, edit, 1);
    EXPECT_EQ(edit.ArrowSide(), 0);
    // A template without the edit cannot be bound.
    wcSliderButton other;
    EXPECT_THROW(DDX_SliderButton(&dialog, 1999, other, 0), platform::NotSupported);
    EXPECT_FALSE(other.CreateEdit(0, "", QRect(), nullptr, 1));
}

}  // namespace
