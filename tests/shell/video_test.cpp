// Start Record, Stop Record and Play File in the main window, with the
// file dialog and the compressor choice answered by hooks: the files
// written, the status texts, the messages, the grey commands, and the player
// window on a clock of the test's own.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "aviwriter.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "render.h"
#include "settings.h"
#include "shell_fixture.h"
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

class VideoCommands : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        ASSERT_TRUE(Start());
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
    EXPECT_TRUE(player->Playing());
    EXPECT_EQ(player->ShownFrame(), 0);
    auto green = [&] { return qGreen(player->Picture().pixel(10, 10)); };
    EXPECT_NEAR(green(), 0, 3);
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

}  // namespace
