#include "messagebox.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "system.h"

namespace platform {

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

QString& UntitledCaption() {
    static QString title;
    return title;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Stop: return QMessageBox::Critical;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The normal arrow over a box shown from under the wait cursor, as over any
// window that waits for the user; the wait cursor returns when it closes.
class ArrowWhileWaiting {
public:
    ArrowWhileWaiting() : m_waiting(WaitCursorDepth() > 0) {
        if (m_waiting) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileWaiting() {
        if (m_waiting) QGuiApplication::restoreOverrideCursor();
    }
    ArrowWhileWaiting(const ArrowWhileWaiting&) = delete;
    ArrowWhileWaiting& operator=(const ArrowWhileWaiting&) = delete;

private:
    bool m_waiting;
};

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void SetUntitledCaption(const QString& title) { UntitledCaption() = title; }

int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
               MsgButtons buttons) {
    if (Hook()) return Hook()(MessageBoxCall{text, caption, icon, buttons});

    // An empty title would show the process's name instead.
    QMessageBox box(ToQt(icon), caption.isEmpty() ? UntitledCaption() : caption, text, QMessageBox::NoButton, parent);
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    static const Choice kOk[] = {{QMessageBox::Ok, kIdOk}};
    static const Choice kOkCancel[] = {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}};
    static const Choice kYesNo[] = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}};
    static const Choice kYesNoCancel[] = {
        {QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
    const Choice* first = kOk;
    size_t count = 1;
    switch (buttons) {
        case MsgButtons::Ok: break;
        case MsgButtons::OkCancel: first = kOkCancel; count = 2; break;
        case MsgButtons::YesNo: first = kYesNo; count = 2; break;
        case MsgButtons::YesNoCancel: first = kYesNoCancel; count = 3; break;
    }
    for (size_t i = 0; i < count; ++i) box.addButton(first[i].button);
    box.setDefaultButton(first[0].button);
    // Esc answers Cancel where there is one, else the only or the last button
    // (Windows closes a Yes/No box only through its buttons).
    box.setEscapeButton(first[count - 1].button);
    const ArrowWhileWaiting arrow;
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (size_t i = 0; i < count; ++i)
        if (first[i].button == pressed) return first[i].id;
    return count == 3 || buttons == MsgButtons::OkCancel ? kIdCancel : first[count - 1].id;
}

}  // namespace platform
