// The keys of the program's windows as a user presses them in the running
// program (the main window in its modal loop): Enter in a dialog is its
// default button also on a focused check box, and each Alt key does one
// thing in the main window, in its menus and in every dialog.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <map>

#include "aboutbox.h"
#include "batchprocessing.h"
#include "catalogue.h"
#include "commands.h"
#include "fullscreenpreview.h"
#include "modal_program.h"
#include "newimage.h"
#include "options.h"
#include "profile.h"
#include "resample.h"
#include "script.h"
#include "settings.h"

namespace {

class DialogKeys : public ModalProgramTest {
protected:
    // The modal dialog of that class.
    static std::function<bool(platform::CDialogBase&)> Named(const char* className) {
        return [className](platform::CDialogBase& d) { return QString(d.metaObject()->className()) == className; };
    }

    QTreeWidgetItem* TreeItem(const char* name) const {
        auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
        const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return items.size() == 1 ? items.first() : nullptr;
    }
};

// ------------------------------------------------------------------ Enter

// In each dialog a check box is ticked or cleared with Space while it has
// the focus; Enter then closes the dialog as OK does, with the box as the
// user left it.
TEST_F(DialogKeys, EnterOnAFocusedCheckBoxPressesTheDefaultButton) {
    g_config.showGrid = 0;
    g_config.snapToGrid = 0;
    g_config.initialSeamless = 1;
    g_config.previewFixedSize = 0;
    WriteConfig(g_config);
    struct Row {
        const char* what;
        int command;
        const char* dialogClass;
        int check;
        std::function<void(platform::CDialogBase&)> before;  // what else the user does first
        std::function<void(bool ticked)> expect;              // once the dialog has closed
    };
    const Row rows[] = {
        {"Options: Show Grid", cmd::Options, "COptionsDlg", 1074, {}, [](bool t) { EXPECT_EQ(g_config.showGrid, t); }},
        {"Options: Snap to Grid", cmd::Options, "COptionsDlg", 1132, {},
         [](bool t) { EXPECT_EQ(g_config.snapToGrid, t); }},
        {"Options: Seamless", cmd::Options, "COptionsDlg", 1142, {},
         [](bool t) { EXPECT_EQ(g_config.initialSeamless, t); }},
        {"New: Seamless", cmd::FileNew, "CNewImageDlg", 1074, {}, [](bool t) { EXPECT_EQ(g_defaultSeamless, t); }},
        {"Resample: Constrain Proportions", cmd::Resample, "CResampleDlg", 1151,
         [](platform::CDialogBase& d) {
             auto* width = Find<QLineEdit>(&d, 1149);
             width->selectAll();
             QTest::keyClicks(width, "128");
         },
         [](bool) {
             EXPECT_EQ(g_canvasWidth, 128);
             EXPECT_EQ(g_canvasHeight, 128);
         }},
        {"Preview Options: Fixed Size", cmd::PreviewOptions, "CPreviewOptionsDlg", 1137, {},
         [](bool t) { EXPECT_EQ(g_config.previewFixedSize, t); }},
    };
    std::vector<Step> steps;
    for (const Row& row : rows) {
        auto box = std::make_shared<QPointer<QCheckBox>>();
        auto initial = std::make_shared<bool>();
        auto shown = std::make_shared<QPointer<platform::CDialogBase>>();
        auto dialogLevel = std::make_shared<int>();  // the event loop depth inside the dialog
        steps.push_back(Command(row.command));
        steps.push_back(On<platform::CDialogBase>(
            [=](platform::CDialogBase& d) {
                *shown = &d;
                *dialogLevel = QThread::currentThread()->loopLevel();
                if (row.before) row.before(d);
                *box = Find<QCheckBox>(&d, row.check);
                ASSERT_NE(box->data(), nullptr) << row.what;
                *initial = (*box)->isChecked();
                (*box)->setFocus(Qt::TabFocusReason);
                Key(Qt::Key_Space);
            },
            Named(row.dialogClass)));
        steps.push_back(Until([=] { return *box && (*box)->isChecked() != *initial; }));
        steps.push_back([=](QWidget*) {
            EXPECT_EQ(QApplication::focusWidget(), box->data()) << row.what;
            Key(Qt::Key_Return);
            return true;
        });
        // Enter has been handled by the next tick: the dialog is gone.
        steps.push_back([=, this](QWidget* modal) {
            if (*shown && modal == shown->data()) {
                ADD_FAILURE() << row.what << ": Enter left the dialog open, the box "
                              << ((*box)->isChecked() == *initial ? "flipped back" : "as set");
                (*shown)->EndDialog(platform::kIdCancel);
                return false;
            }
            // The command that opened the dialog acts on its result once the
            // dialog's own loop has returned; a tick can come between the
            // two, while the main window is already the modal one.
            if (modal != dialog.get() || QThread::currentThread()->loopLevel() >= *dialogLevel) return false;
            row.expect(!*initial);
            return true;
        });
    }
    RunProgram(std::move(steps));
}

// The main window and its panels: Enter on a focused check box leaves it as
// it is, and the window stays.
TEST_F(DialogKeys, EnterInTheMainWindowLeavesItsCheckBoxes) {
    struct Row {
        const char* what;
        std::function<QCheckBox*()> box;
    };
    const Row rows[] = {
        {"Auto Generate", [this] { return Control<QCheckBox>(ctl::AutoGenerate); }},
        {"Fixed Colors of the Lines panel",
         [this] {
             Control<QTreeWidget>(ctl::EffectsTree)->setCurrentItem(TreeItem("Lines"));
             return platform::FindControl<QCheckBox>(dialog->Client(), 1018);
         }},
    };
    std::vector<Step> steps;
    for (const Row& row : rows) {
        auto box = std::make_shared<QPointer<QCheckBox>>();
        auto ticked = std::make_shared<bool>();
        steps.push_back(OnMain([=] {
            *box = row.box();
            ASSERT_NE(box->data(), nullptr) << row.what;
            ASSERT_TRUE((*box)->isVisible()) << row.what;
            (*box)->setFocus(Qt::TabFocusReason);
            *ticked = !(*box)->isChecked();
            Key(Qt::Key_Space);
        }));
        steps.push_back(Until([=] { return (*box)->isChecked() == *ticked; }));
        steps.push_back(OnMain([] { Key(Qt::Key_Return); }));
        steps.push_back(OnMain([=, this] {
            EXPECT_EQ((*box)->isChecked(), *ticked) << row.what;
            EXPECT_FALSE(dialog->IsEnded());
        }));
    }
    RunProgram(std::move(steps));
    EXPECT_EQ(g_config.autoGenerate, 0);
}

// Enter on a focused push button still presses that button, not the
// default one: Exit of the batch dialog closes it without a run.
TEST_F(DialogKeys, EnterOnAFocusedPushButtonPressesIt) {
    RunProgram({
        Command(cmd::BatchProcessing),
        On<CBatchProcessingDlg>([](CBatchProcessingDlg& d) {
            Find<QLineEdit>(&d, CBatchProcessingDlg::kOutputFolder)->clear();
            Find<QPushButton>(&d, platform::kIdCancel)->setFocus(Qt::TabFocusReason);
            Key(Qt::Key_Return);
        }),
        OnMain([this] { EXPECT_TRUE(calls.empty()) << "Start! ran"; }),
    });
}

// -------------------------------------------------------------- mnemonics

// Alt + the letter after '&' in a text, or 0.
QChar MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&') return text[i + 1].toUpper();
            ++i;
        }
    return QChar();
}

// The Alt keys of a window: its menu bar's titles and the texts of every
// control that is part of it (enabled or not, as it may be enabled later),
// each key with what takes it. A label takes one only with a buddy.
std::multimap<QChar, QString> AltKeys(const QWidget* window) {
    std::multimap<QChar, QString> keys;
    auto add = [&keys](const QString& text) {
        if (const QChar k = MnemonicOf(text); !k.isNull()) keys.emplace(k, text);
    };
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (const QAction* a : bar->actions())
            if (a->isVisible()) add(a->text());
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window) continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) add(b->text());
        else if (const auto* g = qobject_cast<const QGroupBox*>(w)) add(g->title());
        else if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy()) add(l->text());
    }
    return keys;
}

void ExpectEachAltKeyOnce(const std::multimap<QChar, QString>& keys, const std::string& where) {
    for (auto it = keys.begin(); it != keys.end(); it = keys.upper_bound(it->first)) {
        if (keys.count(it->first) == 1) continue;
        QStringList takers;
        for (auto [a, b] = keys.equal_range(it->first); a != b; ++a) takers << a->second;
        ADD_FAILURE() << where << ": Alt+" << QString(it->first).toStdString() << " is taken by "
                      << takers.join(", ").toStdString();
    }
}

// Every Alt key of the main window, with each panel in turn (the program's
// and the plug-in's), of each menu and of each dialog the user opens does
// one thing.
TEST_F(DialogKeys, EachAltKeyDoesOneThing) {
    for (const ProgramProfile* profile : {&kProgramProfile, &kPlugInProfile}) {
        SCOPED_TRACE(profile->appTitle);
        SetProfile(profile);
        std::vector<Step> steps;
        steps.push_back(OnMain([this] {
            for (const QMenu* menu : dialog->findChildren<QMenu*>()) {
                std::multimap<QChar, QString> keys;
                for (const QAction* a : menu->actions())
                    if (const QChar k = MnemonicOf(a->text()); !k.isNull() && a->isVisible()) keys.emplace(k, a->text());
                ExpectEachAltKeyOnce(keys, "menu " + menu->title().toStdString());
            }
            auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                tree->setCurrentItem(*it);
                ExpectEachAltKeyOnce(AltKeys(dialog.get()), "main window, " + (*it)->text(0).toStdString());
            }
            Control<QPushButton>(ctl::Cancel)->click();
        }));
        // The dialogs, each closed with Esc (the file dialogs by their own
        // Cancel); the plug-in's New opens none.
        std::vector<int> commands = {cmd::Options,  cmd::PreviewOptions, cmd::BatchProcessing, cmd::About,
                                     cmd::FileOpen, cmd::FileSaveAs,     cmd::SaveAsBitmap};
        if (profile == &kProgramProfile)
            commands.insert(commands.end(), {cmd::FileNew, cmd::Resample, cmd::StartRecord});
        for (int id : commands) {
            steps.push_back(Command(id));
            steps.push_back([id](QWidget* modal) {
                if (!modal || modal == g_mainWnd) return false;
                ExpectEachAltKeyOnce(AltKeys(modal), std::string(modal->metaObject()->className()) + " of " +
                                                         std::to_string(id));
                if (auto* files = qobject_cast<QFileDialog*>(modal))
                    windowdriver::AnswerFileDialog(*files, {});
                else
                    Key(Qt::Key_Escape);
                return true;
            });
            steps.push_back([](QWidget* modal) { return modal == g_mainWnd; });
        }
        // The picture dialog, from the batch dialog's Add.
        steps.push_back(Command(cmd::BatchProcessing));
        steps.push_back(On<CBatchProcessingDlg>([](CBatchProcessingDlg& d) {
            windowdriver::QueuedClick(Find<QPushButton>(&d, CBatchProcessingDlg::kAdd));
        }));
        steps.push_back(windowdriver::OnFileDialog([](QFileDialog& files) {
            ExpectEachAltKeyOnce(AltKeys(&files), "the picture dialog");
            windowdriver::AnswerFileDialog(files, {});
            return true;
        }));
        steps.push_back(On<CBatchProcessingDlg>([](CBatchProcessingDlg&) { Key(Qt::Key_Escape); }));
        steps.push_back([](QWidget* modal) { return modal == g_mainWnd; });
        RunProgram(std::move(steps));
        SetProfile(nullptr);
    }
}

// The keys that clashed: Alt+V and Alt+A open their menus, also while the
// Add button is enabled, and the Preview and Add buttons have keys of their
// own.
TEST_F(DialogKeys, TheMenusAndTheButtonsKeepTheirAltKeys) {
    // The menu opened; Esc closes it, and a second Esc leaves the menu bar.
    const auto menuOpen = [](const char* title) {
        return [title](QWidget*) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return false;
            EXPECT_EQ(menu->title(), title);
            Key(Qt::Key_Escape);
            return true;
        };
    };
    const Step leaveMenuBar = [](QWidget*) {
        if (QApplication::activePopupWidget()) return false;
        if (qobject_cast<QMenuBar*>(QApplication::focusWidget())) Key(Qt::Key_Escape);
        return true;
    };
    RunProgram({
        OnMain([] { Key(Qt::Key_V, Qt::AltModifier); }),
        menuOpen("&View"),
        leaveMenuBar,
        OnMain([this] {
            Control<QTreeWidget>(ctl::EffectsTree)->setCurrentItem(TreeItem("Inversion"));
            ASSERT_TRUE(Control<QPushButton>(ctl::Add)->isEnabled());
            Key(Qt::Key_A, Qt::AltModifier);
        }),
        menuOpen("&Animation"),
        leaveMenuBar,
        OnMain([] { Key(Qt::Key_D, Qt::AltModifier); }),
        // A button's Alt key presses it as a click does, a moment later.
        Until([] { return g_effectCount == 1; }),
        OnMain([] {
            EXPECT_EQ(g_addingEffect, 0);
            Key(Qt::Key_I, Qt::AltModifier);
        }),
        On<CFullScreenPreviewDlg>([](CFullScreenPreviewDlg&) { Key(Qt::Key_Escape); }),
        OnMain([] {}),
    });
}

}  // namespace
