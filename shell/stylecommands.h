// The file dialogs of the style commands (Open, Merge, Save As) and the hooks
// through which tests answer them without a window.
#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>

class QLabel;

// The open dialog of Open and Merge: a non-native file dialog with the
// "File Information:" panel, which shows the header of the file under the
// selection (width, height, seamless, entry count, remark, file length).
class LoadFileDialog : public QFileDialog {
public:
    LoadFileDialog(QWidget* parent, const QString& folder);
    // Fills the panel from the file at path (all empty when it is no style file).
    void ShowFileInformation(const QString& path);

private:
    QLabel* m_values[6] = {};
};

// With a hook installed, the dialog is not shown: the hook returns the chosen
// path, or an empty string for Cancel. The argument is the initial folder
// (Open, Merge) or the proposed path (Save As).
using StyleFileDialogHook = std::function<QString(const QString&)>;
void SetOpenStyleDialogHook(StyleFileDialogHook hook);
void SetSaveStyleDialogHook(StyleFileDialogHook hook);
