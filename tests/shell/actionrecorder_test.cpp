// The action recorder in the main window: a real recording of clicks that
// add an effect, played back in a new window (moved elsewhere) to the same
// picture; the step texts and Esc; short, missing and full scripts; a
// script folder that cannot be written.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include "actionrecorder.h"
#include "actionscript.h"
#include "catalogue.h"
#include "imagestore.h"
#include "random.h"
#include "render.h"
#include "settings.h"
#include "shell_fixture.h"
#include "specialfiles.h"

namespace {

// Folds every byte of g_image into one 64-bit value, in order, by xor and then multiply. A change
// in any byte, or in the order of the bytes, changes the result in practice, so two renders can be
// compared through one number.
uint64_t ImageHash() {
    uint64_t h = 1469598103934665603ull;
    for (int32_t i = 0; i < g_imageBytes; ++i) h = (h ^ g_image[i]) * 1099511628211ull;
    return h;
}

// Each test gets a running main window whose settings point its install folder at a fresh
// temporary directory, so every script the recorder writes or reads lies under that directory's
// Additional_Files folder.
class ActionRecorderTest : public MainWindowTest {
protected:
    // The ini is written before Start, so the window started afterwards takes its install folder
    // from it; any failure aborts the test before a window exists.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(install.isValid());
        SetInstallFolder(install.path());
        ASSERT_TRUE(Start());
    }
    // Stores the folder with a trailing '/' as InstallPath, so "/tmp/x" becomes "/tmp/x/".
    // ScriptPath builds on the same folder, which is why the recorder's paths and the test's paths
    // agree.
    void SetInstallFolder(const QString& folder) {
        QDir().mkpath(home.path() + "/Tobrind");
        QSettings ini(home.path() + "/Tobrind/Velmora v4.7.ini", QSettings::IniFormat);
        ini.setValue("InstallPath", folder + "/");
        ini.sync();
    }
    CActionRecorder* Recorder() const { return dialog->FindFeature<CActionRecorder>(); }
    QWindow* Window() const { return dialog->windowHandle(); }
    // A point of a control in the window's coordinates.
    QPoint At(const QWidget* w, QPoint p) const { return w->mapTo(dialog.get(), p); }
    // temp.vea is the file that Record writes and Play reads when no other name is given, as the
    // tests below rely on.
    QString ScriptPath(const char* name = "temp.vea") const { return install.path() + "/Additional_Files/" + name; }
    // The folder is made first because a fresh install directory has no Additional_Files. The file
    // is closed when f leaves scope, so the bytes are on disk before Play opens them.
    void WriteScript(const std::vector<ActionEvent>& events, const char* name = "temp.vea") {
        QDir().mkpath(install.path() + "/Additional_Files");
        QFile f(ScriptPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::vector<uint8_t> bytes = SerializeActionScript(events);
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // Playback ends with a message box, which the fixture records in calls, so a non-empty calls
    // marks the end; 20 seconds is only an upper bound.
    bool WaitForTheEnd() {
        return QTest::qWaitFor([&] { return !calls.empty(); }, 20000);
    }

    QTemporaryDir install;
};

TEST_F(ActionRecorderTest, ButtonsAreHiddenAndRecordingTogglesThem) {
    auto* rec = Control<QPushButton>(ctl::Record);
    auto* play = Control<QPushButton>(ctl::Play);
    ASSERT_TRUE(rec && play);
    EXPECT_TRUE(rec->isHidden());
    EXPECT_TRUE(play->isHidden());
    EXPECT_EQ(rec->text(), "R&ec");
    dialog->OnCommand(ctl::Record);
    EXPECT_TRUE(Recorder()->Recording());
    EXPECT_EQ(rec->text(), "St&op");
    EXPECT_FALSE(play->isEnabled());
    // While recording, both the style and the image folder point at the script folder; the same
    // string with a trailing '/' is expected for both.
    EXPECT_EQ(g_styleFolder, install.path().toStdString() + "/Additional_Files/");
    EXPECT_EQ(g_imageFolder, g_styleFolder);
    dialog->OnCommand(ctl::Record);
    EXPECT_FALSE(Recorder()->Recording());
    EXPECT_EQ(rec->text(), "R&ec");
    EXPECT_TRUE(play->isEnabled());
    // Stopping writes the script even when no click was recorded, and it raises no message box.
    EXPECT_TRUE(QFile::exists(ScriptPath()));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ActionRecorderTest, RecordedClicksPlayBackToTheSamePicture) {
    auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
    const QTreeWidgetItem* lines = tree->findItems("Lines", Qt::MatchExactly | Qt::MatchRecursive).first();
    const QPoint item = At(tree->viewport(), tree->visualItemRect(lines).center());
    const QPoint add = At(Control<QWidget>(ctl::Add), QPoint(10, 5));
    dialog->OnCommand(ctl::Record);
    QTest::mouseMove(Window(), item);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, item);
    QTest::mouseMove(Window(), add);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, add);
    // The clicks that stop a recording, which playback leaves out.
    for (int i = 0; i < 4; ++i) QTest::mouseMove(Window(), QPoint(20 + i, 20));
    dialog->OnCommand(ctl::Record);
    ASSERT_EQ(g_effectCount, 1);
    ASSERT_EQ(g_effectList[0]->effectId, kLinesId);
    const uint64_t recorded = ImageHash();
    // This field of the record must come back the same after playback, even though the new window
    // starts from another random seed.
    const int32_t variant = (*g_effectList[0])[3];
    QFile file(ScriptPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::vector<ActionEvent> events =
        ParseActionScript({reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())});
    // Records are 16 bytes each and the file has nothing else, so the size divides exactly into
    // the count.
    ASSERT_EQ(events.size(), size_t(bytes.size()) / 16);
    ASSERT_GE(events.size(), 8u);
    int presses = 0;
    // Only the click on the tree item and the click on Add are presses; Record is driven through
    // OnCommand and adds none.
    for (const ActionEvent& e : events) presses += e.message == actionmsg::LButtonDown;
    EXPECT_EQ(presses, 2);

    // A new window elsewhere on the screen, with another random state.
    g_modified = 0;
    // With g_modified at zero, closing the first window leaves calls empty, so the single finish
    // message can be counted below.
    dialog->OnCancel();
    dialog.reset();
    ASSERT_TRUE(Start());
    // The moved window checks that recorded points are replayed in window coordinates, not screen
    // ones.
    dialog->move(300, 170);
    SetRandomSeed(1234);
    ASSERT_EQ(g_effectCount, 0);
    dialog->OnCommand(ctl::Play);
    ASSERT_TRUE(Recorder()->Playing());
    ASSERT_TRUE(WaitForTheEnd());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Tutorial has finished.");
    EXPECT_EQ(calls[0].caption, "Velmora");
    EXPECT_EQ(calls[0].icon, platform::MsgIcon::Information);
    // The finish box comes before the last replayed events are handled, so a short wait lets them
    // land before the effect list is checked.
    QTest::qWait(20);  // the last posted events
    ASSERT_EQ(g_effectCount, 1);
    EXPECT_EQ(g_effectList[0]->effectId, kLinesId);
    EXPECT_EQ((*g_effectList[0])[3], variant);
    EXPECT_EQ(ImageHash(), recorded);
    EXPECT_EQ(dialog->StatusText(), "Ready");
    // g_keepStatusText is 1 during playback (checked in the next test) and must be 0 again once it
    // is over.
    EXPECT_EQ(g_keepStatusText, 0);
}

TEST_F(ActionRecorderTest, StepTextsAndEscape) {
    g_styleFolder = "/styles/";
    g_imageFolder = "/images/";
    // Ten records: six are played; the second falls due long after the first.
    std::vector<ActionEvent> events;
    // The first record is due at 0 and the rest at 1000000 + i, so the player is still waiting on
    // step 0 when Esc arrives. With the short-script results below this gives played = records −
    // 4: 10 gives 6, and 4 gives 0.
    for (int i = 0; i < 10; ++i) events.push_back({actionmsg::MouseMove, 5, 5, i == 0 ? 0 : 1000000 + i});
    WriteScript(events);
    dialog->OnCommand(ctl::Play);
    // Folders are switched to the script folder and the status text is held for as long as
    // playback runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->StatusText() == "Tutorial - [Step 0 of 6]"; }, 5000));
    EXPECT_EQ(g_styleFolder, install.path().toStdString() + "/Additional_Files/");
    EXPECT_EQ(g_keepStatusText, 1);
    // The user's Esc goes to the player, not to the window's exit path.
    QTest::keyClick(Window(), Qt::Key_Escape);
    ASSERT_TRUE(WaitForTheEnd());
    // Esc ends the playback and the finish message is shown, but the window itself stays open.
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_EQ(calls[0].text, "Tutorial has finished.");
    EXPECT_FALSE(Recorder()->Playing());
    EXPECT_EQ(dialog->StatusText(), "Ready");
    // Both folders get back the values they had before Play.
    EXPECT_EQ(g_styleFolder, "/styles/");
    EXPECT_EQ(g_imageFolder, "/images/");
}

TEST_F(ActionRecorderTest, ShortMissingAndTutorialScripts) {
    // Four records or fewer: nothing is played, the tutorial ends at once.
    for (size_t n : {0u, 3u, 4u}) {
        // Cleared each round so that WaitForTheEnd waits for this round's message and calls[0] is
        // this round's text.
        calls.clear();
        WriteScript(std::vector<ActionEvent>(n, {actionmsg::LButtonDown, 1, 1, 0}));
        dialog->OnCommand(ctl::Play);
        ASSERT_TRUE(WaitForTheEnd()) << n;
        EXPECT_EQ(calls[0].text, "Tutorial has finished.");
    }
    // A missing script.
    calls.clear();
    // A missing script is reported at once, inside OnCommand, so no wait is needed before counting
    // calls.
    QFile::remove(ScriptPath());
    dialog->OnCommand(ctl::Play);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Unable to open " + ScriptPath() + " file");
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_FALSE(Recorder()->Playing());
    // A pipe in the script's place is refused, not waited on.
    calls.clear();
    // A FIFO at the script's path checks that opening does not block on it; the error is the same
    // as for a missing file.
    ASSERT_TRUE(testkit::MakeFifo(ScriptPath().toStdString()));
    dialog->OnCommand(ctl::Play);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Unable to open " + ScriptPath() + " file");
    EXPECT_FALSE(Recorder()->Playing());
    QFile::remove(ScriptPath());
    // A tutorial command names its script.
    calls.clear();
    // Tutorial3 looks for tutorial#3.vea in the same folder, and its absence is reported with that
    // full path.
    dialog->OnCommand(cmd::Tutorial3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Unable to open " + ScriptPath("tutorial#3.vea") + " file");
}

// The x position alternates between 10 and 11 so that every move lands on a new point. The loop
// bound of kMaxActionEvents + 10 ends the loop even if recording never stops, while the recorder
// itself is expected to stop at exactly kMaxActionEvents and write them, 16 bytes each.
TEST_F(ActionRecorderTest, AFullBufferStopsTheRecording) {
    dialog->OnCommand(ctl::Record);
    for (size_t i = 0; i < kMaxActionEvents + 10 && Recorder()->Recording(); ++i)
        QTest::mouseMove(Window(), QPoint(10 + int(i % 2), 10));
    EXPECT_FALSE(Recorder()->Recording());
    EXPECT_EQ(Recorder()->Events().size(), kMaxActionEvents);
    EXPECT_EQ(dialog->StatusText(), "The action script is full: recording has stopped.");
    EXPECT_EQ(QFileInfo(ScriptPath()).size(), qint64(kMaxActionEvents * 16));
}

TEST_F(ActionRecorderTest, AScriptFolderThatCannotBeWrittenIsReported) {
    // The install folder lies under a plain file: nothing can be made there.
    QFile plain(install.path() + "/file");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Set directly after Start, bypassing the ini; the folders cannot be made because a component
    // of the path is a regular file.
    g_installFolder = (install.path() + "/file/").toStdString();
    g_styleFolder = "/styles/";
    dialog->OnCommand(ctl::Record);
    ASSERT_EQ(calls.size(), 1u);
    // The message carries the full path built from g_installFolder, including the doubled folder
    // part.
    EXPECT_EQ(calls[0].text, "Unable to create " + install.path() + "/file/Additional_Files/temp.vea file");
    EXPECT_FALSE(Recorder()->Recording());
    // The style folder keeps its value because recording never began.
    EXPECT_EQ(g_styleFolder, "/styles/");
}

}  // namespace
