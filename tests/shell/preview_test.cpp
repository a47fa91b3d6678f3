// The full-screen preview: its composition as pure functions (tiling at any
// pan, centring, the pan limits, the text layout), the dialog's keys, mouse
// and memory failure, the Preview Options dialog's rules, and the commands
// of the main window that open them.
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "colorpicker.h"
#include "commands.h"
#include "config.h"
#include "fontnamecombo.h"
#include "fullscreenpreview.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "messagebox.h"
#include "preview3d.h"
#include "programfiles.h"
#include "settings.h"
#include "shell_fixture.h"
#include "stylestate.h"

namespace {

// A picture whose every pixel tells its own place: blue x, green y, red a
// tag (never black).
std::vector<uint8_t> Picture(int w, int h, uint8_t tag = 0x80) {
    // The vector starts zeroed, and each pixel's four bytes are then written as blue, green, red
    // and a zero pad, the order a little-endian RGB32 QImage uses. For example, pixel (3, 5) with
    // tag 0x80 holds 03 05 80 00. Coordinates past 255 keep only their low byte, so in a 256-wide
    // picture only x itself tells the column.
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = static_cast<uint8_t>(x);
            q[1] = static_cast<uint8_t>(y);
            q[2] = tag;
            q[3] = 0;
        }
    return p;
}

// Puts the bytes back in red, green, blue order through qRgb, so the result compares with a pixel
// read from an RGB32 QImage. Pixel (3, 5) with tag 0x80 gives 0xFF800503.
QRgb PixelOf(const std::vector<uint8_t>& p, int w, int x, int y) {
    const uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
    return qRgb(q[2], q[1], q[0]);
}

TEST(PreviewComposition, WrapIntoIsAModuloNeverALoop) {
    const struct {
        int32_t value, modulus, expected;
    } rows[] = {{0, 256, 0},       {255, 256, 255}, {256, 256, 0},         {-1, 256, 255},
                {-256, 256, 0},    {-257, 256, 255}, {INT32_MAX, 256, 255}, {INT32_MIN, 256, 0},
                {INT32_MIN, 7, 5}, {1000, 1, 0}};
    // Each expected value is the remainder in [0, modulus), also for negatives and the int32
    // extremes. For example, -257 = -2 * 256 + 255 gives 255, and INT32_MIN = -306783379 * 7 + 5
    // gives 5.
    for (const auto& r : rows) EXPECT_EQ(WrapInto(r.value, r.modulus), r.expected) << r.value << " % " << r.modulus;
}

TEST(PreviewComposition, TilesWithoutGapsAtAnyPan) {
    // A 256 x 256 seamless picture on a 1024 x 768 screen, and an odd size.
    for (const QSize size : {QSize(256, 256), QSize(97, 61)}) {
        const auto picture = Picture(size.width(), size.height());
        QImage screen(1024, 768, QImage::Format_RGB32);
        for (const PreviewPan pan : {PreviewPan{0, 0}, PreviewPan{10, -3}, PreviewPan{-1000, 2000},
                                     PreviewPan{INT32_MIN, INT32_MAX}}) {
            screen.fill(Qt::black);
            // The returned pan is the one actually drawn with. The test expects the requested pan
            // wrapped into the picture's size, so even {INT32_MIN, INT32_MAX} comes back inside
            // [0, w) by [0, h).
            const PreviewPan used = ComposePreview(picture.data(), size.width(), size.height(), screen, true, pan);
            EXPECT_EQ(used.x, WrapInto(pan.x, size.width()));
            EXPECT_EQ(used.y, WrapInto(pan.y, size.height()));
            for (int y = 0; y < screen.height(); ++y) {
                // A Format_RGB32 scanline is an array of 32-bit QRgb values, so the row can be
                // read directly; the 0xFFFFFF mask drops the alpha byte.
                const QRgb* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
                const int py = WrapInto(y - used.y, size.height());
                // Screen pixel (x, y) must be picture pixel ((x - pan.x) mod w, (y - pan.y) mod
                // h). ASSERT ends the test at the first wrong pixel instead of reporting up to
                // 786432 of them.
                for (int x = 0; x < screen.width(); ++x)
                    ASSERT_EQ(row[x] & 0xFFFFFF, PixelOf(picture, size.width(), WrapInto(x - used.x, size.width()), py) & 0xFFFFFF)
                        << size.width() << " at " << x << "," << y << " pan " << pan.x << "," << pan.y;
            }
        }
    }
}

TEST(PreviewComposition, AnUntiledPictureSitsInTheMiddleOnBlack) {
    const struct {
        int w, h;
        PreviewPan pan;
        int left, top;  // expected top-left corner on a 300 x 200 screen
    } rows[] = {
        {100, 50, {0, 0}, 100, 75},
        {101, 51, {0, 0}, 99, 74},
        {401, 300, {0, 0}, -50, -50},  // (300 - 401) / 2 truncates toward zero
        {401, 300, {50, -50}, 0, -100},
        {100, 50, {500, 0}, 600, 75},  // off the screen: black only
    };
    for (const auto& r : rows) {
        const auto picture = Picture(r.w, r.h);
        QImage screen(300, 200, QImage::Format_RGB32);
        // The screen is filled white first, so the black expected outside the picture proves that
        // ComposePreview paints the whole screen and not only the picture.
        screen.fill(Qt::white);
        ComposePreview(picture.data(), r.w, r.h, screen, false, r.pan);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // The expected corner is the truncated (screen - picture) / 2 plus the pan. For
                // example, 101 x 51 gives (300 - 101) / 2 = 99 and (200 - 51) / 2 = 74. With 401 x
                // 300 and pan {50, -50}, the corner is -50 + 50 = 0 and -50 - 50 = -100.
                const int px = x - r.left, py = y - r.top;
                const QRgb expected =
                    px >= 0 && px < r.w && py >= 0 && py < r.h ? PixelOf(picture, r.w, px, py) : qRgb(0, 0, 0);
                ASSERT_EQ(screen.pixel(x, y), expected | 0xFF000000) << r.w << " at " << x << "," << y;
            }
    }
}

TEST(PreviewComposition, AnUntiledPanStopsWhereTheEdgesMeet) {
    const struct {
        int32_t pan, picture, screen, expected;
    } rows[] = {{40, 256, 1024, 0}, {-40, 1024, 1024, 0}, {40, 1100, 1024, 38}, {-40, 1100, 1024, -38},
                {20, 1100, 1024, 20}, {INT32_MIN, 5000, 1024, -1988}};
    // A picture no wider than the screen pins the pan to 0. A larger one is clamped to plus or
    // minus half the overhang: 1100 - 1024 = 76 allows ±38, so 40 becomes 38 and 20 stays 20. 5000
    // - 1024 = 3976 allows ±1988, which is why INT32_MIN becomes -1988.
    for (const auto& r : rows)
        EXPECT_EQ(LimitPreviewPan(r.pan, r.picture, r.screen), r.expected) << r.pan << " " << r.picture;
}

TEST(PreviewComposition, TheTextLinesFollowTheTableOrTheFixedSettings) {
    ConfigRecord config{};
    SetConfigDefaults(config);
    const PreviewTextLayout table = PreviewTextLines(config);
    // With the defaults, each of the eight lines takes its own top, size and colour from these
    // tables.
    const int32_t tops[8] = {8, 26, 48, 74, 106, 144, 188, 244};
    const int32_t sizes[8] = {10, 14, 18, 24, 30, 36, 48, 60};
    const uint32_t colors[8] = {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FF00, 0xFF0000, 0x000000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(table[i].y, tops[i]) << i;
        EXPECT_EQ(table[i].size, sizes[i]) << i;
        EXPECT_EQ(table[i].color, colors[i]) << i;
    }
    config.previewFixedSize = 1;
    config.previewTextSize = 20;
    config.previewFixedColor = 1;
    config.previewTextColor = 0x123456;
    const PreviewTextLayout fixed = PreviewTextLines(config);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fixed[i].y, 8 + 28 * i) << i;
        EXPECT_EQ(fixed[i].size, 20) << i;
        EXPECT_EQ(fixed[i].color, 0x123456u) << i;
    }

    EXPECT_EQ(PreviewSampleText(config), "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz");
    // Setting the user's text alone is not enough; the sample stays the alphabet until
    // previewUserText is also set.
    std::strcpy(config.previewText, "Seamless?");
    EXPECT_EQ(PreviewSampleText(config), "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz");
    config.previewUserText = 1;
    EXPECT_EQ(PreviewSampleText(config), "Seamless?");
}

TEST(PreviewComposition, TheTextIsDrawnInItsLinesOverTheImage) {
    ConfigRecord config{};
    SetConfigDefaults(config);
    std::strcpy(config.previewFont, "DejaVu Sans");
    config.previewFixedColor = 1;
    // Colour values hold red in the low byte here, which is why qRed is what the scan below looks
    // for.
    config.previewTextColor = 0x0000FF;  // red
    QImage screen(800, 400, QImage::Format_RGB32);
    screen.fill(Qt::black);
    DrawPreviewText(screen, config);
    // Rows with red ink, and the ink's left edge.
    std::vector<bool> inked(400);
    int left = 800;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            if (qRed(screen.pixel(x, y)) > 128) {
                inked[y] = true;
                left = std::min(left, x);
            }
    // The lines are laid out from x = 8. The 12 allows for the small gap a glyph can leave before
    // its ink starts.
    EXPECT_GE(left, 8);
    EXPECT_LE(left, 12);
    // The first line from y = 8 (10 pixels), nothing above; the gap before
    // the second at y = 26 stays clear of the first line's capitals.
    for (int y = 0; y < 8; ++y) EXPECT_FALSE(inked[y]) << y;
    // Row 10 lies inside the first line (8 to 18), and row 30 lies inside the second (26 to 40).
    EXPECT_TRUE(inked[10]);
    EXPECT_TRUE(inked[30]);
    // Below the last line (at 244, 60 pixels) nothing.
    for (int y = 244 + 60 + 16; y < 400; ++y) EXPECT_FALSE(inked[y]) << y;
}

class PreviewDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global configuration and seamless flag are saved here and restored in TearDown, so
        // the changes each test makes do not reach the next test.
        saved = g_config;
        savedSeamless = g_defaultSeamless;
        SetConfigDefaults(g_config);
        g_bufferCount = 1;
        // The 64 x 48 store is filled with a tag of 0x40, so the picture's origin pixel reads as
        // 0x400000 on screen; the tests below use that value to find where a tile starts.
        ASSERT_FALSE(AllocImageStore(64, 48));
        const auto picture = Picture(64, 48, 0x40);
        std::memcpy(g_image, picture.data(), picture.size());
        // The hook records every message box and answers OK, so no real box blocks the test, and
        // each test can check exactly which messages appeared.
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
            calls.push_back(call);
            return platform::kIdOk;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        // This undoes the budget that AScreenBeyondTheMemoryIsRefused sets, before the
        // configuration is restored.
        SetMemoryBudget(0);
        g_config = saved;
        g_defaultSeamless = savedSeamless;
    }

    ConfigRecord saved;
    uint8_t savedSeamless = 0;
    std::vector<platform::MessageBoxCall> calls;
};

TEST_F(PreviewDialogTest, CoversTheScreenAndAnswersItsKeys) {
    g_defaultSeamless = 1;
    g_config.previewDisplayText = 0;
    CFullScreenPreviewDlg preview;
    ASSERT_TRUE(preview.Create());
    const QSize screen = preview.screen()->geometry().size();
    EXPECT_TRUE(preview.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(preview.Screen().size(), screen);
    EXPECT_TRUE(preview.Tiled()) << "a seamless style starts tiled";
    EXPECT_FALSE(preview.ShowsText());
    preview.Paint();
    // Tiled: the corner is the picture's corner, and so is every 64th column.
    EXPECT_EQ(preview.Screen().pixel(0, 0) & 0xFFFFFF, 0x400000u);
    // (128, 96) is two tiles right and two tiles down (2 * 64, 2 * 48), so it shows the picture's
    // origin again.
    EXPECT_EQ(preview.Screen().pixel(128, 96) & 0xFFFFFF, 0x400000u);

    // Dragging a tiled picture has no limit; the pan wraps into the picture.
    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The drag goes from (100, 100) to (30, 105), a move of (-70, +5). Wrapping -70 into 64 gives
    // -70 + 128 = 58, so the tile origin appears at (58, 5).
    QMouseEvent move(QEvent::MouseMove, QPointF(100 - 70, 100 + 5), preview.mapToGlobal(QPointF(30, 105)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(30, 105));
    EXPECT_EQ(preview.Pan().x, 58);
    EXPECT_EQ(preview.Pan().y, 5);
    EXPECT_EQ(preview.Screen().pixel(58, 5) & 0xFFFFFF, 0x400000u);

    // V: a single picture in the middle, the pan back at 0; a small one
    // cannot be dragged.
    QTest::keyClick(&preview, Qt::Key_V);
    EXPECT_FALSE(preview.Tiled());
    EXPECT_EQ(preview.Pan().x, 0);
    const int left = (screen.width() - 64) / 2, top = (screen.height() - 48) / 2;
    EXPECT_EQ(preview.Screen().pixel(left, top) & 0xFFFFFF, 0x400000u);
    EXPECT_EQ(preview.Screen().pixel(left - 1, top) & 0xFFFFFF, 0u);
    // The same drag on a 64 x 48 picture shown untiled is clamped by the pan limits to 0, because
    // the picture is smaller than the screen.
    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QApplication::sendEvent(&preview, &move);
    EXPECT_EQ(preview.Pan().x, 0);
    EXPECT_EQ(preview.Pan().y, 0);

    // T: the text over the picture.
    QTest::keyClick(&preview, Qt::Key_T);
    EXPECT_TRUE(preview.ShowsText());

    // O: the options over the preview; their OK shows at once.
    OnNextModal([](QWidget* modal) {
        auto* options = qobject_cast<CPreviewOptionsDlg*>(modal);
        ASSERT_NE(options, nullptr);
        platform::FindControl<QCheckBox>(options, CPreviewOptionsDlg::kFixedColor)->click();
        options->findChild<CCJColorPicker*>()->SetColor(0x00FF00);
        platform::FindControl<QPushButton>(options, platform::kIdOk)->click();
    });
    QTest::keyClick(&preview, Qt::Key_O);
    EXPECT_EQ(g_config.previewFixedColor, 1);
    EXPECT_EQ(g_config.previewTextColor, 0x00FF00);
    // Pure-green pixels are counted where the first text line is drawn. Finding some shows the
    // preview redrew with the new colour as soon as OK was pressed.
    int green = 0;
    for (int y = 8; y < 20; ++y)
        for (int x = 8; x < 80; ++x) {
            const QRgb c = preview.Screen().pixel(x, y);
            green += qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
        }
    EXPECT_GT(green, 10);

    // The right button closes as OK and lets the bitmap go.
    QTest::mouseClick(&preview, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(preview.IsEnded());
    EXPECT_EQ(preview.EndId(), platform::kIdOk);
    // A null screen image shows that the full-screen bitmap was released when the dialog closed.
    EXPECT_TRUE(preview.Screen().isNull());
    EXPECT_TRUE(calls.empty());
}

TEST_F(PreviewDialogTest, EscapeAndEnterClose) {
    const struct {
        Qt::Key key;
        int id;
    } rows[] = {{Qt::Key_Escape, platform::kIdCancel}, {Qt::Key_Return, platform::kIdOk}};
    // A new dialog is made for each key, so the first key's ending does not affect the second.
    for (const auto& [key, id] : rows) {
        CFullScreenPreviewDlg preview;
        ASSERT_TRUE(preview.Create());
        QTest::keyClick(&preview, key);
        EXPECT_TRUE(preview.IsEnded());
        EXPECT_EQ(preview.EndId(), id);
    }
}

TEST_F(PreviewDialogTest, AScreenBeyondTheMemoryIsRefused) {
    // A 1024-byte budget is far smaller than a full-screen bitmap, so Create must fail, report
    // through the hook and never show the window.
    SetMemoryBudget(1024);
    CFullScreenPreviewDlg preview;
    EXPECT_FALSE(preview.Create());
    EXPECT_EQ(preview.EndId(), platform::kIdCancel);
    EXPECT_FALSE(preview.isVisible());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Not enough memory.");
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
}

TEST_F(PreviewDialogTest, OptionsShowTheSettingsAndEnableByTheirChecks) {
    std::strcpy(g_config.previewFont, "DejaVu Sans");
    g_config.previewFixedSize = 1;
    g_config.previewTextSize = 33;
    g_config.previewTextColor = 0x102030;
    g_config.previewUserText = 0;
    std::strcpy(g_config.previewText, "mine");
    CPreviewOptionsDlg options;
    ASSERT_TRUE(options.Create());
    auto* combo = platform::FindControl<CFontNameCombo>(&options, CPreviewOptionsDlg::kFontCombo);
    auto* size = platform::FindControl<QLineEdit>(&options, CPreviewOptionsDlg::kTextSize);
    auto* text = platform::FindControl<QLineEdit>(&options, CPreviewOptionsDlg::kText);
    auto* picker = platform::FindControl<CCJColorPicker>(&options, CPreviewOptionsDlg::kColorPicker);
    auto* userDefined = platform::FindControl<QCheckBox>(&options, CPreviewOptionsDlg::kUserDefined);
    ASSERT_TRUE(combo && size && text && picker && userDefined);
    // Each field starts enabled or disabled according to its check. Fixed size is on here, while
    // fixed colour and user text keep their defaults.
    EXPECT_EQ(combo->DisplayMode(), 1);
    EXPECT_TRUE(combo->currentText().startsWith("DejaVu Sans"));
    EXPECT_EQ(size->text(), "33");
    EXPECT_TRUE(size->isEnabled());
    EXPECT_EQ(picker->GetColor(), 0x102030u);
    EXPECT_EQ(picker->CustomText(), "More Colors");
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(text->text(), "mine");
    EXPECT_FALSE(text->isEnabled());
    EXPECT_EQ(text->maxLength(), 255);

    QTest::mouseClick(userDefined, Qt::LeftButton);
    EXPECT_TRUE(text->isEnabled());
    platform::FindControl<QCheckBox>(&options, CPreviewOptionsDlg::kFixedSize)->click();
    EXPECT_FALSE(size->isEnabled());
    platform::FindControl<QCheckBox>(&options, CPreviewOptionsDlg::kFixedColor)->click();
    EXPECT_TRUE(picker->isEnabled());

    // Cancel changes nothing.
    const ConfigRecord before = g_config;
    QTest::keyClick(&options, Qt::Key_Escape);
    EXPECT_EQ(options.EndId(), platform::kIdCancel);
    // memcmp compares the whole record byte by byte, so Cancel must leave every field unchanged,
    // the padding included.
    EXPECT_EQ(std::memcmp(&before, &g_config, sizeof before), 0);
}

TEST_F(PreviewDialogTest, OkClampsTheSizeAndKeepsAFaceThatIsNotInstalled) {
    const struct {
        const char* typed;
        int32_t stored;
    } rows[] = {{"2", 4}, {"900", 500}, {"", 4}, {"123", 123}};
    for (const auto& r : rows) {
        SetConfigDefaults(g_config);
        std::strcpy(g_config.previewFont, "No Such Face Anywhere");
        CPreviewOptionsDlg options;
        ASSERT_TRUE(options.Create());
        auto* combo = platform::FindControl<CFontNameCombo>(&options, CPreviewOptionsDlg::kFontCombo);
        // The face shows as the installed font the preview draws it with.
        const QString shown = QFontInfo(PreviewTextFont("No Such Face Anywhere", 14)).family();
        EXPECT_EQ(combo->currentText(), shown);
        // This turns fixed size on, since SetConfigDefaults leaves it off; without that, the typed
        // size would not be the one that takes effect.
        platform::FindControl<QCheckBox>(&options, CPreviewOptionsDlg::kFixedSize)->click();
        auto* size = platform::FindControl<QLineEdit>(&options, CPreviewOptionsDlg::kTextSize);
        size->clear();
        QTest::keyClicks(size, r.typed);
        platform::FindControl<QCheckBox>(&options, CPreviewOptionsDlg::kUserDefined)->click();
        auto* text = platform::FindControl<QLineEdit>(&options, CPreviewOptionsDlg::kText);
        // 300 characters are typed, but the field's maxLength of 255 keeps only 255, and those are
        // what get stored.
        QTest::keyClicks(text, QString(300, 'w'));
        platform::FindControl<QPushButton>(&options, platform::kIdOk)->click();
        EXPECT_EQ(options.EndId(), platform::kIdOk);
        EXPECT_EQ(g_config.previewTextSize, r.stored) << r.typed;
        EXPECT_EQ(g_config.previewFixedSize, 1);
        EXPECT_EQ(g_config.previewUserText, 1);
        EXPECT_EQ(std::strlen(g_config.previewText), 255u);
        // The box only stands in for it: the stored face is kept.
        EXPECT_STREQ(g_config.previewFont, "No Such Face Anywhere");
    }
    // A face the user chooses in the box with the arrow keys is stored as
    // the combo shows it, also the one that stood in when chosen.
    for (const bool back : {false, true}) {
        std::strcpy(g_config.previewFont, "No Such Face Anywhere");
        CPreviewOptionsDlg options;
        ASSERT_TRUE(options.Create());
        auto* combo = platform::FindControl<CFontNameCombo>(&options, CPreviewOptionsDlg::kFontCombo);
        ASSERT_GE(combo->count(), 2);
        const int standIn = combo->currentIndex();
        const bool last = standIn == combo->count() - 1;
        QTest::keyClick(combo, last ? Qt::Key_Up : Qt::Key_Down);
        if (back) QTest::keyClick(combo, last ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(combo->currentIndex() == standIn, back);
        platform::FindControl<QPushButton>(&options, platform::kIdOk)->click();
        EXPECT_EQ(QString(g_config.previewFont), combo->currentText()) << back;
    }
}

TEST_F(PreviewDialogTest, F1OpensTheirHelpPages) {
    const std::string folder = g_installFolder;
    const std::string help = VE_HELP_FILE;
    // The install folder is pointed at the directory of the built help file, so F1 can open real
    // pages. The inner block destroys both dialogs before the folder is restored.
    g_installFolder = help.substr(0, help.rfind('/') + 1);
    {
        CFullScreenPreviewDlg preview;
        ASSERT_TRUE(preview.Create());
        QTest::keyClick(&preview, Qt::Key_F1);
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_EQ(HelpWindow()->CurrentPage(), "dlg_full_screen_preview.html");
        CPreviewOptionsDlg options;
        ASSERT_TRUE(options.Create());
        QTest::keyClick(&options, Qt::Key_F1);
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_EQ(HelpWindow()->CurrentPage(), "dlg_preview_options.html");
    }
    g_installFolder = folder;
    EXPECT_TRUE(calls.empty());
}

using PreviewCommandsTest = MainWindowTest;

TEST_F(PreviewCommandsTest, TheViewAndToolsCommandsOpenThePreviewsAndTheOptions) {
    ASSERT_TRUE(Start());
    const ConfigRecord before = g_config;
    // Each command, and whether the window it opens is the one expected
    // (each is closed with Esc).
    const struct {
        int id;
        bool (*expected)(QWidget*);
    } rows[] = {
        {cmd::PreviewOptions, [](QWidget* w) { return qobject_cast<CPreviewOptionsDlg*>(w) != nullptr; }},
        {cmd::FullScreenPreview, [](QWidget* w) { return qobject_cast<CFullScreenPreviewDlg*>(w) != nullptr; }},
        {ctl::Preview, [](QWidget* w) { return qobject_cast<CFullScreenPreviewDlg*>(w) != nullptr; }},
        {cmd::Preview3D, [](QWidget* w) { return qobject_cast<C3DPreviewDlg*>(w) != nullptr; }},
        {ctl::Preview3D, [](QWidget* w) { return qobject_cast<C3DPreviewDlg*>(w) != nullptr; }},
    };
    for (const auto& r : rows) {
        bool opened = false;
        // The handler must be in place before OnCommand, because each command runs its window
        // modally and returns only after Esc closes it. The handler records whether the window had
        // the expected type.
        OnNextModal([&opened, &r](QWidget* modal) {
            opened = r.expected(modal);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        dialog->OnCommand(r.id);
        EXPECT_TRUE(opened) << r.id;
    }
    // Closing each window with Esc must leave the configuration byte for byte as it was.
    EXPECT_EQ(std::memcmp(&before, &g_config, sizeof before), 0);
}

}  // namespace
