// The picture open dialog: the thumbnail's geometry and pixels, the preview
// fields on every selection change, and which picture reaches g_pickedImage
// when the dialog ends.
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "imagefile.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "messagebox.h"
#include "pictureopendialog.h"

namespace {

TEST(Thumbnail, GeometryTable) {
    const struct {
        int w, h;
        ThumbnailRect r;
    } rows[] = {
        {640, 480, {19, 14, 82, 61}}, {100, 100, {19, 4, 82, 82}}, {480, 640, {29, 4, 61, 82}},
        {3, 3, {19, 4, 81, 81}},      {1, 1, {19, 4, 82, 82}},     {1000, 1, {19, 45, 82, 0}},
        {256, 64, {19, 35, 82, 20}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << " x " << row.h);
        const ThumbnailRect r = ThumbnailGeometry(row.w, row.h);
        EXPECT_EQ(r.x, row.r.x);
        EXPECT_EQ(r.y, row.r.y);
        EXPECT_EQ(r.width, row.r.width);
        EXPECT_EQ(r.height, row.r.height);
    }
}

std::vector<uint8_t> Solid(int w, int h, uint32_t bgr) {
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (size_t i = 0; i < p.size(); i += 4) p[i] = uint8_t(bgr), p[i + 1] = uint8_t(bgr >> 8), p[i + 2] = uint8_t(bgr >> 16);
    return p;
}

TEST(Thumbnail, WhiteBackgroundPictureAndBlackFrame) {
    const std::vector<uint8_t> red = Solid(640, 480, 0xFF0000);
    const QImage t = RenderThumbnail(red.data(), 640, 480);
    ASSERT_EQ(t.size(), QSize(120, 90));
    EXPECT_EQ(t.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(t.pixel(119, 89), qRgb(0, 0, 0));
    EXPECT_EQ(t.pixel(60, 0), qRgb(0, 0, 0));
    EXPECT_EQ(t.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(t.pixel(18, 45), qRgb(255, 255, 255));
    EXPECT_EQ(t.pixel(19, 14), qRgb(255, 0, 0));
    EXPECT_EQ(t.pixel(19 + 81, 14 + 60), qRgb(255, 0, 0));
    EXPECT_EQ(t.pixel(19 + 82, 14 + 61), qRgb(255, 255, 255));
}

class ImageDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::string error;
        const auto red = Solid(640, 480, 0xFF0000);
        ASSERT_TRUE(SaveImageFile(red.data(), 640, 480, Path("red.png"), ImageFileType::Png, error)) << error;
        const auto blue = Solid(30, 20, 0x0000FF);
        ASSERT_TRUE(SaveImageFile(blue.data(), 30, 20, Path("blue.gif"), ImageFileType::Gif, error)) << error;
        std::ofstream(Path("broken.png")) << "not a picture";
    }
    void TearDown() override {
        MyFileDialog::SetHook({});
        SetMemoryBudget(0);
    }

    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    QString QPath(const char* name) const { return dir.path() + "/" + name; }

    static MyFileDialog* NewDialog() {
        return new MyFileDialog(true, "", "", ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames,
                                "All Formats|*.png;*.gif|CompuServe GIF (*.GIF)|*.gif||");
    }

    // Runs a dialog whose user selects the files of `browse` in turn and then
    // ends it with `choose` (empty: Cancel).
    int Run(std::vector<const char*> browse, const char* choose, MyFileDialog** out = nullptr) {
        MyFileDialog::SetHook([&](MyFileDialog& d) {
            for (const char* f : browse) d.OnSelectionChanged(QPath(f));
            return choose ? QPath(choose) : QString();
        });
        dialog.reset(NewDialog());
        if (out) *out = dialog.get();
        return dialog->DoModal();
    }

    QTemporaryDir dir;
    std::unique_ptr<MyFileDialog> dialog;
};

TEST_F(ImageDialogTest, SelectionFillsThePreview) {
    std::unique_ptr<MyFileDialog> d(NewDialog());
    EXPECT_TRUE(d->ShowPreviewBox()->isChecked());
    EXPECT_EQ(d->ShowPreviewBox()->text(), "Show Preview");
    d->OnSelectionChanged(QPath("red.png"));
    EXPECT_EQ(g_previewReady, 1);
    EXPECT_EQ(d->Field(1047)->text(), "640");
    EXPECT_EQ(d->Field(1048)->text(), "480");
    EXPECT_EQ(d->Field(1061)->text(), QString::number(QFileInfo(QPath("red.png")).size()));
    const QImage shown = d->Thumbnail()->grab().toImage();
    EXPECT_EQ(shown.pixel(60, 45), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(5, 45), qRgb(255, 255, 255));
    // Unticked, the thumbnail is not drawn.
    d->ShowPreviewBox()->click();
    EXPECT_NE(d->Thumbnail()->grab().toImage().pixel(60, 45), qRgb(255, 0, 0));
    d->ShowPreviewBox()->click();

    d->OnSelectionChanged(QPath("blue.gif"));
    EXPECT_EQ(d->Field(1047)->text(), "30");
    EXPECT_EQ(d->Preview().pixels[0], 255);  // blue, through the program's GIF reader

    d->OnSelectionChanged(QPath("broken.png"));
    EXPECT_EQ(g_previewReady, 0);
    for (int id : {1047, 1048, 1061}) EXPECT_TRUE(d->Field(id)->text().isEmpty());
    EXPECT_NE(d->Thumbnail()->grab().toImage().pixel(60, 45), qRgb(0, 0, 255));
    d->OnSelectionChanged(dir.path());  // a folder is no picture
    EXPECT_EQ(g_previewReady, 0);
}

TEST_F(ImageDialogTest, SizesBeyondFourGigabytesAreShownWhole) {
    const std::string big = Path("big.gif");
    {
        std::ifstream in(Path("blue.gif"), std::ios::binary);
        std::ofstream(big, std::ios::binary) << in.rdbuf();
    }
    ASSERT_EQ(::truncate(big.c_str(), 5368709120LL), 0);  // sparse: the GIF ends long before
    std::unique_ptr<MyFileDialog> d(NewDialog());
    d->OnSelectionChanged(QString::fromStdString(big));
    EXPECT_EQ(d->Field(1061)->text(), "5368709120");
}

TEST_F(ImageDialogTest, OnlyTheChosenFilesPictureIsPicked) {
    MyFileDialog* d = nullptr;
    // Browsing and then cancelling picks nothing.
    const uint8_t* before = g_pickedImage;
    EXPECT_EQ(Run({"red.png"}, nullptr, &d), platform::kIdCancel);
    EXPECT_EQ(g_pickedImage, before);

    // The browsed file chosen: its picture.
    EXPECT_EQ(Run({"blue.gif", "red.png"}, "red.png", &d), platform::kIdOk);
    EXPECT_TRUE(d->PictureChosen());
    ASSERT_NE(g_pickedImage, nullptr);
    EXPECT_EQ(g_pickedImageWidth, 640);
    EXPECT_EQ(g_pickedImageHeight, 480);
    EXPECT_EQ(g_pickedImage[2], 255);

    // A typed name is loaded when the dialog ends.
    EXPECT_EQ(Run({"red.png"}, "blue.gif", &d), platform::kIdOk);
    EXPECT_TRUE(d->PictureChosen());
    EXPECT_EQ(g_pickedImageWidth, 30);
    EXPECT_EQ(g_pickedImage[0], 255);

    // A chosen file that cannot be loaded leaves the earlier picture and says so.
    const uint8_t* blue = g_pickedImage;
    EXPECT_EQ(Run({"red.png", "broken.png"}, "broken.png", &d), platform::kIdOk);
    EXPECT_FALSE(d->PictureChosen());
    EXPECT_FALSE(d->LoadError().empty());
    EXPECT_EQ(g_pickedImage, blue);
    EXPECT_EQ(g_pickedImageWidth, 30);
    EXPECT_EQ(Run({"red.png"}, "missing.png", &d), platform::kIdOk);
    EXPECT_FALSE(d->PictureChosen());
    EXPECT_EQ(g_pickedImageWidth, 30);
}

// A small IFF: a BMHD per size (planes 8, uncompressed), then a BODY of
// `body` zero bytes.
std::vector<char> Iff(std::vector<std::pair<int, int>> sizes, size_t body) {
    std::vector<char> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M'};
    const auto be = [&f](uint32_t v, int bytes) {
        while (bytes--) f.push_back(char(v >> (8 * bytes)));
    };
    for (auto [w, h] : sizes) {
        f.insert(f.end(), {'B', 'M', 'H', 'D'});
        be(20, 4);
        be(uint32_t(w), 2);
        be(uint32_t(h), 2);
        f.insert(f.end(), {0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 10, 11, 0, 0, 0, 0});
    }
    f.insert(f.end(), {'B', 'O', 'D', 'Y'});
    be(uint32_t(body), 4);
    f.resize(f.size() + body, 0);
    const std::vector<char> length = {char((f.size() - 8) >> 24), char((f.size() - 8) >> 16), char((f.size() - 8) >> 8),
                                      char(f.size() - 8)};
    std::copy(length.begin(), length.end(), f.begin() + 4);
    return f;
}

// The dialog loads the picture of every file the selection moves to: an IFF
// that declares more than the store can hold is refused there from its
// header, before anything is decoded, and choosing it keeps the earlier
// picture. The first file costs little to decode but makes a picture for
// each header; the second is the 348-byte file of 37900 x 37900 pixels that
// crashed the import.
TEST_F(ImageDialogTest, APictureDeclaringMoreThanTheStoreHoldsIsRefusedOnSelection) {
    MyFileDialog* d = nullptr;
    ASSERT_EQ(Run({"red.png"}, "red.png", &d), platform::kIdOk);
    const uint8_t* red = g_pickedImage;
    const struct {
        const char* name;
        std::vector<char> file;
        const char* why;
    } cases[] = {
        {"two_heads.iff", Iff({{4000, 4000}, {5, 3}}, 48), "Not enough memory."},
        {"huge.iff", Iff({{37900, 37900}}, 300), "(37900 x 37900 pixels) is too large"},
    };
    SetMemoryBudget(uint64_t(1) << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Path(c.name), std::ios::binary).write(c.file.data(), std::streamsize(c.file.size()));
        std::vector<QString> widths;
        MyFileDialog::SetHook([&](MyFileDialog& dialog) {
            for (const char* f : {"blue.gif", c.name}) {
                emit dialog.currentChanged(QPath(f));
                widths.push_back(dialog.Field(1047)->text());
            }
            return QPath(c.name);
        });
        dialog.reset(NewDialog());
        EXPECT_EQ(dialog->DoModal(), platform::kIdOk);
        ASSERT_EQ(widths, (std::vector<QString>{"30", ""}));
        EXPECT_EQ(g_previewReady, 0);
        for (int id : {1047, 1048, 1061}) EXPECT_TRUE(dialog->Field(id)->text().isEmpty());
        EXPECT_FALSE(dialog->PictureChosen());
        ASSERT_NE(dialog->LoadError().find(c.why), std::string::npos) << dialog->LoadError();
        EXPECT_EQ(g_pickedImage, red);
        EXPECT_EQ(g_pickedImageWidth, 640);
    }
    SetMemoryBudget(0);
}

}  // namespace
