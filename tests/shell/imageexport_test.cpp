// Save As Bitmap File and Instant Saving through the real main window, with
// the export dialog answered by its hook: what is written, what the status
// bar and the message boxes say, and what is refused.
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

#include "imagefile.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "render.h"
#include "settings.h"
#include "modal_start.h"
#include "shell_fixture.h"
#include "specialfiles.h"

namespace {

// Fixture for the export commands on a started main window. SetUp fills the image with a known
// pattern so a saved file can be compared pixel by pixel. The fields below record how the last
// file dialog was set up. TearDown clears the dialog hook and the global Instant Saving flag, so a
// test that stops early does not leave either behind.
class ImageExportTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        ASSERT_TRUE(Start());
        // A picture whose rows and colours all differ.
        for (int y = 0; y < g_canvasHeight; ++y)
            for (int x = 0; x < g_canvasWidth; ++x) {
                // Each pixel keeps its first three bytes distinct from its neighbours': x, y and x
                // XOR y, each cut to 8 bits. For example, pixel (3, 5) gets 3, 5 and 6. On the
                // default 256 x 256 canvas no two pixels are equal.
                uint8_t* p = PixelAt(g_image, x, y);
                p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y);
            }
    }
    void TearDown() override {
        // An empty hook lets later dialogs run without this fixture's lambda, which captures this
        // and would outlive the test.
        CKSFileDialog::SetHook({});
        g_instantSaving = 0;
        MainWindowTest::TearDown();
    }

    // The next export dialog answers with this path (empty: Cancel) and
    // records how it was asked.
    void Answer(const QString& path) {
        // The lambda captures path by value, so each Answer call fixes its own reply. Every field
        // is overwritten each time a dialog is shown, so after a command the fields describe the
        // most recent dialog only.
        CKSFileDialog::SetHook([this, path](CKSFileDialog& d) {
            asked = true;
            open = d.IsOpenDialog();
            suffix = d.defaultSuffix();
            flags = d.Flags();
            owner = d.Owner();
            // The starting path is the dialog's folder joined to the text already in its file-name
            // edit. Tests then check the folder part and the name part separately.
            initial = d.directory().absolutePath() + "/" + d.findChild<QLineEdit*>("fileNameEdit")->text();
            filter = d.selectedNameFilter();
            // Cleared first so a second dialog replaces the list instead of extending it. If there
            // is no fileTypeCombo child, the list stays empty.
            shownFilters.clear();
            if (auto* combo = d.findChild<QComboBox*>("fileTypeCombo"))
                for (int i = 0; i < combo->count(); ++i) shownFilters << combo->itemText(i);
            return path;
        });
    }
    // Every file a test writes lies inside the temporary directory, which QTemporaryDir removes
    // when the fixture is destroyed.
    QString Out(const char* name) const { return out.path() + "/" + name; }
    QString Status() const { return dialog->StatusText(); }

    QTemporaryDir out;
    // open starts as true, so EXPECT_FALSE(open) can only pass if a dialog was really shown and
    // set it.
    bool asked = false, open = true;
    QString suffix, initial, filter;
    QStringList shownFilters;
    uint32_t flags = 0;
    QWidget* owner = nullptr;
};

// The answer ends in .png while the dialog offers JPEG by default. So the format written comes
// from the answered extension, not from the selected filter.
TEST_F(ImageExportTest, SaveAsBitmapWritesTheImageAndSaysSo) {
    g_styleName = "Marble";
    Answer(Out("marble.png"));
    dialog->OnCommand(cmd::SaveAsBitmap);
    ASSERT_TRUE(asked);
    EXPECT_FALSE(open);
    EXPECT_EQ(suffix, "jpg");
    EXPECT_EQ(flags, ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames);
    EXPECT_EQ(owner, dialog.get());
    EXPECT_EQ(QFileInfo(initial).fileName(), "Marble");
    EXPECT_EQ(filter, "JPEG (*.JPG)");
    EXPECT_EQ(shownFilters, QStringList({"JPEG (*.JPG)", "Windows Bitmap Files (*.BMP)", "CompuServe GIF (*.GIF)",
                                         "Portable Network Graphics (*.PNG)", "Tagged Image File Format (*.TIF)"}));
    // The status text begins with a space before the full path.
    EXPECT_EQ(Status(), " " + Out("marble.png") + " saved");
    // The export folder is stored with a trailing slash, and the same value goes into the export
    // slot of the last-folders table.
    EXPECT_EQ(g_exportFolder, out.path().toStdString() + "/");
    EXPECT_EQ(g_lastFolders[kExportFolder], g_exportFolder);
    EXPECT_TRUE(calls.empty());

    Picture back;
    std::string error;
    ASSERT_TRUE(LoadPictureFile(Out("marble.png").toStdString(), back, error)) << error;
    ASSERT_EQ(back.width, g_canvasWidth);
    ASSERT_EQ(back.height, g_canvasHeight);
    // The loaded picture has four bytes per pixel and only the first three are compared. For
    // example, pixel (2, 1) on a 256-wide canvas starts at byte (256 + 2) * 4 = 1032.
    for (int y = 0; y < g_canvasHeight; ++y)
        for (int x = 0; x < g_canvasWidth; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(back.pixels[(size_t(y) * g_canvasWidth + x) * 4 + c], PixelAt(g_image, x, y)[c]);

    // The next dialog starts in that folder; capitals choose the format too.
    Answer(Out("MARBLE.BMP"));
    dialog->OnCommand(cmd::SaveAsBitmap);
    // The second dialog opens in the folder the first save remembered.
    EXPECT_EQ(QFileInfo(initial).absolutePath(), out.path());
    EXPECT_TRUE(LoadPictureFile(Out("MARBLE.BMP").toStdString(), back, error)) << error;
    EXPECT_EQ(Status(), " " + Out("MARBLE.BMP") + " saved");
}

// Each row must give exactly one "Error" box whose text names the path. The status must keep
// "Ready" and no file may appear.
TEST_F(ImageExportTest, SaveAsBitmapRefusesAndReportsInsteadOfSaying) {
    dialog->SetStatusText("Ready");
    const struct {
        const char* what;
        QString path;
    } rows[] = {
        {"unknown extension", Out("marble.jpeg")},
        {"no extension", Out("marble")},
        {"folder that does not exist", Out("gone/marble.png")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Cleared per row so the size check counts only this row's message box.
        calls.clear();
        Answer(r.path);
        dialog->OnCommand(cmd::SaveAsBitmap);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caption, "Error");
        EXPECT_TRUE(calls[0].text.contains(r.path)) << calls[0].text.toStdString();
        EXPECT_EQ(Status(), "Ready");
        EXPECT_FALSE(QFileInfo::exists(r.path));
    }
    // Cancel: nothing at all.
    calls.clear();
    Answer(QString());
    dialog->OnCommand(cmd::SaveAsBitmap);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Status(), "Ready");
}

// The export folder is remembered only where a picture was saved; a
// remembered folder that is gone opens the dialog in the default folder.
TEST_F(ImageExportTest, TheExportFolderIsWhereAPictureWasSaved) {
    // None of the three answers saves a picture: an unknown extension, /proc (which takes no new
    // files), and a missing folder. So the remembered folder must keep its starting value after
    // each one.
    const std::string before = g_lastFolders[kExportFolder];
    for (const QString& path : {Out("marble.jpeg"), QString("/proc/marble.png"), Out("gone/marble.png")}) {
        SCOPED_TRACE(path.toStdString());
        Answer(path);
        dialog->OnCommand(cmd::SaveAsBitmap);
        EXPECT_EQ(g_lastFolders[kExportFolder], before);
        EXPECT_EQ(g_exportFolder, before);
    }
    // Instant Saving remembers its folder with its first picture.
    QDir(out.path()).mkdir("sub");
    const std::string sub = Out("sub/").toStdString();
    Answer(Out("sub/frame.png"));
    // Switching Instant Saving on takes its folder from the dialog but does not remember it yet.
    dialog->OnCommand(cmd::InstantSaving);
    ASSERT_EQ(g_instantSaving, 1);
    EXPECT_EQ(g_exportFolder, before);
    // The first Generate writes frame_1.png. Only then do the export folder and its last-folders
    // slot become sub/.
    dialog->OnCommand(ctl::Generate);
    EXPECT_TRUE(QFileInfo::exists(Out("sub/frame_1.png")));
    EXPECT_EQ(g_exportFolder, sub);
    EXPECT_EQ(g_lastFolders[kExportFolder], sub);
    dialog->OnCommand(cmd::InstantSaving);
    ASSERT_EQ(g_instantSaving, 0);

    // With sub/ gone, the dialog starts in the folder DialogFolder returns, which is the one held
    // before this test.
    std::filesystem::remove_all(sub);
    Answer(QString());
    dialog->OnCommand(cmd::SaveAsBitmap);
    EXPECT_EQ(DialogFolder(kExportFolder), before);
    EXPECT_NE(QFileInfo(initial).absolutePath().toStdString() + "/", sub);
    EXPECT_EQ(g_lastFolders[kExportFolder], sub);  // kept for when it is back
    // calls is never cleared in this test. The three refusals of the first loop each added one
    // box, and Instant Saving and Cancel added none, which gives 3.
    EXPECT_TRUE(calls.size() == 3u) << calls.size();
}

// The counter is 1 as soon as saving starts and goes up once per written frame. After frames 1 and
// 2 it holds 3, the number of the next file. The answered extension .PNG is written lower case in
// the frame names.
TEST_F(ImageExportTest, InstantSavingNumbersItsFilesUntilStopped) {
    Answer(Out("frame.PNG"));
    dialog->OnCommand(cmd::InstantSaving);
    EXPECT_EQ(g_instantSaving, 1);
    EXPECT_TRUE(dialog->Action(cmd::InstantSaving)->isChecked());
    EXPECT_EQ(Status(), "Instant saving has started.");
    EXPECT_EQ(g_instantSaveCounter, 1);
    dialog->OnCommand(ctl::Generate);
    dialog->OnCommand(ctl::Generate);
    EXPECT_TRUE(QFileInfo::exists(Out("frame_1.png")));
    EXPECT_TRUE(QFileInfo::exists(Out("frame_2.png")));
    EXPECT_EQ(g_instantSaveCounter, 3);

    // Reset so the check below shows that switching off opens no dialog.
    asked = false;
    dialog->OnCommand(cmd::InstantSaving);
    EXPECT_FALSE(asked);
    EXPECT_EQ(g_instantSaving, 0);
    EXPECT_FALSE(dialog->Action(cmd::InstantSaving)->isChecked());
    EXPECT_EQ(Status(), "Instant saving has stopped.");
    dialog->OnCommand(ctl::Generate);
    EXPECT_FALSE(QFileInfo::exists(Out("frame_3.png")));

    // Switched on again, the numbers restart at 1.
    Answer(Out("frame.gif"));
    dialog->OnCommand(cmd::InstantSaving);
    dialog->OnCommand(ctl::Generate);
    EXPECT_TRUE(QFileInfo::exists(Out("frame_1.gif")));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ImageExportTest, InstantSavingRefusesAnUnknownExtensionAndStopsOnAFailedWrite) {
    // An unknown extension leaves saving off with its menu item unchecked, after one error box.
    Answer(Out("frame.txt"));
    dialog->OnCommand(cmd::InstantSaving);
    EXPECT_EQ(g_instantSaving, 0);
    EXPECT_FALSE(dialog->Action(cmd::InstantSaving)->isChecked());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error");

    calls.clear();
    QDir(out.path()).mkdir("sub");
    Answer(Out("sub/frame.jpg"));
    dialog->OnCommand(cmd::InstantSaving);
    ASSERT_EQ(g_instantSaving, 1);
    // Removing the folder after saving has started makes the first frame's write fail. That stops
    // saving with one box, and the next Generate adds no further box.
    std::filesystem::remove_all(Out("sub").toStdString());
    dialog->OnCommand(ctl::Generate);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(g_instantSaving, 0);
    EXPECT_FALSE(dialog->Action(cmd::InstantSaving)->isChecked());
    dialog->OnCommand(ctl::Generate);
    EXPECT_EQ(calls.size(), 1u);
}

// An export never replaces a pipe under the chosen name, through File >
// Save As Bitmap File or through the files instant saving numbers: the
// refusal is shown and the pipe stays.
class ModalExportTest : public ModalWindowTest<> {
protected:
    void SetUp() override {
        ModalWindowTest<>::SetUp();
        ASSERT_TRUE(out.isValid());
        CKSFileDialog::SetHook([this](CKSFileDialog&) { return chosen; });
    }
    void TearDown() override {
        CKSFileDialog::SetHook({});
        g_instantSaving = 0;
        ModalWindowTest<>::TearDown();
    }
    std::string Out(const char* name) const { return out.path().toStdString() + "/" + name; }
    QTemporaryDir out;
    QString chosen;
};

TEST_F(ModalExportTest, APipeIsNeverReplaced) {
    // Both the bitmap name and the first name Instant Saving would number are made FIFOs
    // beforehand.
    const std::string picture = Out("picture.png"), frame = Out("frame_1.png");
    ASSERT_TRUE(testkit::MakeFifo(picture));
    ASSERT_TRUE(testkit::MakeFifo(frame));
    ASSERT_TRUE(RunModal([&] {
        chosen = QString::fromStdString(picture);
        Choose("&File", "Save As &Bitmap File");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, QString::fromStdString("Unable to save " + picture + ": it is not a regular file"));
        EXPECT_EQ(calls[0].caption, "Error");
        // The status must not report a save that did not happen.
        EXPECT_NE(dialog->StatusText(), QString::fromStdString(" " + picture + " saved"));

        calls.clear();
        chosen = QString::fromStdString(Out("frame.png"));
        Choose("&Tools", "Instant Saving");
        ASSERT_EQ(g_instantSaving, 1);
        // Clicking Generate writes frame_1.png first, which is the FIFO. The write is refused and
        // saving switches off.
        Control<QPushButton>(ctl::Generate)->click();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, QString::fromStdString("Unable to save " + frame + ": it is not a regular file"));
        EXPECT_EQ(g_instantSaving, 0);
    }));
    // Checked after the modal run: neither FIFO was replaced by a regular file.
    EXPECT_TRUE(testkit::IsFifo(picture));
    EXPECT_TRUE(testkit::IsFifo(frame));
}

}  // namespace
