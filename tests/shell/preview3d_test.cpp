// The 3D preview on a real display through Mesa: a textured object is
// drawn, the divider and another object change the picture (read back with
// glReadPixels), the mouse turns it, a missing object leaves the view empty
// with a message, and a picture larger than the largest texture is scaled
// down. Skipped, saying so, where no display or no OpenGL context can be had.
#include <GL/gl.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "imagestore.h"
#include "messagebox.h"
#include "preview3d.h"
#include "programfiles.h"
#include "sliderbutton.h"

namespace {

std::string g_skipReason;

// Four quadrants of colours (blue, green, red bytes).
void FillQuadrants(int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = g_image + (static_cast<size_t>(y) * w + x) * 4;
            const bool right = x >= w / 2, bottom = y >= h / 2;
            p[0] = right ? 0xE0 : 0x10;
            p[1] = bottom ? 0xD0 : 0x20;
            p[2] = right == bottom ? 0xF0 : 0x30;
            p[3] = 0;
        }
}

class Preview3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qApp) GTEST_SKIP() << g_skipReason;
        folder = g_installFolder;
        const std::string objects = VE_OBJECTS_DIR;
        g_installFolder = objects.substr(0, objects.rfind('/') + 1);
        g_bufferCount = 0;
        ASSERT_FALSE(AllocImageStore(64, 64));
        FillQuadrants(64, 64);
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
            calls.push_back(call);
            return platform::kIdOk;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        if (qApp) g_installFolder = folder;
    }

    // Opens the dialog and waits for its drawing area's context; false
    // (with the test skipped) when none can be made.
    bool Open(C3DPreviewDlg& dialog) {
        if (!dialog.Create()) return false;
        if (!QTest::qWaitForWindowExposed(&dialog)) return false;
        dialog.View()->repaint();
        return QTest::qWaitFor([&] { return dialog.View()->CanDraw(); }, 5000);
    }

    // The drawing area drawn now, read back from its framebuffer.
    static QImage Read(C3DPreviewDlg& dialog) {
        C3DPreviewView* view = dialog.View();
        view->grabFramebuffer();
        const int w = static_cast<int>(view->width() * view->devicePixelRatio());
        const int h = static_cast<int>(view->height() * view->devicePixelRatio());
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        view->makeCurrent();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        view->doneCurrent();
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
                out.setPixel(x, y, qRgb(p[0], p[1], p[2]));
            }
        return out;
    }

    static int Lit(const QImage& image) {
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
        return lit;
    }

    static int Differing(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

    std::string folder;
    std::vector<platform::MessageBoxCall> calls;
};

#define OPEN_OR_SKIP(dialog) \
    if (!Open(dialog)) GTEST_SKIP() << "no OpenGL context on this display"

TEST_F(Preview3DTest, DrawsTheTexturedObjectAndTheDividerAndObjectChangeIt) {
    C3DPreviewDlg dialog;
    OPEN_OR_SKIP(dialog);
    EXPECT_EQ(dialog.ObjectCombo()->currentText(), "Box");
    EXPECT_EQ(dialog.View()->angleX, 45);
    EXPECT_EQ(dialog.View()->angleY, 45);
    EXPECT_EQ(dialog.View()->Object().FaceCount(), 12);
    EXPECT_EQ(dialog.View()->TextureSize(), QSize(64, 64));
    const QImage box = Read(dialog);
    // The box fills the middle with the picture's colours; the corners are
    // the black background.
    const QRgb centre = box.pixel(box.width() / 2, box.height() / 2);
    EXPECT_NE(centre & 0xFFFFFF, 0u);
    EXPECT_EQ(box.pixel(2, 2) & 0xFFFFFF, 0u);
    EXPECT_GT(Lit(box), box.width() * box.height() / 6);
    int quadrantColours = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            const QRgb c = box.pixel(x, y);
            quadrantColours += qRed(c) == 0x30 && qGreen(c) == 0x20 && qBlue(c) == 0xE0;
        }
    EXPECT_GT(quadrantColours, 100) << "texels of one quadrant, unfiltered inside it";

    // The divider at 4: four repeats along each axis, a new texture, the old
    // one deleted.
    const unsigned before = dialog.View()->TextureName();
    dialog.Divider()->selectAll();
    QTest::keyClicks(dialog.Divider(), "4");
    EXPECT_EQ(dialog.View()->textureScale, 4);
    const QImage divided = Read(dialog);
    EXPECT_GT(Differing(box, divided), 1000);
    dialog.View()->makeCurrent();
    EXPECT_FALSE(glIsTexture(before) && before != dialog.View()->TextureName());
    dialog.View()->doneCurrent();

    // Another object, turned back to 45 degrees.
    dialog.View()->angleX = 10;
    dialog.ObjectCombo()->setCurrentIndex(3);
    emit dialog.ObjectCombo()->activated(3);
    EXPECT_EQ(dialog.View()->angleX, 45);
    EXPECT_GT(dialog.View()->Object().FaceCount(), 1000);
    const QImage teapot = Read(dialog);
    EXPECT_GT(Differing(divided, teapot), 1000);
    EXPECT_GT(Lit(teapot), 1000);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Preview3DTest, TheMouseTurnsTheObject) {
    C3DPreviewDlg dialog;
    OPEN_OR_SKIP(dialog);
    const QPoint at = dialog.View()->geometry().center();
    // A move without a button only remembers the position.
    QMouseEvent hover(QEvent::MouseMove, QPointF(at), dialog.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&dialog, &hover);
    EXPECT_EQ(dialog.View()->angleY, 45);
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, at);
    const QImage still = Read(dialog);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 12)), dialog.mapToGlobal(QPointF(at + QPoint(30, 12))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    EXPECT_EQ(dialog.View()->angleY, 45 + 30);
    EXPECT_EQ(dialog.View()->angleX, 45 + 12);
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 12));
    EXPECT_GT(Differing(still, Read(dialog)), 1000);
}

TEST_F(Preview3DTest, AMissingObjectLeavesTheViewEmptyWithAMessage) {
    QTemporaryDir elsewhere;
    g_installFolder = elsewhere.path().toStdString() + "/";
    C3DPreviewDlg dialog;
    OPEN_OR_SKIP(dialog);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.contains("Objects/Box.x")) << calls[0].text.toStdString();
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_TRUE(dialog.View()->Object().Empty());
    EXPECT_EQ(Lit(Read(dialog)), 0);
}

TEST_F(Preview3DTest, APictureLargerThanTheLargestTextureIsScaledDown) {
    GLint largest = 0;
    {
        C3DPreviewDlg probe;
        OPEN_OR_SKIP(probe);
        probe.View()->makeCurrent();
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        probe.View()->doneCurrent();
    }
    if (largest + 1 > kMaxCanvasSide) GTEST_SKIP() << "the largest texture is as large as the largest image";
    ASSERT_FALSE(AllocImageStore(largest + 1, 4));
    FillQuadrants(largest + 1, 4);
    C3DPreviewDlg dialog;
    OPEN_OR_SKIP(dialog);
    EXPECT_EQ(dialog.View()->TextureSize(), QSize(largest, 4));
    EXPECT_NE(dialog.View()->TextureName(), 0u);
    EXPECT_GT(Lit(Read(dialog)), 1000);
    EXPECT_TRUE(calls.empty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (::testing::GTEST_FLAG(list_tests)) {
        // Test discovery needs no display.
    } else if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        g_skipReason = "no display: run the tests under xvfb-run";
    } else {
        // The X display, or a headless one when it cannot be reached.
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        CMainApp::InitResources();
        if (QGuiApplication::platformName() != "xcb") {
            app.reset();
            g_skipReason = "the display cannot be reached";
        }
    }
    const int result = RUN_ALL_TESTS();
    app.reset();
    return result;
}
