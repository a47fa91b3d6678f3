// Finding plug-in folders: which paths match, and whole scans over a
// temporary tree with the order of the finished list (the last match first).
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "scan.h"

namespace {

TEST(PluginFolders, WhichPathsMatch) {
    const struct {
        const char* path;
        int matches;
    } rows[] = {
        {"/pf/Corel/PaintShop/Plugins", 1},
        {"/pf/Corel/PaintShop/PLUGINS", 1},        // the ending in any letter case
        {"/pf/corel/PaintShop/Plugins", 0},        // the vendor word with its case
        {"/pf/Adobe Corel/Plug-Ins", 2},           // once for each vendor word
        {"/pf/Adobe/Jasc/Corel/plug-ins", 3},
        {"/pf/Adobe/pluginsX", 0},                 // one character more
        {"/pf/Adobe/plugin", 0},                   // the final s dropped
        {"/pf/Adobe/xplugins", 0},                 // the whole last name
        {"/pf/MyAdobeStuff/plugins", 1},           // a word inside a name
        {"Adobe/plugins", 0},                      // only after the first character
        {"Adobe/Adobe/plugins", 1},
        {"/pf/Jasc/Plug-ins/Photoshop", 0},
    };
    for (const auto& r : rows) EXPECT_EQ(PluginFolderMatches(r.path), r.matches) << r.path;
}

class ScanTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString() + "/Program Files";
        for (const char* folder : {
                 "Adobe/Plug-ins", "Adobe/App/Plugins", "Adobe Corel/Plug-Ins", "Corel/PaintShop/PLUGINS",
                 "Jasc/Paint Shop Pro/pluginsX", "Jasc/Paint Shop Pro/plugin", "MyAdobeStuff/plugins",
                 "Tools/a/b/c/d/e/f/g/h/i/j/Corel/k/l/m/n/plugins", "adobe/Photoshop/Plug-ins"})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/" + folder)));
        // A loop back to the top, and a link that would match by its own name.
        ASSERT_EQ(::symlink((root + "/Adobe").c_str(), (root + "/Adobe/Plug-ins/loop").c_str()), 0);
        ASSERT_EQ(::symlink((root + "/Corel/PaintShop/PLUGINS").c_str(), (root + "/Adobe/plugins").c_str()), 0);
    }

    // The list as the dialog builds it: every match goes on top.
    std::vector<std::string> Scan(const FolderLister& lister, std::vector<std::string>* seen = nullptr) {
        std::vector<std::string> list;
        const ScanSink sink{
            .folder =
                [&](const std::string& p) {
                    if (seen) seen->push_back(p);
                    return true;
                },
            .match = [&](const std::string& p) { list.insert(list.begin(), p); },
        };
        EXPECT_TRUE(ScanForPluginFolders(root + "//", lister, sink));
        return list;
    }

    std::vector<std::string> Under(std::vector<std::string> names) const {
        for (std::string& n : names) n = root + "/" + n;
        return names;
    }

    QTemporaryDir dir;
    std::string root;
};

TEST_F(ScanTree, ListsTheMatchesLastFirst) {
    std::vector<std::string> seen;
    EXPECT_EQ(Scan(ListSubfolders, &seen), Under({
                                               "Tools/a/b/c/d/e/f/g/h/i/j/Corel/k/l/m/n/plugins",
                                               "MyAdobeStuff/plugins",
                                               "Corel/PaintShop/PLUGINS",
                                               "Adobe Corel/Plug-Ins",
                                               "Adobe Corel/Plug-Ins",
                                               "Adobe/App/Plugins",
                                               "Adobe/Plug-ins",
                                           }));
    // A folder's subfolders are all tested before the first of them is
    // entered, in name order; links are neither reported nor entered.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 6),
              Under({"Adobe", "Adobe Corel", "Corel", "Jasc", "MyAdobeStuff", "Tools"}));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), root + "/Adobe/plugins"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), root + "/Adobe/Plug-ins/loop"), 0);
    EXPECT_EQ(seen.size(), 35u);
}

TEST_F(ScanTree, AFolderThatCannotBeListedIsNotEntered) {
    const std::string refused = root + "/Corel/PaintShop";
    const FolderLister lister = [&](const std::string& folder, std::vector<std::string>& names) {
        if (folder == refused) return false;
        // Listed backwards: the scan takes them in name order all the same.
        const bool ok = ListSubfolders(folder, names);
        std::sort(names.rbegin(), names.rend());
        return ok;
    };
    EXPECT_EQ(Scan(lister), Under({
                                "Tools/a/b/c/d/e/f/g/h/i/j/Corel/k/l/m/n/plugins",
                                "MyAdobeStuff/plugins",
                                "Adobe Corel/Plug-Ins",
                                "Adobe Corel/Plug-Ins",
                                "Adobe/App/Plugins",
                                "Adobe/Plug-ins",
                            }));
}

TEST_F(ScanTree, TheSinkStopsTheScan) {
    int folders = 0;
    const ScanSink sink{
        .folder = [&](const std::string&) { return ++folders < 3; },
        .match = [](const std::string&) {},
    };
    EXPECT_FALSE(ScanForPluginFolders(root, ListSubfolders, sink));
    EXPECT_EQ(folders, 3);
}

TEST(PluginFolders, AMissingFolderGivesNothing) {
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(ListSubfolders("/nonexistent/Program Files", names));
    EXPECT_TRUE(names.empty());
}

}  // namespace
