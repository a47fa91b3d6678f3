// The installer's dialog driven as a user would: its template, Add Folder,
// Find Programs over a drive root of the test's own, Check All, Clear All,
// Help and F1, Exit during a scan, and Install with a loader and a writer of
// the test's own (and with the real ones where a folder cannot be made);
// the keyboard after a scan in the dialog's modal run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <map>
#include <thread>

#include "folderdialog.h"
#include "helpwindow.h"
#include "hoverbutton.h"
#include "installerdlg.h"
#include "messagebox.h"
#include "window_driver.h"

namespace {

using D = CInstallerDlg;

class InstallerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // The dialog's drive root becomes the temporary folder. The template test reads its
        // Windows and Program Files folders beneath it.
        qputenv("VE_DRIVE_ROOT", root.path().toUtf8());
        // Each message box is recorded and answered OK at once, so no box waits for a user.
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
            boxes.push_back(call);
            return platform::kIdOk;
        });
        dialog = std::make_unique<CInstallerDlg>();
        // The fake loader and writer are set before Create. No test touches the real disk unless
        // it replaces them.
        dialog->SetInstallIo(FakeIo());
        ASSERT_TRUE(dialog->Create());
    }

    void TearDown() override {
        // The dialog goes first, then any help window a test opened; deleting one that was never
        // opened is harmless because HelpWindow() is then null. The hooks and the variable are
        // cleared last.
        dialog.reset();
        delete HelpWindow();
        SetFolderDialogHook({});
        platform::SetMessageBoxHook({});
        qunsetenv("VE_DRIVE_ROOT");
    }

    // The loader gives a one-byte payload for ids up to 10003 and nothing above. Making a folder
    // always succeeds. Writing fails for any path containing /locked/ and otherwise appends the
    // path to written.
    InstallIo FakeIo() {
        return InstallIo{
            .load = [](int id) -> std::optional<std::span<const uint8_t>> {
                // The byte is static so that the returned span stays valid after the lambda
                // returns.
                static const uint8_t byte = 1;
                if (id > 10003) return std::nullopt;
                return std::span<const uint8_t>(&byte, 1);
            },
            .makeFolder = [](const std::string&, std::string&) { return true; },
            .write = [this](const std::string& path, std::span<const uint8_t>, std::string& error) {
                if (path.find("/locked/") != std::string::npos) {
                    error = "Unable to save " + path + ": Permission denied";
                    return false;
                }
                written.push_back(path);
                return true;
            },
        };
    }

    template <class T = QWidget>
    T* Control(int id) const {
        return platform::FindControl<T>(dialog.get(), id);
    }

    void Click(int id) {
        auto* button = Control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    void AddFolder(const QString& path) {
        // The folder picker's answer is replaced by path. An empty QString acts as Cancel and adds
        // nothing.
        SetFolderDialogHook([path](const QString&) { return path; });
        Click(D::kAddFolder);
    }

    // The list's folders, top first, with "+" for a ticked one.
    std::vector<std::string> Folders() const {
        std::vector<std::string> out;
        QTreeWidget* list = dialog->FolderList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            out.push_back((item->checkState(0) == Qt::Checked ? "+" : "") + item->text(0).toStdString());
        }
        return out;
    }

    void FindPrograms() {
        Click(D::kFindPrograms);
        // The scan runs while the event loop turns. This waits up to 30 seconds for it to end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsScanning(); }, 30000));
    }

    std::string Root() const { return root.path().toStdString(); }

    QTemporaryDir root;
    std::unique_ptr<CInstallerDlg> dialog;
    std::vector<platform::MessageBoxCall> boxes;
    // Paths in the order they were written, including repeats.
    std::vector<std::string> written;
};

TEST_F(InstallerDialogTest, HasItsTemplate) {
    EXPECT_EQ(dialog->windowTitle(), "Velmora Plug-in Installer");
    EXPECT_EQ(dialog->size(), QSize(588, 289));
    EXPECT_FALSE(dialog->windowIcon().isNull());
    const std::map<int, const char*> buttons = {
        {platform::kIdOk, "Install"}, {platform::kIdCancel, "Exit"}, {D::kFindPrograms, "Find Programs"},
        {D::kAddFolder, "Add Folder"}, {D::kCheckAll, "Check All"}, {D::kClearAll, "Clear All"},
        {D::kHelp, "Help"},
    };
    for (const auto& [id, text] : buttons) {
        auto* button = Control<CHoverButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), text);
        // Not flat: the raised edge shows while the mouse is elsewhere.
        const QImage face = button->grab().toImage();
        EXPECT_EQ(face.pixel(0, 0), button->palette().color(QPalette::Light).rgb()) << text;
        EXPECT_EQ(face.pixel(face.width() - 1, face.height() - 1), button->palette().color(QPalette::Shadow).rgb())
            << text;
    }
    EXPECT_TRUE(Control<QPushButton>(platform::kIdOk)->isDefault());
    QTreeWidget* list = dialog->FolderList();
    EXPECT_EQ(list, Control<QTreeWidget>(D::kFolderList));
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), "Folders");
    // The single column leaves 25 pixels of the viewport free.
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width() - 25);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    auto* status = Control<QLabel>(D::kStatusLine);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_EQ(g_windowsFolder, Root() + "/Windows/");
    EXPECT_EQ(g_programFilesFolder, Root() + "/Program Files");
}

TEST_F(InstallerDialogTest, AddFolderFindProgramsCheckAllAndClearAll) {
    AddFolder("/media/one");
    AddFolder("/media/two");
    // Cancel adds nothing.
    AddFolder({});
    // New folders go on top and start ticked.
    EXPECT_EQ(Folders(), (std::vector<std::string>{"+/media/two", "+/media/one"}));

    const std::string pf = Root() + "/Program Files";
    // Three folders are made but only two are found, so the third path is not one the scan
    // matches.
    for (const char* folder : {"Adobe/Photoshop/Plug-ins", "Corel/PSP/Plugins", "Jasc/plugin"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pf + "/" + folder)));
    FindPrograms();
    // The added folders are gone; the last match is on top, none ticked.
    EXPECT_EQ(Folders(), (std::vector<std::string>{pf + "/Corel/PSP/Plugins", pf + "/Adobe/Photoshop/Plug-ins"}));
    EXPECT_TRUE(Control<QLabel>(D::kStatusLine)->text().isEmpty());
    EXPECT_TRUE(dialog->FolderList()->updatesEnabled());
    EXPECT_TRUE(Control<QWidget>(platform::kIdOk)->isEnabled());

    Click(D::kCheckAll);
    EXPECT_EQ(Folders(), (std::vector<std::string>{"+" + pf + "/Corel/PSP/Plugins", "+" + pf + "/Adobe/Photoshop/Plug-ins"}));
    Click(D::kClearAll);
    EXPECT_EQ(Folders(), (std::vector<std::string>{pf + "/Corel/PSP/Plugins", pf + "/Adobe/Photoshop/Plug-ins"}));
}

TEST_F(InstallerDialogTest, ExitStopsARunningScan) {
    // An endless tree on a slow disk: the scan goes on until it is stopped.
    std::atomic<int> listed = 0;
    // Each listing sleeps 2 ms and returns two more folders to enter, so the scan never ends by
    // itself.
    dialog->SetFolderLister([&](const std::string&, std::vector<std::string>& names) {
        ++listed;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        names = {"Adobe", "plugins"};
        return true;
    });
    Click(D::kFindPrograms);
    ASSERT_TRUE(dialog->IsScanning());
    // The window is served meanwhile: the status line follows the scan and
    // only Exit and Help take clicks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Control<QLabel>(D::kStatusLine)->text().isEmpty(); }, 30000));
    EXPECT_TRUE(Control<QLabel>(D::kStatusLine)->text().startsWith(QString::fromStdString(Root() + "/Program Files/")));
    for (int id : {platform::kIdOk, D::kFindPrograms, D::kAddFolder, D::kCheckAll, D::kClearAll})
        EXPECT_FALSE(Control<QWidget>(id)->isEnabled()) << id;
    EXPECT_TRUE(Control<QWidget>(platform::kIdCancel)->isEnabled());
    EXPECT_TRUE(Control<QWidget>(D::kHelp)->isEnabled());
    Click(platform::kIdCancel);
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_EQ(dialog->EndId(), platform::kIdCancel);
    EXPECT_FALSE(dialog->IsScanning());
    // The count stays the same for 20 ms after Exit, which shows the scanning thread has stopped.
    const int after = listed;
    QTest::qWait(20);
    EXPECT_EQ(listed, after);
}

TEST_F(InstallerDialogTest, HelpAndF1OpenTheInstallersHelpFile) {
    QTemporaryDir work;
    const QString old = QDir::currentPath();
    // The help file is looked for in the current folder, so the test moves into an empty one.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // Not there: a message and no window.
    Click(D::kHelp);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The help file \"" + work.path() + "/vep.chm\" cannot be found.");
    EXPECT_EQ(HelpWindow(), nullptr);
    // A folder of that name is no help file either.
    ASSERT_TRUE(QDir(work.path()).mkdir("vep.chm"));
    Click(D::kHelp);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(HelpWindow(), nullptr);
    ASSERT_TRUE(QDir(work.path()).rmdir("vep.chm"));

    ASSERT_TRUE(QFile::copy(VE_INSTALLER_HELP_FILE, work.path() + "/vep.chm"));
    Click(D::kHelp);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->Path(), work.path() + "/vep.chm");
    EXPECT_EQ(HelpWindow()->CurrentPage(), "dlg_installer.html");
    EXPECT_TRUE(HelpWindow()->HasPage("dlg_installer.html"));
    // The window is closed so that F1 must open a fresh one. No new message box appears.
    delete HelpWindow();
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->CurrentPage(), "dlg_installer.html");
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(dialog->IsEnded());
    ASSERT_TRUE(QDir::setCurrent(old));
}

TEST_F(InstallerDialogTest, InstallWantsATickedFolder) {
    // The first click has an empty list; the second has one folder, unticked. Each gives the same
    // warning and nothing is written.
    Click(platform::kIdOk);
    AddFolder("/media/one");
    Click(D::kClearAll);
    Click(platform::kIdOk);
    ASSERT_EQ(boxes.size(), 2u);
    for (const platform::MessageBoxCall& box : boxes) {
        EXPECT_EQ(box.text, "Please select at least one folder for installation.");
        EXPECT_EQ(box.caption, "Installation");
        EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
    }
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(dialog->IsEnded());
}

TEST_F(InstallerDialogTest, InstallWritesIntoEveryTickedFolder) {
    AddFolder("/media/one");
    AddFolder("/media/skipped");
    AddFolder("/media/two");
    // The list is newest first: two, skipped, one. Item 1 is therefore /media/skipped.
    dialog->FolderList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // Enter is Install.
    dialog->FolderList()->setFocus();
    // The focus is on the list, and Return still triggers Install, the default button.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    const std::string maker = Root() + "/Program Files/Tobrind/";
    // Each shared file is written once per ticked folder. The plug-in goes into the folders in
    // list order, top first.
    EXPECT_EQ(written, (std::vector<std::string>{
                           Root() + "/Windows/freeimage.dll", Root() + "/Windows/freeimage.dll",
                           maker + "ve.chm", maker + "ve.chm",
                           "/media/two/Tobrind/veplugin.8bf", "/media/one/Tobrind/veplugin.8bf",
                           maker + "2002.vef", maker + "2002.vef"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Installation was completed successfully.");
    EXPECT_EQ(boxes[0].caption, "Installation");
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Information);
    EXPECT_FALSE(dialog->IsEnded());
}

TEST_F(InstallerDialogTest, AFailedFileIsShownAndEndsTheInstallation) {
    AddFolder("/media/locked");
    AddFolder("/media/two");
    // The list runs two, then locked. The plug-in is written to two and then fails in locked. The
    // files after it are not written, and the writer's message is shown as the error.
    Click(platform::kIdOk);
    const std::string maker = Root() + "/Program Files/Tobrind/";
    EXPECT_EQ(written, (std::vector<std::string>{Root() + "/Windows/freeimage.dll", Root() + "/Windows/freeimage.dll",
                                                 maker + "ve.chm", maker + "ve.chm",
                                                 "/media/two/Tobrind/veplugin.8bf"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to save /media/locked/Tobrind/veplugin.8bf: Permission denied");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Exclamation);
}

// Run as the installer runs it, modally: after Find Programs, started from
// the keyboard, Space and Enter act on what the scan found, never on Help or
// Exit.
TEST_F(InstallerDialogTest, AfterFindProgramsTheKeysGoToTheFoldersFound) {
    const std::string pf = Root() + "/Program Files";
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found ? "a folder found" : "none found");
        // The first pass makes one folder for the scan to find. The second removes Program Files
        // so the scan finds nothing.
        if (found) ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pf + "/Adobe/Photoshop/Plug-ins")));
        else ASSERT_TRUE(QDir(QString::fromStdString(pf)).removeRecursively());
        boxes.clear();
        written.clear();
        CInstallerDlg modal;
        modal.SetInstallIo(FakeIo());
        using windowdriver::Step;
        // This wraps an action as a driver step. The step acts only while the modal dialog is the
        // active window and otherwise reports that it has not run yet.
        const auto onDialog = [&modal](std::function<void()> act) -> Step {
            return [&modal, act](QWidget* active) {
                if (active != &modal) return false;
                act();
                return true;
            };
        };
        // The key is queued on the event loop, so it arrives inside DoModal after the step
        // returns. With a null target it goes to whichever widget has the focus.
        const auto key = [](Qt::Key k) {
            QMetaObject::invokeMethod(qApp, [k] { QTest::keyClick(static_cast<QWidget*>(nullptr), k); },
                                      Qt::QueuedConnection);
        };
        windowdriver::Driver driver({
            onDialog([&] {
                platform::FindControl<QWidget>(&modal, D::kFindPrograms)->setFocus(Qt::TabFocusReason);
                key(Qt::Key_Return);
            }),
            [&](QWidget*) { return !modal.IsScanning() && (!found || modal.FolderList()->topLevelItemCount() == 1); },
            onDialog([&] {
                if (found) {
                    EXPECT_EQ(QApplication::focusWidget(), modal.FolderList());
                    key(Qt::Key_Space);  // ticks the folder
                } else {
                    EXPECT_EQ(QApplication::focusWidget(), platform::FindControl<QWidget>(&modal, platform::kIdOk));
                }
                key(Qt::Key_Return);
            }),
            [&](QWidget*) { return !boxes.empty(); },
            onDialog([&] { modal.EndDialog(platform::kIdCancel); }),
        });
        driver.Start();
        // DoModal runs its own event loop until the last step calls EndDialog. The driver's steps
        // act inside that loop.
        modal.DoModal();
        driver.Stop();
        EXPECT_FALSE(driver.TimedOut());
        ASSERT_TRUE(driver.Finished());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, found ? "Installation was completed successfully."
                                       : "Please select at least one folder for installation.");
        EXPECT_EQ(HelpWindow(), nullptr);
        if (found) {
            // With one ticked folder the four files are each written once, and the plug-in is the
            // third.
            ASSERT_EQ(written.size(), 4u);
            EXPECT_EQ(written[2], pf + "/Adobe/Photoshop/Plug-ins/Tobrind/veplugin.8bf");
        }
    }
}

// With the real payload and folders: a ticked folder where the plug-in's
// folder cannot be made is named in the message, with the reason.
TEST_F(InstallerDialogTest, AFolderThatCannotBeMadeIsNamedInTheMessage) {
    ASSERT_TRUE(QDir().mkpath(root.path() + "/Program Files"));
    // The real loader and writer replace the fakes. Making the plug-in's folder under a parent
    // that does not exist then fails with the system's reason.
    dialog->SetInstallIo(RealInstallIo());
    AddFolder(root.path() + "/gone/Plugins");
    Click(platform::kIdOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), "Unable to save " + Root() + "/gone/Plugins/Tobrind/veplugin.8bf: the folder " +
                                               Root() + "/gone/Plugins/Tobrind cannot be created: No such file or directory");
    EXPECT_EQ(boxes[0].caption, "Error");
    // The failed install leaves nothing behind under the missing folder.
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/gone"));
}

}  // namespace
