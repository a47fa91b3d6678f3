// What the user does in the main window while it runs as the program runs
// it (the fixture's RunModal): the menu bar's own items, the window's keys,
// the effects tree's Add, and the dialogs that open over the window.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWindow>
#include <functional>

#include "shell_fixture.h"

template <class Fixture = MainWindowTest>
class ModalWindowTest : public Fixture {
protected:
    // The item of the menu bar, as "&File", "&Merge..." name it; null when
    // there is none.
    QAction* MenuItem(const QString& menu, const QString& item) const {
        for (QAction* top : this->dialog->template findChild<QMenuBar*>()->actions()) {
            if (top->text() != menu || !top->menu()) continue;
            for (QAction* a : top->menu()->actions()) {
                if (a->text() == item) return a;
                if (a->menu())
                    for (QAction* sub : a->menu()->actions())
                        if (sub->text() == item) return sub;
            }
        }
        return nullptr;
    }
    // Chooses the item, as a click on it does.
    void Choose(const QString& menu, const QString& item) {
        QAction* action = MenuItem(menu, item);
        ASSERT_TRUE(action) << item.toStdString();
        ASSERT_TRUE(action->isEnabled()) << item.toStdString();
        action->trigger();
    }
    // An effect chosen in the tree and added, as the user adds one.
    void AddEffect(const char* name) {
        auto* tree = this->template Control<QTreeWidget>(ctl::EffectsTree);
        tree->setCurrentItem(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        this->template Control<QPushButton>(ctl::Add)->click();
    }
    // Runs action on the next modal window that opens over the main window
    // (a safety bound only).
    void OnNextDialog(std::function<void(QWidget*)> action) { OnNextModal(std::move(action), this->dialog.get()); }
    // A key pressed in the main window, which has the keyboard again once a
    // dialog over it has closed (a window manager's part; the offscreen
    // platform leaves no window active).
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* window = this->dialog.get();
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
};
