// The About box (its picture upright, closing on a click or Enter, F1 doing
// nothing), the Help menu's Contents, F1 and About in the main window, and
// the installed help document's coverage: a page for every effect kind the
// program offers, linked from the index of the kinds.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "aboutbox.h"
#include "catalogue.h"
#include "commands.h"
#include "dialog.h"
#include "effectpanel.h"
#include "fullscreenpreview.h"
#include "helparchive.h"
#include "helpwindow.h"
#include "messagebox.h"
#include "panelhost.h"
#include "paneltable.h"
#include "programfiles.h"
#include "shell_fixture.h"

namespace {

TEST(AboutBox, ShowsItsPictureUprightAndClosesOnAClick) {
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    // A borderless box of 239 x 127 dialog units.
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(about.size(), QSize(359, 206));
    const QImage picture = about.Picture();
    ASSERT_EQ(picture.size(), QSize(CAboutDlg::kPictureWidth, CAboutDlg::kPictureHeight));
    const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture's top row is the window's top row, and its bottom row the
    // window's bottom row (the two differ, so a flipped picture would show).
    int differ = 0;
    for (int x = 0; x < CAboutDlg::kPictureWidth; ++x) {
        EXPECT_EQ(shown.pixel(x, 0), picture.pixel(x, 0)) << x;
        EXPECT_EQ(shown.pixel(x, 205), picture.pixel(x, 205)) << x;
        differ += picture.pixel(x, 0) != picture.pixel(x, 205);
    }
    EXPECT_GT(differ, CAboutDlg::kPictureWidth / 2);
    EXPECT_EQ(shown.pixel(180, 100), picture.pixel(180, 100));

    // F1 opens no help here.
    std::vector<platform::MessageBoxCall> boxes;
    platform::SetMessageBoxHook([&](const platform::MessageBoxCall& c) {
        boxes.push_back(c);
        return platform::kIdOk;
    });
    QTest::keyClick(&about, Qt::Key_F1);
    platform::SetMessageBoxHook({});
    EXPECT_FALSE(about.IsEnded());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(HelpWindow(), nullptr);

    // A click anywhere closes it as OK.
    QTest::mouseClick(&about, Qt::LeftButton, Qt::NoModifier, QPoint(300, 30));
    EXPECT_TRUE(about.IsEnded());
    EXPECT_EQ(about.EndId(), platform::kIdOk);
    EXPECT_TRUE(about.Picture().isNull());
}

TEST(AboutBox, EnterClosesItAsOk) {
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_TRUE(about.IsEnded());
    EXPECT_EQ(about.EndId(), platform::kIdOk);
}

// Help > Contents and F1 open the installed document at its contents page in
// the help window; a missing document gives its message and no window.
TEST_F(MainWindowTest, HelpContentsAndF1OpenTheInstalledDocument) {
    ASSERT_TRUE(Start());
    const std::string folder = g_installFolder;
    const std::string help = VE_HELP_FILE;
    g_installFolder = help.substr(0, help.rfind('/') + 1);
    dialog->OnCommand(cmd::HelpContents);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->Path(), QString::fromStdString(help));
    EXPECT_EQ(HelpWindow()->CurrentPage(), kHelpContentsPage);
    delete HelpWindow();
    dialog->activateWindow();
    QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->CurrentPage(), kHelpContentsPage);
    delete HelpWindow();
    EXPECT_TRUE(calls.empty());

    g_installFolder = help + ".missing/";
    dialog->OnCommand(cmd::HelpContents);
    g_installFolder = folder;
    EXPECT_EQ(HelpWindow(), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.contains("cannot be found")) << calls[0].text.toStdString();
}

// F1 in a dialog of the main window, a file dialog among them, opens that
// dialog's own page of the help. After F1 the full-screen preview keeps the
// keyboard: its keys go on working.
TEST_F(MainWindowTest, F1InTheDialogsOpensTheirOwnPages) {
    ASSERT_TRUE(Start());
    const std::string folder = g_installFolder;
    const std::string help = VE_HELP_FILE;
    g_installFolder = help.substr(0, help.rfind('/') + 1);
    const struct {
        int command;
        const char* page;
    } rows[] = {
        {cmd::FileNew, "dlg_new.html"},
        {cmd::Options, "dlg_options.html"},
        {cmd::Resample, "dlg_resample.html"},
        {cmd::FileOpen, "dlg_style_open.html"},
        {cmd::FileSaveAs, "dlg_style_save.html"},
        {cmd::SaveAsBitmap, "dlg_bitmap_save.html"},
        {cmd::StartRecord, "dlg_video_file.html"},
        {cmd::PlayFile, "dlg_video_file.html"},
        {cmd::FullScreenPreview, "dlg_full_screen_preview.html"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.page);
        QString shown;
        bool keptKeyboard = false;
        OnNextModal([&](QWidget* modal) {
            modal->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            QTest::keyClick(modal->windowHandle(), Qt::Key_F1);
            if (HelpWindow()) shown = HelpWindow()->CurrentPage();
            if (auto* preview = qobject_cast<CFullScreenPreviewDlg*>(modal)) {
                const bool tiled = preview->Tiled();
                // A safety bound only.
                (void)QTest::qWaitFor([&] { return QApplication::focusWindow() == preview->windowHandle(); }, 2000);
                QTest::keyClick(QApplication::focusWindow(), Qt::Key_V);
                keptKeyboard = preview->Tiled() != tiled;
            }
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        });
        dialog->OnCommand(r.command);
        EXPECT_EQ(shown, r.page);
        if (r.command == cmd::FullScreenPreview) {
            EXPECT_TRUE(keptKeyboard);
        }
        delete HelpWindow();
    }
    g_installFolder = folder;
    EXPECT_TRUE(calls.empty());
}

// F1 in the picture dialog of the Image File panel's file button opens the
// page of the picture dialog, as the other picture dialogs do.
TEST_F(MainWindowTest, F1InTheImageFilePanelsPictureDialogOpensItsPage) {
    ASSERT_TRUE(Start());
    const std::string folder = g_installFolder;
    const std::string help = VE_HELP_FILE;
    g_installFolder = help.substr(0, help.rfind('/') + 1);
    auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
    const QList<QTreeWidgetItem*> items = tree->findItems("Image File", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    tree->setCurrentItem(items.first());
    const int position = FindCataloguePosition(kImageFileId);
    ASSERT_GE(position, 0);
    CEffectPanel* panel = g_panels[size_t(position)];
    ASSERT_TRUE(panel && panel->isVisible());
    QString shown;
    OnNextModal([&](QWidget* modal) {
        modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        QTest::keyClick(modal->windowHandle(), Qt::Key_F1);
        if (HelpWindow()) shown = HelpWindow()->CurrentPage();
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
    platform::FindControl<QPushButton>(panel, 1059)->click();
    EXPECT_EQ(shown, "dlg_picture_open.html");
    delete HelpWindow();
    g_installFolder = folder;
    EXPECT_TRUE(calls.empty());
}

// Help > About shows the About box modally; a click closes it.
TEST_F(MainWindowTest, HelpAboutShowsTheAboutBox) {
    ASSERT_TRUE(Start());
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!about) return;
        shown = !about->Picture().isNull();
        QTest::mouseClick(about, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    });
    dialog->OnCommand(cmd::About);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(calls.empty());
}

// "kind_" + the catalogue name in lower case, blanks as '_', + ".html".
std::string KindPage(int position) {
    std::string page = "kind_";
    for (const char* c = g_effectNames[position]; *c; ++c)
        page += *c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return page + ".html";
}

TEST(HelpDocument, EveryKindWithAPanelHasAPageInTheIndex) {
    HelpPages pages;
    ASSERT_EQ(ReadHelpDocumentFile(VE_HELP_FILE, pages), HelpFileError::None);
    const std::string& index = pages[kHelpIndexPage];
    int kinds = 0;
    for (int p = 1; p < kCatalogueSize; ++p) {
        if (!FindPanelTable(p)) continue;
        ++kinds;
        const std::string page = KindPage(p);
        EXPECT_TRUE(pages.contains(page)) << g_effectNames[p] << ": add resources/help/" << page;
        EXPECT_NE(index.find("href=\"" + page + "\""), std::string::npos)
            << g_effectNames[p] << ": add a line for " << page << " to resources/help/" << kHelpIndexPage;
    }
    EXPECT_GE(kinds, 31);
}

}  // namespace
