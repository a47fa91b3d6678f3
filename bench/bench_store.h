// The benchmarks share one image store. Each file names itself as owner;
// the store is rebuilt (and the function returns true, so the caller fills
// its picture) whenever the side, the buffer count or the owner changes, so
// no benchmark measures a canvas another one left behind.
#pragma once

#include <string>

#include "composite.h"
#include "imagestore.h"

inline bool PrepareStore(int side, int buffers, const char* owner) {
    static bool tables = false;
    static int currentSide = 0, currentBuffers = -1;
    static std::string currentOwner;
    if (!tables) {
        InitBlendTables();
        tables = true;
    }
    if (side == currentSide && buffers == currentBuffers && currentOwner == owner) return false;
    g_bufferCount = buffers;
    AllocImageStore(side, side);
    currentSide = side;
    currentBuffers = buffers;
    currentOwner = owner;
    return true;
}
