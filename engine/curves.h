// Geometry of the curve generators that tests check on its own: the branch
// table of one tree.
#pragma once

#include <cstdint>

struct TreeBranch {
    int32_t x1, y1, x2, y2;
    int32_t angle;  // degrees
};
constexpr int kMaxTreeBranches = 2048;  // 10 levels: 2^11 - 1 branches

// Fills out[] with the trunk from (x, y) of length `size` at `angle` degrees
// and its forks for `levels` levels (at most 10), each level's length the
// previous one divided by `divisor` (at least 1) and truncated. Returns the
// number of branches.
int GrowTree(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t levels, float divisor,
             TreeBranch* out);
