// The pictures in resources/images/ and resources/installer/ are what the art
// generator draws, pixel for pixel, and it draws no picture the tree lacks.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lists only regular files ending in .png, sorted by name, so two folders compare equal only when
// they hold exactly the same names; a folder that does not exist yields an empty list.
QStringList Pictures(const QString& folder) { return QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name); }

// The generator runs into a fresh temporary folder, so a picture left over from an earlier run
// cannot make this test pass.
TEST(ArtTest, TheCommittedPicturesAreWhatTheGeneratorDraws) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // Both folders are made before the run, because QImage::save does not create missing folders.
    ASSERT_TRUE(QDir(out.path()).mkpath("images"));
    ASSERT_TRUE(QDir(out.path()).mkpath("installer"));
    QProcess art;
    art.start(VE_MAKEART, {out.filePath("images"), out.filePath("installer")});
    ASSERT_TRUE(art.waitForFinished(120000));
    ASSERT_EQ(art.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(art.exitCode(), 0) << art.readAllStandardError().toStdString();

    for (const char* folder : {"images", "installer"}) {
        const QString committed = QStringLiteral(VE_SOURCE_DIR "/resources/") + folder;
        const QStringList drawn = Pictures(out.filePath(folder));
        // The name lists are compared first and only the drawn names are checked pixel by pixel,
        // so an extra committed picture shows up here alone.
        EXPECT_EQ(drawn, Pictures(committed)) << folder;
        for (const QString& name : drawn) {
            // Both sides are converted to ARGB32 so that pixels are compared by value whatever
            // format each file was stored in; a missing committed file gives a null image of size
            // 0 x 0, which the size check below rejects.
            const QImage a = QImage(out.filePath(folder) + "/" + name).convertToFormat(QImage::Format_ARGB32);
            const QImage b = QImage(committed + "/" + name).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(a.isNull()) << name.toStdString();
            ASSERT_EQ(a.size(), b.size()) << name.toStdString();
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
            EXPECT_EQ(differing, 0) << folder << "/" << name.toStdString();
        }
    }
}

}  // namespace
