// Folders, message boxes, dialog units, control ids and the dialog base.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <vector>

#include "dialog.h"
#include "folders.h"
#include "messagebox.h"
#include "system.h"

namespace {

// Sets an environment variable for one scope and puts back its earlier state on destruction, so
// each test leaves the process environment as it found it.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    // had_ tells an unset variable from one set to empty: an unset variable is removed again
    // rather than restored as an empty value.
    ~EnvGuard() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

TEST(Folders, WindowsFolderIsCreatedUnderTheConfigHome) {
    QTemporaryDir home;
    EnvGuard xdg("XDG_CONFIG_HOME", home.path().toUtf8());
    // The drive root is set to empty here, and the expected folder then lies under the config home
    // rather than under a drive root.
    EnvGuard root("VE_DRIVE_ROOT", "");
    const std::string folder = platform::WindowsFolder();
    EXPECT_EQ(folder, (home.path() + "/Tobrind/").toStdString());
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
}

TEST(Folders, DriveRootHoldsWindowsAndProgramFiles) {
    QTemporaryDir root;
    EnvGuard drive("VE_DRIVE_ROOT", root.path().toUtf8());
    // With a drive root set, the folder is expected directly under it, and the call is also
    // expected to create that folder on disk.
    EXPECT_EQ(platform::WindowsFolder(), (root.path() + "/Windows/").toStdString());
    EXPECT_TRUE(QDir(root.path() + "/Windows").exists());
    EXPECT_EQ(platform::ProgramFilesFolder(), (root.path() + "/Program Files/").toStdString());
    EXPECT_EQ(platform::MakerFolder(), (root.path() + "/Program Files/Tobrind/").toStdString());
}

TEST(Folders, InstallFolderFromTheIniElseTheProgramFolder) {
    QTemporaryDir home;
    EnvGuard xdg("XDG_CONFIG_HOME", home.path().toUtf8());
    // A fresh config home holds no INI file yet, so the lookup is expected to fall back to the
    // program folder, the application's directory with a trailing slash.
    EXPECT_EQ(platform::InstallFolder(), platform::ProgramFolder());
    EXPECT_EQ(platform::ProgramFolder(), (QCoreApplication::applicationDirPath() + "/").toStdString());
    QDir().mkpath(home.path() + "/Tobrind");
    QFile ini(home.path() + "/Tobrind/Velmora v4.7.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nInstallPath=/opt/Tobrind/Velmora\n");
    ini.close();
    EXPECT_EQ(platform::InstallFolder(), "/opt/Tobrind/Velmora/");
    // Keeps the file's bytes from before a further lookup, so the comparison that follows shows
    // the lookup left the file unchanged.
    const QByteArray before = [&] { ini.open(QIODevice::ReadOnly); return ini.readAll(); }();
    ini.close();
    (void)platform::InstallFolder();
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), before) << "the INI file is only read";
    ini.close();
    // A folder longer than 259 characters is taken whole, never cut.
    const std::string deep =
        "/opt/" + std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c') + "/Velmora";
    // Opening WriteOnly truncates the earlier contents. The path built above is 5 + 100 + 1 + 100
    // + 1 + 100 + 8 = 315 characters, and the expected result is those 315 plus a trailing slash.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[General]\nInstallPath=" + deep + "\n").c_str());
    ini.close();
    EXPECT_EQ(platform::InstallFolder(), deep + "/");
}

TEST(MessageBox, HookRecordsTheCallAndAnswers) {
    std::vector<platform::MessageBoxCall> calls;
    // The hook stands in for the box: it records each call and answers No, so the test checks both
    // the returned id and the arguments passed through.
    platform::SetMessageBoxHook([&](const platform::MessageBoxCall& call) {
        calls.push_back(call);
        return platform::kIdNo;
    });
    const int answer = platform::MessageBox(nullptr, "Save changes to x?", "Velmora",
                                            platform::MsgIcon::Exclamation, platform::MsgButtons::YesNoCancel);
    // The hook is cleared before any ASSERT can return early, so no later test runs with it still
    // installed.
    platform::SetMessageBoxHook({});
    EXPECT_EQ(answer, platform::kIdNo);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Save changes to x?");
    EXPECT_EQ(calls[0].caption, "Velmora");
    EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(calls[0].buttons, platform::MsgButtons::YesNoCancel);
}

TEST(System, HooksSeeBeepsTicksAndLinks) {
    std::vector<platform::BeepKind> beeps;
    QString opened;
    platform::SetBeepHook([&](platform::BeepKind k) { beeps.push_back(k); });
    platform::SetTickCountHook([] { return 12345u; });
    platform::SetOpenUrlHook([&](const QString& url) {
        opened = url;
        // Returning false shows that OpenUrl hands back the hook's answer, while the hook still
        // receives the exact link.
        return false;
    });
    platform::Beep(platform::BeepKind::Exclamation);
    EXPECT_FALSE(platform::OpenUrl("mailto:support@example.com")) << "the hook's answer";
    EXPECT_EQ(platform::TickCount(), 12345u);
    platform::SetBeepHook({});
    platform::SetTickCountHook({});
    platform::SetOpenUrlHook({});
    EXPECT_EQ(beeps, std::vector<platform::BeepKind>{platform::BeepKind::Exclamation});
    EXPECT_EQ(opened, "mailto:support@example.com");
}

TEST(System, WaitCursorsNest) {
    {
        // The scoped guard and the explicit Begin each add one level, giving depth 2. After the
        // End and the guard's destructor, the depth is back to 0 and the override cursor is gone.
        platform::WaitCursor outer;
        platform::BeginWaitCursor();
        EXPECT_EQ(platform::WaitCursorDepth(), 2);
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        platform::EndWaitCursor();
    }
    EXPECT_EQ(platform::WaitCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    platform::EndWaitCursor();  // unbalanced ends are ignored
    EXPECT_EQ(platform::WaitCursorDepth(), 0);
}

TEST(DialogUnits, RoundLikeTheTemplateLoader) {
    struct Case {
        int x, y, w, h;
        QRect pixels;
    };
    // The expected rects fit converting the corners, not the size: x scales by 3/2 and y by 13/8,
    // with halves rounded away from zero. For 385,15,128,101 the top-left is 577.5→578, 24.375→24,
    // and the bottom-right is 769.5→770, 188.5→189. That gives a width of 192 and a height of 165,
    // not 101*13/8 = 164.125. Likewise -3*3/2 = -4.5 gives -5.
    const Case cases[] = {
        {0, 0, 521, 336, QRect(0, 0, 782, 546)},
        {9, 5, 40, 8, QRect(14, 8, 60, 13)},
        {385, 15, 128, 101, QRect(578, 24, 192, 165)},
        {83, 180, 68, 9, QRect(125, 293, 102, 14)},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DluRect(c.x, c.y, c.w, c.h), c.pixels);
    EXPECT_EQ(platform::DluToPixelsX(-3), -5);
}

TEST(ControlIds, AreObjectNames) {
    QWidget dialog;
    // The numeric id is stored as the object name "id" plus the number. A widget without such a
    // name, like the bare dialog, reports 0.
    auto* box = platform::PlaceControl(new QCheckBox("A&uto Generate", &dialog), 1034, 102, 265, 62, 8);
    EXPECT_EQ(box->objectName(), "id1034");
    EXPECT_EQ(platform::ControlId(box), 1034);
    EXPECT_EQ(platform::FindControl<QCheckBox>(&dialog, 1034), box);
    EXPECT_EQ(platform::FindControl<QCheckBox>(&dialog, 1035), nullptr);
    EXPECT_EQ(platform::ControlId(&dialog), 0);
}

// refuse makes initialisation end the dialog. checked is the data that DoDataExchange moves to and
// from the box. userChanges counts toggles made outside data exchange.
class TestDialog : public platform::CDialogBase {
public:
    bool refuse = false;
    int shows = 0;
    int userChanges = 0;
    bool checked = false;
    QCheckBox* box = nullptr;

    TestDialog() {
        box = platform::PlaceControl(new QCheckBox("Check", this), 1000, 5, 5, 50, 10);
        connect(box, &QCheckBox::toggled, this, [this] {
            // Updating() is true while the base runs data exchange, so the setChecked done by
            // UpdateData(false) is not counted as a user change.
            if (Updating()) return;
            ++userChanges;
        });
    }

protected:
    bool OnInitDialog() override {
        // Ending during initialisation makes DoModal return Cancel without the window ever being
        // shown, as the first DialogBase test asserts.
        if (refuse) EndDialog(platform::kIdCancel);
        return true;
    }
    void DoDataExchange(bool save) override {
        if (save) checked = box->isChecked();
        else box->setChecked(checked);
    }
    void showEvent(QShowEvent* e) override {
        ++shows;
        CDialogBase::showEvent(e);
    }
};

TEST(DialogBase, ARefusedStartNeverShowsTheWindow) {
    TestDialog dialog;
    dialog.refuse = true;
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
    EXPECT_EQ(dialog.shows, 0);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogBase, DataExchangeIgnoresItsOwnNotifications) {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // Create is expected to show the dialog exactly once.
    EXPECT_EQ(dialog.shows, 1);
    dialog.checked = true;
    dialog.UpdateData(false);
    EXPECT_TRUE(dialog.box->isChecked());
    EXPECT_EQ(dialog.userChanges, 0);
    // The click flips the box from checked to unchecked, so UpdateData(true) then reads false into
    // checked.
    dialog.box->click();  // the user
    EXPECT_EQ(dialog.userChanges, 1);
    dialog.UpdateData(true);
    EXPECT_FALSE(dialog.checked);
}

TEST(DialogBase, EnterIsOkAndEscapeCancels) {
    TestDialog ok;
    ASSERT_TRUE(ok.Create());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return ends the dialog with OK and hides it; Escape below ends it with Cancel.
    QApplication::sendEvent(&ok, &enter);
    EXPECT_TRUE(ok.IsEnded());
    EXPECT_EQ(ok.EndId(), platform::kIdOk);
    EXPECT_FALSE(ok.isVisible());

    TestDialog cancel;
    ASSERT_TRUE(cancel.Create());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&cancel, &esc);
    EXPECT_EQ(cancel.EndId(), platform::kIdCancel);
    EXPECT_FALSE(cancel.isVisible());
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform plugin name when QApplication is constructed, so this must come first
    // for the widget tests to run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
