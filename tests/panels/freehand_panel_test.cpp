// The Freehand Layer panel through the real main window: adding the entry
// makes its record; strokes paint the record and re-render; Undo and Redo
// through the main window's commands; the dropper and the Type tool; the
// picture kept through Save and Open; hiding removes the undo file; each
// tool bar button's picture. With the main window run modally, as the program runs it, and driven through its
// window: Snap to Grid from its button and from the settings, every tool
// button shown under every style, Ctrl+Z and Ctrl+Y typed into the panel's
// edits, and the zoom bar's steps.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "colorpicker.h"
#include "fontdlg.h"
#include "freehandpanel.h"
#include "imagestore.h"
#include "options.h"
#include "panelhost.h"
#include "picture.h"
#include "picture_roundtrip.h"
#include "render.h"
#include "script.h"
#include "scriptlist.h"
#include "shell_fixture.h"
#include "stylefiles.h"

namespace {

class FreehandFixture : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        FreehandUndoRing::SetFolderForTests(files.path());
    }
    // After the main window's start: the canvas and the panel.
    void FindPanel() {
        ASSERT_EQ(g_canvasWidth, 256);
        panel = static_cast<CFreehandLayerDlg*>(g_panels[size_t(FindCataloguePositionByName("Freehand Layer"))]);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        MyFontDlg::SetHook({});
        SetOpenStyleDialogHook({});
        SetSaveStyleDialogHook({});
        MainWindowTest::TearDown();
        FreehandUndoRing::SetFolderForTests({});
    }
    void ChooseFreehand() {
        auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
        const auto items = tree->findItems("Freehand Layer", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tree->setCurrentItem(items.first());
        ASSERT_TRUE(panel->isVisible());
    }
    EffectRecord& Entry() const { return *g_effectList[size_t(g_currentEffect)]; }
    uint32_t RecordPixel(int x, int y) const {
        uint32_t v;
        std::memcpy(&v, Entry().bytes() + kPictureHeadBytes + (size_t(y) * g_canvasWidth + x) * 4, 4);
        return v;
    }
    std::vector<uint8_t> Picture() const {
        const uint8_t* p = Entry().bytes() + kPictureHeadBytes;
        return {p, p + g_imageBytes};
    }
    // The panel point over canvas point (x, y) at zoom 1 of a 256 canvas.
    static QPoint At(int x, int y) { return {14 + x, 7 + y}; }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, at, panel->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(panel, &e);
    }
    void Stroke(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, from, button, button);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, button);
        Mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    bool Enabled(int command) const { return panel->Action(command)->isEnabled(); }

    QTemporaryDir files;
    CFreehandLayerDlg* panel = nullptr;
};

class FreehandPanelTest : public FreehandFixture {
protected:
    void SetUp() override {
        FreehandFixture::SetUp();
        ASSERT_TRUE(Start());
        FindPanel();
    }
};

// The main window run as the program runs it: modal, the test inside its
// loop, input given to its window as the window system gives it.
class FreehandEditorTest : public FreehandFixture {
protected:
    // Runs body in the main window's modal loop; the window then takes its
    // exit path.
    void Run(const std::function<void()>& body) {
        EXPECT_TRUE(RunModal([&] {
            FindPanel();
            if (!HasFatalFailure()) body();
        }));
    }
    QWindow* Window() const { return dialog->windowHandle(); }
    QPoint InWindow(const QWidget* w, QPoint at) const { return w->mapTo(dialog.get(), at); }
    void Click(const QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Window(), button, Qt::NoModifier, InWindow(w, at));
    }
    void Click(const QWidget* w) { Click(w, w->rect().center()); }
    void Hover(const QWidget* w, QPoint at) { QTest::mouseMove(Window(), InWindow(w, at)); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Window(), Qt::Key(key), mods); }
    void Type(const QString& text) {
        for (QChar c : text) QTest::keyClick(Window(), c.toLatin1());
    }
    // Freehand Layer clicked in the effects tree.
    void ClickFreehand() {
        auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
        const auto items = tree->findItems("Freehand Layer", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tree->scrollToItem(items.first());
        Click(tree->viewport(), tree->visualItemRect(items.first()).center());
        ASSERT_TRUE(panel->isVisible());
        ASSERT_EQ(g_freehandShown, panel);
    }
    QToolButton* Button(int command) const {
        for (auto* bar : panel->findChildren<QToolBar*>())
            if (bar->actions().contains(panel->Action(command)))
                return qobject_cast<QToolButton*>(bar->widgetForAction(panel->Action(command)));
        return nullptr;
    }
    // Tools > Options, changed, then OK.
    void Options(const std::function<void(COptionsDlg&)>& change) {
        OnNextModal([=](QWidget* modal) {
            auto* d = qobject_cast<COptionsDlg*>(modal);
            ASSERT_NE(d, nullptr);
            change(*d);
            platform::FindControl<QPushButton>(d, platform::kIdOk)->click();
        }, dialog.get());
        dialog->OnCommand(cmd::Options);
    }
    std::string Status() const { return dialog->StatusText().toStdString(); }
};

TEST_F(FreehandPanelTest, AddingMakesTheRecordAndStrokesPaintUndoAndRedo) {
    ChooseFreehand();
    EXPECT_EQ(g_freehandShown, panel);
    EXPECT_EQ(Entry().effectId, kFreehandLayerId);
    ASSERT_EQ(Entry().size, 56 + 256 * 256 * 4);
    const auto& head = *reinterpret_cast<const FreehandLayerRecord*>(&Entry());
    EXPECT_EQ(head.foreground, 0xFFFFFF);
    EXPECT_EQ(head.brushSize, 1);
    EXPECT_EQ(head.brushHardness, 50);
    EXPECT_EQ(panel->Tool(), FreehandTool::Pencil);
    EXPECT_FALSE(Enabled(fhcmd::Undo));
    EXPECT_FALSE(Enabled(fhcmd::Redo));
    ASSERT_FALSE(panel->Ring().Path().isEmpty());

    // A pencil stroke: single white pixels along it, rendered at once.
    Stroke(At(10, 10), At(20, 10));
    EXPECT_EQ(RecordPixel(10, 10), 0x00FFFFFFu);
    EXPECT_EQ(RecordPixel(20, 10), 0x00FFFFFFu);
    EXPECT_EQ(RecordPixel(10, 11), 0u);
    EXPECT_EQ(PixelAt(g_image, 15, 10)[0], 255);
    EXPECT_TRUE(Enabled(fhcmd::Undo));
    const std::vector<uint8_t> first = Picture();

    // A filled rectangle with the right button: the background colour.
    panel->SelectTool(FreehandTool::FilledRectangle);
    Stroke(At(5, 5), At(30, 12), Qt::RightButton);
    EXPECT_EQ(RecordPixel(15, 10), 0u);
    EXPECT_EQ(RecordPixel(20, 10), 0u);
    EXPECT_NE(Picture(), first);

    // Undo and Redo through the main window's commands (Ctrl+Z, Ctrl+Y).
    dialog->OnCommand(cmd::Undo);
    EXPECT_EQ(Picture(), first);
    EXPECT_TRUE(Enabled(fhcmd::Redo));
    dialog->OnCommand(cmd::Undo);
    EXPECT_EQ(RecordPixel(15, 10), 0u);
    EXPECT_EQ(PixelAt(g_image, 15, 10)[0], 0);
    EXPECT_FALSE(Enabled(fhcmd::Undo));
    dialog->OnCommand(cmd::Redo);
    EXPECT_EQ(Picture(), first);
    // Minimising and restoring the window keeps the history.
    dialog->showMinimized();
    dialog->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(Enabled(fhcmd::Undo));
    EXPECT_TRUE(Enabled(fhcmd::Redo));
    // A new stroke drops the redo state.
    panel->SelectTool(FreehandTool::Line);
    Stroke(At(0, 50), At(100, 50));
    EXPECT_FALSE(Enabled(fhcmd::Redo));
    EXPECT_EQ(RecordPixel(100, 50), 0x00FFFFFFu);

    // Hidden: the file goes, the main window's Undo does nothing.
    const QString ring = panel->Ring().Path();
    EXPECT_TRUE(QFileInfo::exists(ring));
    ShowEffectPanel("Blank");
    EXPECT_EQ(g_freehandShown, nullptr);
    EXPECT_FALSE(QFileInfo::exists(ring));
    dialog->OnCommand(cmd::Undo);
}

TEST_F(FreehandPanelTest, DropperTypeToolAndPressesOutsideThePicture) {
    ChooseFreehand();
    Stroke(At(40, 40), At(41, 40));
    // The dropper over a white pixel with the right button: background white.
    panel->SelectTool(FreehandTool::Dropper);
    Stroke(At(40, 40), At(40, 40), Qt::RightButton);
    EXPECT_EQ(panel->Head().background, 0xFFFFFF);
    EXPECT_EQ(panel->findChild<CCJColorPicker*>("id1098")->GetColor(), 0xFFFFFFu);

    // The Type tool opens the font dialog; its text is painted at the press,
    // byte 3 untouched.
    MyFontDlg::SetHook([](MyFontDlg&) { return platform::kIdOk; });
    panel->Action(fhcmd::Type)->trigger();
    EXPECT_EQ(panel->Tool(), FreehandTool::Type);
    const std::vector<uint8_t> before = Picture();
    Stroke(At(100, 100), At(100, 100));
    const std::vector<uint8_t> after = Picture();
    int changed = 0;
    for (size_t i = 0; i < after.size(); i += 4) {
        changed += std::memcmp(&after[i], &before[i], 3) != 0;
        EXPECT_EQ(after[i + 3], before[i + 3]);
    }
    EXPECT_GT(changed, 5);
    EXPECT_EQ(g_typeText, "Text");

    // Presses on the frame or outside the view paint nothing.
    const std::vector<uint8_t> now = Picture();
    panel->SelectTool(FreehandTool::FloodFill);
    Stroke(QPoint(13, 6), QPoint(13, 6));
    Stroke(QPoint(280, 100), QPoint(280, 100));
    EXPECT_EQ(Picture(), now);
    // The flood fill over the black area makes it white but for the strokes.
    Stroke(At(200, 200), At(200, 200));
    EXPECT_EQ(RecordPixel(255, 255), 0x00FFFFFFu);
    EXPECT_EQ(RecordPixel(0, 0), 0x00FFFFFFu);
}

TEST_F(FreehandPanelTest, ThePictureSurvivesSaveAndOpen) {
    ChooseFreehand();
    panel->SelectTool(FreehandTool::FilledEllipse);
    Stroke(At(128, 128), At(160, 140));
    panel->SelectTool(FreehandTool::Ellipse);
    Stroke(At(60, 60), At(70, 90));
    Control<QPushButton>(ctl::Add)->click();
    const EffectRecord* opened = SaveAndOpenPictureStyle(*dialog, files.path() + "/painted.vef");
    ASSERT_NE(opened, nullptr);

    // Showing the stored entry: the layer from the record, a new ring.
    g_scriptList->setCurrentRow(0);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(std::memcmp(g_layerDibBits, opened->bytes() + 56, size_t(g_imageBytes)), 0);
    EXPECT_FALSE(Enabled(fhcmd::Undo));
    // The view shows the picture at 1:1.
    EXPECT_EQ(panel->ViewImage().pixel(1 + 140, 1 + 128) & 0xFFFFFF, 0xFFFFFFu);
    panel->SetZoom(4);
    EXPECT_EQ(panel->Zoom(), 4);
}

// Every tool bar button shows the picture of its command in its bar's
// bitmap, a strip of 16-pixel pictures in the order the art generator draws.
TEST_F(FreehandPanelTest, EveryToolBarButtonShowsItsCommandsPicture) {
    const struct {
        const char* bitmap;
        std::vector<int> commands;  // picture i is the command's
    } bars[] = {
        {":/images/bitmap258.png",
         {fhcmd::Move, fhcmd::Pencil, fhcmd::Eraser, fhcmd::Line, fhcmd::Ellipse, fhcmd::FilledEllipse, fhcmd::Rectangle,
          fhcmd::FilledRectangle, fhcmd::Type, fhcmd::FloodFill, fhcmd::Dropper}},
        {":/images/bitmap278.png", {fhcmd::Undo, fhcmd::Redo, fhcmd::Grid, fhcmd::Snap}},
    };
    for (const auto& bar : bars) {
        const QImage strip = QImage(bar.bitmap).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(strip.size(), QSize(16 * int(bar.commands.size()), 16)) << bar.bitmap;
        for (size_t i = 0; i < bar.commands.size(); ++i) {
            QAction* action = panel->Action(bar.commands[i]);
            ASSERT_NE(action, nullptr) << bar.commands[i];
            const QImage shown = action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(shown, strip.copy(int(i) * 16, 0, 16, 16)) << bar.commands[i];
        }
    }
}

// OK in the Options dialog redraws the shown editor's grid at the new
// spacings; after Cancel the view keeps the spacings it has.
TEST_F(FreehandPanelTest, OptionsOkRedrawsTheGrid) {
    ChooseFreehand();
    const auto options = [this](const char* x, const char* y, bool ok) {
        OnNextModal([=](QWidget* modal) {
            auto* d = qobject_cast<COptionsDlg*>(modal);
            ASSERT_NE(d, nullptr);
            for (auto [id, text] : {std::pair{1133, x}, std::pair{1134, y}}) {
                d->Edit(id)->selectAll();
                QTest::keyClicks(d->Edit(id), text);
            }
            if (ok) platform::FindControl<QPushButton>(d, platform::kIdOk)->click();
            else QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog->OnCommand(cmd::Options);
    };
    options("9", "5", true);
    EXPECT_EQ(panel->View().gridX, 9);
    EXPECT_EQ(panel->View().gridY, 5);
    options("24", "24", false);
    EXPECT_EQ(panel->View().gridX, 9);
}

// Snap to Grid pressed in the tool bar moves the status and the pencil to
// the nearest grid point; released, they follow the mouse again. Pressed by
// the settings, it snaps from the panel's show.
TEST_F(FreehandEditorTest, SnapToGridFromItsButtonAndFromTheSettings) {
    Run([this] {
        ClickFreehand();
        ASSERT_EQ(g_config.gridSpacingX, 16);
        QToolButton* snap = Button(fhcmd::Snap);
        ASSERT_NE(snap, nullptr);
        EXPECT_FALSE(snap->isChecked());
        Hover(panel, At(7, 9));
        EXPECT_EQ(Status(), "(7, 9)");

        Click(snap);
        EXPECT_TRUE(snap->isChecked());
        EXPECT_EQ(g_config.snapToGrid, 0);  // the button does not write the settings
        const struct {
            QPoint mouse;
            const char* shown;
        } points[] = {{{7, 9}, "(0, 16)"}, {{8, 24}, "(16, 32)"}, {{250, 3}, "(256, 0)"}};
        for (const auto& p : points) {
            Hover(panel, At(p.mouse.x(), p.mouse.y()));
            EXPECT_EQ(Status(), p.shown) << p.mouse.x();
        }
        // A pencil click paints the grid point, not the point under the mouse.
        Click(panel, At(7, 9));
        EXPECT_EQ(RecordPixel(0, 16), 0x00FFFFFFu);
        EXPECT_EQ(RecordPixel(7, 9), 0u);

        Click(snap);
        EXPECT_FALSE(snap->isChecked());
        Hover(panel, At(7, 9));
        EXPECT_EQ(Status(), "(7, 9)");
        Click(panel, At(7, 9));
        EXPECT_EQ(RecordPixel(7, 9), 0x00FFFFFFu);

        // Snap to Grid set in the Options: the next show snaps.
        Options([](COptionsDlg& d) { platform::FindControl<QCheckBox>(&d, 1132)->click(); });
        ASSERT_EQ(g_config.snapToGrid, 1);
        Click(Control<QPushButton>(ctl::Add));
        Click(g_scriptList->viewport(), g_scriptList->visualItemRect(g_scriptList->item(0)).center());
        ASSERT_TRUE(panel->isVisible());
        EXPECT_TRUE(Button(fhcmd::Snap)->isChecked());
        Hover(panel, At(9, 7));
        EXPECT_EQ(Status(), "(16, 0)");
        Click(panel, At(9, 7));
        EXPECT_EQ(RecordPixel(16, 0), 0x00FFFFFFu);
        EXPECT_EQ(RecordPixel(9, 7), 0u);
    });
}

// Every button of both tool bars is shown inside its bar, none in the
// overflow, under every style Qt offers here.
TEST_F(FreehandEditorTest, EveryToolButtonIsShownUnderEveryStyle) {
    const QString before = QApplication::style()->name();
    const QStringList styles = QStyleFactory::keys();
    ASSERT_FALSE(styles.isEmpty());
    for (const QString& style : styles) {
        QApplication::setStyle(style);
        Run([&] {
            ClickFreehand();
            const auto bars = panel->findChildren<QToolBar*>();
            ASSERT_EQ(bars.size(), 2);
            int buttons = 0;
            for (QToolBar* bar : bars) {
                EXPECT_TRUE(panel->rect().contains(bar->geometry())) << style.toStdString();
                for (QAction* a : bar->actions()) {
                    QWidget* b = bar->widgetForAction(a);
                    ASSERT_NE(b, nullptr);
                    EXPECT_TRUE(b->isVisible()) << style.toStdString() << " " << a->toolTip().toStdString();
                    EXPECT_TRUE(bar->rect().contains(b->geometry()))
                        << style.toStdString() << " " << a->toolTip().toStdString();
                    ++buttons;
                }
                if (auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button")) {
                    EXPECT_FALSE(more->isVisible()) << style.toStdString();
                }
            }
            EXPECT_EQ(buttons, 15);
            // The last tools work from their buttons.
            Click(Button(fhcmd::FloodFill));
            EXPECT_EQ(panel->Tool(), FreehandTool::FloodFill);
            Click(Button(fhcmd::Dropper));
            EXPECT_EQ(panel->Tool(), FreehandTool::Dropper);
        });
        dialog.reset();
    }
    QApplication::setStyle(before);
}

// Ctrl+Z and Ctrl+Y typed while one of the panel's edits has the focus undo
// and redo the stroke; the edit keeps its text.
TEST_F(FreehandEditorTest, CtrlZAndCtrlYInThePanelsEditsUndoAndRedoTheStroke) {
    Run([this] {
        ClickFreehand();
        Click(panel, At(10, 10));
        const std::vector<uint8_t> painted = Picture();
        ASSERT_EQ(RecordPixel(10, 10), 0x00FFFFFFu);
        const struct {
            int id;
            const char* typed;
        } edits[] = {{1104, "3"}, {1056, "200"}, {1105, "70"}};
        for (const auto& e : edits) {
            auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("id%1").arg(e.id));
            ASSERT_NE(edit, nullptr);
            Click(edit, QPoint(6, edit->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), edit) << e.id;
            Key(Qt::Key_Home);
            Key(Qt::Key_End, Qt::ShiftModifier);
            Type(e.typed);
            ASSERT_EQ(edit->text().toStdString(), e.typed);

            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(RecordPixel(10, 10), 0u) << e.id;
            EXPECT_FALSE(panel->Action(fhcmd::Undo)->isEnabled());
            EXPECT_TRUE(panel->Action(fhcmd::Redo)->isEnabled());
            EXPECT_EQ(edit->text().toStdString(), e.typed);
            // A second Ctrl+Z has nothing to undo and leaves the text too.
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(edit->text().toStdString(), e.typed);

            Key(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(Picture(), painted) << e.id;
            EXPECT_TRUE(panel->Action(fhcmd::Undo)->isEnabled());
            EXPECT_EQ(edit->text().toStdString(), e.typed);
        }
        EXPECT_EQ(panel->Head().brushSize, 3);
        EXPECT_EQ(panel->Head().composite.transparency, 200);
    });
}

// The zoom bar's arrows move the zoom by the settings' slider step.
TEST_F(FreehandEditorTest, TheZoomBarStepsBySliderStep) {
    Run([this] {
        Options([](COptionsDlg& d) {
            d.Edit(1080)->selectAll();
            QTest::keyClicks(d.Edit(1080), "5");
        });
        ASSERT_EQ(g_config.sliderStep, 5);
        ClickFreehand();
        auto* bar = panel->findChild<QScrollBar*>("id1085");
        auto* text = panel->findChild<QLabel*>("id1080");
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(text, nullptr);
        const QPoint right(bar->width() - 3, bar->height() / 2), left(2, bar->height() / 2);
        const struct {
            QPoint at;
            int zoom;
        } clicks[] = {{right, 6}, {right, 11}, {left, 6}, {left, 1}, {left, 1}};
        for (const auto& c : clicks) {
            Click(bar, c.at);
            EXPECT_EQ(panel->Zoom(), c.zoom);
            EXPECT_EQ(bar->value(), c.zoom);
            EXPECT_EQ(text->text().toStdString(), std::to_string(c.zoom) + ":1");
        }
    });
}

}  // namespace
