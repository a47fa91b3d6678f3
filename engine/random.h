// The two random generators of a style. Generator 1 is the subtractive
// generator used by every new style; any other id selects the linear
// congruential generator of older files. Both keep their state for the whole
// run; effects reseed with their variant word and never restore it.
#pragma once

#include <cstdint>

struct SubtractiveState {
    int32_t seed = 0;         // negative: re-initialise on the next draw
    int32_t table[56] = {};   // indices 1 to 55 are used
    int32_t a = 0;
    int32_t b = 0;
    bool initialised = false;
};

extern int32_t g_randomGenerator;
extern uint32_t g_lcgState;
extern SubtractiveState g_subtractiveState;

void SetRandomSeed(int32_t n);
// A value in 0 .. n - 1 of the selected generator; 0 when n is 0 (the draw
// still advances the state).
int32_t Random(int32_t n);
double SubtractiveRandom();
// The state of `count` draws of SubtractiveRandom, without making them one by one.
void SkipSubtractiveDraws(uint64_t count);

// Restores both generators to their start-of-program state (tests).
void ResetRandomGenerators();
