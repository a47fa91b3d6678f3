// Open, Merge, Save and Save As in the main window, with the file dialogs
// answered by hooks, and the open dialog's "File Information:" panel; the
// commands as the user reaches them in the modally running window: what a
// Save writes after a Merge or a refused Open, the messages of damaged,
// huge and special files, and paths longer than the settings can hold.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <cstring>

#include "app.h"
#include "catalogue.h"
#include "instance.h"
#include "descriptor.h"
#include "imagestore.h"
#include "picture.h"
#include "random.h"
#include "render.h"
#include "scriptlist.h"
#include "settings.h"
#include "modal_start.h"
#include "shell_fixture.h"
#include "specialfiles.h"
#include "stylefiles.h"
#include "stylefile.h"
#include "styleopendialog.h"
#include "system.h"
#include "viewcontroller.h"
#include "watchdog.h"

namespace {

struct StyleFixture {
    int w = 40, h = 30;
    int buffers = 2;
    int generator = 1;
    bool seamless = false;
    std::vector<uint8_t> flags = {1, 0};
};

// A style file from the writer: an Image File record and a hand record of a
// kind that this build may not know.
std::vector<uint8_t> StyleBytes(const StyleFixture& desc) {
    std::vector<RecordPtr> owned;
    RecordPtr pic(AllocRecord(56 + static_cast<size_t>(desc.w) * desc.h * 4));
    RecordPtr def(NewDefaultRecord(kImageFileId));
    std::memcpy(pic.get(), def.get(), 56);
    pic->size = 56 + desc.w * desc.h * 4;
    for (int i = 0; i < desc.w * desc.h * 4; ++i) pic->bytes()[56 + i] = static_cast<uint8_t>(i % 13 * 19);
    RecordPtr hand(FindKind(kTreesId) ? NewDefaultRecord(kTreesId) : AllocRecord(20));
    hand->effectId = kTreesId;
    hand->disabled = 1;
    (*hand)[3] = 5;
    std::vector<EffectRecord*> list = {pic.get(), hand.get()};
    StyleToSave s;
    s.width = desc.w;
    s.height = desc.h;
    s.defaultSeamless = desc.seamless;
    s.remark = "commands";
    s.bufferCount = desc.buffers;
    s.randomGenerator = desc.generator;
    s.records = list;
    s.seamlessFlags = desc.flags;
    return BuildStyleFile(s, g_config.compressionLevel);
}

class StyleCommandsTest : public ModalWindowTest<> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        platform::SetBeepHook([this](platform::BeepKind k) { beeps.push_back(k); });
        SetOpenStyleDialogHook([this](const QString&) { return chosen; });
        SetSaveStyleDialogHook([this](const QString&) { return chosen; });
    }
    void TearDown() override {
        SetMemoryBudget(0);
        SetOpenStyleDialogHook({});
        SetSaveStyleDialogHook({});
        platform::SetBeepHook({});
        MainWindowTest::TearDown();
    }
    QString Write(const QString& name, const std::vector<uint8_t>& bytes) {
        const QString path = home.path() + "/" + name;
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path.toStdString(), bytes, error));
        return path;
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < g_scriptList->count(); ++i) {
            const QListWidgetItem* r = g_scriptList->item(i);
            rows.push_back(r->text().toStdString() + (r->checkState() == Qt::Checked ? " [x]" : " [ ]"));
        }
        return rows;
    }
    // The file chosen in the file dialog of a File menu item.
    void ChooseFile(const QString& path, const char* item) {
        chosen = path;
        Choose("&File", item);
    }
    QString chosen;
    std::vector<platform::BeepKind> beeps;
};

TEST_F(StyleCommandsTest, OpenThenSaveAsWritesTheSameFile) {
    ASSERT_TRUE(Start());
    const std::vector<uint8_t> bytes = StyleBytes({});
    chosen = Write("open me.vef", bytes);
    dialog->OnCommand(cmd::FileOpen);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dialog->windowTitle(), "Velmora - open me.vef");
    EXPECT_EQ(g_styleName, "open me");
    EXPECT_EQ(dialog->StatusText(), " " + chosen + " loaded");
    EXPECT_EQ(RecentFile(g_config, 0), chosen.toStdString());
    EXPECT_EQ(g_styleFolder, home.path().toStdString() + "/");
    EXPECT_EQ(g_effectCount, 2);
    EXPECT_EQ(g_currentEffect, 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Image File [x]", "Trees [ ]"}));
    EXPECT_EQ(g_canvasWidth, 40);
    EXPECT_EQ(g_canvasHeight, 30);
    EXPECT_EQ(g_bufferCount, 2);
    EXPECT_EQ(g_viewSourceCombo->count(), 3);
    EXPECT_EQ(g_randomGenerator, 1);
    EXPECT_EQ(Control<QLabel>(ctl::WidthText)->text(), "40");
    EXPECT_EQ(Control<QLabel>(ctl::SeamlessText)->text(), "No");
    EXPECT_EQ(Control<QLabel>(ctl::ZoomText)->text(), "640 %");
    EXPECT_EQ(g_modified, 0);

    chosen = home.path() + "/saved";
    dialog->OnCommand(cmd::FileSaveAs);
    ASSERT_TRUE(calls.empty()) << calls[0].text.toStdString();
    EXPECT_EQ(g_stylePath, (chosen + ".vef").toStdString());
    EXPECT_EQ(dialog->StatusText(), " " + chosen + ".vef saved");
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(g_stylePath, back));
    EXPECT_EQ(back, bytes);

    // A recent-file pick opens without touching the list's order.
    const QString other = Write("other.vef", StyleBytes({.w = 8, .h = 8}));
    PushRecentFile(g_config, other.toStdString());
    PushRecentFile(g_config, chosen.toStdString() + ".vef");
    dialog->OnCommand(cmd::RecentFirst + 1);
    EXPECT_EQ(g_canvasWidth, 8);
    EXPECT_EQ(RecentFile(g_config, 0), chosen.toStdString() + ".vef");
    EXPECT_EQ(RecentFile(g_config, 1), other.toStdString());
}

// A hand-made style whose words ask for loops no panel offers (Splines and
// Sprites at 2^31 - 1 items, Blur with as many passes, the sprites as large)
// opens and renders within moments, as the panels' largest values would;
// saved again, it holds the very words it was opened with.
TEST_F(StyleCommandsTest, AHandMadeStyleBeyondThePanelsRendersAndSavesAsItWas) {
    ASSERT_TRUE(Start());
    std::vector<RecordPtr> owned;
    auto add = [&](int32_t id, std::initializer_list<std::pair<const char*, int32_t>> words) {
        RecordPtr r(NewDefaultRecord(id));
        for (const auto& [name, value] : words) (*r)[FindWord(*FindKind(id), name)->index] = value;
        owned.push_back(std::move(r));
    };
    add(kSplinesId, {{"amount", INT32_MAX}, {"maxLength", 40}});  // a length the canvas keeps
    add(kBlurId, {{"softBlur", INT32_MAX}, {"hardBlur", INT32_MAX}});
    add(kMoveToBufferId, {});
    add(kSpritesId, {{"amount", INT32_MAX}, {"spriteSize", INT32_MAX}});
    std::vector<EffectRecord*> list;
    for (const RecordPtr& r : owned) list.push_back(r.get());
    StyleToSave s;
    s.width = 48;
    s.height = 40;
    s.records = list;
    const std::vector<uint8_t> bytes = BuildStyleFile(s, g_config.compressionLevel);
    chosen = Write("hand made.vef", bytes);
    {
        testkit::Watchdog watchdog;
        const testkit::Watched open(watchdog, "File > Open of a hand-made style");
        dialog->OnCommand(cmd::FileOpen);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(g_effectCount, 4);
    bool drawn = false;
    for (int32_t i = 0; i < g_imageBytes && !drawn; ++i) drawn = g_image[i] != 0;
    EXPECT_TRUE(drawn);

    chosen = home.path() + "/saved again";
    dialog->OnCommand(cmd::FileSaveAs);
    ASSERT_TRUE(calls.empty());
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(g_stylePath, back));
    EXPECT_EQ(back, bytes);
}

TEST_F(StyleCommandsTest, RefusedFilesChangeNothing) {
    ASSERT_TRUE(Start());
    chosen = Write("good.vef", StyleBytes({}));
    dialog->OnCommand(cmd::FileOpen);
    ASSERT_EQ(g_effectCount, 2);
    std::vector<uint8_t> v1 = StyleBytes({});
    std::memcpy(&v1[4], "\0VEF", 4);
    std::vector<uint8_t> magic = StyleBytes({});
    magic[7] = 'X';
    std::vector<uint8_t> header = StyleBytes({});
    header[0] = 93;
    std::vector<uint8_t> cut = StyleBytes({});
    cut.resize(cut.size() - 1);
    struct Case {
        QString path;
        const char* text;
        const char* caption;
    } cases[] = {
        {home.path() + "/missing.vef", "Unable to open file.", "Error"},
        {Write("v1.vef", v1), "Velmora v1.x file format is not supported.", "Velmora"},
        {Write("magic.vef", magic), "The specified file cannot be identified as a supported type.", "Velmora"},
        {Write("header.vef", header), "The specified file cannot be identified as a supported type.", "Velmora"},
        {Write("cut.vef", cut), "The style file is damaged.", "Velmora"},
    };
    const EffectRecord* firstRecord = g_effectList[0];
    for (const Case& c : cases) {
        calls.clear();
        chosen = c.path;
        dialog->OnCommand(cmd::FileOpen);
        ASSERT_EQ(calls.size(), 1u) << c.text;
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_EQ(calls[0].caption, c.caption);
        EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(g_effectCount, 2);
        EXPECT_EQ(g_effectList[0], firstRecord);
        EXPECT_EQ(g_scriptList->count(), 2);
        EXPECT_EQ(g_canvasWidth, 40);
    }
}

TEST_F(StyleCommandsTest, MergeAppendsOrRefuses) {
    ASSERT_TRUE(Start());
    chosen = Write("base.vef", StyleBytes({}));
    dialog->OnCommand(cmd::FileOpen);
    struct Case {
        StyleFixture desc;
        const char* text;
    } refusals[] = {
        {{.w = 41}, "The file does not correspond to the current width and height."},
        {{.generator = 0}, "File has an another random seed numbers generator."},
        {{.buffers = 3}, "The number of file's buffer is more than in the current image."},
    };
    for (const Case& c : refusals) {
        calls.clear();
        chosen = Write("merge.vef", StyleBytes(c.desc));
        dialog->OnCommand(cmd::FileMerge);
        ASSERT_EQ(calls.size(), 1u) << c.text;
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_EQ(calls[0].caption, "Warning...");
        EXPECT_EQ(g_effectCount, 2);
    }
    calls.clear();
    chosen = Write("merge.vef", StyleBytes({.buffers = 1, .flags = {0, 1}}));
    dialog->OnCommand(cmd::FileMerge);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(g_effectCount, 4);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Image File [x]", "Trees [ ]", "Image File [ ]", "Trees [x]"}));
    EXPECT_TRUE(g_scriptList->selectedItems().isEmpty());
    EXPECT_EQ(dialog->StatusText(), " " + chosen + " merged");

    // Merge while an effect waits for Add or Cancel.
    calls.clear();
    g_addingEffect = 1;
    QString shown;
    QTimer::singleShot(0, [&shown] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        shown = box->windowTitle();
        box->close();
    });
    dialog->OnCommand(cmd::FileMerge);
    g_addingEffect = 0;
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(shown, "Warning...");
    EXPECT_EQ(beeps, std::vector<platform::BeepKind>{platform::BeepKind::Exclamation});
    EXPECT_EQ(g_effectCount, 4);
}

TEST_F(StyleCommandsTest, FailedSaveKeepsTheStyleModified) {
    ASSERT_TRUE(Start());
    chosen = Write("base.vef", StyleBytes({}));
    dialog->OnCommand(cmd::FileOpen);
    g_modified = 1;
    g_stylePath = home.path().toStdString() + "/no folder/x.vef";
    dialog->OnCommand(cmd::FileSave);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_TRUE(calls[0].text.startsWith("Unable to save "));
    EXPECT_EQ(g_modified, 1);
    g_modified = 0;
}

// Yes to the save question, and then no save: the Save As dialog of an
// untitled style is cancelled, or the write fails. Exit, Open and a second
// copy's close request then stop, and the style stays open and modified.
TEST_F(StyleCommandsTest, ASaveThatDidNotHappenStopsTheCommand) {
    enum class Command { Exit, Open, CloseRequest };
    enum class Failure { SaveAsCancelled, WriteFailed };
    const QString other = Write("other.vef", StyleBytes({.w = 8, .h = 8}));
    const QString server = QString("ve-save-test-%1").arg(QCoreApplication::applicationPid());
    for (Command command : {Command::Exit, Command::Open, Command::CloseRequest})
        for (Failure failure : {Failure::SaveAsCancelled, Failure::WriteFailed}) {
            SCOPED_TRACE(testing::Message() << "command " << int(command) << ", failure " << int(failure));
            QFile::remove(ConfigPath());
            ASSERT_TRUE(Start());
            // A new user's style: Lines added to an untitled script.
            QTreeWidget* tree = Control<QTreeWidget>(ctl::EffectsTree);
            tree->setCurrentItem(tree->findItems("Lines", Qt::MatchExactly | Qt::MatchRecursive).value(0));
            Control<QPushButton>(ctl::Add)->click();
            ASSERT_EQ(g_effectCount, 1);
            ASSERT_EQ(g_modified, 1);
            if (failure == Failure::WriteFailed) g_stylePath = home.path().toStdString() + "/gone/style.vef";
            const std::string path = g_stylePath;
            const EffectRecord* record = g_effectList[0];
            chosen = other;  // Open's choice; Save As answers Cancel
            SetSaveStyleDialogHook([](const QString&) { return QString(); });
            calls.clear();
            answer = platform::kIdYes;
            switch (command) {
                case Command::Exit: dialog->OnCommand(cmd::Exit); break;
                case Command::Open: dialog->OnCommand(cmd::FileOpen); break;
                case Command::CloseRequest: {
                    CInstanceServer running(CloseForNewCopy);
                    ASSERT_TRUE(running.Listen(server));
                    EXPECT_EQ(AskToCloseFromAThread(server), HandOver::Refused);
                    break;
                }
            }
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0].text, QString::fromStdString("Save changes to " + path + "?"));
            if (failure == Failure::WriteFailed) {
                ASSERT_EQ(calls.size(), 2u);
                EXPECT_EQ(calls[1].caption, "Error");
            } else {
                EXPECT_EQ(calls.size(), 1u);
            }
            EXPECT_FALSE(dialog->IsEnded());
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(g_modified, 1);
            EXPECT_EQ(g_stylePath, path);
            ASSERT_EQ(g_effectCount, 1);
            EXPECT_EQ(g_effectList[0], record) << "the style stays";
            EXPECT_EQ(g_canvasWidth, 256) << "the other style was not opened";
            EXPECT_EQ(ConfigBytes().size(), 0) << "the exit path did not go on";
            g_modified = 0;
            dialog->OnCancel();
            dialog.reset();
        }
}

TEST_F(StyleCommandsTest, FileInformationPanel) {
    ASSERT_TRUE(Start());
    const QString path = Write("info.vef", StyleBytes({.seamless = true}));
    LoadFileDialog load(dialog.get(), home.path());
    load.ShowFileInformation(path);
    auto text = [&](int id) { return load.findChild<QLabel*>(QString("id%1").arg(id))->text(); };
    EXPECT_EQ(text(1032), "40");
    EXPECT_EQ(text(1033), "30");
    EXPECT_EQ(text(1078), "Yes");
    EXPECT_EQ(text(1037), "2");
    EXPECT_EQ(text(1045), "commands");
    EXPECT_EQ(text(1079), QString::number(QFileInfo(path).size()));
    load.ShowFileInformation(home.path() + "/none.vef");
    for (int id : {1032, 1033, 1078, 1037, 1045, 1079}) EXPECT_TRUE(text(id).isEmpty()) << id;
}

// File > Merge adds the library's entries to the open style and changes
// nothing else: Ctrl+S then writes the style's own file, the title keeps
// its name, and the merged entries are a change that Exit and New ask about.
TEST_F(StyleCommandsTest, SaveAfterMergeWritesTheStylesOwnFile) {
    const QString base = Write("base.vef", StyleBytes({}));
    const std::vector<uint8_t> libraryBytes = StyleBytes({.buffers = 1, .flags = {0, 1}});
    const QString library = Write("library.vef", libraryBytes);
    ASSERT_TRUE(RunModal([&] {
        ChooseFile(base, "&Open...");
        ChooseFile(library, "&Merge...");
        ASSERT_TRUE(calls.empty()) << calls[0].text.toStdString();
        EXPECT_EQ(g_effectCount, 4);
        EXPECT_EQ(dialog->windowTitle(), "Velmora - base.vef");
        EXPECT_EQ(dialog->StatusText(), " " + library + " merged");
        EXPECT_EQ(g_stylePath, base.toStdString());
        EXPECT_EQ(g_styleName, "base");
        EXPECT_EQ(g_modified, 1);

        // Exit and New ask first; Cancel keeps everything.
        answer = platform::kIdCancel;
        for (const char* item : {"E&xit", "&New..."}) {
            calls.clear();
            Choose("&File", item);
            ASSERT_EQ(calls.size(), 1u) << item;
            EXPECT_EQ(calls[0].text, "Save changes to " + base + "?");
            EXPECT_FALSE(dialog->IsEnded());
            EXPECT_EQ(g_effectCount, 4);
        }

        calls.clear();
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(dialog->StatusText(), " " + base + " saved");
        EXPECT_EQ(g_modified, 0);
        EXPECT_EQ(dialog->windowTitle(), "Velmora - base.vef");
    }));
    LoadedStyle saved;
    ASSERT_EQ(ReadStyleFile(base.toStdString(), saved), StyleError::None);
    EXPECT_EQ(saved.records.size(), 4u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(library.toStdString(), back));
    EXPECT_EQ(back, libraryBytes) << "the merged file is only read";
}

// A refused Open changes nothing: the style keeps its path, title, recent
// files and modified state, so Ctrl+S or Yes to the save question writes the
// style's own file and never the refused one, nor a deleted recent file.
TEST_F(StyleCommandsTest, ARefusedOpenChangesNothing) {
    const QString base = Write("base.vef", StyleBytes({}));
    const QString gone = Write("gone.vef", StyleBytes({}));
    const std::string text = "notes of the week, 26 b.\n";
    const QString notes = Write("notes.txt", std::vector<uint8_t>(text.begin(), text.end()));
    std::vector<uint8_t> cut = StyleBytes({});
    cut.resize(cut.size() / 2);
    const QString damaged = Write("damaged.vef", cut);
    ASSERT_TRUE(RunModal([&] {
        ChooseFile(gone, "&Open...");
        ChooseFile(base, "&Open...");
        ASSERT_TRUE(QFile::remove(gone));
        AddEffect("Lines");  // a change of the user's own
        ASSERT_EQ(g_modified, 1);
        const std::string recent[] = {RecentFile(g_config, 0), RecentFile(g_config, 1), RecentFile(g_config, 2)};
        ASSERT_EQ(recent[0], base.toStdString());
        ASSERT_EQ(recent[1], gone.toStdString());

        answer = platform::kIdNo;  // to the save question of Open
        struct Refusal {
            const char* what;
            std::function<void()> open;
            QString text;
        } refusals[] = {
            {"a text file through All Files", [&] { ChooseFile(notes, "&Open..."); },
             "The specified file cannot be identified as a supported type."},
            {"a damaged style", [&] { ChooseFile(damaged, "&Open..."); }, "The style file is damaged."},
            {"a recent file that was deleted", [&] { Choose("&File", "&2 " + gone); }, "Unable to open file."},
        };
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.what);
            calls.clear();
            r.open();
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].text, "Save changes to " + base + "?");
            EXPECT_EQ(calls[1].text, r.text);
            EXPECT_EQ(g_stylePath, base.toStdString());
            EXPECT_EQ(dialog->windowTitle(), "Velmora - base.vef");
            EXPECT_EQ(g_modified, 1);
            EXPECT_EQ(g_effectCount, 3);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(RecentFile(g_config, k), recent[k]) << k;
        }
        calls.clear();
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(dialog->StatusText(), " " + base + " saved");

        // Yes to the save question after one more refusal saves the style too.
        AddEffect("Circles");
        ChooseFile(notes, "&Open...");
        calls.clear();
        answer = platform::kIdYes;
        Choose("&File", "E&xit");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Save changes to " + base + "?");
        EXPECT_TRUE(dialog->IsEnded());
    }));
    LoadedStyle saved;
    ASSERT_EQ(ReadStyleFile(base.toStdString(), saved), StyleError::None);
    EXPECT_EQ(saved.records.size(), 4u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(notes.toStdString(), back));
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
    EXPECT_FALSE(QFile::exists(gone));
}

// A style file that is damaged, or larger than this computer can hold, says
// so; a pipe is refused without waiting on it; a huge file that is no style
// file is told by its first bytes. None of them is read, and the style stays.
TEST_F(StyleCommandsTest, DamagedHugeAndSpecialFilesSayWhatTheyAre) {
    const QString base = Write("base.vef", StyleBytes({}));
    std::vector<uint8_t> cut = StyleBytes({});
    cut.resize(120);
    std::vector<uint8_t> count = StyleBytes({});
    const int32_t entries = 100000000;
    std::memcpy(&count[12], &entries, 4);
    std::vector<uint8_t> wide = StyleBytes({});
    const int32_t side = 30000;
    std::memcpy(&wide[16], &side, 4);
    std::memcpy(&wide[20], &side, 4);
    const std::string pipe = (home.path() + "/pipe.vef").toStdString();
    const std::string zeros = (home.path() + "/zeros.vef").toStdString();
    const std::string huge = (home.path() + "/huge.vef").toStdString();
    ASSERT_TRUE(testkit::MakeFifo(pipe));
    ASSERT_TRUE(testkit::MakeSparseFile(zeros, uint64_t(3) << 30));
    // A fixed budget, so that what this computer can hold does not move.
    SetMemoryBudget(uint64_t(512) << 20);
    ASSERT_TRUE(testkit::MakeSparseFile(huge, MemoryBudget() + 1, StyleBytes({})));
    const struct {
        QString path, text, caption, mergeText;
    } cases[] = {
        {Write("cut.vef", cut), "The style file is damaged.", "Velmora", ""},
        {Write("count.vef", count), "The style file is damaged.", "Velmora", ""},
        // Merge refuses another canvas size first.
        {Write("wide.vef", wide), "The style file is too large for this computer.", "Velmora",
         "The file does not correspond to the current width and height."},
        {QString::fromStdString(huge), "The style file is too large for this computer.", "Velmora", ""},
        {QString::fromStdString(zeros), "The specified file cannot be identified as a supported type.", "Velmora",
         ""},
        {QString::fromStdString(pipe), "Unable to open file.", "Error", ""},
    };
    ASSERT_TRUE(RunModal([&] {
        ChooseFile(base, "&Open...");
        const EffectRecord* first = g_effectList[0];
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            for (const char* item : {"&Open...", "&Merge..."}) {
                calls.clear();
                const uint64_t before = testkit::BytesReadSoFar();
                ChooseFile(c.path, item);
                EXPECT_LT(testkit::BytesReadSoFar() - before, testkit::kUnreadFileBytes);
                ASSERT_EQ(calls.size(), 1u) << item;
                const bool merge = std::string(item) == "&Merge...";
                EXPECT_EQ(calls[0].text, merge && !c.mergeText.isEmpty() ? c.mergeText : c.text);
                EXPECT_EQ(calls[0].caption, merge && !c.mergeText.isEmpty() ? "Warning..." : c.caption);
                EXPECT_EQ(g_effectList[0], first);
                EXPECT_EQ(g_effectCount, 2);
                EXPECT_EQ(g_stylePath, base.toStdString());
            }
        }
    }));
    EXPECT_TRUE(testkit::IsFifo(pipe));
}

// Save and Save As never replace a pipe: the refusal is shown, and the style
// keeps the file it had.
TEST_F(StyleCommandsTest, SavingOverAPipeIsRefused) {
    const QString base = Write("base.vef", StyleBytes({}));
    const std::string pipe = (home.path() + "/pipe.vef").toStdString();
    ASSERT_TRUE(testkit::MakeFifo(pipe));
    ASSERT_TRUE(RunModal([&] {
        ChooseFile(base, "&Open...");
        ChooseFile(QString::fromStdString(pipe), "Save &As...");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, QString::fromStdString("Unable to save " + pipe + ": it is not a regular file"));
        EXPECT_EQ(calls[0].caption, "Error");
        EXPECT_EQ(g_stylePath, base.toStdString());
        EXPECT_EQ(g_styleName, "base");
        EXPECT_EQ(dialog->windowTitle(), "Velmora - base.vef");
    }));
    EXPECT_TRUE(testkit::IsFifo(pipe));
}

// Linux paths run to 4095 bytes: a style named on the command line by a
// path longer than a recent-files entry holds opens and is saved under that
// path, and stays out of the recent files rather than entering them cut; a
// command-line file that is refused is neither the style's path nor a
// recent file.
TEST_F(StyleCommandsTest, PathsLongerThanTheRecentFilesHold) {
    QString folder = home.path();
    for (const char c : {'a', 'b', 'c'}) {
        folder += "/" + QString(100, QChar(c));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString deep = folder + "/deep style.vef";
    ASSERT_GT(deep.toUtf8().size(), 259);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(deep.toStdString(), StyleBytes({}), error)) << error;
    const QString shortOne = Write("short.vef", StyleBytes({.w = 8, .h = 8}));
    g_commandLineFile = CommandLineStyleFile(deep);
    ASSERT_EQ(g_commandLineFile, deep.toStdString());
    ASSERT_TRUE(RunModal([&] {
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(g_effectCount, 2);
        EXPECT_EQ(dialog->windowTitle(), "Velmora - deep style.vef");
        EXPECT_EQ(dialog->StatusText(), " " + deep + " loaded");
        EXPECT_EQ(RecentFile(g_config, 0), "");
        EXPECT_TRUE(dialog->RecentFilesMenu()->actions().isEmpty());
        // Through the open dialog itself too; a path that fits still enters
        // the list.
        ChooseFile(shortOne, "&Open...");
        SetOpenStyleDialogHook({});
        bool typed = false;
        OnNextDialog([&](QWidget* open) {
            auto* name = open->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            name->setText(deep);
            QTest::keyClick(name, Qt::Key_Return);
            typed = true;
        });
        Choose("&File", "&Open...");
        EXPECT_TRUE(typed);
        EXPECT_EQ(g_stylePath, deep.toStdString());
        EXPECT_EQ(g_canvasWidth, 40);
        EXPECT_EQ(RecentFile(g_config, 0), shortOne.toStdString());
        EXPECT_EQ(RecentFile(g_config, 1), "");
        g_modified = 1;
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(dialog->StatusText(), " " + deep + " saved");
    }));
    LoadedStyle saved;
    EXPECT_EQ(ReadStyleFile(deep.toStdString(), saved), StyleError::None);
    const QByteArray record = ConfigBytes();
    ASSERT_EQ(record.size(), 3804);
    EXPECT_EQ(QByteArray(record.constData() + 0x014), shortOne.toUtf8());
    EXPECT_EQ(record.at(0x014 + 260), 0);

    // A command-line file that is no style file.
    const std::string text = "not a style\n";
    const QString notes = Write("notes.txt", std::vector<uint8_t>(text.begin(), text.end()));
    g_commandLineFile = CommandLineStyleFile(notes);
    calls.clear();
    ASSERT_TRUE(RunModal([&] {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "The specified file cannot be identified as a supported type.");
        EXPECT_EQ(g_stylePath, "Untitled.vef");
        EXPECT_EQ(RecentFile(g_config, 0), shortOne.toStdString());
        // Ctrl+S asks for a name (the hook answers Cancel) rather than
        // writing over the refused file.
        SetSaveStyleDialogHook([](const QString&) { return QString(); });
        Press(Qt::Key_S, Qt::ControlModifier);
    }));
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(notes.toStdString(), back));
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

}  // namespace
