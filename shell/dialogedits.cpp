/*
 * Builds the line edits of the small dialogs and connects handlers that run only while the dialog
 * is not writing its own controls. SetEditText writes text into an edit only when it differs, so
 * an edit being typed in keeps its cursor.
 */
#include "dialogedits.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "dialog.h"

QLineEdit* DialogEdit(QWidget* parent, int id, int x, int y, int w, int h, bool digitsOnly, int maxLength) {
    auto* edit = platform::PlaceControl(new QLineEdit(parent), id, x, y, w, h);
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

void OnUserEdit(platform::CDialogBase& dialog, QLineEdit* edit, std::function<void()> handler) {
    // textEdited fires only on the user's changes, not on setText. The Updating check also skips a
    // change made while the dialog writes its controls.
    QObject::connect(edit, &QLineEdit::textEdited, &dialog, [&dialog, handler = std::move(handler)] {
        if (!dialog.Updating()) platform::RunHandler(handler);
    });
}

void OnUserClick(platform::CDialogBase& dialog, QAbstractButton* button, std::function<void()> handler) {
    // clicked also fires on a programmatic click(), so the Updating check keeps the dialog's own
    // writes from reaching the handler.
    QObject::connect(button, &QAbstractButton::clicked, &dialog, [&dialog, handler = std::move(handler)] {
        if (!dialog.Updating()) platform::RunHandler(handler);
    });
}

void SetEditText(QLineEdit* edit, const QString& text) {
    // setText moves the cursor to the end and clears the selection, which is why an edit that
    // already shows the text is left alone.
    if (edit->text() != text) edit->setText(text);
}
