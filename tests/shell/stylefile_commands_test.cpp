// Open, Merge, Save and Save As in the main window, with the file dialogs
// answered by hooks, and the open dialog's "File Information:" panel.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <cstring>

#include "app.h"
#include "catalogue.h"
#include "instance.h"
#include "loadfiledialog.h"
#include "descriptor.h"
#include "imagestore.h"
#include "picture.h"
#include "random.h"
#include "render.h"
#include "scriptlist.h"
#include "settings.h"
#include "shell_fixture.h"
#include "stylefiles.h"
#include "stylefile.h"
#include "system.h"
#include "viewcontroller.h"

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

class StyleCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        platform::SetBeepHook([this](platform::BeepKind k) { beeps.push_back(k); });
        SetOpenStyleDialogHook([this](const QString&) { return chosen; });
        SetSaveStyleDialogHook([this](const QString&) { return chosen; });
    }
    void TearDown() override {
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
        {Write("cut.vef", cut), "The specified file cannot be identified as a supported type.", "Velmora"},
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

}  // namespace
