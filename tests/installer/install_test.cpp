// The installation with a loader and a writer of the test's own: where each
// row goes, how often, what is skipped and where a failure stops it; then
// the real writer over a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "install.h"

namespace {

// Rows are a tag and a file name. The fake loader looks up row k at id 10000 plus k, so a.vef is
// 10003 and b.vef is 10004.
const InstallEntry kRows[] = {
    {"win freeimage.dll"}, {"prg ve.chm"}, {"sdr veplugin.8bf"}, {"prg a.vef"}, {"prg b.vef"},
};

// The Windows folder and the maker folder both end in a slash, and the expected paths below join
// on to them directly.
const InstallFolders kFolders{"/root/Windows/", "/root/Program Files/Tobrind/"};

// Records every folder made and file written; the write numbered failAt
// (from 0) fails.
struct FakeIo {
    // An id that is absent makes load return nullopt, and the installer then skips that row
    // without writing or failing.
    std::map<int, std::vector<uint8_t>> resources;
    std::vector<std::string> calls;
    // Decremented on every write and checked before the decrement. For example, 2 lets writes 0
    // and 1 through and fails the third. A negative value only falls further and never fails.
    int failAt = -1;

    InstallIo Io() {
        return InstallIo{
            .load = [this](int id) -> std::optional<std::span<const uint8_t>> {
                const auto it = resources.find(id);
                if (it == resources.end()) return std::nullopt;
                return std::span<const uint8_t>(it->second);
            },
            .makeFolder =
                [this](const std::string& folder, std::string& error) {
                    // Any folder whose path contains /locked/ fails with an error and is not
                    // recorded.
                    if (folder.find("/locked/") != std::string::npos) {
                        error = "Permission denied";
                        return false;
                    }
                    calls.push_back("mkdir " + folder);
                    return true;
                },
            .write = [this](const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
                if (failAt-- == 0) {
                    error = "Unable to save " + path + ": No space left on device";
                    return false;
                }
                // The byte count identifies which resource reached which path, because the tests
                // give each resource its own size.
                calls.push_back("write " + path + " " + std::to_string(bytes.size()));
                return true;
            },
        };
    }
};

TEST(Install, EveryRowToTheDestinationOfItsTag) {
    // Per row: the entry text, the ticked plug-in folder, the folder expected to be made (empty
    // where none is made) and the full target path.
    const struct {
        const char* text;
        const char* ticked;
        const char* folder;
        const char* path;
    } rows[] = {
        {"win freeimage.dll", "/x/Plugins", "", "/root/Windows/freeimage.dll"},
        {"prg ve.chm", "/x/Plugins", "/root/Program Files/Tobrind/", "/root/Program Files/Tobrind/ve.chm"},
        {"sdr veplugin.8bf", "/x/Plugins", "/x/Plugins/Tobrind/", "/x/Plugins/Tobrind/veplugin.8bf"},
        {"sdr veplugin.8bf", "/x/Plugins/", "/x/Plugins/Tobrind/", "/x/Plugins/Tobrind/veplugin.8bf"},
    };
    for (const auto& r : rows) {
        const std::optional<Destination> d = DestinationOf({r.text}, r.ticked, kFolders);
        ASSERT_TRUE(d) << r.text;
        EXPECT_EQ(d->folder, r.folder);
        EXPECT_EQ(d->path, r.path);
    }
    // Names that are not plain file names, unknown tags and a plug-in row
    // without a folder go nowhere.
    for (const char* text : {"prg ../evil.vef", "prg /etc/passwd", "sdr a/b.8bf", "prg ..", "prg .", "prg ",
                             "prg a\\b.vef", "dll freeimage.dll", "win"})
        EXPECT_FALSE(DestinationOf({text}, "/x/Plugins", kFolders)) << text;
    // A plug-in row with an empty ticked folder has nowhere to go.
    EXPECT_FALSE(DestinationOf({"sdr veplugin.8bf"}, "", kFolders));
    // Built with an explicit length so the name really holds a NUL, which must be rejected.
    EXPECT_FALSE(IsPlainFileName(std::string_view("a\0b", 3)));
    EXPECT_TRUE(IsPlainFileName("wood_chipboard.vef"));
}

TEST(Install, TwoTickedFoldersGetThePlugInEachAndMissingRowsAreSkipped) {
    FakeIo fake;
    // Id 10003 (a.vef) has no resource, so that row is skipped while b.vef at 10004 is still
    // written.
    fake.resources = {{10000, {1}}, {10001, {1, 2}}, {10002, {1, 2, 3}}, {10004, {1, 2, 3, 4}}};
    const InstallResult result = InstallPayload(kRows, {"/a/Plug-ins", "/b/plugins/"}, kFolders, fake.Io());
    EXPECT_TRUE(result.ok);
    // Each row is handled once per ticked folder, so even the library and help rows are written
    // twice, and the maker folder is made again before every write into it. A trailing slash on a
    // ticked folder does not produce a double slash.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{
                              "write /root/Windows/freeimage.dll 1",
                              "write /root/Windows/freeimage.dll 1",
                              "mkdir /root/Program Files/Tobrind/",
                              "write /root/Program Files/Tobrind/ve.chm 2",
                              "mkdir /root/Program Files/Tobrind/",
                              "write /root/Program Files/Tobrind/ve.chm 2",
                              "mkdir /a/Plug-ins/Tobrind/",
                              "write /a/Plug-ins/Tobrind/veplugin.8bf 3",
                              "mkdir /b/plugins/Tobrind/",
                              "write /b/plugins/Tobrind/veplugin.8bf 3",
                              "mkdir /root/Program Files/Tobrind/",
                              "write /root/Program Files/Tobrind/b.vef 4",
                              "mkdir /root/Program Files/Tobrind/",
                              "write /root/Program Files/Tobrind/b.vef 4",
                          }));
}

TEST(Install, AFailureStopsTheInstallationThere) {
    FakeIo fake;
    for (int id = 10000; id < 10005; ++id) fake.resources[id] = {7};
    // The writes are freeimage.dll, ve.chm, then the plug-in, so the plug-in fails after its
    // folder was made. Neither sample is ever attempted.
    fake.failAt = 2;
    const InstallResult result = InstallPayload(kRows, {"/a/Plug-ins"}, kFolders, fake.Io());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Unable to save /a/Plug-ins/Tobrind/veplugin.8bf: No space left on device");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{
                              "write /root/Windows/freeimage.dll 1",
                              "mkdir /root/Program Files/Tobrind/",
                              "write /root/Program Files/Tobrind/ve.chm 1",
                              "mkdir /a/Plug-ins/Tobrind/",
                          }));
}

// A folder that cannot be made stops the installation at the file meant for
// it, and the message says which folder it is and why.
TEST(Install, AFolderThatCannotBeMadeIsNamed) {
    FakeIo fake;
    for (int id = 10000; id < 10005; ++id) fake.resources[id] = {7};
    // The first ticked folder succeeds, and the second, containing /locked/, fails at its mkdir.
    // The message joins the file, the folder without its trailing slash and the writer's error
    // text.
    const InstallResult result = InstallPayload(kRows, {"/a/Plug-ins", "/b/locked/Plugins"}, kFolders, fake.Io());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "Unable to save /b/locked/Plugins/Tobrind/veplugin.8bf: the folder /b/locked/Plugins/Tobrind cannot be "
              "created: Permission denied");
    EXPECT_EQ(fake.calls.back(), "write /a/Plug-ins/Tobrind/veplugin.8bf 1");
}

TEST(Install, TheRealWriterReplacesFilesWholeAndReportsTheFileThatFailed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Windows"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Program Files"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Adobe/Plug-ins"));
    const InstallFolders folders{root + "/Windows/", root + "/Program Files/Tobrind/"};
    // An old plug-in of another size is replaced.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Adobe/Plug-ins/Tobrind"));
    {
        // The old file is 100 bytes against the new 4, so the read-back at 370 also proves the
        // file was truncated, not overwritten in place.
        QFile old(dir.path() + "/Adobe/Plug-ins/Tobrind/veplugin.8bf");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'x'));
    }
    InstallIo io = RealInstallIo();
    const std::vector<uint8_t> bytes = {'V', 'E', 0, 255};
    // Every row loads the same four bytes, including a zero and 255, to show the writer handles
    // raw binary.
    io.load = [&](int) { return std::optional<std::span<const uint8_t>>(bytes); };
    ASSERT_TRUE(InstallPayload(kRows, {root + "/Adobe/Plug-ins"}, folders, io).ok);
    for (const char* file : {"/Windows/freeimage.dll", "/Program Files/Tobrind/ve.chm",
                             "/Program Files/Tobrind/a.vef", "/Program Files/Tobrind/b.vef",
                             "/Adobe/Plug-ins/Tobrind/veplugin.8bf"}) {
        QFile f(dir.path() + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ(f.readAll(), QByteArray("VE\0\xff", 4)) << file;
    }
    // Nothing but the files themselves is left behind.
    EXPECT_EQ(QDir(dir.path() + "/Program Files/Tobrind").entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QDir(dir.path() + "/Adobe/Plug-ins/Tobrind").entryList(QDir::Files).size(), 1);

    // A ticked folder that is gone: its plug-in cannot be written, and the
    // message names the file and the folder that could not be made.
    const InstallResult failed = InstallPayload(kRows, {root + "/gone/Plugins"}, folders, io);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "Unable to save " + root + "/gone/Plugins/Tobrind/veplugin.8bf: the folder " + root +
                                "/gone/Plugins/Tobrind cannot be created: No such file or directory");
    // A file where the folder is to be made is no folder.
    {
        // A plain file named Tobrind sits where the folder must go, and the writer's error for it
        // is expected as shown.
        QFile blocker(dir.path() + "/Corel/Plugins/Tobrind");
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/Corel/Plugins"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const InstallResult blocked = InstallPayload(kRows, {root + "/Corel/Plugins"}, folders, io);
    EXPECT_EQ(blocked.error, "Unable to save " + root + "/Corel/Plugins/Tobrind/veplugin.8bf: the folder " + root +
                                 "/Corel/Plugins/Tobrind cannot be created: Not a directory");
}

}  // namespace
