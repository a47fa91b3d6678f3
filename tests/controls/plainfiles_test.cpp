// The file dialogs open nothing but regular files: which paths count as
// regular files, entry types told from names alone (never from contents),
// and previews that never read a pipe, a device or a kernel file.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

#include "ksfiledialog.h"
#include "messagebox.h"
#include "pictureopendialog.h"
#include "plainfiles.h"
#include "styleopendialog.h"

namespace {

TEST(PlainFiles, OnlyRegularFilesOutsideKernelFileSystems) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("a.png"), link = dir.filePath("link.png"), pipe = dir.filePath("pipe.png");
    std::ofstream(file.toStdString()) << "x";
    ASSERT_EQ(::symlink(file.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const struct {
        QString path;
        bool plain;
    } rows[] = {
        {file, true},
        {link, true},
        {dir.path(), false},
        {pipe, false},
        {dir.filePath("missing.png"), false},
        {QString(), false},
        {"/dev/null", false},
        {"/proc/self/status", false},
        {"/proc/kmsg", false},
        {"/sys/kernel/mm/transparent_hugepage/enabled", false},
    };
    for (const auto& r : rows) EXPECT_EQ(IsPlainFile(r.path), r.plain) << r.path.toStdString();
}

// A PNG under a name without extension: a reader of contents would call it
// a PNG image; the dialogs know only its name.
TEST(PlainFiles, DialogsTellTypesFromNamesAndPreviewNoPipe) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("picture");
    const uint8_t pixel[4] = {1, 2, 3, 0};
    std::string error;
    ASSERT_TRUE(SaveImageFile(pixel, 1, 1, png.toStdString(), ImageFileType::Png, error)) << error;
    const QString pipe = dir.filePath("pipe.png"), style = dir.filePath("pipe.vef");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(style.toLocal8Bit().constData(), 0600), 0);

    MyFileDialog pictures(true, QString(), QString(), ofn::HideReadOnly, kImageImportFilter);
    CKSFileDialog exports(false, "jpg", QString(), ofn::HideReadOnly, "JPEG (*.JPG)|*.jpg||");
    LoadFileDialog styles(nullptr, dir.path());
    for (QFileDialog* d : {static_cast<QFileDialog*>(&pictures), static_cast<QFileDialog*>(&exports),
                           static_cast<QFileDialog*>(&styles)}) {
        ASSERT_NE(d->iconProvider(), nullptr);
        const QString type = d->iconProvider()->type(QFileInfo(png));
        EXPECT_FALSE(type.contains("PNG")) << type.toStdString();
        EXPECT_EQ(d->iconProvider()->type(QFileInfo(dir.filePath("x.png"))).contains("PNG"), true);
    }
    // Selecting the pipes returns at once and shows nothing.
    pictures.OnSelectionChanged(pipe);
    EXPECT_EQ(g_previewReady, 0);
    EXPECT_TRUE(pictures.Field(1047) != nullptr && pictures.Field(1047)->text().isEmpty());
    styles.ShowFileInformation(style);
    for (QLabel* l : styles.findChildren<QLabel*>("id1032")) EXPECT_TRUE(l->text().isEmpty());
    // Chosen by name, the pipe is refused without being opened.
    MyFileDialog::SetHook([&](MyFileDialog&) { return pipe; });
    EXPECT_EQ(pictures.DoModal(), platform::kIdOk);
    MyFileDialog::SetHook({});
    EXPECT_FALSE(pictures.PictureChosen());
    EXPECT_EQ(pictures.LoadError(), "It is not a regular file.");
}

}  // namespace
