// The program's file dialog, CKSFileDialog (batch lists, video files, image
// export), with the program's filter strings and open-file flags.
//
// A filter string is the Windows form "Text|*.a;*.b|Text|*.c||": pairs of
// a text and its patterns. On a non-native QFileDialog each pair becomes a
// name filter "Text (*.a *.b)" shown as just "Text", so the list reads as
// the program's own texts while Qt filters by the patterns.
//
// CKSFileDialog runs the dialog itself: it takes its flags exactly as given,
// sits near the middle of the screen (its top-left corner 230 pixels left
// of and 180 above the screen's centre) and disables its owner window while
// it runs, giving the focus back afterwards.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The open-file flags the program passes.
namespace ofn {
enum : uint32_t {
    ReadOnly = 0x1,
    OverwritePrompt = 0x2,
    HideReadOnly = 0x4,
    AllowMultiSelect = 0x200,
    PathMustExist = 0x800,
    FileMustExist = 0x1000,
    Explorer = 0x80000,
    LongNames = 0x200000,
    EnableSizing = 0x800000,
};
}  // namespace ofn

// The Qt name filters of a filter string, in its order.
QStringList TranslateFilter(const QString& filter);

// Sets a non-native dialog up for open or save with the flags, default
// extension, initial file name (a path, a folder ending with '/', or empty)
// and filter string; the first filter is selected. With a default
// extension, choosing a filter makes its first extension the default.
void ConfigureFileDialog(QFileDialog& dialog, bool open, const QString& defaultExt, const QString& fileName,
                         uint32_t flags, const QString& filter);

class CKSFileDialog : public QFileDialog {
    Q_OBJECT
public:
    CKSFileDialog(bool open, const QString& defaultExt, const QString& fileName, uint32_t flags, const QString& filter,
                  QWidget* parent = nullptr);

    // The window that is disabled while the dialog runs.
    void SetOwner(QWidget* owner) { m_owner = owner; }
    QWidget* Owner() const { return m_owner; }
    uint32_t Flags() const { return m_flags; }
    bool IsOpenDialog() const { return m_open; }

    // Runs the dialog; platform::kIdOk when a file was chosen, else kIdCancel.
    int DoModal();
    // The chosen path, its extension as typed and its title (name without extension).
    QString GetPathName() const { return m_path; }
    QString GetFileExt() const;
    QString GetFileTitle() const;

    // Where the dialog's top-left corner goes on a screen of that geometry.
    static QPoint Placement(const QRect& screen);

    // With a hook installed, DoModal calls it (with the owner disabled)
    // instead of showing the dialog; it returns the chosen path, or an empty
    // string for Cancel. An empty function removes it.
    using Hook = std::function<QString(CKSFileDialog&)>;
    static void SetHook(Hook hook);

private:
    QPointer<QWidget> m_owner;
    uint32_t m_flags;
    bool m_open;
    QString m_path;
};
