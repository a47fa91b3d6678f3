/*
 * Asks the user for a folder. An installed hook answers in place of the dialog; otherwise a
 * non-native, directory-only QFileDialog runs modally. Its first selection is returned as an
 * absolute path, but only when it is a folder. The hook lives in a file-scope variable that both
 * functions share.
 */
#include "folderdialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "plainfiles.h"

namespace {
FolderDialogHook g_hook;
}  // namespace

void SetFolderDialogHook(FolderDialogHook hook) { g_hook = std::move(hook); }

QString BrowseForFolder(const QString& start) {
    if (g_hook) return g_hook(start);
    QFileDialog dialog(nullptr, QString(), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    FitDetailColumns(dialog);
    // Cancel, or an accepted dialog with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QFileInfo chosen(dialog.selectedFiles().first());
    return chosen.isDir() ? chosen.absoluteFilePath() : QString();
}
