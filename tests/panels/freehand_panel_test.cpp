// The Freehand Layer panel through the real main window: adding the entry
// makes its record; strokes paint the record and re-render; Undo and Redo
// through the main window's commands; the dropper and the Type tool; the
// picture kept through Save and Open; hiding removes the undo file.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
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

class FreehandPanelTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        FreehandUndoRing::SetFolderForTests(files.path());
        ASSERT_TRUE(Start());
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

TEST_F(FreehandPanelTest, AddingMakesTheRecordAndStrokesPaintUndoAndRedo) {
    ChooseFreehand();
    EXPECT_EQ(g_freehandShown, 1);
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
    EXPECT_EQ(g_freehandShown, 0);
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

}  // namespace
