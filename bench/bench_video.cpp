// Recording while editing: the render alone, and the render with the frame
// hand-over to an uncompressed and to a Motion JPEG recording, at 1024 x
// 1024; and the playing of a 1024 x 1024 Motion JPEG file (frames a second
// as items per second). Compare the three render figures of one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_store.h"
#include "catalogue.h"
#include "host.h"
#include "render.h"
#include "videocodec.h"
#include "videorecording.h"

namespace {

constexpr int kSide = 1024;

// Plasma and Blobs over the whole canvas.
void BuildVideoScript() {
    for (EffectRecord* r : g_effectList) FreeRecord(r);
    g_effectList.clear();
    for (int id : {kPlasmaId, kBlobsId})
        if (EffectRecord* r = NewDefaultRecord(id)) g_effectList.push_back(r);
    g_effectCount = static_cast<int32_t>(g_effectList.size());
    g_seamlessFlags.assign(g_effectList.size(), 1);
    g_addingEffect = 0;
    g_fullRender = 1;
    g_randomGenerator = 1;
}

VideoCompressor Compressor(uint32_t fourcc) {
    for (const VideoCompressor& c : VideoCompressors())
        if (c.fourcc == fourcc) return c;
    return VideoCompressors().front();
}

// The host of the program as far as frames go: each one into the recording.
struct RecordingHost : EngineHost {
    VideoRecording* recording = nullptr;
    bool WriteVideoFrame(const uint8_t* data, size_t bytes, int) override {
        std::string error;
        return recording->WriteFrame(data, bytes, error);
    }
};

std::string BenchFile(const char* name) { return std::string("/tmp/ve_bench_") + name + ".avi"; }

// range(0): 0 the render alone, 1 uncompressed frames, 2 Motion JPEG.
void BM_RenderWhileRecording(benchmark::State& state) {
    PrepareStore(kSide, 3, "video");
    BuildVideoScript();
    const int mode = int(state.range(0));
    VideoRecording recording;
    RecordingHost host;
    host.recording = &recording;
    const VideoCompressor compressor = Compressor(mode == 2 ? 0x47504A4D /* MJPG */ : 0);
    const std::string path = BenchFile("render");
    std::string error;
    auto start = [&] {
        recording.Start(path, kSide, kSide, 25, compressor, 90, error);
        g_aviFrameWidth = kSide;
        g_aviFrameHeight = kSide;
        g_aviFrameCount = 0;
    };
    if (mode > 0) {
        SetHost(&host);
        start();
        g_aviRecording = 1;
    }
    for (auto _ : state) {
        GenerateImage();
        benchmark::ClobberMemory();
        if (mode > 0 && g_aviFrameCount >= 40) {
            // Keep the file small: a new one now and then, outside the timing.
            state.PauseTiming();
            recording.Finish(error);
            start();
            state.ResumeTiming();
        }
    }
    g_aviRecording = 0;
    recording.Abandon();
    std::remove(path.c_str());
    SetHost(nullptr);
    state.SetLabel(mode == 0 ? "render alone" : mode == 1 ? "uncompressed frames" : compressor.name);
}

void BM_PlayMotionJpeg(benchmark::State& state) {
    PrepareStore(kSide, 3, "video");
    BuildVideoScript();
    const std::string path = BenchFile("play");
    {
        VideoRecording recording;
        RecordingHost host;
        host.recording = &recording;
        std::string error;
        recording.Start(path, kSide, kSide, 25, Compressor(0x47504A4D), 90, error);
        SetHost(&host);
        g_aviRecording = 1;
        g_aviFrameWidth = g_aviFrameHeight = kSide;
        for (int i = 0; i < 25; ++i) {
            g_effectList[0]->words()[3] = i;  // another variant each frame
            GenerateImage();
        }
        g_aviRecording = 0;
        SetHost(nullptr);
        recording.Finish(error);
    }
    VideoReader reader;
    std::string error;
    if (!reader.Open(path, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<uint32_t> pixels;
    int64_t index = 0;
    for (auto _ : state) {
        if (reader.Next(pixels, index, error) != VideoReader::Result::Frame) {
            state.PauseTiming();
            reader.Seek(0, error);
            state.ResumeTiming();
            reader.Next(pixels, index, error);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_RenderWhileRecording)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayMotionJpeg)->Unit(benchmark::kMillisecond);
