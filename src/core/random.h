#pragma once
// The one pseudo-random generator of the process, from which only the output list generation
// draws. It is seeded from the clock unless a seed is given (tests, --seed).

#include <cstdint>

namespace quillarno {

// A uniform integer from 0 to n - 1; n must be at least 1 (RangeError otherwise).
int Random(int n);

// Starts the generator's sequence anew from `seed`.
void SeedRandom(std::uint64_t seed);

// Seeds the generator from the clock; done at start-up, and on first use if nobody seeded it.
void SeedRandomFromClock();

}  // namespace quillarno
