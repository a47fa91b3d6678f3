// The style open dialog, LoadFileDialog (Open, Merge): a non-native file
// dialog with the "File Information:" panel, which shows the header of the
// file under the selection (width, height, seamless, entry count, remark,
// file length).
#pragma once

#include <QFileDialog>
#include <QString>

class QLabel;

// The filter of the style file dialogs.
extern const char* const kStyleFileFilters;

class LoadFileDialog : public QFileDialog {
public:
    LoadFileDialog(QWidget* parent, const QString& folder);
    // Fills the panel from the file at path (all empty when it is no style file).
    void ShowFileInformation(const QString& path);

private:
    QLabel* m_values[6] = {};
};
