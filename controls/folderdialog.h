// The folder browse dialog: a non-native folder chooser without owner or
// title. The typed or chosen folder must exist (it is checked before the
// dialog may close); Cancel chooses nothing.
#pragma once

#include <QString>
#include <functional>

// The chosen folder's absolute path (no trailing '/'), or an empty string
// for Cancel. start is the folder it opens in (empty: the current one).
QString BrowseForFolder(const QString& start = {});

// With a hook installed, BrowseForFolder calls it instead of showing the
// dialog and returns what it answers. An empty function removes it.
using FolderDialogHook = std::function<QString(const QString& start)>;
void SetFolderDialogHook(FolderDialogHook hook);
