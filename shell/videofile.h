// The file dialog of the Animation menu's commands, shared by the video
// recorder (Start Record) and playback (Play File).
#pragma once

#include <QString>

class WindowPort;

// The dialog (open for Play File, save for Start Record) in the video
// folder: the chosen path, or empty for Cancel.
QString AskVideoPath(WindowPort& port, bool open);
