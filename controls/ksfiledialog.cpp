/*
 * Turns the program's pipe-separated filter strings and open-file flags into settings of a
 * non-native QFileDialog, and runs CKSFileDialog modally. ConfigureFileDialog translates the
 * filter with TranslateFilter and, when there is a default extension, keeps it in step with the
 * chosen filter through FirstPattern and PatternExtension. DoModal either shows the dialog or asks
 * a hook installed by SetHook for the path. In both cases it disables the owner and restores the
 * focus around the call, and it keeps the path in m_path, from which the extension and title are
 * read.
 */
#include "ksfiledialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "messagebox.h"
#include "plainfiles.h"

namespace {
CKSFileDialog::Hook g_hook;

// The extension of a plain "*.ext" pattern, or an empty string.
QString PatternExtension(const QString& pattern) {
    // Only a single plain extension counts: "*.jpg" gives "jpg", while "*.tar.gz", "*.*", "*.j?g"
    // and "*." all give an empty string.
    if (!pattern.startsWith(QLatin1String("*."))) return {};
    const QString ext = pattern.mid(2);
    if (ext.isEmpty() || ext.contains('*') || ext.contains('?') || ext.contains('.')) return {};
    return ext;
}

// The first pattern of the dialog's name filter "Text (*.a *.b)" that is
// shown as text.
QString FirstPattern(const QFileDialog& dialog, const QString& text) {
    for (const QString& filter : dialog.nameFilters()) {
        const qsizetype open = filter.lastIndexOf('(');
        const qsizetype close = filter.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        // The chosen text may be the whole filter or only the text before its parentheses, so both
        // forms are matched.
        if (filter != text && filter.left(open).simplified() != text) continue;
        // Only the first space-separated pattern is returned: "Text (*.a *.b)" gives "*.a".
        return filter.mid(open + 1, close - open - 1).section(' ', 0, 0);
    }
    return {};
}
}  // namespace

QStringList TranslateFilter(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split('|');
    // "Text|*.a;*.b|Other|*.c||" splits into six parts. Pairs 0 and 2 give "Text (*.a *.b)" and
    // "Other (*.c)", and the empty part at 4 stops the loop. A trailing text without patterns is
    // skipped by the i + 1 bound.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;  // "||" ends the list
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        out << parts[i] + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
    }
    return out;
}

void ConfigureFileDialog(QFileDialog& dialog, bool open, const QString& defaultExt, const QString& fileName,
                         uint32_t flags, const QString& filter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    UseTypesFromNames(dialog);
    FitDetailColumns(dialog);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Multiple selection wins over FileMustExist; a save dialog always takes any name.
    if (open && (flags & ofn::AllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (open && (flags & ofn::FileMustExist))
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question only when the flags ask for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !open && !(flags & ofn::OverwritePrompt));
    dialog.setSizeGripEnabled((flags & ofn::EnableSizing) != 0);

    const QStringList filters = TranslateFilter(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    QString ext = defaultExt;
    // Qt's default suffix has no dot, so ".png" becomes "png".
    if (ext.startsWith('.')) ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    if (!ext.isEmpty()) {
        // The dialog is both the captured reference and the connection's context, so the
        // connection ends with the dialog. A filter whose first pattern is not a plain extension
        // leaves the suffix as it was.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
            const QString e = PatternExtension(FirstPattern(dialog, chosen));
            if (!e.isEmpty()) dialog.setDefaultSuffix(e);
        });
    }

    if (fileName.isEmpty()) return;
    if (fileName.endsWith('/')) {
        dialog.setDirectory(fileName);
        return;
    }
    const QFileInfo info(fileName);
    // A bare name keeps the dialog's current folder and only preselects the name.
    if (fileName.contains('/')) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
}

CKSFileDialog::CKSFileDialog(bool open, const QString& defaultExt, const QString& fileName, uint32_t flags,
                             const QString& filter, QWidget* parent)
    // Never a child of its owner: the owner is disabled while the dialog runs.
    : QFileDialog(nullptr), m_owner(parent), m_flags(flags), m_open(open) {
    ConfigureFileDialog(*this, open, defaultExt, fileName, flags, filter);
    setWindowModality(Qt::ApplicationModal);
}

QPoint CKSFileDialog::Placement(const QRect& screen) { return screen.center() - QPoint(230, 180); }

void CKSFileDialog::SetHook(Hook hook) { g_hook = std::move(hook); }

int CKSFileDialog::DoModal() {
    m_path.clear();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QScreen* screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen();
    if (screen) move(Placement(screen->geometry()));
    // Only an owner that was enabled is disabled and later enabled again; an owner disabled
    // beforehand stays disabled.
    const bool disabled = m_owner && m_owner->isEnabled();
    if (disabled) m_owner->setEnabled(false);

    if (g_hook) {
        m_path = g_hook(*this);
    } else if (exec() == QDialog::Accepted && !selectedFiles().isEmpty()) {
        m_path = selectedFiles().first();
    }

    // m_owner is a QPointer, so an owner destroyed while the dialog ran is skipped.
    if (disabled && m_owner) m_owner->setEnabled(true);
    if (focus) focus->setFocus();
    // An empty path, from Cancel or from the hook, is what means Cancel.
    return m_path.isEmpty() ? platform::kIdCancel : platform::kIdOk;
}

QString CKSFileDialog::GetFileExt() const { return QFileInfo(m_path).suffix(); }

QString CKSFileDialog::GetFileTitle() const { return QFileInfo(m_path).completeBaseName(); }
