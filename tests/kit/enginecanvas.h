// The engine tests' canvas: a fresh store with every engine global at its
// start, a picture filled from a seed, and the checksums that pin pictures.
//
//   UseCanvas(w, h)                      ResetEngineState, then a black store
//   FillSeeded(plane, seed)              reproducible bytes, byte 3 included
//   Checksum(plane), PlaneHash(plane)    FNV-1a over the canvas bytes, 32 / 64 bits
//
// Records of a kind set through its record struct: kindrecord.h.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "checksum.h"
#include "composite.h"
#include "imagestore.h"
#include "render.h"

namespace testkit {

// The blend tables, start-up constants, built once per test program.
inline void InitTablesOnce() {
    static const bool built = (InitBlendTables(), true);
    (void)built;
}

// A black w x h canvas with `buffers` black buffers and every engine global
// as a program that has just started finds it (ResetEngineState): nothing a
// test before left behind reaches this one.
inline void UseCanvas(int w, int h, int buffers = 3) {
    InitTablesOnce();
    ResetEngineState();
    g_bufferCount = buffers;
    ASSERT_FALSE(AllocImageStore(w, h));
}

// Fills `bytes` bytes of a plane (0: its width x height pixels, byte 3
// included) from a linear congruential sequence started at seed.
inline void FillSeeded(uint8_t* plane, uint32_t seed, size_t bytes = 0) {
    if (bytes == 0) bytes = static_cast<size_t>(g_imageBytes);
    for (size_t i = 0; i < bytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        plane[i] = static_cast<uint8_t>(seed >> 24);
    }
}

// FNV-1a over the width x height x 4 bytes of a plane.
inline uint32_t Checksum(const uint8_t* plane) { return Fnv1a32(plane, static_cast<size_t>(g_imageBytes)); }
inline uint64_t PlaneHash(const uint8_t* plane) { return Fnv1a64(plane, static_cast<size_t>(g_imageBytes)); }

}  // namespace testkit
