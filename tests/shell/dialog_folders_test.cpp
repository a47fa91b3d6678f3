// The folders the file dialogs open in, in the running program: each where
// its kind of file was last opened or saved, and before that in the user's
// pictures folder (pictures) or home folder (styles, videos), never in the
// program's own folder.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include "batchprocessing.h"
#include "commands.h"
#include "folders.h"
#include "modal_program.h"
#include "newimage.h"

namespace {

class DialogFolders : public ModalProgramTest {
protected:
    void SetUp() override {
        ModalProgramTest::SetUp();
        ASSERT_TRUE(user.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", user.path().toUtf8());
        ASSERT_TRUE(QDir(user.path()).mkpath("Pictures"));
        for (const char* f : {"exports", "styles"}) ASSERT_TRUE(QDir(user.path()).mkpath(QString("work/") + f));
    }
    void TearDown() override {
        ModalProgramTest::TearDown();
        qputenv("HOME", oldHome);
    }

    QString Home() const { return user.path(); }
    QString Pictures() const { return user.path() + "/Pictures"; }
    QString Work(const char* f) const { return user.path() + "/work/" + f; }

    // The file dialog that opens next starts in folder; it chooses path, or
    // is cancelled when path is empty.
    static Step FileDialogIn(const char* what, QString folder, QString path = {}) {
        return windowdriver::OnFileDialog([=](QFileDialog& files) {
            const std::string at = files.directory().absolutePath().toStdString();
            EXPECT_EQ(at, folder.toStdString()) << what;
            EXPECT_NE(at + "/", platform::ProgramFolder()) << what;
            windowdriver::AnswerFileDialog(files, path);
            return true;
        });
    }

    QTemporaryDir user;
    QByteArray oldHome;
};

TEST_F(DialogFolders, EachDialogStartsWhereItsKindOfFileWasLastUsed) {
    RunProgram({
        // Nothing remembered yet: pictures in the pictures folder, styles and
        // videos in the home folder.
        Command(cmd::SaveAsBitmap),
        FileDialogIn("Save As Bitmap File", Pictures(), Work("exports") + "/picture.png"),
        OnMain([this] { EXPECT_TRUE(QFileInfo::exists(Work("exports") + "/picture.png")); }),
        Command(cmd::InstantSaving),
        FileDialogIn("Instant Saving after a picture was saved", Work("exports")),
        Command(cmd::FileOpen),
        FileDialogIn("Open", Home()),
        Command(cmd::FileSaveAs),
        FileDialogIn("Save As", Home(), Work("styles") + "/mine.vef"),
        OnMain([this] { EXPECT_TRUE(QFileInfo::exists(Work("styles") + "/mine.vef")); }),
        Command(cmd::FileOpen),
        FileDialogIn("Open after a style was saved", Work("styles")),
        Command(cmd::FileSaveAs),
        FileDialogIn("Save As after a style was saved", Work("styles")),
        Command(cmd::StartRecord),
        FileDialogIn("Start Record", Home()),
        // The Image File panel's picture.
        OnMain([this] {
            auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
            tree->setCurrentItem(tree->findItems("Image File", Qt::MatchExactly | Qt::MatchRecursive).value(0));
            auto* file = platform::FindControl<QPushButton>(dialog->Client(), 1059);
            ASSERT_NE(file, nullptr);
            windowdriver::QueuedClick(file);
        }),
        FileDialogIn("the Image File panel", Pictures()),
        OnMain([this] { windowdriver::QueuedClick(Control<QPushButton>(ctl::Cancel)); }),
        // New's background picture.
        Command(cmd::FileNew),
        On<CNewImageDlg>([](CNewImageDlg& d) {
            auto* background = Find<QComboBox>(&d, 1071);
            ASSERT_NE(background, nullptr);
            QMetaObject::invokeMethod(
                background,
                [background] {
                    background->setCurrentIndex(1);
                    emit background->activated(1);
                },
                Qt::QueuedConnection);
        }),
        FileDialogIn("New's background", Pictures()),
        On<CNewImageDlg>([](CNewImageDlg&) { Key(Qt::Key_Escape); }),
        // Batch Processing's inputs.
        Command(cmd::BatchProcessing),
        On<CBatchProcessingDlg>(
            [](CBatchProcessingDlg& d) { windowdriver::QueuedClick(Find<QPushButton>(&d, CBatchProcessingDlg::kAdd)); }),
        FileDialogIn("Batch Processing's Add", Pictures()),
        On<CBatchProcessingDlg>([](CBatchProcessingDlg&) { Key(Qt::Key_Escape); }),
        Until([this] { return QApplication::activeModalWidget() == dialog.get(); }),
    });
}

// Without a pictures folder the picture dialogs start in the home folder.
TEST_F(DialogFolders, WithoutAPicturesFolderPicturesStartAtHome) {
    ASSERT_TRUE(QDir(Pictures()).removeRecursively());
    RunProgram({
        Command(cmd::SaveAsBitmap),
        FileDialogIn("Save As Bitmap File", Home()),
    });
}

}  // namespace
