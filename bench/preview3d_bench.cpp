// Frames a second of the 3D preview: the teapot with a 1024 x 1024 texture,
// turned a little before every frame, drawn by Mesa on the display of the run
// (xvfb-run -a bench/preview_bench). Each frame is drawn and read back, so
// it counts only once the renderer has finished it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>

#include "app.h"
#include "imagestore.h"
#include "preview3d.h"
#include "programfiles.h"

namespace {

void BM_Preview3DTeapot1024(benchmark::State& state) {
    if (!qApp) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::string objects = VE_OBJECTS_DIR;
    g_installFolder = objects.substr(0, objects.rfind('/') + 1);
    g_bufferCount = 0;
    if (AllocImageStore(1024, 1024)) {
        state.SkipWithError("no memory for the image");
        return;
    }
    for (int i = 0; i < 1024 * 1024; ++i) reinterpret_cast<uint32_t*>(g_image)[i] = uint32_t(i * 2654435761u);
    C3DPreviewDlg dialog;
    if (!dialog.Create() || !QTest::qWaitForWindowExposed(&dialog)) {
        state.SkipWithError("the dialog could not be shown");
        return;
    }
    dialog.View()->grabFramebuffer();
    if (!dialog.View()->CanDraw()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    dialog.ObjectCombo()->setCurrentIndex(3);
    emit dialog.ObjectCombo()->activated(3);
    int64_t frames = 0;
    for (auto _ : state) {
        dialog.View()->angleY += 2;
        dialog.View()->angleX += 1;
        dialog.View()->grabFramebuffer();
        ++frames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["triangles"] = dialog.View()->Object().FaceCount();
}
BENCHMARK(BM_Preview3DTeapot1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        CMainApp::InitResources();
        if (QGuiApplication::platformName() != "xcb") app.reset();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
