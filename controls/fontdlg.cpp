/*
 * Builds a non-native font dialog in which a multi-line text edit covers the sample line edit and
 * holds the Type tool's text. The constructor finds the sample, lays the edit over it and keeps
 * the edit's default font in step with the chosen font. The event filter lays the edit out again
 * whenever the sample moves or is resized. DoModal either runs the dialog's own loop or hands the
 * shown dialog to the hook. On every result, done copies the edit's text back into g_typeText once
 * per run.
 */
#include "fontdlg.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QTextEdit>

#include "messagebox.h"

QString g_typeText = QStringLiteral("Text");

namespace {

// A function-local static is constructed on first use, so it does not depend on the order in which
// globals are initialised.
MyFontDlg::Hook& TheHook() {
    static MyFontDlg::Hook hook;
    return hook;
}

}  // namespace

void MyFontDlg::SetHook(Hook hook) { TheHook() = std::move(hook); }

MyFontDlg::MyFontDlg(const QFont& initial, QWidget* parent) : QFontDialog(initial, parent) {
    setOption(QFontDialog::DontUseNativeDialog);
    // The sample is the line edit inside the dialog's sample box.
    for (QLineEdit* line : findChildren<QLineEdit*>())
        if (qobject_cast<QGroupBox*>(line->parentWidget())) m_sample = line;
    // When no sample box is found, the edit is parented to the dialog itself, and PlaceEdit then
    // leaves its geometry alone.
    QWidget* host = m_sample ? m_sample->parentWidget() : this;
    m_edit = new QTextEdit(host);
    m_edit->setAcceptRichText(false);
    m_edit->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_edit->setPlainText(g_typeText);
    // The text is selected first so that setAlignment centres every paragraph. The selection is
    // then dropped, so no block is left highlighted.
    m_edit->selectAll();
    m_edit->setAlignment(Qt::AlignCenter);
    QTextCursor cursor = m_edit->textCursor();
    cursor.clearSelection();
    m_edit->setTextCursor(cursor);
    // The text shows in the font being chosen, as the sample did.
    m_edit->setCurrentFont(initial);
    // The connected lambda updates only the document's default font as the user picks other fonts.
    m_edit->document()->setDefaultFont(initial);
    connect(this, &QFontDialog::currentFontChanged, m_edit,
            [this](const QFont& font) { m_edit->document()->setDefaultFont(font); });
    if (m_sample) m_sample->installEventFilter(this);
    PlaceEdit();
}

void MyFontDlg::PlaceEdit() {
    if (!m_sample) return;
    m_edit->setGeometry(m_sample->geometry().adjusted(0, 5, 0, -5));
    m_edit->raise();
}

bool MyFontDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sample && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) PlaceEdit();
    return QFontDialog::eventFilter(watched, event);
}

int MyFontDlg::DoModal() {
    // m_taken is reset here so that done stores the text again in this run, and only once.
    m_taken = false;
    if (TheHook()) {
        show();
        const int answer = TheHook()(*this);
        // The hook's answer ends the dialog through done, so the text is taken back just as it is
        // after exec. Any answer other than kIdOk counts as Cancel.
        done(answer == platform::kIdOk ? QDialog::Accepted : QDialog::Rejected);
        return answer == platform::kIdOk ? platform::kIdOk : platform::kIdCancel;
    }
    return exec() == QDialog::Accepted ? platform::kIdOk : platform::kIdCancel;
}

void MyFontDlg::done(int result) {
    // The text is kept however the dialog ends.
    if (!m_taken) {
        m_taken = true;
        g_typeText = m_edit->toPlainText();
    }
    QFontDialog::done(result);
}
