// The installation as a host editor then sees it: the installer's scan and
// Install over a drive root of the test's own, then the installed plug-in
// loaded from the editor's plug-in folder, its style dialog opening in the
// folder where the sample styles went, a sample opened from there, and F1
// showing the installed help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "folders.h"
#include "install.h"
#include "scan.h"
#include "testhost.h"
#include "window_driver.h"

using namespace windowdriver;

namespace {

// Reads the whole file. A file that cannot be opened gives an empty array, so the check at 67
// fails if the library was not written.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first sample style the payload carries (empty: none yet).
std::string FirstSampleStyle() {
    // Starts at row 3 because rows 0 to 2 are the library, the help and the plug-in. A sample's
    // resource id is kPayloadFirstId plus its row index. The first row whose resource is embedded
    // wins.
    for (size_t k = 3; k < g_installFileCount; ++k)
        if (FindEmbeddedResource(kPayloadFirstId + static_cast<int>(k))) return std::string(EntryFileName(g_installFiles[k]));
    return {};
}

TEST(InstalledPlugIn, FindsTheSamplesAndTheHelpWhereTheInstallerPutThem) {
    // The drive root stands in for the machine's drives through VE_DRIVE_ROOT, and the XDG folders
    // keep the run's config and data out of the user's own.
    QTemporaryDir root, config, data;
    ASSERT_TRUE(root.isValid() && config.isValid() && data.isValid());
    qputenv("VE_DRIVE_ROOT", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString editor = root.path() + "/Program Files/Adobe/Photoshop/Plug-ins";
    ASSERT_TRUE(QDir().mkpath(editor));
    ASSERT_TRUE(QDir().mkpath(root.path() + "/Program Files/Jasc/plugin"));

    // Find Programs and Install, as the dialog runs them.
    std::vector<std::string> found;
    // The folder predicate accepts every subfolder, so the scan may descend anywhere. Each match
    // is inserted at the front, so found holds matches in the reverse of the order reported.
    ASSERT_TRUE(ScanForPluginFolders(platform::ProgramFilesFolder(), ListSubfolders,
                                     {.folder = [](const std::string&) { return true; },
                                      .match = [&](const std::string& p) { found.insert(found.begin(), p); }}));
    ASSERT_EQ(found, std::vector<std::string>{editor.toStdString()});
    const std::string maker = platform::MakerFolder();
    ASSERT_EQ(maker, (root.path() + "/Program Files/Tobrind/").toStdString());
    // Installs into every folder the scan found, with the Windows and maker folders as the fixed
    // destinations, through the writer that touches the disk.
    const InstallResult result =
        InstallPayload(InstallFiles(), found, {platform::WindowsFolder(), maker}, RealInstallIo());
    ASSERT_TRUE(result.ok) << result.error;

    // Each plug-in folder gets the plug-in in a Tobrind subfolder of its own.
    const QString plugin = editor + "/Tobrind/veplugin.8bf";
    EXPECT_EQ(Bytes(plugin), Bytes(VE_PLUGIN_FILE));
    EXPECT_EQ(Bytes(QString::fromStdString(maker) + "ve.chm"), Bytes(VE_HELP_FILE));
    EXPECT_FALSE(Bytes(root.path() + "/Windows/freeimage.dll").isEmpty());

    // The installed copy is loaded, not the build output, so the rest of the test runs on what
    // Install wrote.
    testhost::PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Open(plugin.toStdString(), &error)) << error;
    testhost::HostDocument doc;
    doc.width = 12;
    doc.height = 8;
    doc.planes = 3;
    doc.filterRect = FilterRect{0, 0, 8, 12};
    testhost::FilterHost host(library.Entry(), doc);

    const std::string sample = FirstSampleStyle();
    QPointer<QFileDialog> styleDialog;
    bool dialogSeen = false;
    int helpWindows = 0;
    // When this step sees its modal for the first time, it records the dialog and returns false.
    // Afterwards it returns whether the QPointer has gone null, that is, whether the dialog has
    // been destroyed, so it stays unfinished until the dialog is gone.
    std::vector<Step> steps = {
        OnMain([](QWidget* main) {
            for (QAction* action : main->findChildren<QAction*>())
                if (action->text() == "&Open...") {
                    // Queued so the trigger runs from the event loop after this step returns,
                    // rather than opening the modal dialog inside the step itself.
                    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                    return;
                }
            ADD_FAILURE() << "no Open";
        }),
        // The style dialog starts in the maker folder; a sample is taken
        // from there, or the dialog is cancelled while there is none.
        [&](QWidget* modal) {
            if (dialogSeen) return styleDialog.isNull();
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return false;
            styleDialog = dialog;
            dialogSeen = true;
            // A trailing slash is appended because the directory's absolute path has none and
            // maker ends in one.
            EXPECT_EQ(QDir(dialog->directory()).absolutePath() + "/", QString::fromStdString(maker));
            if (sample.empty()) {
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            } else {
                dialog->selectFile(QString::fromStdString(sample));
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            }
            return false;
        },
        OnMain([&](QWidget* main) {
            if (!sample.empty()) {
                EXPECT_EQ(main->windowTitle().toStdString(), "Velmora Plug-in - " + sample);
                EXPECT_GT(main->findChild<QListWidget*>("id1013")->count(), 0);
            }
            // The key press is queued as well, so it happens after this step returns.
            QMetaObject::invokeMethod(main, [main] { QTest::keyClick(main, Qt::Key_F1); }, Qt::QueuedConnection);
        }),
        OnMain([&](QWidget* main) {
            QWidget* help = main->findChild<QWidget*>("HelpWindow");
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(help->findChild<QTextBrowser*>("HelpBrowser")->toPlainText().contains("Velmora"));
            ++helpWindows;
            delete help;
        }),
        OnMain([](QWidget* main) {
            auto* apply = Control<QAbstractButton>(main, 1152);
            ASSERT_NE(apply, nullptr);
            // Queued click, so the step returns before the click is handled.
            QueuedClick(apply);
        }),
    };
    Driver driver(std::move(steps));
    driver.Start();
    // RunFilter blocks while the driver works through the steps. The driver is stopped only after
    // RunFilter has returned.
    const std::vector<testhost::CallResult> results = host.RunFilter();
    driver.Stop();
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(driver.Finished());
    for (const std::string& fault : host.Faults()) ADD_FAILURE() << fault;
    EXPECT_EQ(helpWindows, 1);
    bool started = false;
    // At least one start call must have been made, and every start call must have returned noErr.
    for (const testhost::CallResult& r : results)
        if (r.selector == filterSelectorStart) {
            started = true;
            EXPECT_EQ(r.result, noErr);
        }
    EXPECT_TRUE(started);
    if (sample.empty()) std::printf("No sample style is in the payload yet: only the style folder was checked.\n");
}

}  // namespace
