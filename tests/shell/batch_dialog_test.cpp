// The Batch Processing dialog over the real main window: its controls and
// settings, the input list with its file dialogs and list files, Start!'s
// refusals, a whole run (outputs read back by Qt's own image readers, the
// inputs and the style unchanged, the style rendered again at its size),
// and Esc between inputs while the windows take no other input.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "batch.h"
#include "batchlist.h"
#include "batchprocessing.h"
#include "folderdialog.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "pictureopendialog.h"
#include "programfiles.h"
#include "render.h"
#include "settings.h"
#include "modal_start.h"
#include "shell_fixture.h"
#include "specialfiles.h"
#include "stylefiles.h"
#include "system.h"

namespace {

using Dlg = CBatchProcessingDlg;

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here returns from this helper only; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A picture whose pixels all differ, written by Qt's own writer.
QImage Pattern(int w, int h) {
    // For example, x=2 and y=1 give red 23, green 10 and blue (2^1)*5 = 15; qRgb keeps only the
    // low 8 bits of each component.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 11 + y, y * 7 + 3, (x ^ y) * 5));
    return image;
}

// The script's records, byte for byte.
std::vector<std::vector<uint8_t>> RecordBytes() {
    // Copies each effect record by its own size field, so comparing the result before and after a
    // run catches a change in any byte.
    std::vector<std::vector<uint8_t>> records;
    for (const EffectRecord* r : g_effectList) {
        const auto* p = reinterpret_cast<const uint8_t*>(r);
        records.emplace_back(p, p + r->size);
    }
    return records;
}

// Copies g_imageBytes bytes of a plane; it is used for both g_image and g_cachedImage.
QByteArray ImageBytes(const uint8_t* plane) {
    return QByteArray(reinterpret_cast<const char*>(plane), g_imageBytes);
}

class BatchDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(in.isValid() && out.isValid());
        ASSERT_TRUE(Start());
        ASSERT_EQ(g_canvasWidth, 256);
    }
    // The batch dialog is destroyed first, while the main window it is built over still exists.
    // The hooks are cleared so later tests get real dialogs.
    void TearDown() override {
        batch.reset();
        MyFileDialog::SetMultiHook({});
        CKSFileDialog::SetHook({});
        SetFolderDialogHook({});
        Dlg::SetStepHook({});
        MainWindowTest::TearDown();
    }

    // The dialog over the main window, shown without a modal loop.
    Dlg& Open() {
        // Built over the main window with it as parent; Create shows the dialog without a modal
        // loop, so a test can drive its controls directly.
        batch = std::make_unique<Dlg>(*dialog, dialog.get());
        EXPECT_TRUE(batch->Create());
        return *batch;
    }
    template <class T = QWidget>
    T* Item(int id) const {
        return platform::FindControl<T>(batch.get(), id);
    }
    QListWidget* List() const { return Item<QListWidget>(Dlg::kInputList); }
    // click() emits clicked with no mouse events, so it works even while the fixture blocks input.
    void Click(int id) const { Item<QPushButton>(id)->click(); }

    // Selects the named effect (its name must match exactly one tree item) and presses Add;
    // g_addingEffect at 0 afterwards means the add has finished.
    void AddEffect(const char* name) {
        auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
        const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << name;
        tree->setCurrentItem(items.first());
        Control<QPushButton>(ctl::Add)->click();
        ASSERT_EQ(g_addingEffect, 0);
    }

    QString In(const char* name) const { return in.path() + "/" + name; }
    QString Out(const char* name) const { return out.path() + "/" + name; }

    QTemporaryDir in, out;
    std::unique_ptr<Dlg> batch;
};

TEST_F(BatchDialogTest, ControlsTextsToolTipsAndSettings) {
    // The settings are set before Open because the dialog reads them when it is created;
    // batchFormat 3 selects the fourth format, PNG.
    std::strcpy(g_config.batchOutputFolder, "/tmp/ve-out/");
    std::strcpy(g_config.batchSuffix, "_b");
    g_config.batchFormat = 3;
    Dlg& d = Open();
    EXPECT_EQ(d.windowTitle(), "Batch Processing");
    // The size is given in dialog units and converted by the same platform call the dialog uses.
    EXPECT_EQ(d.size(), platform::DluRect(0, 0, 282, 234).size());

    const struct {
        int id;
        const char* text;
        const char* tip;
    } controls[] = {
        {Dlg::kAdd, "&Add...", "Add Files to Input List"},
        {Dlg::kAddFolder, "Add &Folder", "Add All Files in a Specified Folder to Input List"},
        {Dlg::kRemove, "&Remove...", "Remove Marked Files From Input List"},
        {Dlg::kRemoveAll, "Re&move All", "Remove All Files From Input List"},
        {Dlg::kChooseOutput, "...", "Select an Output Path"},
        {Dlg::kAddList, "Add &List", "Add a Saved Input List to Current Input List"},
        {Dlg::kSaveList, "&Save List", "Save Input List"},
        {platform::kIdOk, "Start!", "Start Batch Processing"},
        {platform::kIdCancel, "Exit", "Exit From Batch Processing"},
    };
    for (const auto& c : controls) {
        auto* button = Item<QPushButton>(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->text(), c.text);
        EXPECT_EQ(button->toolTip(), c.tip);
    }
    EXPECT_TRUE(Item<QPushButton>(platform::kIdOk)->isDefault());
    EXPECT_EQ(Item(Dlg::kSuffix)->toolTip(), "Add This String to Filename of All Output Files");
    EXPECT_EQ(Item(Dlg::kFileFormat)->toolTip(), "An Output File Format");
    EXPECT_EQ(List()->toolTip(), "Input List");
    // Multi-selection lets Remove take several rows at once.
    EXPECT_EQ(List()->selectionMode(), QAbstractItemView::MultiSelection);

    // The settings' values, the formats in the dialog's own order.
    auto* format = Item<QComboBox>(Dlg::kFileFormat);
    QStringList formats;
    for (int i = 0; i < format->count(); ++i) formats << format->itemText(i);
    EXPECT_EQ(formats, QStringList({"JPEG (*.JPG)", "Windows Bitmap Files (*.BMP)", "CompuServe GIF (*.GIF)",
                                    "Portable Network Graphics (*.PNG)", "Tagged Image File Format (*.TIF)"}));
    EXPECT_EQ(format->currentIndex(), 3);
    auto* folder = Item<QLineEdit>(Dlg::kOutputFolder);
    auto* suffix = Item<QLineEdit>(Dlg::kSuffix);
    EXPECT_EQ(folder->text(), "/tmp/ve-out/");
    EXPECT_EQ(suffix->text(), "_b");

    // Each change goes to the settings: the suffix as typed (at most 99
    // characters), the format's position, a chosen folder with its '/'.
    suffix->setFocus();
    // Each key goes to the settings as it is typed, with no need to close the dialog.
    QTest::keyClicks(suffix, "x");
    EXPECT_STREQ(g_config.batchSuffix, "_bx");
    // The box keeps all 120 characters, but the settings keep only the first 99.
    suffix->setText(QString(120, 'z'));
    EXPECT_EQ(std::string(g_config.batchSuffix), std::string(99, 'z'));
    format->setCurrentIndex(2);
    EXPECT_EQ(g_config.batchFormat, 2);
    // The hook returns the folder without '/', and the dialog adds one both to the box and to the
    // settings.
    SetFolderDialogHook([this](const QString&) { return out.path(); });
    Click(Dlg::kChooseOutput);
    EXPECT_EQ(folder->text(), out.path() + "/");
    EXPECT_EQ(std::string(g_config.batchOutputFolder), out.path().toStdString() + "/");
    // Cancel changes nothing.
    SetFolderDialogHook([](const QString&) { return QString(); });
    Click(Dlg::kChooseOutput);
    EXPECT_EQ(folder->text(), out.path() + "/");
    // A folder typed over it is kept as a chosen one is, and the next
    // dialog shows it.
    folder->setFocus();
    folder->selectAll();
    QTest::keyClicks(folder, in.path());
    EXPECT_EQ(std::string(g_config.batchOutputFolder), in.path().toStdString());

    // F1 shows the dialog's page in the help window.
    g_installFolder = QFileInfo(VE_HELP_FILE).absolutePath().toStdString() + "/";
    // Pointing the install folder at the help file's folder lets F1 find the page without any
    // message box.
    QTest::keyClick(&d, Qt::Key_F1);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->CurrentPage(), "dlg_batch_processing.html");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(d.IsEnded());

    Click(platform::kIdCancel);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.EndId(), platform::kIdCancel);
    // A second dialog shows the folder typed last, which shows that it came from the settings.
    Dlg again(*dialog, dialog.get());
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(platform::FindControl<QLineEdit>(&again, Dlg::kOutputFolder)->text(), in.path());
}

TEST_F(BatchDialogTest, InputListAddAddFolderRemoveAndListFiles) {
    Dlg& d = Open();
    // .hidden.png and the sub folder exist so that Add Folder can be seen to skip them.
    for (const char* name : {"b.png", "a.png", ".hidden.png"}) WriteFile(In(name), "x");
    QDir(in.path()).mkdir("sub");
    // This is the folder the next Add starts in.
    g_batchFolder = out.path().toStdString() + "/";

    // Add: several files at once, in the dialog's order; the next Add starts
    // in their folder.
    QString started;
    QFileDialog::FileMode mode{};
    // The hook stands in for the file dialog: it records the start folder and mode, and returns
    // two files out of name order to show that the chosen order is kept.
    MyFileDialog::SetMultiHook([&](MyFileDialog& f) {
        started = f.directory().absolutePath();
        mode = f.fileMode();
        return QStringList{In("b.png"), In("a.png")};
    });
    Click(Dlg::kAdd);
    EXPECT_EQ(started, out.path());
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(d.Inputs(), QStringList({In("b.png"), In("a.png")}));
    // The folder of the chosen files becomes the batch folder, with '/', and the matching
    // last-folders entry.
    EXPECT_EQ(g_batchFolder, in.path().toStdString() + "/");
    EXPECT_EQ(g_lastFolders[kBatchFolder], g_batchFolder);
    // An empty list is what a cancelled dialog returns, and it adds nothing.
    MyFileDialog::SetMultiHook([](MyFileDialog&) { return QStringList(); });
    Click(Dlg::kAdd);
    EXPECT_EQ(d.Inputs().size(), 2);

    // Add Folder: the folder's own regular files, without hidden ones.
    SetFolderDialogHook([this](const QString&) { return in.path(); });
    Click(Dlg::kAddFolder);
    QStringList expected = {In("b.png"), In("a.png")};
    // The expected order is taken from ListFolderFiles, so the test does not depend on directory
    // order; a size of 4 shows that only a.png and b.png were added.
    for (const std::string& p : ListFolderFiles(in.path().toStdString())) expected << QString::fromStdString(p);
    EXPECT_EQ(d.Inputs(), expected);
    EXPECT_EQ(d.Inputs().size(), 4);
    SetFolderDialogHook([](const QString&) { return QString(); });
    Click(Dlg::kAddFolder);
    EXPECT_EQ(d.Inputs().size(), 4);

    // Remove takes exactly the marked rows, whatever their texts.
    Click(Dlg::kRemoveAll);
    EXPECT_TRUE(d.Inputs().isEmpty());
    const QString marker = "d0 YoU WaNT ReMoVE mE ?|";
    List()->addItems({"/p/a", "/p/b", "/p/a", marker, "/p/a"});
    // Rows 0, 1 and 4 are selected, which leaves rows 2 and 3; removal goes by row, so one "/p/a"
    // stays despite the duplicates.
    for (int row : {0, 1, 4}) List()->item(row)->setSelected(true);
    Click(Dlg::kRemove);
    EXPECT_EQ(d.Inputs(), QStringList({"/p/a", marker}));
    EXPECT_EQ(List()->currentRow(), 0);
    Click(Dlg::kRemove);  // nothing marked: nothing goes
    EXPECT_EQ(d.Inputs().size(), 2);

    // Save List writes count and zero-ended paths; Add List appends them.
    bool open = true;
    QString suffix, initial, filter;
    const QString list = Out("inputs.vbl");
    CKSFileDialog::SetHook([&](CKSFileDialog& f) {
        open = f.IsOpenDialog();
        suffix = f.defaultSuffix();
        initial = f.directory().absolutePath() + "/" + f.findChild<QLineEdit*>("fileNameEdit")->text();
        filter = f.selectedNameFilter();
        return list;
    });
    Click(Dlg::kSaveList);
    EXPECT_FALSE(open);
    EXPECT_EQ(suffix, "vbl");
    // Save List starts in the batch folder that the earlier Add set, with Untitled as the file
    // name.
    EXPECT_EQ(initial, in.path() + "/Untitled");
    EXPECT_EQ(filter, "Velmora Batch List (*.vbl)");
    // The count of 2 is stored as four bytes, low byte first, followed by each path and a zero
    // byte.
    QByteArray bytes("\x02\0\0\0", 4);
    bytes += QByteArray("/p/a") + '\0' + marker.toUtf8() + '\0';
    EXPECT_EQ(FileBytes(list), bytes);
    // The same hook now serves the open dialog: the list is read back and appended to the two
    // paths already present.
    Click(Dlg::kAddList);
    EXPECT_TRUE(open);
    EXPECT_EQ(d.Inputs(), QStringList({"/p/a", marker, "/p/a", marker}));
    EXPECT_TRUE(calls.empty());

    // A list that cannot be read adds nothing; one that cannot be written
    // leaves no file. Both say why.
    CKSFileDialog::SetHook([&](CKSFileDialog&) { return Out("missing.vbl"); });
    Click(Dlg::kAddList);
    CKSFileDialog::SetHook([&](CKSFileDialog&) { return Out("gone/inputs.vbl"); });
    Click(Dlg::kSaveList);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].text.contains("missing.vbl")) << calls[0].text.toStdString();
    for (const auto& c : calls) EXPECT_EQ(c.caption, "Error");
    EXPECT_FALSE(QFileInfo::exists(Out("gone")));
    EXPECT_EQ(d.Inputs().size(), 4);

    // A damaged list adds nothing and says what is wrong with it.
    const struct {
        QByteArray bytes;
        const char* says;
    } damaged[] = {
        {QByteArray(1, '\x02'), "it is too short to hold the count of its paths"},
        {QByteArray("\x03\0\0\0/p/a\0", 9), "it ends after 1 of the 3 path(s) its count says"},
        {QByteArray("\xff\xff\xff\xff/p/a\0", 9), "its count of paths is negative"},
    };
    // Three damaged forms: a single byte; a count of 3 with only one path; and four 0xff bytes,
    // which the message calls a negative count.
    for (const auto& bad : damaged) {
        calls.clear();
        WriteFile(Out("bad.vbl"), bad.bytes);
        CKSFileDialog::SetHook([&](CKSFileDialog&) { return Out("bad.vbl"); });
        Click(Dlg::kAddList);
        ASSERT_EQ(calls.size(), 1u) << bad.says;
        EXPECT_EQ(calls[0].text, Out("bad.vbl") + " is not a batch list: " + bad.says + ".");
        EXPECT_EQ(calls[0].caption, "Error");
        EXPECT_EQ(d.Inputs().size(), 4);
    }
}

TEST_F(BatchDialogTest, StartRefusesWithoutAUsableOutput) {
    Dlg& d = Open();
    WriteFile(In("a.png"), "x");
    List()->addItem(In("a.png"));
    auto* folder = Item<QLineEdit>(Dlg::kOutputFolder);
    auto* suffix = Item<QLineEdit>(Dlg::kSuffix);
    const struct {
        QString folder, suffix, says;
    } rows[] = {
        {"", "_m", "Please specify an output path."},
        {Out("gone"), "_m", "does not exist"},
        {In("a.png"), "_m", "is not a folder"},
        {out.path(), "/_m", "must not contain"},
    };
    // Each refusal shows one warning and leaves the dialog open for the next row.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.says.toStdString());
        calls.clear();
        folder->setText(r.folder);
        suffix->setText(r.suffix);
        Click(platform::kIdOk);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].text.contains(r.says)) << calls[0].text.toStdString();
        EXPECT_EQ(calls[0].caption, "Warning...");
        EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
        EXPECT_FALSE(d.IsEnded());
    }
    // None of the refused starts wrote an output file.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());
    // A folder typed without a separator gets one.
    EXPECT_EQ(folder->text(), out.path() + "/");
}

// g_image is filled with 7 first, so an all-0xFF result proves that the style was rendered again
// in full and that Inversion ran over its black start.
TEST_F(BatchDialogTest, AnEmptyListRebuildsTheStyleAndCompletes) {
    AddEffect("Inversion");
    std::fill(g_image, g_image + g_imageBytes, uint8_t(7));
    Dlg& d = Open();
    Item<QLineEdit>(Dlg::kOutputFolder)->setText(out.path());
    Click(platform::kIdOk);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.EndId(), platform::kIdOk);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Batch processing is completed.");
    // Rendered again in full: the inverse of black.
    EXPECT_EQ(ImageBytes(g_image), QByteArray(g_imageBytes, char(0xFF)));
    EXPECT_EQ(ImageBytes(g_cachedImage), ImageBytes(g_image));
}

TEST_F(BatchDialogTest, StartRunsTheScriptOverEveryInputAndRebuildsTheStyle) {
    AddEffect("Inversion");
    // The records and the generated picture are kept for comparison after the run.
    const auto records = RecordBytes();
    dialog->OnCommand(ctl::Generate);
    const QByteArray styleImage = ImageBytes(g_image);

    // The name two.dots.png checks that only the last dot starts the extension: the output is
    // two.dots_modified.png.
    ASSERT_TRUE(Pattern(20, 10).save(In("two.dots.png")));
    // At 7 pixels wide this picture is too small to process and draws the warning below.
    ASSERT_TRUE(Pattern(7, 100).save(In("narrow.bmp")));
    WriteFile(In("notes.txt"), "not a picture");
    // The first 60 bytes of a valid PNG give a file that cannot be read.
    QByteArray broken = FileBytes(In("two.dots.png")).left(60);
    WriteFile(In("broken.png"), broken);
    const QStringList inputs = {In("two.dots.png"), In("narrow.bmp"), In("notes.txt"), In("broken.png")};
    std::vector<QByteArray> inputBytes;
    for (const QString& p : inputs) inputBytes.push_back(FileBytes(p));

    Dlg& d = Open();
    List()->addItems(inputs);
    Item<QLineEdit>(Dlg::kOutputFolder)->setText(out.path());
    Item<QLineEdit>(Dlg::kSuffix)->setText("_modified");
    Item<QComboBox>(Dlg::kFileFormat)->setCurrentIndex(3);  // PNG

    QStringList steps;
    // Called once before each input: the progress text, the bar's value (equal to index), its
    // maximum (count − 1) and a held wait cursor are all checked at that moment.
    Dlg::SetStepHook([&](int32_t index, int32_t count) {
        auto* progress = d.findChild<CBatchProgressDlg*>();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->isVisible());
        steps << progress->Text();
        auto* bar = platform::FindControl<QProgressBar>(progress, CBatchProgressDlg::kProgress);
        EXPECT_EQ(bar->value(), index);
        EXPECT_EQ(bar->maximum(), count - 1);
        EXPECT_GT(platform::WaitCursorDepth(), 0);
    });
    Click(platform::kIdOk);

    EXPECT_EQ(steps, QStringList({"Processing file 1 of 4", "Processing file 2 of 4", "Processing file 3 of 4",
                                  "Processing file 4 of 4"}));
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.EndId(), platform::kIdOk);
    // The wait cursor is released once the run ends.
    EXPECT_EQ(platform::WaitCursorDepth(), 0);

    // The one output, inverted; read by Qt's own reader.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"two.dots_modified.png"}));
    const QImage saved(Out("two.dots_modified.png"));
    ASSERT_EQ(saved.size(), QSize(20, 10));
    const QImage source = Pattern(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(saved.pixel(x, y) & 0xFFFFFF, ~source.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    // Every input is unchanged, byte for byte.
    for (size_t i = 0; i < static_cast<size_t>(inputs.size()); ++i) EXPECT_EQ(FileBytes(inputs[i]), inputBytes[i]) << i;

    // The style is as it was, rendered again at its size and cached.
    EXPECT_EQ(RecordBytes(), records);
    EXPECT_EQ(g_canvasWidth, 256);
    EXPECT_EQ(g_canvasHeight, 256);
    EXPECT_EQ(ImageBytes(g_image), styleImage);
    EXPECT_EQ(ImageBytes(g_cachedImage), styleImage);

    // The too-small picture, the two failures, and a completion that counts them.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "Some file(s) are not processed because of small resolution.");
    EXPECT_EQ(calls[0].caption, "Warning...");
    EXPECT_TRUE(calls[1].text.startsWith("2 file(s) could not be processed:")) << calls[1].text.toStdString();
    EXPECT_TRUE(calls[1].text.contains(In("notes.txt")) && calls[1].text.contains(In("broken.png")));
    EXPECT_EQ(calls[2].text, "Batch processing is completed, but 3 file(s) could not be processed.");
    EXPECT_EQ(calls[2].caption, "");
    EXPECT_EQ(calls[2].icon, platform::MsgIcon::Information);
}

TEST_F(BatchDialogTest, EscStopsBeforeTheNextInputAndTheWindowsTakeNoOtherInput) {
    AddEffect("Inversion");
    for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(Pattern(9, 9).save(In(name)));
    // Counts openings of the style dialog, which Ctrl+O would cause if it reached the main window.
    int opens = 0;
    SetOpenStyleDialogHook([&opens](const QString&) {
        ++opens;
        return QString();
    });
    for (bool pressEsc : {false, true}) {
        SCOPED_TRACE(pressEsc ? "Esc at the second input" : "Esc before Start!");
        // Outputs from the previous round are removed so this round's file list can be compared.
        for (const QString& f : QDir(out.path()).entryList(QDir::Files)) QFile::remove(Out(f.toUtf8().constData()));
        calls.clear();
        Dlg& d = Open();
        List()->addItems({In("a.png"), In("b.png"), In("c.png")});
        Item<QLineEdit>(Dlg::kOutputFolder)->setText(out.path());
        Item<QComboBox>(Dlg::kFileFormat)->setCurrentIndex(1);  // BMP

        std::vector<int32_t> seen;
        Dlg::SetStepHook([&](int32_t index, int32_t) {
            seen.push_back(index);
            // Clicks and keys reach no window while the batch runs.
            QTest::mouseClick(Item<QPushButton>(Dlg::kRemoveAll), Qt::LeftButton);
            QTest::mouseClick(Item<QPushButton>(platform::kIdOk), Qt::LeftButton);
            QTest::keyClick(dialog.get(), Qt::Key_O, Qt::ControlModifier);
            // Esc at index 1 stops the run before b.png is written, so seen is {0, 1} and only
            // a_modified.bmp exists.
            if (pressEsc && index == 1) QTest::keyClick(d.findChild<CBatchProgressDlg*>(), Qt::Key_Escape);
        });
        // An Esc pressed before the start does not count, nor closes the dialog.
        QCoreApplication::postEvent(&d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        Click(platform::kIdOk);

        EXPECT_EQ(d.Inputs().size(), 3);
        EXPECT_TRUE(d.IsEnded());
        EXPECT_EQ(d.EndId(), platform::kIdOk);
        ASSERT_EQ(calls.size(), 1u);
        if (pressEsc) {
            EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"a_modified.bmp"}));
            EXPECT_EQ(calls[0].text, "Batch processing has stopped.");
        } else {
            EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2}));
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);
            EXPECT_EQ(calls[0].text, "Batch processing is completed.");
        }
        EXPECT_EQ(g_canvasWidth, 256);
        EXPECT_EQ(opens, 0) << "Ctrl+O ran during the batch";
        // Destroys this round's dialog so the next Open builds a fresh one.
        batch.reset();
    }
    SetOpenStyleDialogHook({});
}

TEST_F(BatchDialogTest, TheCommandOpensTheDialogModally) {
    QString shown;
    // Fires inside the modal loop that the command starts, records the title and presses Exit; if
    // no modal widget is up, shown stays empty and the test fails.
    QTimer::singleShot(0, [&shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        shown = modal->windowTitle();
        if (auto* exit = platform::FindControl<QPushButton>(modal, platform::kIdCancel)) exit->click();
    });
    dialog->OnCommand(cmd::BatchProcessing);
    EXPECT_EQ(shown, "Batch Processing");
    EXPECT_TRUE(calls.empty());
}

// Tools > Batch Processing in the modally running window: Add List takes
// only a regular file no larger than its paths can be, refusing a pipe and
// a huge file unread; an output whose name a pipe holds is reported and
// the pipe stays.
class ModalBatchTest : public ModalWindowTest<> {
protected:
    void SetUp() override {
        ModalWindowTest<>::SetUp();
        ASSERT_TRUE(in.isValid() && out.isValid());
    }
    void TearDown() override {
        CKSFileDialog::SetHook({});
        ModalWindowTest<>::TearDown();
    }
    std::string In(const char* name) const { return in.path().toStdString() + "/" + name; }
    QTemporaryDir in, out;
};

// A FIFO holds the output's name and another holds a list's name; the sparse list is 3 GiB (3 <<
// 30 = 3221225472 bytes).
TEST_F(ModalBatchTest, ListsAndOutputsThatAreNoRegularFiles) {
    ASSERT_TRUE(Pattern(9, 9).save(QString::fromStdString(In("a.png"))));
    const std::string output = out.path().toStdString() + "/a_modified.jpg";
    ASSERT_TRUE(testkit::MakeFifo(output));
    ASSERT_TRUE(testkit::MakeFifo(In("pipe.vbl")));
    ASSERT_TRUE(testkit::MakeSparseFile(In("zeros.vbl"), uint64_t(3) << 30));
    std::string error;
    ASSERT_TRUE(WriteBatchListFile(In("inputs.vbl"), std::vector<std::string>{In("a.png")}, error)) << error;
    bool ran = false;
    ASSERT_TRUE(RunModal([&] {
        OnNextDialog([&](QWidget* window) {
            auto* d = dynamic_cast<Dlg*>(window);
            ASSERT_TRUE(d);
            auto click = [&](int id) { platform::FindControl<QPushButton>(d, id)->click(); };
            const struct {
                std::string list;
                QString says;
            } refusals[] = {
                {In("pipe.vbl"), "Unable to open " + QString::fromStdString(In("pipe.vbl"))},
                {In("zeros.vbl"), "is too large to be a batch list."},
            };
            for (const auto& r : refusals) {
                calls.clear();
                CKSFileDialog::SetHook([&](CKSFileDialog&) { return QString::fromStdString(r.list); });
                // A refusal must read fewer than kUnreadFileBytes, which shows that neither file
                // was read through.
                const uint64_t before = testkit::BytesReadSoFar();
                click(Dlg::kAddList);
                EXPECT_LT(testkit::BytesReadSoFar() - before, testkit::kUnreadFileBytes);
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_TRUE(calls[0].text.contains(r.says)) << calls[0].text.toStdString();
                EXPECT_TRUE(d->Inputs().isEmpty());
            }
            // A real one-path list made by WriteBatchListFile is accepted and adds that path.
            CKSFileDialog::SetHook([&](CKSFileDialog&) { return QString::fromStdString(In("inputs.vbl")); });
            click(Dlg::kAddList);
            ASSERT_EQ(d->Inputs(), QStringList{QString::fromStdString(In("a.png"))});
            calls.clear();
            platform::FindControl<QLineEdit>(d, Dlg::kOutputFolder)->setText(out.path());
            // The run meets the FIFO at the output name; its report is read from calls after the
            // modal loop ends.
            click(platform::kIdOk);
            EXPECT_TRUE(d->IsEnded());
            ran = true;
        });
        Choose("&Tools", "Batch Processing");
    }));
    ASSERT_TRUE(ran);
    ASSERT_GE(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.contains(QString::fromStdString("Unable to save " + output + ": it is not a regular file")))
        << calls[0].text.toStdString();
    EXPECT_TRUE(testkit::IsFifo(output));
    EXPECT_TRUE(testkit::IsFifo(In("pipe.vbl")));
}

// An output folder chosen with "..." whose path is longer than the
// settings' field holds is used whole for the run and not stored cut, which
// would send the next run's pictures into another folder: the field is left
// empty instead.
TEST_F(ModalBatchTest, AnOutputFolderTooLongForTheSettingsIsNotStoredCut) {
    QString deep = out.path();
    // Three 100-character folders lengthen the path by 303 characters.
    for (const char c : {'a', 'b', 'c'}) deep += "/" + QString(100, QChar(c));
    ASSERT_TRUE(QDir().mkpath(deep));
    std::strcpy(g_config.batchOutputFolder, "/old/output/");
    bool ran = false;
    ASSERT_TRUE(RunModal([&] {
        OnNextDialog([&](QWidget* window) {
            auto* d = dynamic_cast<Dlg*>(window);
            ASSERT_TRUE(d);
            SetFolderDialogHook([&](const QString&) { return deep; });
            platform::FindControl<QPushButton>(d, Dlg::kChooseOutput)->click();
            SetFolderDialogHook({});
            EXPECT_EQ(platform::FindControl<QLineEdit>(d, Dlg::kOutputFolder)->text(), deep + "/");
            // The settings field is emptied, holding neither the old folder nor a cut copy of the
            // new one.
            EXPECT_STREQ(g_config.batchOutputFolder, "");
            platform::FindControl<QPushButton>(d, platform::kIdCancel)->click();
            ran = true;
        });
        Choose("&Tools", "Batch Processing");
    }));
    EXPECT_TRUE(ran);
}

}  // namespace
