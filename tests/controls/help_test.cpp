// The help window: a document of the test's own opened at a topic, links
// within it, refusals with their message (missing, a folder, a damaged
// file), ownership by the opening window, and the installed document.
#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QTextBrowser>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "helparchive.h"
#include "helpwindow.h"
#include "messagebox.h"

namespace {

namespace fs = std::filesystem;

class HelpWindowTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ve_helpwin_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
            boxes.push_back(call);
            return platform::kIdOk;
        });
    }
    void TearDown() override {
        delete HelpWindow();
        platform::SetMessageBoxHook({});
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string Document() {
        return Write("doc.chm",
                     WriteHelpDocument({
                         {"index.html", "<html><head><title>Doc Contents</title></head><body><a href=\"b.html\">B</a> "
                                        "<a href=\"http://example.invalid/\">out</a> "
                                        "<a href=\"gone.html\">gone</a></body></html>"},
                         {"kinds.html", "<html><head><title>Kinds</title></head><body>all kinds</body></html>"},
                         {"b.html", "<html><head><title>Page B</title></head><body>bee page "
                                    "<a href=\"index.html\">back</a></body></html>"},
                     }));
    }
    // Follows a link as a click in the page reports it.
    static void Follow(const char* href) { emit HelpWindow()->Browser()->anchorClicked(QUrl(href)); }
    fs::path dir;
    std::vector<platform::MessageBoxCall> boxes;
};

TEST_F(HelpWindowTest, OpensTheDocumentAtATopicAndFollowsItsOwnLinksOnly) {
    QDialog owner;
    owner.show();
    ASSERT_TRUE(ShowHelp(&owner, Document(), "b.html"));
    CHelpWindow* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), "b.html");
    EXPECT_EQ(help->windowTitle(), "Page B");
    EXPECT_TRUE(help->Browser()->toPlainText().contains("bee page"));
    EXPECT_TRUE(boxes.empty());
    // Contents, then a link of the document, Back, Index.
    help->findChild<QToolButton*>("HelpContents")->click();
    EXPECT_EQ(help->CurrentPage(), "index.html");
    Follow("b.html");
    EXPECT_EQ(help->CurrentPage(), "b.html");
    help->findChild<QToolButton*>("HelpBack")->click();
    EXPECT_EQ(help->CurrentPage(), "index.html");
    // An address outside the document leads nowhere.
    Follow("http://example.invalid/");
    EXPECT_EQ(help->CurrentPage(), "index.html");
    // A page the document lacks shows a note, never a blank window.
    Follow("gone.html");
    EXPECT_TRUE(help->Browser()->toPlainText().contains("not in this help file"));
    help->findChild<QToolButton*>("HelpIndex")->click();
    EXPECT_EQ(help->CurrentPage(), "kinds.html");
    // No topic: the contents page.
    ASSERT_TRUE(ShowHelp(&owner, Document()));
    EXPECT_EQ(HelpWindow(), help);
    EXPECT_EQ(help->CurrentPage(), "index.html");
    EXPECT_EQ(help->windowTitle(), "Doc Contents");
}

TEST_F(HelpWindowTest, RefusesWhatIsNoHelpFileWithAMessage) {
    const std::string document = Document();
    std::vector<uint8_t> damaged(32, 'x');
    fs::create_directory(dir / "folder.chm");
    const struct {
        std::string path;
        const char* says;
    } rows[] = {
        {(dir / "none.chm").string(), "cannot be found"},
        {(dir / "folder.chm").string(), "cannot be found"},
        {Write("damaged.chm", damaged), "is not a help file"},
        {Write("empty.chm", {}), "is not a help file"},
    };
    QDialog owner;
    for (const auto& r : rows) {
        boxes.clear();
        EXPECT_FALSE(ShowHelp(&owner, r.path, "b.html")) << r.path;
        EXPECT_EQ(HelpWindow(), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(r.path))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(r.says)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Exclamation);
    }
    // An open window stays as it was when a later file is refused.
    ASSERT_TRUE(ShowHelp(&owner, document, "b.html"));
    EXPECT_FALSE(ShowHelp(&owner, rows[0].path));
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->CurrentPage(), "b.html");
}

// A page nested deeper than any page of ours needs (tables in tables: each
// level costs the layout steeply; thousands of levels would exhaust the
// stack) makes the document a damaged one, refused before any window opens.
TEST_F(HelpWindowTest, RefusesAPageNestedTooDeep) {
    auto tables = [](size_t levels) {
        std::string page = "<html><body>";
        for (size_t i = 0; i < levels; ++i) page += "<table><tr><td>";
        page += "deep";
        for (size_t i = 0; i < levels; ++i) page += "</td></tr></table>";
        return page + "</body></html>";
    };
    // html, body and three elements a table level.
    const size_t deepest = (kMaxHelpNesting - 2) / 3;
    const struct {
        size_t levels;
        bool opens;
    } rows[] = {{deepest, true}, {deepest + 1, false}, {20, false}, {20000, false}};
    QDialog owner;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.levels);
        boxes.clear();
        const std::string path = Write("deep.chm", WriteHelpDocument({{"index.html", tables(r.levels)}}));
        EXPECT_EQ(ShowHelp(&owner, path), r.opens);
        EXPECT_EQ(HelpWindow() != nullptr, r.opens);
        if (r.opens) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(HelpWindow()->Browser()->toPlainText().contains("deep"));
            delete HelpWindow();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "The file \"" + QString::fromStdString(path) + "\" is not a help file or is damaged.");
        }
    }
    // Text, void elements, comments and scripts do not nest.
    EXPECT_EQ(HtmlNestingDepth("<p>a<br>b<img src=\"x>y\"/><!-- <div><div> --></p>"), 1u);
    EXPECT_EQ(HtmlNestingDepth("<script>if (a<b) x = '<div><div>';</script>"), 1u);
    EXPECT_EQ(HtmlNestingDepth("1 < 2 and <b>bold</b> </i></i>"), 1u);
}

// The help window opens over its owner, inside the screen's free area, and
// Esc closes it.
TEST_F(HelpWindowTest, OpensOverItsOwnerAndEscClosesIt) {
    const std::string document = Document();
    QWidget main;
    main.resize(400, 300);
    const QRect area = main.screen()->availableGeometry();
    for (const QPoint at : {area.center() - QPoint(200, 150), area.bottomRight() - QPoint(380, 280)}) {
        main.move(at);
        main.show();
        ASSERT_TRUE(ShowHelp(&main, document));
        CHelpWindow* help = HelpWindow();
        const QRect f = help->frameGeometry();
        EXPECT_TRUE(area.contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height() << " in "
                                      << area.width() << "x" << area.height();
        EXPECT_TRUE(help->frameGeometry().intersects(main.frameGeometry()));
        if (at == area.center() - QPoint(200, 150)) {
            EXPECT_LE((help->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 4);
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(help));
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible()) << "Esc closes it";
        delete HelpWindow();
    }
}

TEST_F(HelpWindowTest, BelongsToTheWindowThatOpenedItLast) {
    const std::string document = Document();
    QWidget main;
    main.show();
    ASSERT_TRUE(ShowHelp(&main, document));
    EXPECT_EQ(HelpWindow()->parentWidget(), &main);
    {
        // Opened from a dialog, it is the dialog's (usable while that runs
        // modally) and goes with it.
        QDialog dialog(&main);
        dialog.show();
        QWidget* inside = new QWidget(&dialog);
        ASSERT_TRUE(ShowHelp(inside, document, "b.html"));
        EXPECT_EQ(HelpWindow()->parentWidget(), &dialog);
        EXPECT_TRUE(HelpWindow()->isVisible());
        EXPECT_TRUE(HelpWindow()->isWindow());
    }
    EXPECT_EQ(HelpWindow(), nullptr);
}

TEST_F(HelpWindowTest, TheInstalledDocumentOpensAtATopic) {
    ASSERT_TRUE(fs::is_regular_file(VE_HELP_FILE)) << VE_HELP_FILE;
    HelpPages pages;
    ASSERT_EQ(ReadHelpDocumentFile(VE_HELP_FILE, pages), HelpFileError::None);
    ASSERT_TRUE(pages.contains(kHelpContentsPage));
    ASSERT_TRUE(pages.contains(kHelpIndexPage));
    QWidget owner;
    ASSERT_TRUE(ShowHelp(&owner, VE_HELP_FILE, kHelpIndexPage));
    EXPECT_EQ(HelpWindow()->CurrentPage(), kHelpIndexPage);
    EXPECT_FALSE(HelpWindow()->Browser()->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(ShowHelp(&owner, VE_HELP_FILE));
    EXPECT_EQ(HelpWindow()->CurrentPage(), kHelpContentsPage);
    EXPECT_FALSE(HelpWindow()->windowTitle().isEmpty());
}

}  // namespace
