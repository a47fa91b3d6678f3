// The font dialog with text: a non-native QFontDialog whose sample shows a
// multi-line edit, centred, in which the user types the text that the
// freehand editor's Type tool paints. The text lives in g_typeText, which
// outlives the dialog: it is put into the edit when the dialog opens and
// taken back when the dialog closes, whether with OK or Cancel.
#pragma once

#include <QFontDialog>
#include <QString>
#include <functional>

class QTextEdit;

// The Type tool's text ("Text" until the user types another).
extern QString g_typeText;

class MyFontDlg : public QFontDialog {
    Q_OBJECT
public:
    explicit MyFontDlg(const QFont& initial, QWidget* parent = nullptr);

    // Runs the dialog; platform::kIdOk or kIdCancel.
    int DoModal();
    QTextEdit* TextEdit() const { return m_edit; }

    // With a hook installed, DoModal calls it with the dialog (shown, the
    // edit holding g_typeText) instead of running its loop; the hook answers
    // kIdOk or kIdCancel. An empty function removes it.
    using Hook = std::function<int(MyFontDlg&)>;
    static void SetHook(Hook hook);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lays the edit over the sample, 5 pixels in at the top and the bottom.
    void PlaceEdit();

    QTextEdit* m_edit = nullptr;
    QWidget* m_sample = nullptr;
    bool m_taken = false;
};
