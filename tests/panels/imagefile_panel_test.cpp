// The Image File panel through the real main window: a picture placed from
// a file (stretched or unscaled), panned by dragging in the preview, saved
// in a style and opened again; the preview of a stored entry; a file that
// cannot be loaded; and the record creation that New uses.
#include <sys/stat.h>

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "catalogue.h"
#include "imagefile.h"
#include "imagefilepanel.h"
#include "imagestore.h"
#include "panelhost.h"
#include "picture.h"
#include "picture_roundtrip.h"
#include "pictureopendialog.h"
#include "render.h"
#include "script.h"
#include "scriptlist.h"
#include "settings.h"
#include "shell_fixture.h"
#include "stylefiles.h"

namespace {

// Pixel (x, y) of the test pictures: blue and green the low bytes of x and y,
// red their high parts, so every pixel of a picture up to 4096 pixels differs.
uint32_t Colour(int x, int y) { return uint32_t(x & 255) | uint32_t(y & 255) << 8 | uint32_t((x >> 8) * 16 + (y >> 8)) << 16; }

class ImageFilePanelTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(Start());
        ASSERT_EQ(g_canvasWidth, 256);
        ASSERT_EQ(g_canvasHeight, 256);
        MakePicture("big.png", 1000, 800);
        MakePicture("small.png", 100, 80);
        std::ofstream(Path("broken.png")) << "no picture";
        panel = static_cast<CImageFileDlg*>(g_panels[size_t(FindCataloguePositionByName("Image File"))]);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        MyFileDialog::SetHook({});
        SetOpenStyleDialogHook({});
        SetSaveStyleDialogHook({});
        MainWindowTest::TearDown();
    }

    std::string Path(const char* name) const { return (files.path() + "/" + name).toStdString(); }
    void MakePicture(const char* name, int w, int h) {
        std::vector<uint8_t> p(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = Colour(x, y);
                std::memcpy(&p[(size_t(y) * w + x) * 4], &c, 4);
            }
        std::string error;
        ASSERT_TRUE(SaveImageFile(p.data(), w, h, Path(name), ImageFileType::Png, error)) << error;
    }

    void ChooseImageFile() {
        auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
        const auto items = tree->findItems("Image File", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tree->setCurrentItem(items.first());
        ASSERT_TRUE(panel->isVisible());
    }
    // The file button, with the dialog answered by name.
    void PickFile(const char* name) {
        MyFileDialog::SetHook([this, name](MyFileDialog&) { return QString::fromStdString(Path(name)); });
        panel->FileButton()->click();
    }
    EffectRecord& Entry() const { return *g_effectList[size_t(g_currentEffect)]; }
    uint32_t RecordPixel(int x, int y) const {
        uint32_t v;
        std::memcpy(&v, Entry().bytes() + kPictureHeadBytes + (size_t(y) * g_canvasWidth + x) * 4, 4);
        return v & 0xFFFFFF;
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, panel->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(panel, &e);
    }
    void Drag(QPoint from, QPoint to) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    QTemporaryDir files;
    CImageFileDlg* panel = nullptr;
};

TEST_F(ImageFilePanelTest, AddingMakesABlackRecordOfTheCanvasWithResizeDisabled) {
    ChooseImageFile();
    EXPECT_EQ(g_pendingEffect, 1);
    EXPECT_EQ(Entry().effectId, kImageFileId);
    EXPECT_EQ(Entry().size, 56 + 256 * 256 * 4);
    EXPECT_EQ(Entry()[kPicPixelOffset], 40);
    EXPECT_EQ(RecordPixel(128, 128), 0u);
    EXPECT_FALSE(panel->ResizeBox()->isEnabled());
    EXPECT_TRUE(panel->ResizeBox()->isChecked());
    EXPECT_EQ(panel->Preview().pixel(120, 120), qRgb(0, 0, 0));
}

TEST_F(ImageFilePanelTest, PlacesStretchesAndPansThePicture) {
    ChooseImageFile();
    // Resize is ticked by default: the whole file over the canvas.
    PickFile("big.png");
    EXPECT_TRUE(panel->ResizeBox()->isEnabled());
    EXPECT_EQ(RecordPixel(0, 0), Colour(0, 0));
    EXPECT_NE(RecordPixel(255, 255), Colour(255, 255));
    EXPECT_EQ(g_imageFolder, files.path().toStdString() + "/");
    // Dragging does nothing while stretched.
    Drag({100, 100}, {90, 100});
    EXPECT_EQ(panel->Pan(), QPoint(0, 0));

    // Unticked: the top-left 256 x 256 block at 1:1.
    panel->ResizeBox()->click();
    EXPECT_EQ(Entry()[8], 0);
    EXPECT_EQ(RecordPixel(0, 0), Colour(0, 0));
    EXPECT_EQ(RecordPixel(255, 255), Colour(255, 255));
    EXPECT_EQ(panel->Preview().pixel(1, 1) & 0xFFFFFF, Colour(1, 1));

    // The picture follows the mouse: 10 pixels left shows 10 pixels further right.
    Drag({100, 100}, {90, 100});
    EXPECT_EQ(panel->Pan(), QPoint(10, 0));
    EXPECT_EQ(RecordPixel(0, 0), Colour(10, 0));
    Drag({200, 200}, {50, 50});
    EXPECT_EQ(panel->Pan(), QPoint(160, 150));
    EXPECT_EQ(RecordPixel(3, 4), Colour(163, 154));
    // The pan stops at the picture's far edges.
    for (int i = 0; i < 8; ++i) Drag({260, 280}, {22, 43});
    EXPECT_EQ(panel->Pan(), QPoint(744, 544));
    EXPECT_EQ(RecordPixel(255, 255), Colour(999, 799));
    // A press outside the preview starts no drag.
    Drag({5, 5}, {200, 5});
    EXPECT_EQ(panel->Pan(), QPoint(744, 544));

    // Ticked again: stretched, and unticking starts from pan (0, 0).
    panel->ResizeBox()->click();
    EXPECT_EQ(RecordPixel(0, 0), Colour(0, 0));
    panel->ResizeBox()->click();
    EXPECT_EQ(panel->Pan(), QPoint(0, 0));
    EXPECT_EQ(RecordPixel(255, 255), Colour(255, 255));
}

TEST_F(ImageFilePanelTest, ASmallPictureSitsInTheMiddleAndDoesNotMove) {
    ChooseImageFile();
    PickFile("small.png");
    panel->ResizeBox()->click();
    EXPECT_EQ(RecordPixel(78, 88), Colour(0, 0));
    EXPECT_EQ(RecordPixel(177, 167), Colour(99, 79));
    EXPECT_EQ(RecordPixel(77, 88), 0u);
    EXPECT_EQ(RecordPixel(178, 167), 0u);
    EXPECT_EQ(RecordPixel(78, 87), 0u);
    // The preview shows it 1:1 in its middle: (242 - 100) / 2 = 71, (242 - 80) / 2 = 81.
    EXPECT_EQ(panel->Preview().pixel(71, 81) & 0xFFFFFF, Colour(0, 0));
    EXPECT_EQ(panel->Preview().pixel(70, 81) & 0xFFFFFF, 0u);
    Drag({100, 100}, {60, 70});
    EXPECT_EQ(panel->Pan(), QPoint(0, 0));
    EXPECT_EQ(RecordPixel(78, 88), Colour(0, 0));
}

TEST_F(ImageFilePanelTest, AFileThatCannotBeLoadedLeavesTheRecordAndSaysSo) {
    ChooseImageFile();
    PickFile("small.png");
    const std::vector<uint8_t> before(Entry().bytes(), Entry().bytes() + Entry().size);
    calls.clear();
    PickFile("broken.png");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_TRUE(calls[0].text.contains("broken.png"));
    EXPECT_EQ(std::vector<uint8_t>(Entry().bytes(), Entry().bytes() + Entry().size), before);
    // The message says "Unable to load" once, whoever found the fault; a pipe
    // under a picture's name is never opened.
    ASSERT_EQ(::mkfifo(Path("pipe.png").c_str(), 0600), 0);
    std::ofstream(Path("broken.gif")) << "no picture";
    for (const char* name : {"broken.png", "broken.gif", "pipe.png"}) {
        calls.clear();
        PickFile(name);
        ASSERT_EQ(calls.size(), 1u) << name;
        EXPECT_TRUE(calls[0].text.contains(name)) << calls[0].text.toStdString();
        EXPECT_LE(calls[0].text.count("Unable to load"), 1) << calls[0].text.toStdString();
    }
    EXPECT_EQ(calls[0].text.toStdString(), "Unable to load " + Path("pipe.png") + ".\nIt is not a regular file.");
    EXPECT_EQ(std::vector<uint8_t>(Entry().bytes(), Entry().bytes() + Entry().size), before);
    // Browsing a file and cancelling changes nothing either.
    MyFileDialog::SetHook([this](MyFileDialog& d) {
        d.OnSelectionChanged(QString::fromStdString(Path("big.png")));
        return QString();
    });
    panel->FileButton()->click();
    EXPECT_EQ(std::vector<uint8_t>(Entry().bytes(), Entry().bytes() + Entry().size), before);
    EXPECT_EQ(g_pickedImageWidth, 100);
}

TEST_F(ImageFilePanelTest, APannedPictureSurvivesSaveAndOpen) {
    ChooseImageFile();
    PickFile("big.png");
    panel->ResizeBox()->click();
    Drag({150, 150}, {100, 120});
    ASSERT_EQ(panel->Pan(), QPoint(50, 30));
    Control<QPushButton>(ctl::Add)->click();
    ASSERT_NE(SaveAndOpenPictureStyle(*dialog, files.path() + "/placed.vef"), nullptr);
    g_currentEffect = 0;
    EXPECT_EQ(RecordPixel(0, 0), Colour(50, 30));

    // Showing the stored entry: the preview from the record, Resize disabled.
    g_scriptList->setCurrentRow(0);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->ResizeBox()->isEnabled());
    EXPECT_FALSE(panel->ResizeBox()->isChecked());
    EXPECT_EQ(panel->Preview().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(panel->Preview().pixel(1, 1) & 0xFFFFFF, RecordPixel(1, 1));
}

TEST_F(ImageFilePanelTest, PreviewOfAWideCanvasIsCentredVertically) {
    ASSERT_FALSE(AllocImageStore(512, 256));
    // One entry holding a grey picture of the canvas.
    EffectRecord* r = AllocRecord(56 + size_t(g_imageBytes));
    std::memcpy(r, panel->DefaultRecord(), 56);
    r->size = 56 + g_imageBytes;
    std::memset(r->bytes() + 56, 0x80, size_t(g_imageBytes));
    g_effectList.push_back(r);
    g_effectCount = 1;
    g_currentEffect = 0;
    ShowEffectPanel("Image File");
    const QImage& preview = panel->Preview();
    EXPECT_EQ(preview.pixel(120, 59), qRgb(0, 0, 0));
    EXPECT_EQ(preview.pixel(120, 60), qRgb(128, 128, 128));
    EXPECT_EQ(preview.pixel(1, 181), qRgb(128, 128, 128));
    EXPECT_EQ(preview.pixel(240, 120), qRgb(128, 128, 128));
    EXPECT_EQ(preview.pixel(120, 182), qRgb(0, 0, 0));
}

TEST_F(ImageFilePanelTest, NewMakesTheFirstEntryFromAPicture) {
    std::vector<uint8_t> picture(64 * 32 * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7);
    g_addingEffect = 1;
    g_effectCount = 0;
    g_currentEffect = 0;
    ASSERT_TRUE(panel->CreateImageFileRecordFrom(picture.data(), 64, 32));
    g_addingEffect = 0;
    g_effectCount = 1;
    ASSERT_EQ(g_effectList.size(), 1u);
    const EffectRecord& r = *g_effectList[0];
    EXPECT_EQ(r.effectId, kImageFileId);
    EXPECT_EQ(r.size, 56 + 256 * 256 * 4);
    // Enlarged 4 x 8 times: canvas pixel (4k, 8m) is picture pixel (k, m).
    for (int c = 0; c < 3; ++c) EXPECT_EQ(r.bytes()[56 + (8 * 256 + 4) * 4 + c], picture[(64 + 1) * 4 + c]);
}

}  // namespace
namespace {

// The "Controls:" group's frame runs above the file row, as in a template:
// between the file button and the Resize box, across the rows of the label,
// the button and the box, there is nothing but the panel's face.
TEST_F(ImageFilePanelTest, TheControlsFrameRunsAboveTheFileRow) {
    ChooseImageFile();
    const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect button = panel->FileButton()->geometry(), resize = panel->ResizeBox()->geometry();
    QRect label;
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == "Image File:") label = l->geometry();
    ASSERT_TRUE(label.isValid());
    const int top = std::min({label.top(), button.top(), resize.top()});
    const int bottom = std::max({label.bottom(), button.bottom(), resize.bottom()});
    const QRgb face = shot.pixel(button.right() + 4, top);
    EXPECT_EQ(face, panel->palette().color(QPalette::Window).rgb());
    for (int y = top; y <= bottom; ++y)
        for (int x = button.right() + 2; x < resize.left() - 1; ++x) ASSERT_EQ(shot.pixel(x, y), face) << x << "," << y;
    // The frame is there, above the row.
    bool line = false;
    for (int y = 0; y < top; ++y) line = line || shot.pixel(button.right() + 4, y) != face;
    EXPECT_TRUE(line);
}

}  // namespace
