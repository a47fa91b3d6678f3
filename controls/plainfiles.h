// What the file dialogs may open, regular files only, and how they list
// their entries.
//
// A folder such as /proc or /dev holds kernel files, devices and pipes, and
// reading one may block for good or have effects. The dialogs show every
// entry's type from its name alone (never from its contents), and their
// previews read only regular files outside the kernel's own file systems.
#pragma once

#include <QString>

class QFileDialog;

// The path names a regular file (links followed) that is not on a kernel
// file system (proc, sys, debug, trace, security, cgroup, config, bpf).
bool IsPlainFile(const QString& path);

// Makes the dialog tell the types and icons of its entries from their names
// alone.
void UseTypesFromNames(QFileDialog& dialog);

// Makes the Size, Type and Date Modified columns of the dialog's detail view
// as wide as their texts, whatever the font and style.
void FitDetailColumns(QFileDialog& dialog);
