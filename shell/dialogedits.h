// Edits and buttons of the program's small dialogs (Options, Resample,
// New): numeric edits as the templates make them, and handlers that serve
// the user only, never the dialog writing its own controls.
#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;
namespace platform {
class CDialogBase;
}

// An edit in dialog units; digitsOnly takes only the digits 0 to 9 (the
// template's number style), maxLength 0 has no limit.
QLineEdit* DialogEdit(QWidget* parent, int id, int x, int y, int w, int h, bool digitsOnly, int maxLength = 0);
// Runs handler on every change the user makes to the edit's text, through
// platform::RunHandler, unless the dialog is writing its controls.
void OnUserEdit(platform::CDialogBase& dialog, QLineEdit* edit, std::function<void()> handler);
// Runs handler on a click of the button, as OnUserEdit does.
void OnUserClick(platform::CDialogBase& dialog, QAbstractButton* button, std::function<void()> handler);
// Puts text into the edit unless it already shows it, so the cursor and the
// selection of the edit being typed in stay where they are.
void SetEditText(QLineEdit* edit, const QString& text);
