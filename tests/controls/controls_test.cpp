// The program's own controls: the hover button's border, layout and image
// rules as truth tables and on its painted pixels, the grey image formula,
// the filter strings of the file dialogs as the dialog shows them, the
// file dialog's flags, placement and owner, and the font name combo.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "fontnamecombo.h"
#include "hoverbutton.h"
#include "ksfiledialog.h"
#include "messagebox.h"
#include "pictureopendialog.h"

namespace {

// HoverBorderFor per row; style 0 never draws a border, style 1 draws thin ones, any other style
// draws edges.
TEST(HoverButton, BorderTruthTable) {
    using B = HoverBorder;
    const struct {
        int style;
        bool flat, pressed, hot, disabled;
        HoverBorder expected;
    } rows[] = {
        {0, false, true, true, false, B::None},        // style 0: never a border
        {1, true, false, false, false, B::None},       // flat and idle
        {1, true, false, true, false, B::ThinRaised},  // flat and hot
        {1, true, false, true, true, B::None},         // flat, hot but disabled
        {1, true, true, false, false, B::ThinSunken},  // flat and pressed
        {1, true, true, false, true, B::ThinSunken},   // pressed shows even disabled
        {1, false, false, false, false, B::ThinRaised},
        {1, false, false, false, true, B::ThinRaised},
        {2, false, false, false, false, B::EdgeRaised},  // not flat: always an edge
        {2, false, true, false, false, B::EdgeSunken},   // sunken while pressed
        {2, true, false, true, false, B::EdgeRaised},
        {2, true, false, true, true, B::None},
        {7, false, true, false, false, B::EdgeSunken},  // any other style is an edge
    };
    for (const auto& r : rows) {
        // The row's fields are printed run together (bools as 0 or 1) so a failure names its row.
        SCOPED_TRACE(testing::Message() << r.style << r.flat << r.pressed << r.hot << r.disabled);
        EXPECT_EQ(HoverBorderFor(r.style, r.flat, r.pressed, r.hot, r.disabled), r.expected);
    }
}

TEST(HoverButton, LayoutTable) {
    // Worked numbers for the rows: text alone in 100 x 30 sits at ((100 - 40) / 2, (30 - 12) / 2)
    // = (30, 9); image left of text spans 16 + 3 + 40 = 59 wide, starting at (100 - 59) / 2 = 20,
    // so the text starts at 39.
    const QSize text(40, 12), image(16, 16);
    const struct {
        const char* what;
        QSize button;
        bool hasText, hasImage;
        int alignment;
        bool pressed;
        QPoint textAt, imageAt;
    } rows[] = {
        {"text only", {100, 30}, true, false, 3, false, {30, 9}, {0, 0}},
        {"image left of text", {100, 30}, true, true, 3, false, {39, 9}, {20, 7}},
        {"image above text", {100, 50}, true, true, 1, false, {30, 29}, {42, 12}},
        {"image only", {100, 30}, false, true, 3, false, {0, 0}, {42, 7}},
        {"pressed moves both", {100, 30}, true, true, 3, true, {40, 10}, {21, 8}},
        {"wider than the button", {30, 30}, true, true, 3, false, {5, 9}, {-14, 7}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const HoverLayout l = HoverLayoutFor(r.button, text, image, r.hasText, r.hasImage, r.alignment, r.pressed);
        // Only parts the row has are checked; the zero positions of absent parts mean nothing.
        if (r.hasText) {
            EXPECT_EQ(l.text, r.textAt);
        }
        if (r.hasImage) {
            EXPECT_EQ(l.image, r.imageAt);
        }
    }
}

// The grey image shows only when there is one and the button is not hot, and not while a toggle
// button is pressed.
TEST(HoverButton, GreyImageRules) {
    const struct {
        bool hot, hasGrey, toggle, pressed, grey;
    } rows[] = {
        {false, true, false, false, true}, {true, true, false, false, false}, {false, false, false, false, false},
        {false, true, true, true, false},  {false, true, true, false, true},  {false, true, false, true, true},
    };
    for (const auto& r : rows) EXPECT_EQ(HoverShowsGreyImage(r.hot, r.hasGrey, r.toggle, r.pressed), r.grey);

    // (200, 100, 50): (100 x 59 + 200 x 30 + 50 x 11) / 100 = 124.
    QImage argb(1, 1, QImage::Format_ARGB32);
    // Alpha 128 passes through unchanged while the three channels become the grey value.
    argb.setPixel(0, 0, qRgba(200, 100, 50, 128));
    EXPECT_EQ(MakeGreyImage(argb).pixel(0, 0), qRgba(124, 124, 124, 128));
    QImage rgb(1, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(200, 100, 50));
    EXPECT_EQ(MakeGreyImage(rgb).pixel(0, 0), qRgb(124, 124, 124));
    // For an indexed image the colour table is greyed: black stays black, entry 1 becomes 124.
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 100, 50)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    EXPECT_EQ(MakeGreyImage(indexed).colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(124, 124, 124)}));
    // 5-5-5: red 31, green 10, blue 0 gives (590 + 930) / 100 = 15 in all three.
    QImage rgb555(1, 1, QImage::Format_RGB555);
    // 5-5-5 packs red at bit 10 and green at bit 5, so this pixel is red 31, green 10, blue 0.
    reinterpret_cast<quint16*>(rgb555.scanLine(0))[0] = quint16(31 << 10 | 10 << 5);
    EXPECT_EQ(reinterpret_cast<const quint16*>(MakeGreyImage(rgb555).constScanLine(0))[0], quint16(15 << 10 | 15 << 5 | 15));
    // RGB16 gives a null image.
    EXPECT_TRUE(MakeGreyImage(QImage(1, 1, QImage::Format_RGB16)).isNull());
}

// The widget as it paints itself, read at one pixel.
QRgb Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixel(x, y); }

TEST(HoverButton, PaintsItsBorderAndFollowsTheMouse) {
    QWidget top;
    top.resize(200, 100);
    CHoverButton button(&top);
    button.setGeometry(10, 10, 80, 24);
    button.setText("Install");
    top.show();
    const QPalette& pal = button.palette();

    // Flat: no border until the mouse is over it.
    EXPECT_EQ(Pixel(button, 0, 0), pal.color(QPalette::Button).rgb());
    // An enter event makes the button hot, so the flat button draws its thin raised border and its
    // top-left corner turns Light.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHot());
    EXPECT_EQ(Pixel(button, 0, 0), pal.color(QPalette::Light).rgb());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHot());
    EXPECT_EQ(Pixel(button, 0, 0), pal.color(QPalette::Button).rgb());

    // The installer's buttons: style 2, not flat: a raised edge, sunken when checked.
    button.SetBorderStyle(2);
    button.SetFlat(false);
    // A raised edge is Light at the top-left and Shadow at the bottom-right pixel (79, 23) of the
    // 80 x 24 button; checked, it is sunken and the top-left turns Dark.
    EXPECT_EQ(Pixel(button, 0, 0), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(Pixel(button, 79, 23), pal.color(QPalette::Shadow).rgb());
    button.SetChecked(true);
    EXPECT_EQ(Pixel(button, 0, 0), pal.color(QPalette::Dark).rgb());

    // Toggle mode: setting it clears the check, a click flips it.
    button.SetToggle(true);
    EXPECT_FALSE(button.GetChecked());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.GetChecked());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.GetChecked());
}

// Filter strings pair a text with a pattern, separated by |, and end with ||.
const char* const kBatchListFilter = "Velmora Batch List (*.vbl)|*.vbl||";
// A save filter with a choice of extensions.
const char* const kPictureSaveFilter =
    "JPEG (*.JPG)|*.jpg|Windows Bitmap Files (*.BMP)|*.bmp|CompuServe GIF (*.GIF)|*.gif||";

// The texts the dialog's file-type list shows.
QStringList ShownFilters(QFileDialog& dialog) {
    QStringList shown;
    if (auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo"))
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    return shown;
}

// TranslateFilter makes each pair one Qt name filter, "text (pattern)": "JPEG (*.JPG)|*.jpg"
// becomes "JPEG (*.JPG) (*.jpg)"; the dialog's list shows the texts alone, the first one selected.
TEST(FileDialog, FilterStringsShowTheirTextsAndFilterByTheirPatterns) {
    const struct {
        const char* filter;
        QStringList texts;
        QString firstNameFilter;
    } rows[] = {
        {kPictureSaveFilter,
         {"JPEG (*.JPG)", "Windows Bitmap Files (*.BMP)", "CompuServe GIF (*.GIF)"},
         "JPEG (*.JPG) (*.jpg)"},
        {kImageImportFilter,
         {"All Formats", "Windows Bitmap File (*.BMP)", "CompuServe GIF (*.GIF)", "Dr. Halo (*.CUT)",
          "Windows Icon (*.ICO)", "JPEG (*.JPG,*.JPEG,*.JIF)", "Amiga IFF (*.IFF, *.LBM)", "Kodak PhotoCD (*.PCD)",
          "PCX bitmap format (*.PCX)", "Photoshop (*.PSD)", "Portable Network Graphics (*.PNG)",
          "Sun Rasterfile (*.RAS)", "Targa files (*.TGA)", "Tagged Image File Format (*.TIFF, *.TIF)",
          "Wireless Bitmap (*.WBMP)"},
         "All Formats (*.jpg *.jpeg *.jif *.gif *.ico *.cut *.bmp *.tif *.tiff *.tga *.ras *.png *.pcx *.pcd *.iff "
         "*.lbm *.psd *.wbmp)"},
        {kBatchListFilter, {"Velmora Batch List (*.vbl)"}, "Velmora Batch List (*.vbl) (*.vbl)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.filter);
        const QStringList translated = TranslateFilter(r.filter);
        ASSERT_EQ(translated.size(), r.texts.size());
        EXPECT_EQ(translated.first(), r.firstNameFilter);
        // The first argument false makes a save dialog, true an open dialog.
        CKSFileDialog dialog(false, "jpg", "", ofn::HideReadOnly, r.filter);
        EXPECT_EQ(ShownFilters(dialog), r.texts);
        EXPECT_EQ(dialog.selectedNameFilter(), r.texts.first());
    }
}

TEST(FileDialog, TakesItsFlagsExactly) {
    // No OverwritePrompt among these flags, so the dialog is set not to confirm overwriting.
    const uint32_t exportFlags = ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames;
    CKSFileDialog save(false, "jpg", "/tmp/Untitled", exportFlags, kPictureSaveFilter);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(save.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(save.Flags(), exportFlags);
    EXPECT_EQ(save.defaultSuffix(), "jpg");
    // The folder comes from the initial name: "/tmp/Untitled" opens in /tmp.
    EXPECT_EQ(save.directory().absolutePath(), "/tmp");
    // Choosing a filter makes its extension the default one.
    save.selectNameFilter(TranslateFilter(kPictureSaveFilter)[2]);
    emit save.filterSelected(save.selectedNameFilter());
    EXPECT_EQ(save.defaultSuffix(), "gif");

    CKSFileDialog ask(false, ".avi", "", ofn::OverwritePrompt, "AVI Video Files (*.avi)|*.avi||");
    EXPECT_FALSE(ask.testOption(QFileDialog::DontConfirmOverwrite));
    // The leading dot of ".avi" is dropped from the default suffix.
    EXPECT_EQ(ask.defaultSuffix(), "avi");
    CKSFileDialog open(true, "", "", ofn::FileMustExist, kImageImportFilter);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    // AllowMultiSelect turns ExistingFile into ExistingFiles.
    CKSFileDialog many(true, "", "", ofn::FileMustExist | ofn::AllowMultiSelect, kImageImportFilter);
    EXPECT_EQ(many.fileMode(), QFileDialog::ExistingFiles);
}

// The owner is disabled while the dialog runs and enabled again after, though the dialog has no Qt
// parent.
TEST(FileDialog, DisablesItsOwnerAndSitsNearTheMiddle) {
    QWidget owner;
    owner.resize(300, 200);
    auto* edit = new QLineEdit(&owner);
    auto* other = new QLineEdit(&owner);
    other->move(0, 40);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    edit->setFocus();
    CKSFileDialog dialog(false, "jpg", "", ofn::HideReadOnly, kPictureSaveFilter, &owner);
    EXPECT_EQ(dialog.Owner(), &owner);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    bool ownerWasEnabled = true;
    QPoint placed;
    // The hook stands in for the running dialog: it records the owner's state and the dialog's
    // place, moves the focus to another field, and answers with a path.
    CKSFileDialog::SetHook([&](CKSFileDialog& d) {
        ownerWasEnabled = owner.isEnabled();
        placed = d.pos();
        owner.setEnabled(true);
        other->setFocus();
        owner.setEnabled(false);
        return QString("/tmp/out/frame.PNG");
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    CKSFileDialog::SetHook({});
    EXPECT_FALSE(ownerWasEnabled);
    EXPECT_TRUE(owner.isEnabled());
    // The dialog sits at the screen centre less (230, 180); for 1280 x 1024 QRect::center() is
    // (639, 511), giving (409, 331).
    EXPECT_EQ(placed, owner.screen()->geometry().center() - QPoint(230, 180));
    EXPECT_EQ(CKSFileDialog::Placement(QRect(0, 0, 1280, 1024)), QPoint(409, 331));
    EXPECT_EQ(dialog.GetPathName(), "/tmp/out/frame.PNG");
    // The extension keeps its case and has no dot; the title is the name without it.
    EXPECT_EQ(dialog.GetFileExt(), "PNG");
    EXPECT_EQ(dialog.GetFileTitle(), "frame");
    // After DoModal the focus is back on the field that had it before, not where the hook left it.
    EXPECT_TRUE(edit->hasFocus());

    // An empty path means Cancel, and the owner is enabled again.
    CKSFileDialog::SetHook([](CKSFileDialog&) { return QString(); });
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
    CKSFileDialog::SetHook({});
    EXPECT_TRUE(owner.isEnabled());
}

// Non-white pixels in the column range of a painted item.
int InkIn(const QImage& image, int x0, int x1) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x) ink += image.pixelColor(x, y) != image.pixelColor(0, 0);
    return ink;
}

TEST(FontNameCombo, ModesMarksAndPrefixSelection) {
    CFontNameCombo combo;
    combo.SetDisplayMode(2);
    // The kTrueTypeFont bit decides the mark; the other bit in the flags leaves it as it is.
    combo.AddFont("DejaVu Sans", CFontNameCombo::kTrueTypeFont);
    combo.AddFont("DejaVu Serif", CFontNameCombo::kTrueTypeFont | 1);
    combo.AddFont("Fixed", 1);
    EXPECT_TRUE(combo.ItemHasTrueTypeMark(0));
    EXPECT_TRUE(combo.ItemHasTrueTypeMark(1));
    EXPECT_FALSE(combo.ItemHasTrueTypeMark(2));

    // The mark sits 5 pixels in; the first text starts 25 pixels in.
    auto paint = [&](int index, bool selected = false) {
        QImage image(300, combo.ItemHeight(index), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        combo.DrawItem(p, image.rect(), index, selected, false, false);
        return image;
    };
    // The TrueType item has ink where the mark goes; the other item has nothing before column 24
    // and its name after it.
    EXPECT_GT(InkIn(paint(0), 5, 20), 0);
    EXPECT_EQ(InkIn(paint(2), 0, 24), 0);
    EXPECT_GT(InkIn(paint(2), 24, 300), 0);

    combo.MeasureItems();
    const int scroll = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_GT(combo.WidestName(), 0);
    EXPECT_GT(combo.WidestSample(), 0);
    // In mode 2 the dropped list is as wide as the scroll bar, 15 pixels, the widest name, the
    // widest sample and 20 pixels.
    EXPECT_EQ(combo.DroppedWidth(), scroll + 15 + combo.WidestName() + combo.WidestSample() + 20);
    // The sample of mode 2 starts 20 pixels past the widest name.
    const int sampleAt = 15 + 20 + combo.WidestName();
    // The 10 pixels before the sample stay blank.
    EXPECT_EQ(InkIn(paint(2), 15 + 10 + combo.WidestName(), sampleAt), 0);
    EXPECT_GT(InkIn(paint(2), sampleAt, 300), 0);
    // Modes 0, 1 and 4 measure no names, so the dropped width is just the scroll bar and 15
    // pixels.
    for (int mode : {0, 1, 4}) {
        combo.SetDisplayMode(mode);
        combo.MeasureItems();
        EXPECT_EQ(combo.WidestName(), 0);
        EXPECT_EQ(combo.DroppedWidth(), scroll + 15);
    }
    // Each item is its own font's height plus 4 pixels.
    EXPECT_EQ(combo.ItemHeight(0), QFontMetrics(combo.ItemFont("DejaVu Sans")).height() + 4);

    // Prefix match ignoring case: "dejavu se" selects "DejaVu Serif" at 1; no match returns -1 and
    // clears the selection.
    EXPECT_EQ(combo.SelectString("dejavu se"), 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.SelectString("Arial"), -1);
    EXPECT_EQ(combo.currentIndex(), -1);

    // The system's fonts fill the list, and the first one is selected.
    combo.FillFontList();
    EXPECT_GT(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), 0);
}

}  // namespace
