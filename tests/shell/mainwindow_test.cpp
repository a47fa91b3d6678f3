// The main window: first start and exit, refused starts, the save question,
// the recent files of a command-line start, the layout, menu and tree, and
// the view at its place.
#include <QAction>
#include <QClipboard>
#include <QTest>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWindow>
#include <unistd.h>

#include <cstring>

#include "ksfiledialog.h"
#include "catalogue.h"
#include "panelhost.h"
#include "effectpanel.h"
#include "stylefile.h"
#include "stylefiles.h"
#include "host.h"
#include "random.h"
#include "imagestore.h"
#include "render.h"
#include "dialog.h"
#include "settings.h"
#include "folders.h"
#include "modal_start.h"
#include "shell_fixture.h"
#include "specialfiles.h"
#include "splash.h"
#include "scriptlist.h"
#include "stylestate.h"
#include "viewcontroller.h"

namespace {

// A zero-initialised record filled by SetConfigDefaults. It is the byte image the exit path is
// expected to write when nothing was changed.
ConfigRecord Defaults() {
    ConfigRecord record{};
    SetConfigDefaults(record);
    return record;
}

// The record's raw bytes, sizeof long. A comparison with the file checks every field, including
// ones a test never names.
QByteArray Bytes(const ConfigRecord& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

// On a first start, settings are created at start-up and the program runs with the defaults. Exit
// then writes exactly the defaults back, with no question asked.
TEST_F(MainWindowTest, FirstStartUsesTheDefaultsAndExitWritesThem) {
    ASSERT_FALSE(QFile::exists(ConfigPath()));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(QFile::exists(ConfigPath())) << "the file is created at start-up";
    EXPECT_EQ(dialog->windowTitle(), "Velmora - Untitled.vef");
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(g_canvasHeight, 256);
    EXPECT_EQ(g_bufferCount, 3);
    EXPECT_EQ(g_buffers.size(), 3u);
    EXPECT_TRUE(Control<QCheckBox>(ctl::AutoGenerate)->isChecked());
    EXPECT_TRUE(dialog->Action(cmd::AutoGenerate)->isChecked());
    EXPECT_EQ(dialog->StatusText(), "Ready");
    EXPECT_EQ(Control<QLabel>(ctl::ZoomText)->text(), "100 %");
    EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "256");
    EXPECT_EQ(Control<QLabel>(ctl::HeightText)->text(), "256");
    EXPECT_EQ(Control<QLabel>(ctl::SeamlessText)->text(), "Yes");
    EXPECT_EQ(g_zoomPercent, 100);
    EXPECT_EQ(g_randomGenerator, 1);
    EXPECT_EQ(g_seamlessFlags.size(), 65536u);
    QStringList sources;
    // The view-source list holds the image followed by one entry per buffer, so three buffers give
    // four entries.
    for (int i = 0; i < g_viewSourceCombo->count(); ++i) sources << g_viewSourceCombo->itemText(i);
    EXPECT_EQ(sources, QStringList({"Image", "Buffer 1", "Buffer 2", "Buffer 3"}));
    // At rest the progress bar shows full, value 1 of 1.
    EXPECT_EQ(g_progressBar->maximum(), 1);
    EXPECT_EQ(g_progressBar->value(), 1);
    // With an empty script every script button except Generate is disabled, and Record is hidden.
    for (QPushButton* b : {Control<QPushButton>(ctl::Add), Control<QPushButton>(ctl::Cancel), Control<QPushButton>(ctl::State),
                           Control<QPushButton>(ctl::Remove), Control<QPushButton>(ctl::Copy), Control<QPushButton>(ctl::Paste)})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(Control<QPushButton>(ctl::Generate)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(ctl::Record)->isVisible());

    dialog->OnCancel();
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_TRUE(calls.empty()) << "nothing to save";
    EXPECT_EQ(ConfigBytes(), Bytes(Defaults()));
    EXPECT_EQ(g_image, nullptr);
    // The folders file is opened while home still names the fixture's directory. The local string
    // home declared below hides it for the rest of the test.
    QFile folders(home.path() + "/Tobrind/velmora47folders.txt");
    ASSERT_TRUE(folders.open(QIODevice::ReadOnly));
    // Styles and videos in the home folder, pictures in the pictures folder:
    // the program's own folder holds no files of the user's.
    const std::string home = platform::HomeFolder(), pictures = platform::PicturesFolder();
    EXPECT_EQ(folders.readAll().toStdString(),
              home + "\n" + home + "\n" + pictures + "\n" + pictures + "\n" + home + "\n" + pictures + "\n");
}

// Only width, buffers, seamless and auto-generate are changed. Exit must write the record back
// byte for byte, with the changed values kept.
TEST_F(MainWindowTest, StartsWithTheSizeAndBuffersOfTheSettings) {
    ConfigRecord record = Defaults();
    record.totalBuffers = 7;
    record.initialWidth = 640;
    record.initialSeamless = 0;
    record.autoGenerate = 0;
    WriteConfig(record);
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_canvasWidth, 640);
    EXPECT_EQ(g_buffers.size(), 7u);
    // Seven buffers plus the image give eight view sources.
    EXPECT_EQ(g_viewSourceCombo->count(), 8);
    EXPECT_EQ(g_zoomPercent, 40) << "Auto Zoom: ceil(256 / 640 * 100)";
    EXPECT_EQ(Control<QLabel>(ctl::ZoomText)->text(), "40 %");
    EXPECT_EQ(Control<QLabel>(ctl::SeamlessText)->text(), "No");
    EXPECT_FALSE(Control<QCheckBox>(ctl::AutoGenerate)->isChecked());
    EXPECT_FALSE(dialog->Action(cmd::AutoGenerate)->isChecked());
    dialog->OnCancel();
    EXPECT_EQ(ConfigBytes(), Bytes(record));
}

// Each case refuses start-up for one reason: no MMX, a 640 x 480 screen, or a 1024 x 599 screen.
// The last is wide enough but one row short. A refused start is never shown, returns Cancel, gives
// one exclamation box with its own caption and writes no settings.
TEST_F(MainWindowTest, RefusedStartsShowNothingAndWriteNoSettings) {
    struct Case {
        bool mmx;
        QSize screen;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {false, QSize(1280, 1024), "MultiMedia eXtension has not found.", "Error"},
        {true, QSize(640, 480), "Sorry, but this program requires at least 800x600 resolution", "Error..."},
        {true, QSize(1024, 599), "Sorry, but this program requires at least 800x600 resolution", "Error..."},
    };
    for (const Case& c : cases) {
        calls.clear();
        // These lambdas capture the loop's case by reference. Both checks are replaced after the
        // loop, before Start runs again.
        CMainDlg::Checks().hasMmx = [&] { return c.mmx; };
        CMainDlg::Checks().screenSize = [&] { return c.screen; };
        CMainDlg refused;
        int shows = 0;
        struct ShowCounter : QObject {
            int* count;
            // The filter only counts Show events and returns false, so the window still gets them.
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Show) ++*count;
                return false;
            }
        } counter;
        counter.count = &shows;
        refused.installEventFilter(&counter);
        EXPECT_EQ(refused.DoModal(), platform::kIdCancel);
        EXPECT_EQ(shows, 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_EQ(calls[0].caption, c.caption);
        EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
        EXPECT_FALSE(QFile::exists(ConfigPath()));
    }
    CMainDlg::Checks().screenSize = [] { return QSize(800, 600); };
    CMainDlg::Checks().hasMmx = [] { return true; };
    // 800 x 600 exactly passes, so the limit includes its own bounds.
    EXPECT_TRUE(Start()) << "800 x 600 is enough";
}

TEST_F(MainWindowTest, NoMemoryForTheImageStoreEndsStartUpThroughTheExitPath) {
    // A budget of 1024 bytes is too small for the image store. It is reset with 0 straight after
    // Start, before any ASSERT can leave the test early.
    SetMemoryBudget(1024);
    const bool started = Start();
    SetMemoryBudget(0);
    EXPECT_FALSE(started);
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Not enough memory.");
    EXPECT_EQ(calls[0].caption, "Error");
    // Even a start that failed leaves through the exit path, so the default settings are written.
    EXPECT_EQ(ConfigBytes(), Bytes(Defaults())) << "the exit path wrote the settings";
}

// What start-up reads is written back unchanged by the exit path that a
// failed start-up takes.
TEST_F(MainWindowTest, AFailedStartUpWritesBackTheFolderHistoryItRead) {
    QDir().mkpath(home.path() + "/Tobrind");
    QByteArray history;
    // Six distinct folder lines, one per slot in this order. The file read back after the failed
    // start must match byte for byte.
    for (const char* f : {"styles", "spare", "export", "images", "video", "batch"})
        history += (home.path() + "/" + f + "/\n").toUtf8();
    QFile file(HistoryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(history);
    file.close();
    SetMemoryBudget(1024);
    const bool started = Start();
    SetMemoryBudget(0);
    ASSERT_FALSE(started);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), history);
}

// An initial size that the store cannot hold: "Not enough memory.", then
// this run has the default size and the settings keep their own.
TEST_F(MainWindowTest, AnInitialSizeTooLargeForTheStoreFallsBackToTheDefaultForTheRun) {
    // 4000 x 3000 is 12,000,000 pixels, more than the 8,388,608-byte budget even at one byte each.
    // Start-up must fall back to 256 x 256 for this run and still exit with the record as written.
    ConfigRecord record = Defaults();
    record.initialWidth = 4000;
    record.initialHeight = 3000;
    WriteConfig(record);
    SetMemoryBudget(8 << 20);  // holds a 256 x 256 store, not a 4000 x 3000 one
    const bool started = Start();
    SetMemoryBudget(0);
    ASSERT_TRUE(started);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Not enough memory.");
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(g_canvasHeight, 256);
    EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "256");
    EXPECT_EQ(Control<QLabel>(ctl::HeightText)->text(), "256");
    EXPECT_EQ(g_zoomPercent, 100);
    dialog->OnCancel();
    EXPECT_EQ(ConfigBytes(), Bytes(record));
}

// Settings or a folder history that exist but cannot be read: the run has
// the defaults, and the exit path writes neither over them.
TEST_F(MainWindowTest, SettingsAndHistoryThatCannotBeReadAreNotWritten) {
    // Each link names its own file, so the path resolves to itself. Afterwards both must still be
    // links, not files written in their place.
    QDir().mkpath(home.path() + "/Tobrind");
    // Links to themselves: opening them fails, a rename would replace them.
    for (const QString& path : {ConfigPath(), HistoryPath()})
        ASSERT_EQ(::symlink(QFileInfo(path).fileName().toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(g_bufferCount, 3);
    dialog->OnCancel();
    EXPECT_TRUE(dialog->IsEnded());
    for (const QString& path : {ConfigPath(), HistoryPath()})
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << path.toStdString();
}

// The exit question appears only when the modified flag is set and the script has entries. No
// ends, Yes saves first, and Cancel keeps the window. Each case starts from fresh settings and
// changes sliderStep, which must reach the file whenever the window ends.
TEST_F(MainWindowTest, ExitAsksToSaveOnlyAModifiedNonEmptyScript) {
    struct Case {
        uint8_t modified;
        int entries;
        int answer;
        bool asked;
        bool ends;
    };
    const Case cases[] = {
        {0, 1, platform::kIdCancel, false, true},
        {1, 0, platform::kIdCancel, false, true},
        {1, 1, platform::kIdNo, true, true},
        {1, 2, platform::kIdYes, true, true},
        {1, 1, platform::kIdCancel, true, false},
    };
    // Yes saves a style that was never saved: the save dialog asks for a name.
    const QString savedPath = home.filePath("exit-saved.vef");
    QFile::remove(savedPath);
    int saveDialogs = 0;
    SetSaveStyleDialogHook([&](const QString&) {
        ++saveDialogs;
        return savedPath;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.modified) << " " << c.entries << " " << c.answer);
        // Removed so each case starts from the defaults rather than the last case's saved
        // settings.
        QFile::remove(ConfigPath());
        ASSERT_TRUE(Start());
        // Entries are pushed directly, so the count is set by hand to match the list.
        for (int i = 0; i < c.entries; ++i) g_effectList.push_back(AllocRecord(16));
        g_effectCount = c.entries;
        g_modified = c.modified;
        g_config.sliderStep = 4;  // a change of the run
        calls.clear();
        answer = c.answer;
        dialog->OnCancel();
        ASSERT_EQ(calls.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(calls[0].text, "Save changes to Untitled.vef?");
            EXPECT_EQ(calls[0].caption, "Velmora");
            EXPECT_EQ(calls[0].buttons, platform::MsgButtons::YesNoCancel);
            EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
        }
        EXPECT_EQ(dialog->IsEnded(), c.ends);
        if (c.ends) {
            EXPECT_TRUE(g_effectList.empty());
            EXPECT_EQ(g_image, nullptr);
            // The record's size and the run's sliderStep of 4 are both checked in the file written
            // on exit.
            EXPECT_EQ(ConfigBytes().size(), 3804);
            EXPECT_EQ(ConfigBytes().at(offsetof(ConfigRecord, sliderStep)), 4);
        } else {
            // Cancel keeps the window and everything in it.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(g_effectList.size(), size_t(c.entries));
            EXPECT_EQ(g_effectCount, c.entries);
            EXPECT_NE(g_image, nullptr);
            EXPECT_EQ(g_config.sliderStep, 4);
            EXPECT_EQ(ConfigBytes().size(), 0) << "nothing written yet";
            // After Cancel, a second exit answered No ends the window.
            answer = platform::kIdNo;
            dialog->OnCancel();
            EXPECT_TRUE(dialog->IsEnded());
        }
        // Destroys this window before the next case starts a new one.
        dialog.reset();
    }
    SetSaveStyleDialogHook(nullptr);
    // Only the case answering Yes has a never-saved style, so the name dialog runs once.
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(QFile::exists(savedPath));
}

TEST_F(MainWindowTest, CommandLineFileMovesToTheHeadOfTheRecentFiles) {
    // The command line's style file, already entry 3 of the recent files.
    const std::string three = home.path().toStdString() + "/three.vef";
    // An 8 x 8 style, so the start-up canvas width shows that the command-line file was opened.
    StyleToSave style;
    style.width = style.height = 8;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(three, BuildStyleFile(style, 5), error)) << error;
    ConfigRecord record = Defaults();
    const std::string entries[] = {"/s/one.vef", "/s/two.vef", three, "/s/four.vef", "/s/five.vef"};
    for (int k = 0; k < 5; ++k) std::strcpy(record.recentFiles[k], entries[k].c_str());
    WriteConfig(record);
    g_commandLineFile = three;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(g_canvasWidth, 8);
    QStringList captions;
    for (QAction* a : dialog->RecentFilesMenu()->actions()) captions << a->text();
    // The opened file moves to the head and the other four keep their order behind it. The menu
    // numbers entries from &1.
    EXPECT_EQ(captions, QStringList({"&1 " + QString::fromStdString(three), "&2 /s/one.vef", "&3 /s/two.vef",
                                     "&4 /s/four.vef", "&5 /s/five.vef"}));
    dialog->OnCancel();
    const QByteArray bytes = ConfigBytes();
    ASSERT_EQ(bytes.size(), 3804);
    // In the written file the first recent entry starts at offset 0x014 and each next one 260
    // bytes later. So entry 5, /s/five.vef, is at 0x014 + 4 * 260.
    EXPECT_STREQ(bytes.constData() + 0x014, three.c_str());
    EXPECT_STREQ(bytes.constData() + 0x014 + 260, "/s/one.vef");
    EXPECT_STREQ(bytes.constData() + 0x014 + 4 * 260, "/s/five.vef");
}

// A pipe where the settings and the folder history belong is neither read
// (start-up would wait on it for ever) nor replaced by the exit path: the
// run has the defaults.
class ModalSettingsTest : public ModalWindowTest<> {};

// Defaults are read from a FIFO-free path and Exit is chosen from the real menu. No message
// appears and both FIFOs are still FIFOs afterwards.
TEST_F(ModalSettingsTest, PipesInPlaceOfTheSettingsAreNeitherReadNorReplaced) {
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Tobrind"));
    const std::string config = ConfigPath().toStdString(), history = HistoryPath().toStdString();
    ASSERT_TRUE(testkit::MakeFifo(config));
    ASSERT_TRUE(testkit::MakeFifo(history));
    ASSERT_TRUE(RunModal([&] {
        EXPECT_EQ(g_canvasWidth, 256);
        EXPECT_EQ(g_bufferCount, 3);
        EXPECT_EQ(g_config.autoGenerate, 1);
        Choose("&File", "E&xit");
        EXPECT_TRUE(dialog->IsEnded());
    }));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(testkit::IsFifo(config));
    EXPECT_TRUE(testkit::IsFifo(history));
}

// The splash is on screen and painted before start-up opens the command-line
// style (which can render for long before any event is served), and its
// time runs from then. Open's message marks that moment here.
TEST_F(MainWindowTest, TheSplashIsOnScreenBeforeTheCommandLineStyleOpens) {
    // The missing file makes Open show one message box. The hook takes a snapshot of the splash at
    // that moment.
    g_commandLineFile = home.path().toStdString() + "/missing.vef";
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // Installed on the application, so paints of the splash window are counted wherever
            // they are sent.
            if (event->type() == QEvent::Paint && dynamic_cast<CSplashWnd*>(watched)) ++paints;
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    struct {
        bool visible = false, exposed = false, timing = false;
        int paints = 0;
    } seen;
    platform::SetMessageBoxHook([&](const platform::MessageBoxCall& call) {
        calls.push_back(call);
        // If no splash is current at the time of the box, seen keeps its false and zero values,
        // and the expectations below fail.
        if (const CSplashWnd* splash = CSplashWnd::Current()) {
            seen.visible = splash->isVisible();
            seen.exposed = splash->windowHandle() && splash->windowHandle()->isExposed();
            seen.paints = counter.paints;
            seen.timing = splash->Timer().isActive();
        }
        return platform::kIdOk;
    });
    CSplashWnd::EnableSplash(true);
    const bool started = Start();
    CSplashWnd::EnableSplash(false);
    qApp->removeEventFilter(&counter);
    ASSERT_TRUE(started);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Unable to open file.");
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.exposed);
    EXPECT_GE(seen.paints, 1);
    EXPECT_TRUE(seen.timing);
    CSplashWnd::HideSplash();
}

// Entry 1 is empty, so /c.vef in entry 2 never shows: the menu stops at the first empty entry.
TEST_F(MainWindowTest, RecentFilesMenuEndsAtTheFirstEmptyEntry) {
    ConfigRecord record = Defaults();
    std::strcpy(record.recentFiles[0], "/a.vef");
    std::strcpy(record.recentFiles[2], "/c.vef");
    WriteConfig(record);
    ASSERT_TRUE(Start());
    ASSERT_EQ(dialog->RecentFilesMenu()->actions().size(), 1);
    EXPECT_EQ(dialog->RecentFilesMenu()->actions()[0]->text(), "&1 /a.vef");
    QMenu* file = dialog->findChild<QMenuBar*>()->actions()[0]->menu();
    // Index 8 lies between the separators at 7 and 9 that MenuCaptionsAndAccelerators checks in
    // the File menu.
    EXPECT_EQ(file->actions().indexOf(dialog->RecentFilesMenu()->menuAction()), 8);
}

TEST_F(MainWindowTest, ControlsStandWhereTheTemplatePutsThem) {
    ASSERT_TRUE(Start());
    struct Place {
        int id, x, y, w, h;
    };
    const Place places[] = {
        {ctl::ZoomBar, 83, 180, 68, 9},      {ctl::ZoomText, 35, 180, 31, 10},
        {ctl::ZoomOut, 69, 180, 12, 9},      {ctl::ZoomIn, 153, 180, 12, 9},
        {ctl::Zoom100, 167, 180, 12, 9},     {ctl::ViewOptionsGroup, 9, 198, 170, 32},
        {ctl::AutoZoom, 14, 210, 47, 13},    {ctl::Preview, 64, 210, 42, 13},
        {ctl::Preview3D, 109, 210, 15, 13},  {ctl::WidthText, 43, 251, 25, 10},
        {ctl::HeightText, 43, 264, 25, 10},  {ctl::SeamlessText, 140, 251, 23, 10},
        {ctl::Remark, 17, 292, 152, 12},
        {ctl::PanelArea, 186, 6, 193, 309},
        {ctl::EffectsTree, 385, 15, 128, 101}, {ctl::ScriptList, 385, 127, 128, 109},
        {ctl::ScriptGroup, 385, 236, 128, 79}, {ctl::Progress, 422, 244, 54, 9},
        {ctl::Add, 398, 256, 49, 12},        {ctl::Cancel, 451, 256, 49, 12},
        {ctl::State, 398, 270, 49, 12},      {ctl::Remove, 451, 270, 49, 12},
        {ctl::Copy, 398, 284, 49, 12},       {ctl::Paste, 451, 284, 49, 12},
        {ctl::Generate, 422, 299, 54, 12},
    };
    // Places are given in dialog units and converted by DluRect, so the check does not depend on
    // the font's pixel size.
    for (const Place& p : places) {
        QWidget* control = platform::FindControl(dialog->Client(), p.id);
        ASSERT_NE(control, nullptr) << p.id;
        EXPECT_EQ(control->geometry(), platform::DluRect(p.x, p.y, p.w, p.h)) << p.id;
    }
    // Labels and check boxes keep their place and grow to fit their text.
    EXPECT_EQ(platform::FindControl(dialog->Client(), ctl::EffectsLabel)->pos(), platform::DluRect(385, 5, 25, 8).topLeft());
    const QRect autoGenerate = platform::DluRect(102, 265, 62, 8);
    const QWidget* check = platform::FindControl(dialog->Client(), ctl::AutoGenerate);
    EXPECT_EQ(check->pos(), autoGenerate.topLeft());
    EXPECT_EQ(check->height(), autoGenerate.height());
    EXPECT_EQ(check->width(), std::max(autoGenerate.width(), check->sizeHint().width()));
    EXPECT_EQ(dialog->Client()->size(), QSize(782, 546));
    // 258 x 258 is the 256 x 256 image plus a one-pixel frame on each side.
    // GrabShowsTheViewWithItsFrameAtItsPlace checks the same area pixel by pixel.
    EXPECT_EQ(dialog->FindFeature<CViewController>()->View()->geometry(), QRect(12, 24, 258, 258));
    // Every label fits its text.
    for (QLabel* label : dialog->Client()->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible()) continue;
        // '&' only marks the mnemonic and is not drawn, so it is dropped before measuring.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text().remove('&')), label->width())
            << label->text().toStdString();
    }
}

// Every panel lies inside the panel area's frame and shows its thin border;
// its controls lie inside it, and each text fits its label and the group box
// that holds it.
TEST_F(MainWindowTest, PanelsStayInsideThePanelAreaWithTheirBorder) {
    ASSERT_TRUE(Start());
    const QWidget* area = Control<QWidget>(ctl::PanelArea);
    ASSERT_NE(area, nullptr);
    // The area's frame lines take its last two rows and columns.
    const QRect inside = area->geometry().adjusted(2, 2, -2, -2);
    for (int p = 0; p < kCatalogueSize; ++p) {
        CEffectPanel* panel = g_panels[static_cast<size_t>(p)];
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_TRUE(inside.contains(panel->geometry())) << "the panel covers the area's frame";
        // A panel's one-pixel border is kept clear of its direct children.
        const QRect own = panel->rect().adjusted(1, 1, -1, -1);
        for (const QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(own.contains(child->geometry())) << child->objectName().toStdString();
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
            for (const QGroupBox* box : panel->findChildren<QGroupBox*>()) {
                if (!box->geometry().intersects(label->geometry())) continue;
                // A label inside a group box keeps two pixels from its sides and bottom. The top
                // is not inset, so the label may sit on the title row.
                EXPECT_TRUE(box->geometry().adjusted(2, 0, -2, -2).contains(label->geometry()))
                    << label->text().toStdString() << " leaves its group box";
            }
        }
        const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb border = panel->palette().color(QPalette::Shadow).rgb();
        // Corners and two edge midpoints must all be the palette's Shadow colour, which is the
        // border the panel draws.
        for (const QPoint corner : {QPoint(0, 0), QPoint(shot.width() - 1, 0), QPoint(0, shot.height() - 1),
                                    QPoint(shot.width() - 1, shot.height() - 1), QPoint(shot.width() / 2, 0),
                                    QPoint(0, shot.height() / 2)})
            EXPECT_EQ(shot.pixel(corner), border) << corner.x() << "," << corner.y();
    }
}

TEST_F(MainWindowTest, MenuCaptionsAndAccelerators) {
    ASSERT_TRUE(Start());
    QMenuBar* bar = dialog->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&View", "&Animation", "&Tools", "&Help"}));
    struct Item {
        int id;
        const char* caption;
        const char* keys;
    };
    // Undo and Redo have no caption of their own but must still carry their shortcuts.
    const Item items[] = {
        {cmd::FileNew, "&New...", "Ctrl+N"},
        {cmd::FileOpen, "&Open...", "Ctrl+O"},
        {cmd::FileMerge, "&Merge...", "Ctrl+M"},
        {cmd::FileSave, "&Save", "Ctrl+S"},
        {cmd::FileSaveAs, "Save &As...", ""},
        {cmd::SaveAsBitmap, "Save As &Bitmap File", "Ctrl+E"},
        {cmd::Exit, "E&xit", "Alt+X"},
        {cmd::FullScreenPreview, "&Full Screen Preview", "Ctrl+P"},
        {cmd::AutoZoom, "&Auto Zoom", ""},
        {cmd::AutoGenerate, "Auto &Generate", "Ctrl+G"},
        {cmd::FitZoom100, "Fit &Zoom to 100%", "Ctrl+F"},
        {cmd::Preview3D, "3D Preview", "Ctrl+3"},
        {cmd::StartRecord, "&Start Record to File", ""},
        {cmd::StopRecord, "S&top Record", ""},
        {cmd::PlayFile, "Play File", "Ctrl+A"},
        {cmd::InstantSaving, "Instant Saving", ""},
        {cmd::CopyImage, "Copy Image to Clipboard", "Ctrl+C"},
        {cmd::BatchProcessing, "Batch Processing", "Ctrl+B"},
        {cmd::Resample, "Resample", ""},
        {cmd::Options, "&Options", "Ctrl+W"},
        {cmd::PreviewOptions, "&Preview Options", ""},
        {cmd::HelpContents, "&Contents", "F1"},
        {cmd::WebSite, "&Web Site", ""},
        {cmd::TechnicalSupport, "&Technical Support", ""},
        {cmd::About, "&About...", ""},
        {cmd::Undo, "", "Ctrl+Z"},
        {cmd::Redo, "", "Ctrl+Y"},
    };
    for (const Item& item : items) {
        QAction* action = dialog->Action(item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text(), item.caption) << item.id;
        EXPECT_EQ(action->shortcut().toString(), item.keys) << item.id;
    }
    EXPECT_FALSE(dialog->Action(cmd::StopRecord)->isEnabled());
    // Separators where the menu has them.
    QMenu* file = bar->actions()[0]->menu();
    QList<bool> separators;
    for (QAction* a : file->actions()) separators << a->isSeparator();
    // The File menu has eleven actions with separators at 5, 7 and 9.
    EXPECT_EQ(separators, QList<bool>({false, false, false, false, false, true, false, true, false, true, false}));
}

TEST_F(MainWindowTest, ToolTipsOfTheControls) {
    ASSERT_TRUE(Start());
    const std::pair<int, const char*> tips[] = {
        {1013, "Script Window"}, {1012, "Effects Window"}, {1022, "Add Effect to Script Window"},
        {1031, "Cancel Effect"}, {1035, "Enable/Disable Effect"}, {1023, "Remove Effect From Script Window"},
        {1030, "Generate Image"}, {1024, "Copy Effect to Clipboard"}, {1037, "Paste Effect From Clipboard"},
        {1123, "Select Image or Buffer to View Area"}, {1064, "Fullscreen Preview of Image"},
        {1063, "Set Optimal Zoom Ratio"}, {1081, "Increase Twice Zoom Ratio"}, {1082, "Reduce Twice Zoom Ratio"},
        {1083, "Fit Zoom Ratio to 100%"}, {1152, "3D Preview"},
    };
    // Controls are looked up by their numeric ids, and each tooltip is compared exactly.
    for (const auto& [id, text] : tips) EXPECT_EQ(platform::FindControl(dialog->Client(), id)->toolTip(), text) << id;
}

TEST_F(MainWindowTest, EffectsTreeFollowsTheCatalogue) {
    ASSERT_TRUE(Start());
    QTreeWidget* tree = Control<QTreeWidget>(ctl::EffectsTree);
    ASSERT_EQ(tree->topLevelItemCount(), 6);
    const char* roots[] = {"Generate", "Deform", "Special FX", "Filters", "Buffer", "Adjust Colors"};
    // The categories hold 19 + 13 + 5 + 10 + 5 + 8 = 60 effects. Each category's first and last
    // names are checked.
    const int counts[] = {19, 13, 5, 10, 5, 8};
    const char* firsts[] = {"Lines", "Twirl", "Zoom", "Blur", "Move to Buffer", "Gamma Correction"};
    const char* lasts[] = {"Pattern", "Flip", "Tilt", "Median", "Clear Image", "HSV"};
    for (int k = 0; k < 6; ++k) {
        QTreeWidgetItem* root = tree->topLevelItem(k);
        EXPECT_EQ(root->text(0), roots[k]);
        EXPECT_TRUE(root->isExpanded());
        ASSERT_EQ(root->childCount(), counts[k]);
        EXPECT_EQ(root->child(0)->text(0), firsts[k]);
        EXPECT_EQ(root->child(counts[k] - 1)->text(0), lasts[k]);
        // Comparing cache keys shows that the root uses the same icon object as the tree list
        // entry that g_categoryIcons picks, not an equal copy.
        EXPECT_EQ(root->icon(0).cacheKey(), g_treeImageList[g_categoryIcons[k]].cacheKey());
    }
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_EQ(g_scriptImageList.size(), 8);
    EXPECT_EQ(g_treeImageList.size(), 7);
    for (const QIcon& icon : g_scriptImageList) EXPECT_FALSE(icon.isNull());
}

// Return in the remark edit must not act as a default button that closes the window.
TEST_F(MainWindowTest, EnterDoesNotCloseTheWindow) {
    ASSERT_TRUE(Start());
    Control<QLineEdit>(ctl::Remark)->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Control<QLineEdit>(ctl::Remark), &enter);
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainWindowTest, RemarkEditsMarkTheStyleModified) {
    ASSERT_TRUE(Start());
    g_styleRemark = "set by the program";
    // Text set by the program and pushed with UpdateData(false) is not a user edit and leaves the
    // style unmodified. A typed key does mark it.
    dialog->UpdateData(false);
    EXPECT_EQ(g_modified, 0);
    Control<QLineEdit>(ctl::Remark)->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(Control<QLineEdit>(ctl::Remark), &key);
    EXPECT_EQ(g_modified, 1);
    EXPECT_EQ(g_styleRemark, "set by the programx");
}

TEST_F(MainWindowTest, GrabShowsTheViewWithItsFrameAtItsPlace) {
    ASSERT_TRUE(Start());
    // A coloured image: the view shows it inside a black one-pixel frame.
    for (int i = 0; i < g_pixelCount; ++i) {
        // Bytes 0, 1 and 2 are 0x99, 0x66 and 0x33. The view shows qRgb(0x33, 0x66, 0x99), so the
        // first byte is read as blue and the third as red.
        g_image[i * 4 + 0] = 0x99;
        g_image[i * 4 + 1] = 0x66;
        g_image[i * 4 + 2] = 0x33;
    }
    const QPixmap window = dialog->grab();
    // Setting VE_SCREENSHOT saves the whole grab to that path for inspection.
    if (const QByteArray out = qgetenv("VE_SCREENSHOT"); !out.isEmpty()) window.save(QString::fromUtf8(out));
    const QImage shot = window.toImage().convertToFormat(QImage::Format_RGB32).copy(dialog->Client()->geometry());
    ASSERT_EQ(shot.size(), QSize(782, 546));
    const QRgb black = qRgb(0, 0, 0), picture = qRgb(0x33, 0x66, 0x99);
    // The frame occupies columns 12 and 269 and rows 24 and 281, which is 258 pixels from 12. The
    // picture fills 13 to 268 inside it.
    EXPECT_EQ(shot.pixel(12, 24), black);
    EXPECT_EQ(shot.pixel(269, 24), black);
    EXPECT_EQ(shot.pixel(12, 281), black);
    EXPECT_EQ(shot.pixel(269, 281), black);
    EXPECT_EQ(shot.pixel(13, 25), picture);
    EXPECT_EQ(shot.pixel(140, 150), picture);
    EXPECT_EQ(shot.pixel(268, 280), picture);
    // The colour just outside the frame on every side must match a sample taken further left, and
    // must not be black.
    const QRgb face = shot.pixel(5, 150);
    EXPECT_NE(face, black);
    EXPECT_EQ(shot.pixel(11, 150), face);
    EXPECT_EQ(shot.pixel(270, 150), face);
    EXPECT_EQ(shot.pixel(140, 23), face);
    EXPECT_EQ(shot.pixel(140, 282), face);
}

TEST_F(MainWindowTest, HostForwardsStatusProgressAndMessages) {
    ASSERT_TRUE(Start());
    Host().SetStatusText("Image is copied to clipboard.");
    EXPECT_EQ(dialog->StatusText(), "Image is copied to clipboard.");
    EXPECT_EQ(Host().StatusText(), "Image is copied to clipboard.");
    // A position of 64 in a range of 0 to 33 is shown as 33, a full bar.
    Host().SetProgressRange(0, 33);
    Host().SetProgressPos(64);
    EXPECT_EQ(g_progressBar->maximum(), 33);
    EXPECT_EQ(g_progressBar->value(), 33) << "past the end shows the bar full";
    Host().MessageBox("Not enough memory.", "Error", HostIcon::Exclamation);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
}

}  // namespace

namespace {

// The keys a focused edit serves itself win over the main window's
// accelerators; elsewhere the accelerators run.
TEST_F(MainWindowTest, AFocusedEditKeepsItsOwnKeys) {
    ASSERT_TRUE(Start());
    QApplication::setActiveWindow(dialog.get());
    QClipboard* clipboard = QApplication::clipboard();
    QLineEdit* remark = Control<QLineEdit>(ctl::Remark);
    remark->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), remark);
    remark->setText("remark");
    remark->selectAll();
    clipboard->clear();
    // The key goes to the window while the edit has focus. The edit copies its selection, and Copy
    // Image to Clipboard must not run.
    QTest::keyClick(dialog->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "remark") << "Ctrl+C copied the edit's text";
    EXPECT_NE(dialog->StatusText(), "Image is copied to clipboard.");

    // The paste goes in at position 6, the end of "remark", and Ctrl+Z takes the whole paste back
    // out.
    remark->setCursorPosition(6);
    QTest::keyClick(remark, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(remark->text(), "remarkremark");
    QTest::keyClick(remark, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(remark->text(), "remark") << "Ctrl+Z undid the paste";
    QTest::keyClick(remark, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(remark->selectedText(), "remark");

    // Away from the edit, Ctrl+C is Copy Image to Clipboard.
    Control<QTreeWidget>(ctl::EffectsTree)->setFocus();
    QTest::keyClick(Control<QTreeWidget>(ctl::EffectsTree), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(dialog->StatusText(), "Image is copied to clipboard.");
    EXPECT_FALSE(clipboard->image().isNull());
}

// Keys the edit does not need as an edit are the program's: Ctrl+E in the
// remark edit is Save As Bitmap File, not the end of the line.
TEST_F(MainWindowTest, TheProgramsOtherKeysRunFromAFocusedEdit) {
    ASSERT_TRUE(Start());
    QApplication::setActiveWindow(dialog.get());
    QLineEdit* remark = Control<QLineEdit>(ctl::Remark);
    remark->setFocus();
    remark->setText("remark");
    remark->setCursorPosition(2);
    int asked = 0;
    // The hook counts dialogs and answers empty, so Save As Bitmap File is cancelled without
    // writing.
    CKSFileDialog::SetHook([&](CKSFileDialog&) {
        ++asked;
        return QString();
    });
    QTest::keyClick(remark, Qt::Key_E, Qt::ControlModifier);
    CKSFileDialog::SetHook({});
    EXPECT_EQ(asked, 1);
    // The cursor stays at 2 and the text is unchanged, so the edit did not also act on Ctrl+E.
    EXPECT_EQ(remark->cursorPosition(), 2);
    EXPECT_EQ(remark->text(), "remark");
}

}  // namespace
