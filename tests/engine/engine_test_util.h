// Helpers shared by the engine tests: a recording host, thread counts, and
// the kit's canvas and checksums (enginecanvas.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bytevec.h"
#include "composite.h"
#include "enginecanvas.h"
#include "host.h"
#include "imagestore.h"
#include "parallel.h"
#include "random.h"

struct RecordingHost : EngineHost {
    struct Box {
        std::string text, caption;
        HostIcon icon;
    };
    std::vector<Box> boxes;
    std::vector<int> progress;
    std::pair<int, int> range{-1, -1};
    std::string status;
    std::vector<std::string> statusLog;
    int waitDepth = 0, waitCount = 0, presents = 0;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> frameSamples;
    struct Save {
        std::string path;
        int format, width, height;
    };
    std::vector<Save> saves;

    int MessageBox(const std::string& t, const std::string& c, HostIcon i) override {
        boxes.push_back({t, c, i});
        return 1;
    }
    void SetProgressRange(int lo, int hi) override { range = {lo, hi}; }
    void SetProgressPos(int p) override { progress.push_back(p); }
    std::string StatusText() override { return status; }
    void SetStatusText(const std::string& t) override {
        status = t;
        statusLog.push_back(t);
    }
    void BeginWaitCursor() override {
        ++waitDepth;
        ++waitCount;
    }
    void EndWaitCursor() override { --waitDepth; }
    void PresentView() override { ++presents; }
    bool WriteVideoFrame(const uint8_t* d, size_t n, int sample) override {
        frames.emplace_back(d, d + n);
        frameSamples.push_back(sample);
        return frameWrites;
    }
    bool frameWrites = true;
    // Formats are recorded as the image library's numbers (0 BMP, 2 JPEG,
    // 13 PNG, 18 TIFF, -1 for the program's own GIF writer).
    void SaveImageFile(const uint8_t*, int w, int h, const std::string& path, ImageFileType type) override {
        int format = -1;
        switch (type) {
            case ImageFileType::Bmp: format = 0; break;
            case ImageFileType::Jpeg: format = 2; break;
            case ImageFileType::Png: format = 13; break;
            case ImageFileType::Tiff: format = 18; break;
            case ImageFileType::Gif: format = -1; break;
        }
        saves.push_back({path, format, w, h});
    }
    bool autoGenerate = true;
    bool AutoGenerate() override { return autoGenerate; }
};

// Installs a RecordingHost for the scope.
struct ScopedHost {
    RecordingHost host;
    ScopedHost() { SetHost(&host); }
    ~ScopedHost() { SetHost(nullptr); }
};

using testkit::InitTablesOnce;
using testkit::PlaneHash;

// The kit's canvas (every engine global at its start) under the name the
// older tests use.
inline void MakeStore(int w, int h, int buffers = 3) { testkit::UseCanvas(w, h, buffers); }
inline void FillPattern(uint8_t* plane, uint32_t seed) { testkit::FillSeeded(plane, seed); }

// Sets the number of threads passes are split over for the scope (1: the
// calling thread alone), with bands as small as one row so that small
// canvases are split too; the defaults are restored afterwards.
struct ScopedThreads {
    explicit ScopedThreads(int32_t threads) {
        SetParallelThreads(threads);
        SetParallelMinBandBytes(1);
    }
    ~ScopedThreads() {
        SetParallelThreads(0);
        SetParallelMinBandBytes(0);
    }
};
// Thread counts the comparisons run with: one, an odd count that splits
// passes unevenly, and every processor.
inline constexpr int32_t kThreadCounts[] = {1, 5, 0};
