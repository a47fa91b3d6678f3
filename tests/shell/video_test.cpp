// Start Record, Stop Record and Play File in the main window, with the
// file dialog and the compressor choice answered by hooks: the files
// written, the status texts, the messages, the grey commands, and the player
// window on a clock of the test's own.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QDir>
#include <QSlider>
#include <QTreeWidget>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "aviwriter.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "render.h"
#include "settings.h"
#include "modal_start.h"
#include "shell_fixture.h"
#include "termination.h"
#include "specialfiles.h"
#include "video.h"
#include "videooptions.h"
#include "videoplayer.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The file dialog and the compressor choice answered by hooks.
class VideoHooks : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        CKSFileDialog::SetHook([this](CKSFileDialog& d) {
            asked.push_back(d.IsOpenDialog());
            return nextPath;
        });
        CVideoOptionsDlg::SetHook([this](VideoChoice& c) {
            ++choices;
            if (!compressor.empty())
                for (const VideoCompressor& v : VideoCompressors())
                    if (v.name == compressor) c.compressor = v;
            return chooseOk;
        });
    }
    void TearDown() override {
        if (dialog && !dialog->IsEnded()) dialog->OnCommand(cmd::StopRecord);
        CKSFileDialog::SetHook({});
        CVideoOptionsDlg::SetHook({});
        CVideoPlayerWnd::SetClock({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CVideoPlayerWnd") delete w;
        MainWindowTest::TearDown();
    }
    QString Out(const char* name) const { return out.path() + "/" + name; }
    bool Enabled(int id) const { return dialog->Action(id)->isEnabled(); }
    void RenderOnce() { Render({.force = true, .full = 1}); }
    void StartRecording(const char* name) {
        nextPath = Out(name);
        dialog->OnCommand(cmd::StartRecord);
    }

    QTemporaryDir out;
    QString nextPath;
    std::vector<bool> asked;
    int choices = 0;
    bool chooseOk = true;
    std::string compressor;
};

class VideoCommands : public VideoHooks {
protected:
    void SetUp() override {
        VideoHooks::SetUp();
        ASSERT_TRUE(Start());
    }
};

TEST_F(VideoCommands, EveryRenderIsAFrameAndStopSaysHowMany) {
    for (int renders : {0, 1, 3}) {
        SCOPED_TRACE(renders);
        dialog->SetStatusText("Ready");
        StartRecording("count.avi");
        ASSERT_EQ(g_aviRecording, 1);
        EXPECT_EQ(g_aviFrameWidth, AviFrameWidth(g_canvasWidth));
        for (int i = 0; i < renders; ++i) {
            RenderOnce();
            EXPECT_EQ(dialog->StatusText(), QString("Recording - Frame [%1]").arg(i + 1));
        }
        dialog->OnCommand(cmd::StopRecord);
        EXPECT_EQ(g_aviRecording, 0);
        const std::vector<uint8_t> b = ReadAll(Out("count.avi"));
        ASSERT_GE(b.size(), 224u);
        EXPECT_EQ(U32(b, 48), uint32_t(renders));
        if (renders == 0) { EXPECT_EQ(dialog->StatusText(), "Ready"); }
        if (renders == 1) { EXPECT_EQ(dialog->StatusText(), "Record is completed. Saved 1 frame."); }
        if (renders == 3) { EXPECT_EQ(dialog->StatusText(), "Record is completed. Saved 3 frames."); }
    }
    EXPECT_EQ(asked, std::vector<bool>(3, false));
    EXPECT_EQ(g_aviFolder, out.path().toStdString() + "/");
    EXPECT_EQ(g_lastFolders[kAviFolder], g_aviFolder);
    EXPECT_TRUE(calls.empty());
}

TEST_F(VideoCommands, CommandsThatChangeTheCanvasStayGreyWhileRecording) {
    const int locked[] = {cmd::FileNew, cmd::FileOpen, cmd::FileMerge, cmd::BatchProcessing, cmd::Resample};
    EXPECT_FALSE(Enabled(cmd::StopRecord));
    StartRecording("grey.avi");
    EXPECT_FALSE(Enabled(cmd::StartRecord));
    EXPECT_TRUE(Enabled(cmd::StopRecord));
    for (int id : locked)
        if (dialog->Action(id)) { EXPECT_FALSE(Enabled(id)) << id; }
    EXPECT_FALSE(dialog->RecentFilesMenu()->isEnabled());
    // Add and Cancel enable Merge and Batch Processing again, but not now.
    auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
    tree->setCurrentItem(tree->findItems("Lines", Qt::MatchExactly | Qt::MatchRecursive).first());
    Control<QPushButton>(ctl::Cancel)->click();
    dialog->EnableBlockedCommands();
    EXPECT_FALSE(Enabled(cmd::FileMerge));
    EXPECT_FALSE(Enabled(cmd::BatchProcessing));
    // A locked command does nothing even when it is issued.
    asked.clear();
    dialog->OnCommand(cmd::FileOpen);
    EXPECT_TRUE(asked.empty());
    dialog->OnCommand(cmd::StopRecord);
    for (int id : locked)
        if (dialog->Action(id)) { EXPECT_TRUE(Enabled(id)) << id; }
    EXPECT_TRUE(Enabled(cmd::StartRecord));
    EXPECT_FALSE(Enabled(cmd::StopRecord));
    EXPECT_TRUE(dialog->RecentFilesMenu()->isEnabled());
}

TEST_F(VideoCommands, CancelKeepsAnOldFile) {
    {
        std::ofstream old(Out("old.avi").toStdString());
        old << "old video";
    }
    // Cancel of the file dialog: nothing happens, no compressor is asked for.
    nextPath.clear();
    dialog->OnCommand(cmd::StartRecord);
    EXPECT_EQ(choices, 0);
    EXPECT_EQ(g_aviRecording, 0);
    // Cancel of the compressor choice: the old file stays as it was.
    chooseOk = false;
    StartRecording("old.avi");
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(g_aviRecording, 0);
    EXPECT_TRUE(Enabled(cmd::StartRecord));
    EXPECT_EQ(ReadAll(Out("old.avi")).size(), 9u);
    // Recording replaces it only at Stop.
    chooseOk = true;
    StartRecording("old.avi");
    RenderOnce();
    EXPECT_EQ(ReadAll(Out("old.avi")).size(), 9u);
    dialog->OnCommand(cmd::StopRecord);
    EXPECT_GT(ReadAll(Out("old.avi")).size(), 224u);
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path().toStdString()), fs::directory_iterator()), 1);
}

TEST_F(VideoCommands, FailuresAreShownAndStopTheRecording) {
    // A folder that does not exist.
    StartRecording("missing/x.avi");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Can't create AVI file.");
    EXPECT_EQ(calls[0].caption, "Error...");
    EXPECT_EQ(calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_EQ(g_aviRecording, 0);
    EXPECT_TRUE(Enabled(cmd::StartRecord));
    // The file reaching the largest size stops the recording with a message;
    // the frames written so far make a whole video.
    calls.clear();
    StartRecording("full.avi");
    CVideoRecorder* recorder = dialog->FindFeature<CVideoRecorder>();
    ASSERT_TRUE(recorder);
    const uint64_t frame = 8 + AviRowSize(g_aviFrameWidth) * uint64_t(g_canvasHeight) + 16;
    recorder->Recording().SetSizeLimit(224 + 8 + 2 * frame);
    RenderOnce();
    RenderOnce();
    EXPECT_TRUE(calls.empty());
    RenderOnce();
    EXPECT_EQ(g_aviRecording, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "The video file has reached the largest size of an AVI file. Recording has stopped.");
    EXPECT_EQ(dialog->StatusText(), "Record is completed. Saved 2 frames.");
    EXPECT_EQ(U32(ReadAll(Out("full.avi")), 48), 2u);
    EXPECT_TRUE(Enabled(cmd::FileOpen));
    // Later renders write nothing.
    RenderOnce();
    EXPECT_EQ(g_aviFrameCount, 2);
}

TEST_F(VideoCommands, TheExitPathCompletesTheVideo) {
    StartRecording("exit.avi");
    RenderOnce();
    RenderOnce();
    g_modified = 0;
    dialog->OnCancel();
    ASSERT_TRUE(dialog->IsEnded());
    EXPECT_EQ(g_aviRecording, 0);
    const std::vector<uint8_t> b = ReadAll(Out("exit.avi"));
    ASSERT_GE(b.size(), 224u);
    EXPECT_EQ(U32(b, 48), 2u);
    EXPECT_EQ(U32(b, 4), b.size() - 8);
}

TEST_F(VideoCommands, PlayFileShowsTheVideoOnItsClock) {
    for (const VideoCompressor& c : VideoCompressors())
        if (c.fourcc == FourCC("MJPG")) compressor = c.name;
    StartRecording("play.avi");
    for (int i = 0; i < 5; ++i) {
        for (int y = 0; y < g_canvasHeight; ++y)
            for (int x = 0; x < g_canvasWidth; ++x) PixelAt(g_cachedImage, x, y)[1] = uint8_t(i * 50);
        Render({.force = true, .full = 0});
    }
    dialog->OnCommand(cmd::StopRecord);

    int64_t now = 1000;
    CVideoPlayerWnd::SetClock([&] { return now; });
    nextPath = Out("play.avi");
    asked.clear();
    dialog->OnCommand(cmd::PlayFile);
    EXPECT_EQ(asked, std::vector<bool>{true});
    CVideoPlayerWnd* player = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<CVideoPlayerWnd*>(w)) player = p;
    ASSERT_TRUE(player);
    EXPECT_EQ(player->windowTitle(), "play.avi");
    EXPECT_EQ(player->parent(), nullptr);
    EXPECT_FALSE(player->Playing()) << "it opens stopped";
    EXPECT_EQ(player->ShownFrame(), 0);
    auto green = [&] { return qGreen(player->Picture().pixel(10, 10)); };
    EXPECT_NEAR(green(), 0, 3);
    player->Play();
    // 25 frames a second: frame k falls due at 40 k ms.
    now += 39;
    player->Tick();
    EXPECT_EQ(player->ShownFrame(), 0);
    now += 1;
    player->Tick();
    EXPECT_EQ(player->ShownFrame(), 1);
    EXPECT_NEAR(green(), 50, 3);
    now += 100;  // late: frames are skipped, not shown slowly
    player->Tick();
    EXPECT_EQ(player->ShownFrame(), 3);
    player->Pause();
    now += 1000;
    player->Tick();
    EXPECT_EQ(player->ShownFrame(), 3);
    auto* text = platform::FindControl<QLabel>(player, CVideoPlayerWnd::kFrameTextId);
    EXPECT_EQ(text->text(), "4 / 5");
    player->Play();
    now += 1000;
    player->Tick();
    EXPECT_EQ(player->ShownFrame(), 4);
    EXPECT_FALSE(player->Playing());  // the end
    player->Stop();
    EXPECT_EQ(player->ShownFrame(), 0);
    player->SeekTo(2);
    EXPECT_EQ(player->ShownFrame(), 2);
    EXPECT_NEAR(green(), 100, 3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(VideoCommands, PlayFileReportsAFileItCannotPlay) {
    {
        std::ofstream bad(Out("bad.avi").toStdString());
        bad << "RIFF....AVI LIST";
    }
    nextPath = Out("bad.avi");
    dialog->OnCommand(cmd::PlayFile);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.startsWith("Unable to play " + Out("bad.avi") + ": ")) << calls[0].text.toStdString();
    EXPECT_EQ(calls[0].caption, "Error");
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "CVideoPlayerWnd");
}

// Five frames of rising green, recorded through the Animation menu.
void RecordFiveFrames(CMainDlg& window) {
    window.Action(cmd::StartRecord)->trigger();
    ASSERT_EQ(g_aviRecording, 1);
    for (int i = 0; i < 5; ++i) {
        for (int y = 0; y < g_canvasHeight; ++y)
            for (int x = 0; x < g_canvasWidth; ++x) PixelAt(g_cachedImage, x, y)[1] = uint8_t(i * 50);
        Render({.force = true, .full = 0});
    }
    window.Action(cmd::StopRecord)->trigger();
}

CVideoPlayerWnd* ThePlayer() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<CVideoPlayerWnd*>(w)) return p;
    return nullptr;
}

// A click on a control of a window, delivered to the window as the window
// system delivers it (so that a window blocked by a modal one ignores it).
void ClickInWindow(QWidget* control, QPoint at) {
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, control->mapTo(top, at));
}

// In the program the main window runs modally. The player of Play File lives
// on its own beside it: it opens stopped on the first frame, and its Play /
// Pause and Stop buttons and its position slider act on the user's clicks.
TEST_F(VideoHooks, ThePlayerTakesInputWhileTheMainWindowRunsModally) {
    for (const VideoCompressor& c : VideoCompressors())
        if (c.fourcc == FourCC("MJPG")) compressor = c.name;
    int64_t now = 1000;
    CVideoPlayerWnd::SetClock([&] { return now; });
    const bool ran = RunModal([&] {
        nextPath = Out("modal.avi");
        RecordFiveFrames(*dialog);
        dialog->Action(cmd::PlayFile)->trigger();
        CVideoPlayerWnd* player = ThePlayer();
        ASSERT_TRUE(player);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(player->Playing()) << "it opens stopped";
        EXPECT_EQ(player->ShownFrame(), 0);
        auto* play = platform::FindControl<QPushButton>(player, CVideoPlayerWnd::kPlayId);
        auto* stop = platform::FindControl<QPushButton>(player, CVideoPlayerWnd::kStopId);
        auto* slider = platform::FindControl<QSlider>(player, CVideoPlayerWnd::kPositionId);
        ASSERT_TRUE(play && stop && slider);
        EXPECT_EQ(play->text(), "Play");

        ClickInWindow(play, play->rect().center());
        EXPECT_TRUE(player->Playing());
        EXPECT_EQ(play->text(), "Pause");
        now += 80;
        player->Tick();
        EXPECT_EQ(player->ShownFrame(), 2);
        ClickInWindow(play, play->rect().center());
        EXPECT_FALSE(player->Playing());
        now += 1000;
        player->Tick();
        EXPECT_EQ(player->ShownFrame(), 2) << "paused";
        ClickInWindow(stop, stop->rect().center());
        EXPECT_EQ(player->ShownFrame(), 0);

        // A click on the slider beside its handle moves it a page (past the
        // last frame here): the picture follows.
        ClickInWindow(slider, QPoint(slider->width() - 3, slider->height() / 2));
        EXPECT_EQ(slider->value(), 4);
        EXPECT_EQ(player->ShownFrame(), 4);
        EXPECT_NEAR(qGreen(player->Picture().pixel(10, 10)), 200, 3);
        EXPECT_EQ(platform::FindControl<QLabel>(player, CVideoPlayerWnd::kFrameTextId)->text(), "5 / 5");
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(calls.empty());
}

// Play File takes only a regular file no larger than an AVI file can be. A
// named pipe (which would keep the program waiting for a writer for good),
// a device and an oversized file are refused with a message, and nothing
// reads them; a file of the largest size plays.
TEST_F(VideoCommands, PlayFileTakesOnlyRegularFilesOfAnAviSize) {
    nextPath = Out("small.avi");
    RecordFiveFrames(*dialog);
    const std::vector<uint8_t> video = ReadAll(Out("small.avi"));
    ASSERT_GT(video.size(), 200u);
    auto sparse = [&](const char* name, uint64_t size) {
        const QString path = Out(name);
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(video.data()), std::streamsize(video.size()));
        EXPECT_EQ(::truncate(path.toLocal8Bit().constData(), off_t(size)), 0);
        return path;
    };
    const QString pipe = Out("pipe.avi");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const char* kNotAFile = "It is not a file that can be played (a folder, a device or a pipe).";
    const struct {
        QString path;
        const char* reason;  // null: it plays
    } cases[] = {
        {pipe, kNotAFile},
        {"/dev/zero", kNotAFile},
        {sparse("huge.avi", VideoReader::kMaxFileBytes + 1), "The file is larger than an AVI file can be."},
        {sparse("largest.avi", VideoReader::kMaxFileBytes), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        calls.clear();
        // Should the pipe be opened after all, a writer gives it some bytes
        // and its end, so that the test ends either way.
        std::thread writer;
        if (c.path == pipe)
            writer = std::thread([&] {
                const int fd = ::open(pipe.toLocal8Bit().constData(), O_WRONLY);
                if (fd < 0) return;
                (void)!::write(fd, "RIFF....AVI LIST", 16);
                ::close(fd);
            });
        nextPath = c.path;
        dialog->OnCommand(cmd::PlayFile);
        if (writer.joinable()) {
            // Lets a writer still waiting for a reader go.
            const int fd = ::open(pipe.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
            writer.join();
            if (fd >= 0) ::close(fd);
        }
        CVideoPlayerWnd* player = ThePlayer();
        if (c.reason) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, "Unable to play " + c.path + ": " + c.reason);
            EXPECT_EQ(player, nullptr);
        } else {
            EXPECT_TRUE(calls.empty());
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(player->ShownFrame(), 0);
        }
        delete player;
    }
}

// A TERM or a HUP (a session that logs out, a terminal that closes) ends the
// program through its exit path without a question, also with a dialog open
// over the main window: the recording is completed under its own name, the
// settings are written, and the modified style is not saved.
TEST_F(VideoHooks, ATerminationSignalEndsTheProgramThroughItsExitPath) {
    const struct {
        int signal;
        bool dialogOpen;
    } cases[] = {{SIGTERM, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        QFile::remove(ConfigPath());
        const QString video = Out(c.signal == SIGTERM ? "term.avi" : "hup.avi");
        calls.clear();
        answer = platform::kIdCancel;  // a question would keep the program
        CTerminationSignals termination;
        const bool ran = RunModal([&] {
            auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
            const QList<QTreeWidgetItem*> lines = tree->findItems("Lines", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(lines.size(), 1);
            tree->setCurrentItem(lines.first());
            Control<QPushButton>(ctl::Add)->click();
            ASSERT_EQ(g_effectCount, 1);
            ASSERT_EQ(g_modified, 1);
            g_config.sliderStep = 4;  // a change of the run
            nextPath = video;
            dialog->Action(cmd::StartRecord)->trigger();
            ASSERT_EQ(g_aviRecording, 1);
            RenderOnce();
            RenderOnce();
            if (c.dialogOpen) {
                QTimer::singleShot(0, [&] {
                    EXPECT_NE(QApplication::activeModalWidget(), dialog.get());
                    ::raise(c.signal);
                });
                dialog->Action(cmd::Options)->trigger();  // runs until the signal cancels it
            } else {
                ::raise(c.signal);
            }
            // A safety bound only.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->IsEnded(); }, 30000));
        });
        EXPECT_TRUE(ran);
        EXPECT_TRUE(termination.Requested());
        EXPECT_TRUE(dialog->IsEnded());
        EXPECT_TRUE(calls.empty()) << calls.front().text.toStdString();
        EXPECT_EQ(g_aviRecording, 0);
        const std::vector<uint8_t> b = ReadAll(video);
        ASSERT_GE(b.size(), 224u);
        EXPECT_EQ(U32(b, 48), 2u) << "frames";
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(QDir(out.path()).entryList({QFileInfo(video).fileName() + ".*"}, QDir::Files), QStringList());
        EXPECT_EQ(ConfigBytes().size(), 3804);
        EXPECT_EQ(ConfigBytes().at(offsetof(ConfigRecord, sliderStep)), 4);
    }
}

// The compressor choice of Start Record: each label names its control by a
// mnemonic (no "&" shown), the drop-down list is as high as its box, and no
// control lies over another or outside the dialog.
TEST_F(VideoCommands, TheVideoCompressionDialogIsLaidOutClear) {
    CVideoOptionsDlg::SetHook({});
    nextPath = Out("layout.avi");
    bool seen = false;
    OnNextModal([&](QWidget* modal) {
        auto* d = qobject_cast<CVideoOptionsDlg*>(modal);
        if (!d) return;
        seen = true;
        EXPECT_EQ(d->windowTitle(), "Video Compression");
        auto* list = d->findChild<QComboBox*>();
        auto* quality = d->findChild<QSlider*>();
        ASSERT_TRUE(list && quality);
        EXPECT_EQ(list->height(), list->sizeHint().height());
        std::map<QString, QWidget*> buddies;
        for (QLabel* label : d->findChildren<QLabel*>()) buddies[label->text()] = label->buddy();
        EXPECT_EQ(buddies["&Compressor:"], list);
        EXPECT_EQ(buddies["Compression &Quality:"], quality);
        const QList<QWidget*> controls = d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* a : controls) {
            if (!a->isVisible()) continue;
            EXPECT_TRUE(d->rect().contains(a->geometry())) << a->metaObject()->className();
            for (QWidget* b : controls) {
                if (!std::less<QWidget*>()(a, b) || !b->isVisible()) continue;
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->metaObject()->className() << " " << b->metaObject()->className();
            }
        }
        static_cast<QDialog*>(d)->reject();
    });
    dialog->OnCommand(cmd::StartRecord);
    EXPECT_TRUE(seen);
    EXPECT_EQ(g_aviRecording, 0);
}

// Animation > Start Record to File in the modally running window writes
// as every writer of the program does: through a link the video it leads to
// is replaced and the link kept; a file the user may not write and a pipe
// are refused with "Can't create AVI file." and stay as they were; nothing
// is left beside the chosen name.
class ModalVideoTest : public ModalWindowTest<VideoHooks> {
protected:
    void SetUp() override {
        ModalWindowTest<VideoHooks>::SetUp();
        QFile::setPermissions(out.path(), QFileDevice::Permissions(0x7777));
    }
    // Start Record to File on path, one render, Stop Record.
    void Record(const std::string& path) {
        nextPath = QString::fromStdString(path);
        Choose("&Animation", "&Start Record to File");
        if (!g_aviRecording) return;
        Control<QPushButton>(ctl::Generate)->click();
        Choose("&Animation", "S&top Record");
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out.path().toStdString())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string File(const char* name) const { return Out(name).toStdString(); }
};

// The effective user "nobody" while it lives, when the tests run as root
// (who may write any file); nothing changes for an ordinary user.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : m_root(::geteuid() == 0) {
        m_active = m_root && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsOrdinaryUser() {
        if (!m_root) return;
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    bool Ordinary() const { return !m_root || m_active; }

private:
    bool m_root, m_active = false;
};

TEST_F(ModalVideoTest, TargetsAreTreatedAsEveryWriterTreatsThem) {
    fs::create_directory(File("videos"));
    const std::string target = File("videos") + "/real.avi", link = File("link.avi");
    const std::string locked = File("locked.avi"), pipe = File("pipe.avi");
    for (const std::string& old : {target, locked}) std::ofstream(old) << "old video";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("videos/real.avi", link);
    ASSERT_TRUE(testkit::MakeFifo(pipe));
    ASSERT_TRUE(RunModal([&] {
        Record(link);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(dialog->StatusText(), "Record is completed. Saved 1 frame.");

        for (const std::string& refused : {pipe, locked}) {
            SCOPED_TRACE(refused);
            calls.clear();
            bool tried = true;
            {
                AsOrdinaryUser user;
                tried = user.Ordinary();
                if (tried) Record(refused);
            }
            if (!tried) {
                GTEST_LOG_(INFO) << "no ordinary user to try the refusal with";
                continue;
            }
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, "Can't create AVI file.");
            EXPECT_EQ(calls[0].caption, "Error...");
            EXPECT_EQ(g_aviRecording, 0);
        }
    }));
    EXPECT_TRUE(fs::is_symlink(link));
    const std::vector<uint8_t> video = ReadAll(QString::fromStdString(target));
    ASSERT_GT(video.size(), 224u);
    EXPECT_EQ(U32(video, 48), 1u);
    EXPECT_TRUE(testkit::IsFifo(pipe));
    EXPECT_EQ(ReadAll(QString::fromStdString(locked)).size(), 9u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.avi", "locked.avi", "pipe.avi", "videos"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(File("videos")), fs::directory_iterator()), 1);
}

}  // namespace
