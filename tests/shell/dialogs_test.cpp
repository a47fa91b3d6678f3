// The canvas and settings dialogs through the real main window: Tools >
// Resample, Tools > Options and File > New with their dialogs, driven as the
// user types.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue.h"
#include "composite.h"
#include "effectpanel.h"
#include "executor.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "newimage.h"
#include "options.h"
#include "panelhost.h"
#include "picture.h"
#include "pictureopendialog.h"
#include "profile.h"
#include "programfiles.h"
#include "resample.h"
#include "script.h"
#include "settings.h"
#include "scriptlist.h"
#include "shell_fixture.h"
#include "system.h"
#include "viewcontroller.h"

namespace {

class CanvasDialogs : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_EQ(g_canvasWidth, 256);
        tree = Control<QTreeWidget>(ctl::EffectsTree);
    }
    void TearDown() override {
        SetMemoryBudget(0);
        SetAvailableMemoryHook({});
        MainWindowTest::TearDown();
    }

    void AddEffect(const char* name) {
        const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << name;
        tree->setCurrentItem(items.first());
        Control<QPushButton>(ctl::Add)->click();
        ASSERT_EQ(g_pendingEffect, 0);
    }

    // Runs the command; once the modal dialog of class D it opens shows, act
    // drives it, and a dialog act left open is cancelled. False when no such
    // dialog showed.
    template <class D>
    bool Drive(int command, std::function<void(D&)> act) {
        bool shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&shown, &act] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d) return;
            shown = true;
            act(*d);
            if (!d->IsEnded()) QTest::keyClick(d, Qt::Key_Escape);
        });
        timer.start(0);
        dialog->OnCommand(command);
        return shown;
    }

    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Tools > Resample to w x h, the proportions unticked.
    void Resample(const char* w, const char* h) {
        ASSERT_TRUE(Drive<CResampleDlg>(cmd::Resample, [w, h](CResampleDlg& d) {
            platform::FindControl<QCheckBox>(&d, 1151)->click();
            Type(platform::FindControl<QLineEdit>(&d, 1149), w);
            Type(platform::FindControl<QLineEdit>(&d, 1150), h);
            platform::FindControl<QPushButton>(&d, platform::kIdOk)->click();
        }));
    }

    static std::vector<uint8_t> Image() { return {g_image, g_image + g_imageBytes}; }

    // The committed script run by the engine alone from a black image, on
    // copies of its records.
    static std::vector<uint8_t> DirectRender() {
        const std::vector<uint8_t> saved = Image();
        FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
        for (uint8_t* b : g_buffers) FillBytes(b, 0, static_cast<size_t>(g_imageBytes));
        for (int32_t i = 0; i < g_effectCount; ++i) {
            EffectRecord* copy = CloneRecord(g_effectList[static_cast<size_t>(i)]);
            g_seamless = SeamlessFlag(i);
            RunEffect(copy);
            FreeRecord(copy);
        }
        std::vector<uint8_t> result = Image();
        std::memcpy(g_image, saved.data(), saved.size());
        return result;
    }

    QTreeWidget* tree = nullptr;
};

// A picture of w x h whose pixels differ (byte 3 is 0).
std::vector<uint8_t> Pattern(int w, int h, int seed) {
    std::vector<uint8_t> p(size_t(w) * h * 4, 0);
    for (int i = 0; i < w * h; ++i) {
        p[size_t(i) * 4 + 0] = uint8_t(i * 7 + seed);
        p[size_t(i) * 4 + 1] = uint8_t(i / w * 3 + seed);
        p[size_t(i) * 4 + 2] = uint8_t(i % w * 5);
    }
    return p;
}

// ------------------------------------------------------------- Resample

TEST_F(CanvasDialogs, ResampleDialogKeepsTheProportionsOfTheImage) {
    Resample("300", "200");
    ASSERT_EQ(g_canvasWidth, 300);
    ASSERT_EQ(g_canvasHeight, 200);

    CResampleDlg d(dialog.get());
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.windowTitle(), "Resample");
    EXPECT_EQ(d.size(), platform::DluRect(0, 0, 140, 82).size());
    auto* width = platform::FindControl<QLineEdit>(&d, 1149);
    auto* height = platform::FindControl<QLineEdit>(&d, 1150);
    auto* constrain = platform::FindControl<QCheckBox>(&d, 1151);
    EXPECT_EQ(width->text(), "300");
    EXPECT_EQ(height->text(), "200");
    EXPECT_TRUE(constrain->isChecked());
    // Every keystroke follows the proportions of the image, not of the
    // other edit's text.
    Type(width, "150");
    EXPECT_EQ(height->text(), "100");
    Type(height, "50");
    EXPECT_EQ(width->text(), "75");
    QTest::keyClicks(width, "x");  // digits only
    EXPECT_EQ(width->text(), "75");
    // A long digit string saturates; the proportional side is limited
    // before it is converted.
    Type(width, "99999999999999999999");
    EXPECT_EQ(height->text(), "1431655764");
    // Reset brings back the image's size.
    platform::FindControl<QPushButton>(&d, 1148)->click();
    EXPECT_EQ(width->text(), "300");
    EXPECT_EQ(height->text(), "200");
    EXPECT_EQ(d.focusWidget(), width);
    // Unticked, the other side stays.
    constrain->click();
    Type(width, "150");
    EXPECT_EQ(height->text(), "200");
    d.close();
}

TEST_F(CanvasDialogs, ResampleDialogClampsTheSizeOnOk) {
    const struct {
        const char* w;
        const char* h;
        int32_t newW, newH;
    } cases[] = {
        {"5", "40000", 16, 30000},
        {"0", "", 16, 16},
        {"640", "480", 640, 480},
        // 30000 x 30000 is 3.6 GB a plane: the size the store can hold.
        {"30000", "30000", 23166, 23166},
        {"30000", "99999999999", 23166, 23166},
    };
    for (const auto& c : cases) {
        CResampleDlg d(dialog.get());
        ASSERT_TRUE(d.Create());
        platform::FindControl<QCheckBox>(&d, 1151)->click();
        Type(platform::FindControl<QLineEdit>(&d, 1149), c.w);
        Type(platform::FindControl<QLineEdit>(&d, 1150), c.h);
        platform::FindControl<QPushButton>(&d, platform::kIdOk)->click();
        ASSERT_TRUE(d.IsEnded());
        EXPECT_EQ(d.EndId(), platform::kIdOk);
        EXPECT_EQ(d.NewWidth(), c.newW) << c.w << " x " << c.h;
        EXPECT_EQ(d.NewHeight(), c.newH) << c.w << " x " << c.h;
    }
    EXPECT_EQ(g_canvasWidth, 256);  // the dialog never sets the canvas
}

TEST_F(CanvasDialogs, ResampleProportionsInExtendedPrecision) {
    // Resample's own sides are 16 at least; New makes such a canvas.
    ASSERT_FALSE(AllocImageStore(41, 8));
    dialog->ReplaceCanvas();
    // 8 / 41 x 41 is just below 8 in extended precision (and 8 in double).
    EXPECT_EQ(CResampleDlg::ProportionalSide(8, 41, 41), 7);
    EXPECT_EQ(CResampleDlg::ProportionalSide(8, 41, 82), 15);
    EXPECT_EQ(CResampleDlg::ProportionalSide(41, 8, 8), 41);
    CResampleDlg d(dialog.get());
    ASSERT_TRUE(d.Create());
    Type(platform::FindControl<QLineEdit>(&d, 1149), "41");
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1150)->text(), "7");
    Type(platform::FindControl<QLineEdit>(&d, 1150), "16");
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1149)->text(), "82");
    d.close();
}

TEST_F(CanvasDialogs, ResampleBringsEveryPictureRecordToTheCanvas) {
    AddEffect("Image File");
    AddEffect("Lines");
    AddEffect("Image File");
    ASSERT_EQ(g_effectCount, 3);
    const std::vector<uint8_t> a = Pattern(256, 256, 1), b = Pattern(256, 256, 9);
    std::memcpy(g_effectList[0]->bytes() + 56, a.data(), a.size());
    std::memcpy(g_effectList[2]->bytes() + 56, b.data(), b.size());
    g_effectList[2]->disabled = 1;  // the render skips it; it must follow all the same
    std::vector<std::vector<int32_t>> heads;
    for (int i : {0, 2}) heads.emplace_back(g_effectList[size_t(i)]->words() + 1, g_effectList[size_t(i)]->words() + 14);

    Resample("512", "128");
    ASSERT_EQ(g_canvasWidth, 512);
    ASSERT_EQ(g_canvasHeight, 128);
    ASSERT_EQ(g_effectCount, 3);
    std::vector<uint8_t> expect(512 * 128 * 4, 0);
    int k = 0;
    for (int i : {0, 2}) {
        const EffectRecord* r = g_effectList[size_t(i)];
        ASSERT_EQ(r->size, 56 + 512 * 128 * 4) << i;
        EXPECT_EQ(std::vector<int32_t>(r->words() + 1, r->words() + 14), heads[size_t(k++)]) << i;
        std::fill(expect.begin(), expect.end(), 0);
        ResampleBilinear(0, 0, 256, 256, 512, 128, 512, 128, (i == 0 ? a : b).data(), expect.data());
        EXPECT_EQ(std::memcmp(r->bytes() + 56, expect.data(), expect.size()), 0) << i;
    }
    // A full render of the whole script, the texts, the fitted view and the
    // script's blank state.
    EXPECT_EQ(Image(), DirectRender());
    EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "512");
    EXPECT_EQ(Control<QLabel>(ctl::HeightText)->text(), "128");
    EXPECT_EQ(g_zoomPercent, AutoZoomPercent(512, 128));
    EXPECT_EQ(g_currentEffect, g_effectCount);
    EXPECT_TRUE(g_panels[0]->isVisible());
    EXPECT_TRUE(g_scriptList->selectedItems().isEmpty());
    EXPECT_EQ(g_scriptList->count(), 3);

    // Enabled again, the record runs at the new size.
    g_effectList[2]->disabled = 0;
    Control<QPushButton>(ctl::Generate)->click();
    EXPECT_EQ(Image(), DirectRender());
}

TEST_F(CanvasDialogs, ResampleCancelledOrRefusedChangesNothing) {
    AddEffect("Lines");
    const std::vector<uint8_t> before = Image();
    EffectRecord* const record = g_effectList[0];
    ASSERT_TRUE(Drive<CResampleDlg>(cmd::Resample, [](CResampleDlg& d) {
        Type(platform::FindControl<QLineEdit>(&d, 1149), "512");
        platform::FindControl<QPushButton>(&d, platform::kIdCancel)->click();
    }));
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(g_effectList[0], record);
    EXPECT_TRUE(calls.empty());

    // A store beyond the memory: the message, and the program goes on with
    // the old image and style.
    SetMemoryBudget(64u << 20);
    Resample("4000", "4000");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Not enough memory.");
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(g_canvasHeight, 256);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(g_effectList[0], record);
    EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "256");
}

// Whether a store fits is decided by the memory the system reports as
// available at that moment, read under the wait cursor, before any plane is
// made: 1024 x 1024 does not fit in 8 MiB, and 30000 x 30000 is refused as
// quickly. The image and the style stay.
TEST_F(CanvasDialogs, ResampleBeyondTheAvailableMemoryIsRefusedAtOnce) {
    AddEffect("Lines");
    const std::vector<uint8_t> before = Image();
    EffectRecord* const record = g_effectList[0];
    std::vector<int> waitDepths;
    uint64_t available = uint64_t(8) << 20;
    SetAvailableMemoryHook([&] {
        waitDepths.push_back(platform::WaitCursorDepth());
        return available;
    });
    // 1024 first: a store that took it would never see 30000.
    for (const char* side : {"1024", "30000"}) {
        SCOPED_TRACE(side);
        calls.clear();
        waitDepths.clear();
        Resample(side, side);
        ASSERT_EQ(g_canvasWidth, 256);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Not enough memory.");
        EXPECT_EQ(calls[0].caption, "Error");
        EXPECT_FALSE(dialog->IsEnded());
        EXPECT_EQ(g_canvasHeight, 256);
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(g_effectList[0], record);
        EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "256");
        ASSERT_FALSE(waitDepths.empty());
        EXPECT_GT(waitDepths.back(), 0);
    }
    // Once the memory is there, the same command goes through.
    available = uint64_t(64) << 20;
    calls.clear();
    Resample("1024", "1024");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(g_canvasWidth, 1024);
    EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "1024");
}

// -------------------------------------------------------------- Options

std::vector<uint8_t> ConfigImage() {
    const auto* p = reinterpret_cast<const uint8_t*>(&g_config);
    return {p, p + sizeof g_config};
}

TEST_F(CanvasDialogs, OptionsStoresEveryKeystrokeWhileTheEditKeepsTheText) {
    const struct {
        int id;
        const char* typed;
        const char* shown;
        int32_t ConfigRecord::*field;
        int32_t stored;
    } cases[] = {
        {1079, "30", "30", &ConfigRecord::aviFramesPerSecond, 30},
        {1079, "0", "0", &ConfigRecord::aviFramesPerSecond, 1},
        {1080, "0", "0", &ConfigRecord::sliderStep, 1},
        {1080, "12345", "1234", &ConfigRecord::sliderStep, 1234},  // at most 4 characters
        {1081, "25", "25", &ConfigRecord::totalBuffers, 10},
        {1081, "0", "0", &ConfigRecord::totalBuffers, 1},
        {1082, "7", "7", &ConfigRecord::compressionLevel, 7},
        {1082, "99999999999999999999", "99999999999999999999", &ConfigRecord::compressionLevel, 10},
        {1082, "4x", "4", &ConfigRecord::compressionLevel, 4},  // digits only
        {1133, "abc", "abc", &ConfigRecord::gridSpacingX, 2},  // letters parse as 0
        {1133, "1000", "1000", &ConfigRecord::gridSpacingX, 512},
        {1134, "16px", "16px", &ConfigRecord::gridSpacingY, 16},
        {1143, "7", "7", &ConfigRecord::initialWidth, 8},
        {1144, "40000", "40000", &ConfigRecord::initialHeight, 30000},
        {1144, "640", "640", &ConfigRecord::initialHeight, 640},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = ConfigImage();
        ASSERT_TRUE(Drive<COptionsDlg>(cmd::Options, [&c](COptionsDlg& d) {
            QLineEdit* edit = d.Edit(c.id);
            ASSERT_NE(edit, nullptr) << c.id;
            Type(edit, c.typed);
            EXPECT_EQ(edit->text(), c.shown) << c.id << " " << c.typed;
            // Stored at once, before the dialog closes.
            EXPECT_EQ(g_config.*c.field, c.stored) << c.id << " " << c.typed;
            platform::FindControl<QPushButton>(&d, platform::kIdOk)->click();
        }));
        EXPECT_EQ(g_config.*c.field, c.stored) << c.id << " " << c.typed;
        // No other byte changed.
        std::vector<uint8_t> after = ConfigImage(), expect = before;
        const size_t at = size_t(reinterpret_cast<const uint8_t*>(&(g_config.*c.field)) -
                                 reinterpret_cast<const uint8_t*>(&g_config));
        std::memcpy(&expect[at], &c.stored, 4);
        EXPECT_EQ(after, expect) << c.id << " " << c.typed;
    }
}

TEST_F(CanvasDialogs, OptionsOpenedAndClosedChangesNothingAndEscKeepsWhatWasTyped) {
    g_config.showGrid = 1;
    g_config.snapToGrid = 0;
    const std::vector<uint8_t> before = ConfigImage();
    for (int close : {0, 1}) {
        ASSERT_TRUE(Drive<COptionsDlg>(cmd::Options, [close](COptionsDlg& d) {
            // Every edit shows its field; the check boxes theirs.
            EXPECT_EQ(d.Edit(1081)->text(), QString::number(g_config.totalBuffers));
            EXPECT_EQ(d.Edit(1143)->text(), QString::number(g_config.initialWidth));
            EXPECT_TRUE(platform::FindControl<QCheckBox>(&d, 1074)->isChecked());
            EXPECT_FALSE(platform::FindControl<QCheckBox>(&d, 1132)->isChecked());
            if (close == 0) QTest::keyClick(&d, Qt::Key_Escape);
            else platform::FindControl<QPushButton>(&d, platform::kIdOk)->click();
        }));
        EXPECT_EQ(ConfigImage(), before);
    }
    ASSERT_TRUE(Drive<COptionsDlg>(cmd::Options, [](COptionsDlg& d) {
        Type(d.Edit(1080), "3");
        Type(d.Edit(1134), "64");
        platform::FindControl<QCheckBox>(&d, 1132)->click();
        platform::FindControl<QCheckBox>(&d, 1142)->click();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.IsEnded());
        EXPECT_EQ(d.EndId(), platform::kIdCancel);
    }));
    EXPECT_EQ(g_config.sliderStep, 3);
    EXPECT_EQ(g_config.gridSpacingY, 64);
    EXPECT_EQ(g_config.snapToGrid, 1);
    EXPECT_EQ(g_config.initialSeamless, before[offsetof(ConfigRecord, initialSeamless)] ? 0 : 1);
}

// Ctrl+W runs it too; OK runs the grid hook when one is installed, and is
// safe without one.
TEST_F(CanvasDialogs, OptionsLayoutAndFocus) {
    ASSERT_NE(dialog->Action(cmd::Options), nullptr);
    EXPECT_EQ(dialog->Action(cmd::Options)->shortcut().toString(), "Ctrl+W");
    COptionsDlg d(kProgramOptionsLayout, dialog.get());
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.windowTitle(), "Options");
    EXPECT_EQ(d.size(), platform::DluRect(0, 0, 151, 273).size());
    for (int id : {1079, 1080, 1081, 1082, 1133, 1134, 1143, 1144}) {
        ASSERT_NE(d.Edit(id), nullptr) << id;
        EXPECT_LE(d.Edit(id)->geometry().bottom(), d.height()) << id;
    }
    // The focus goes once to the frame rate, its text selected.
    EXPECT_EQ(d.focusWidget(), d.Edit(1079));
    EXPECT_TRUE(d.Edit(1079)->hasSelectedText());
    d.Edit(1082)->setFocus();
    d.repaint();
    EXPECT_EQ(d.focusWidget(), d.Edit(1082));
    // F1 opens the help file of the install folder in the help window.
    const std::string installFolder = g_installFolder;
    g_installFolder = QFileInfo(VE_HELP_FILE).absolutePath().toStdString() + "/";
    QTest::keyClick(&d, Qt::Key_F1);
    g_installFolder = installFolder;
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->Path(), VE_HELP_FILE);
    EXPECT_EQ(HelpWindow()->CurrentPage(), "dlg_options.html") << "its own page";
    delete HelpWindow();
    EXPECT_TRUE(calls.empty());
    platform::FindControl<QPushButton>(&d, platform::kIdOk)->click();
    EXPECT_TRUE(d.IsEnded());
}

// The program's features and one that counts the settings broadcasts.
int g_settingsBroadcasts = 0;
struct SettingsCounter : Feature {
    explicit SettingsCounter(WindowPort&) {}
    void SettingsChanged() override { ++g_settingsBroadcasts; }
};

class SettingsBroadcast : public CanvasDialogs {
protected:
    void SetUp() override {
        features.assign(kProgramProfile.features.begin(), kProgramProfile.features.end());
        features.push_back(&MakeFeature<SettingsCounter>);
        profile = kProgramProfile;
        profile.features = features;
        SetProfile(&profile);
        g_settingsBroadcasts = 0;
        CanvasDialogs::SetUp();
    }
    void TearDown() override {
        CanvasDialogs::TearDown();
        SetProfile(nullptr);
    }
    std::vector<FeatureFactory> features;
    ProgramProfile profile{};
};

// Tools > Options closed with Esc changes no feature's settings; Enter in an
// edit is OK, after which every feature's settings hook runs once.
TEST_F(SettingsBroadcast, OptionsOkRunsTheSettingsHookAndEscDoesNot) {
    EXPECT_TRUE(Drive<COptionsDlg>(cmd::Options, [](COptionsDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }));
    EXPECT_EQ(g_settingsBroadcasts, 0);
    EXPECT_TRUE(Drive<COptionsDlg>(cmd::Options, [](COptionsDlg& d) {
        QTest::keyClick(d.Edit(1133), Qt::Key_Return);
        EXPECT_EQ(d.EndId(), platform::kIdOk);
    }));
    EXPECT_EQ(g_settingsBroadcasts, 1);
}

// ------------------------------------------------------------------ New

// A picture file of w x h in the temporary folder.
QString WritePicture(const QTemporaryDir& dir, const char* name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

class NewImage : public CanvasDialogs {
protected:
    void TearDown() override {
        MyFileDialog::SetHook({});
        CanvasDialogs::TearDown();
    }
    // The next file dialog "chooses" path (empty: Cancel).
    static void NextPick(const QString& path) {
        MyFileDialog::SetHook([path](MyFileDialog& d) {
            if (!path.isEmpty()) d.OnSelectionChanged(path);
            return path;
        });
    }
    static QString SizeTitle(const CNewImageDlg& d) {
        return platform::FindControl<QGroupBox>(&d, 1080)->title();
    }
    static void Choose(CNewImageDlg& d, int comboId, int index) {
        auto* combo = platform::FindControl<QComboBox>(&d, comboId);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void Ok(CNewImageDlg& d) { platform::FindControl<QPushButton>(&d, platform::kIdOk)->click(); }

    QTemporaryDir pictures;
};

TEST_F(NewImage, DialogStartsFromTheSettingsAndShowsTheSize) {
    CNewImageDlg d(dialog.get());
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.windowTitle(), "New");
    EXPECT_EQ(d.size(), platform::DluRect(0, 0, 193, 173).size());
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1046)->text(), "Untitled");
    EXPECT_EQ(d.focusWidget(), platform::FindControl<QLineEdit>(&d, 1046));
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1047)->text(), "256");
    EXPECT_EQ(platform::FindControl<QComboBox>(&d, 1049)->currentText(), "Default");
    EXPECT_EQ(platform::FindControl<QComboBox>(&d, 1071)->currentText(), "Blank");
    EXPECT_TRUE(platform::FindControl<QCheckBox>(&d, 1054)->isChecked());  // 256 x 256
    EXPECT_EQ(platform::FindControl<QCheckBox>(&d, 1074)->isChecked(), g_config.initialSeamless != 0);
    EXPECT_EQ(SizeTitle(d), "Image Size: 192.0 Kb");
    EXPECT_FALSE(platform::FindControl<QLineEdit>(&d, 1050)->isEnabled());

    // The presets; Square stays as it is.
    Choose(d, 1049, 7);
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1048)->text(), "8");
    EXPECT_EQ(SizeTitle(d), "Image Size:  0.2 Kb");
    Choose(d, 1049, 3);
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1047)->text(), "128");
    EXPECT_EQ(SizeTitle(d), "Image Size: 48.0 Kb");
    // Square keeps both sides equal while typing; an invalid size is marked.
    Type(platform::FindControl<QLineEdit>(&d, 1047), "300");
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1048)->text(), "300");
    Type(platform::FindControl<QLineEdit>(&d, 1048), "7");
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1047)->text(), "7");
    EXPECT_EQ(SizeTitle(d), "Image Size: # ");
    Ok(d);
    EXPECT_EQ(d.NewWidth(), 8);
    EXPECT_EQ(d.NewHeight(), 8);
}

TEST_F(NewImage, OkBringsTheSizeIntoItsLimits) {
    const struct {
        const char* w;
        const char* h;
        const char* title;
        int32_t newW, newH;
    } cases[] = {
        {"7", "300", "Image Size: # ", 8, 300},
        {"640", "480", "Image Size: 900.0 Kb", 640, 480},
        // 900,000,000 pixels is a valid size, but no store holds 3.6 GB planes.
        {"30000", "30000", "Image Size: 1572256.5 Kb (fitted to 23166 x 23166)", 23166, 23166},
        {"60000", "15000", "Image Size: 786432.0 Kb (fitted to 32768 x 8192)", 32768, 8192},
        {"1000000", "8", "Image Size: 768.0 Kb (fitted to 32768 x 8)", 32768, 8},
        // Above the area the same factor brings both sides down...
        {"100000", "10000", "Image Size: # ", 32768, 3276},
        // ...and a side that drops below 8 is raised to it again.
        {"2000000000", "8", "Image Size: # ", 32768, 8},
    };
    for (const auto& c : cases) {
        CNewImageDlg d(dialog.get());
        ASSERT_TRUE(d.Create());
        platform::FindControl<QCheckBox>(&d, 1054)->setChecked(false);
        Type(platform::FindControl<QLineEdit>(&d, 1047), c.w);
        Type(platform::FindControl<QLineEdit>(&d, 1048), c.h);
        EXPECT_EQ(SizeTitle(d), c.title) << c.w << " x " << c.h;
        Ok(d);
        EXPECT_EQ(d.NewWidth(), c.newW) << c.w << " x " << c.h;
        EXPECT_EQ(d.NewHeight(), c.newH) << c.w << " x " << c.h;
        EXPECT_NE(PlaneBytes(d.NewWidth(), d.NewHeight()), 0u);
    }
}

TEST_F(NewImage, TheNameBecomesAPlainFileName) {
    const struct {
        const char* typed;
        const char* name;
        const char* path;
    } cases[] = {
        {"Untitled", "Untitled", "Untitled.vef"}, {"sky.v2", "sky.v2", "sky.v2"},
        {"a/b", "b", "b.vef"},                     {"../x", "x", "x.vef"},
        {"/etc/passwd", "passwd", "passwd.vef"},   {"dir/", "Untitled", "Untitled.vef"},
        {"..", "Untitled", "Untitled.vef"},        {"", "Untitled", "Untitled.vef"},
    };
    for (const auto& c : cases) {
        CNewImageDlg d(dialog.get());
        ASSERT_TRUE(d.Create());
        Type(platform::FindControl<QLineEdit>(&d, 1046), c.typed);
        Ok(d);
        EXPECT_EQ(d.StyleName(), c.name) << c.typed;
        EXPECT_EQ(d.StylePath(), c.path) << c.typed;
    }
}

TEST_F(NewImage, TheBackgroundIsThePictureAcceptedInTheDialog) {
    const QString big = WritePicture(pictures, "big.png", 40, 30);
    const QString tiny = WritePicture(pictures, "tiny.png", 4, 4);
    CNewImageDlg d(dialog.get());
    ASSERT_TRUE(d.Create());
    NextPick(big);
    Choose(d, 1071, 1);
    EXPECT_TRUE(d.NewFromFile());
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1050)->text(), "big.png");
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1047)->text(), "40");
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1048)->text(), "30");
    EXPECT_EQ(g_imageFolder, pictures.path().toStdString() + "/");
    const std::vector<uint8_t> accepted(g_pickedImage, g_pickedImage + 40 * 30 * 4);
    // A picture below 8 x 8 and a cancelled pick leave the dialog as it was,
    // though the file dialog now holds the small picture.
    NextPick(tiny);
    Choose(d, 1071, 1);
    ASSERT_EQ(g_pickedImageWidth, 4);
    NextPick({});
    Choose(d, 1071, 1);
    EXPECT_EQ(platform::FindControl<QLineEdit>(&d, 1050)->text(), "big.png");
    Ok(d);
    EXPECT_TRUE(d.NewFromFile());
    EXPECT_EQ(d.NewWidth(), 40);
    EXPECT_EQ(d.PictureWidth(), 40);
    EXPECT_EQ(d.PictureHeight(), 30);
    EXPECT_EQ(d.Picture(), accepted);

    // "Blank" after a file: 256 x 256 whatever the settings say, no picture.
    g_config.initialWidth = 640;
    CNewImageDlg blank(dialog.get());
    ASSERT_TRUE(blank.Create());
    NextPick(big);
    Choose(blank, 1071, 1);
    Choose(blank, 1071, 0);
    EXPECT_EQ(platform::FindControl<QLineEdit>(&blank, 1050)->text(), "");
    EXPECT_EQ(SizeTitle(blank), "Image Size: 192.0 Kb");
    Ok(blank);
    EXPECT_FALSE(blank.NewFromFile());
    EXPECT_EQ(blank.NewWidth(), 256);
    EXPECT_TRUE(blank.Picture().empty());
}

TEST_F(NewImage, FileNewStartsAStyleWithThePictureAsItsFirstEntry) {
    AddEffect("Lines");
    const QString big = WritePicture(pictures, "big.png", 40, 30);
    dialog->OnCommand(cmd::AutoGenerate);  // off: New switches it on again
    ASSERT_EQ(g_config.autoGenerate, 0);
    g_modified = 1;
    answer = platform::kIdNo;
    std::vector<uint8_t> picture;
    ASSERT_TRUE(Drive<CNewImageDlg>(cmd::FileNew, [&](CNewImageDlg& d) {
        Type(platform::FindControl<QLineEdit>(&d, 1046), "skies/evening");
        platform::FindControl<QCheckBox>(&d, 1074)->setChecked(false);
        NextPick(big);
        Choose(d, 1071, 1);
        picture = d.Picture();
        Choose(d, 1049, 3);  // 128 x 128, the picture stays the background
        Ok(d);
    }));
    // The save question came first.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.startsWith("Save changes to"));
    ASSERT_EQ(g_canvasWidth, 128);
    ASSERT_EQ(g_canvasHeight, 128);
    ASSERT_EQ(g_effectCount, 1);
    const EffectRecord* r = g_effectList[0];
    EXPECT_EQ(r->effectId, kImageFileId);
    ASSERT_EQ(r->size, 56 + 128 * 128 * 4);
    std::vector<uint8_t> expect(128 * 128 * 4, 0);
    ResampleBilinear(0, 0, 40, 30, 128, 128, 128, 128, picture.data(), expect.data());
    EXPECT_EQ(std::memcmp(r->bytes() + 56, expect.data(), expect.size()), 0);
    ASSERT_EQ(g_scriptList->count(), 1);
    EXPECT_EQ(g_scriptList->item(0)->text(), "Image File");
    EXPECT_EQ(g_scriptList->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(g_defaultSeamless, 0);
    EXPECT_EQ(Image(), DirectRender());
    // The style: a plain name, so Save asks for a folder.
    EXPECT_EQ(g_stylePath, "evening.vef");
    EXPECT_EQ(dialog->windowTitle(), "Velmora - evening.vef");
    EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "128");
    // Auto Generate on: the setting, the box and the menu check.
    EXPECT_EQ(g_config.autoGenerate, 1);
    EXPECT_TRUE(Control<QCheckBox>(ctl::AutoGenerate)->isChecked());
    EXPECT_TRUE(dialog->Action(cmd::AutoGenerate)->isChecked());
    EXPECT_EQ(g_modified, 0);
    EXPECT_EQ(g_addingEffect, 0);
    EXPECT_EQ(g_currentEffect, 1);
    EXPECT_EQ(g_zoomPercent, AutoZoomPercent(128, 128));

    // A cancelled pick never becomes the background.
    ASSERT_TRUE(Drive<CNewImageDlg>(cmd::FileNew, [](CNewImageDlg& d) {
        NextPick({});
        Choose(d, 1071, 1);
        Ok(d);
    }));
    EXPECT_EQ(g_effectCount, 0);
    EXPECT_EQ(g_scriptList->count(), 0);
    EXPECT_EQ(g_canvasWidth, 256);
}

// New, as Resample: a store beyond the memory the system reports as
// available is refused before any plane is made, under the wait cursor; the
// old style and image stay.
TEST_F(NewImage, FileNewBeyondTheAvailableMemoryIsRefusedAtOnce) {
    AddEffect("Lines");
    const std::vector<uint8_t> before = Image();
    EffectRecord* const record = g_effectList[0];
    const std::string path = g_stylePath;
    g_modified = 0;
    std::vector<int> waitDepths;
    uint64_t available = uint64_t(8) << 20;
    SetAvailableMemoryHook([&] {
        waitDepths.push_back(platform::WaitCursorDepth());
        return available;
    });
    const auto fileNew = [](const char* side) {
        return [side](CNewImageDlg& d) {
            Type(platform::FindControl<QLineEdit>(&d, 1046), "other");
            Type(platform::FindControl<QLineEdit>(&d, 1047), side);
            Type(platform::FindControl<QLineEdit>(&d, 1048), side);
            Ok(d);
        };
    };
    // 1024 first: a store that took it would never see 30000.
    for (const char* side : {"1024", "30000"}) {
        SCOPED_TRACE(side);
        calls.clear();
        waitDepths.clear();
        ASSERT_TRUE(Drive<CNewImageDlg>(cmd::FileNew, fileNew(side)));
        ASSERT_EQ(g_canvasWidth, 256);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Not enough memory.");
        EXPECT_FALSE(dialog->IsEnded());
        EXPECT_EQ(g_canvasHeight, 256);
        ASSERT_EQ(g_effectCount, 1);
        EXPECT_EQ(g_effectList[0], record);
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(g_stylePath, path);
        ASSERT_FALSE(waitDepths.empty());
        EXPECT_GT(waitDepths.back(), 0);
    }
    available = uint64_t(64) << 20;
    calls.clear();
    ASSERT_TRUE(Drive<CNewImageDlg>(cmd::FileNew, fileNew("1024")));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(g_canvasWidth, 1024);
    EXPECT_EQ(g_effectCount, 0);
    EXPECT_EQ(g_stylePath, "other.vef");
}

// The real "Not enough memory." box, shown from under the wait cursor of
// New, shows the normal arrow; once it is answered no cursor is left set.
TEST_F(NewImage, NotEnoughMemoryBoxShowsTheArrowOverTheWaitCursor) {
    SetAvailableMemoryHook([] { return uint64_t(8) << 20; });
    platform::SetMessageBoxHook({});
    QString text;
    int waitDepth = 0;
    std::optional<Qt::CursorShape> shape;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        waitDepth = platform::WaitCursorDepth();
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) shape = cursor->shape();
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start(5);
    ASSERT_TRUE(Drive<CNewImageDlg>(cmd::FileNew, [](CNewImageDlg& d) {
        Type(platform::FindControl<QLineEdit>(&d, 1047), "1024");
        Type(platform::FindControl<QLineEdit>(&d, 1048), "1024");
        Ok(d);
    }));
    answer.stop();
    EXPECT_EQ(text, "Not enough memory.");
    EXPECT_GT(waitDepth, 0);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(*shape, Qt::ArrowCursor);
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(platform::WaitCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(NewImage, FileNewStoppedOrRefusedKeepsTheStyle) {
    AddEffect("Lines");
    const std::vector<uint8_t> before = Image();
    EffectRecord* const record = g_effectList[0];
    const std::string path = g_stylePath;
    // Cancel at the save question: no dialog.
    g_modified = 1;
    answer = platform::kIdCancel;
    EXPECT_FALSE(Drive<CNewImageDlg>(cmd::FileNew, [](CNewImageDlg&) {}));
    ASSERT_EQ(calls.size(), 1u);
    // Cancel in the dialog.
    answer = platform::kIdNo;
    EXPECT_TRUE(Drive<CNewImageDlg>(cmd::FileNew, [](CNewImageDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }));
    EXPECT_EQ(g_effectList[0], record);
    // A store beyond the memory: the message, and the old style and image.
    calls.clear();
    g_modified = 0;
    g_config.totalBuffers = 10;
    SetMemoryBudget(64u << 20);
    EXPECT_TRUE(Drive<CNewImageDlg>(cmd::FileNew, [](CNewImageDlg& d) {
        Type(platform::FindControl<QLineEdit>(&d, 1046), "other");
        Type(platform::FindControl<QLineEdit>(&d, 1047), "2000");
        Ok(d);
    }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Not enough memory.");
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(g_bufferCount, static_cast<int32_t>(g_buffers.size()));
    ASSERT_EQ(g_effectCount, 1);
    EXPECT_EQ(g_effectList[0], record);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(g_stylePath, path);
}

}  // namespace
