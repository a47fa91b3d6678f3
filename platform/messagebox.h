// Message boxes with the Windows vocabulary: a text, a caption, an icon and a
// button set, answered with the pressed button's id. Tests install a hook that
// records each call and gives the answer instead of showing a window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum class MsgIcon { None, Exclamation, Stop, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Button ids of the answer.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

struct MessageBoxCall {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

// Shows a modal box owned by parent (may be null) and returns the button id.
int MessageBox(QWidget* parent, const QString& text, const QString& caption,
               MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);

// The title a box without a caption shows: the program's (the main window
// sets it), never the name of the process that holds the program.
void SetUntitledCaption(const QString& title);

// With a hook installed, MessageBox calls it instead of showing a box and
// returns what it answers. An empty function removes the hook.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform
