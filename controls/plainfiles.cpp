#include "plainfiles.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QMimeDatabase>
#include <cstdint>

namespace {

// The file systems whose files the kernel makes up as they are read.
constexpr int64_t kKernelFileSystems[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x62656570,  // configfs
    0xcafe4a11,  // bpf
};

// Icons and types from the entry's kind and name; only folders are asked of
// the system, which reads nothing of them.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir()) return QAbstractFileIconProvider::icon(info);
        return QAbstractFileIconProvider::icon(QAbstractFileIconProvider::File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QAbstractFileIconProvider::type(info);
        const QMimeType mime = m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mimes;
};

}  // namespace

bool IsPlainFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct statfs fs {};
    if (::statfs(name.constData(), &fs) != 0) return false;
    for (const int64_t kind : kKernelFileSystems)
        if (static_cast<int64_t>(fs.f_type) == kind) return false;
    return true;
}

void UseTypesFromNames(QFileDialog& dialog) {
    static NameOnlyIconProvider provider;
    dialog.setIconProvider(&provider);
}

void FitDetailColumns(QFileDialog& dialog) {
    // The dialog sizes these columns once, from sample texts shorter than
    // many of its own ("469 bytes", "PNG image").
    for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}
