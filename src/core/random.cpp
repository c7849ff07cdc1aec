#include "core/random.h"

#include <chrono>
#include <limits>
#include <random>

#include "util/errors.h"

namespace quillarno {
namespace {

std::uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(tick) << 1);
}

std::mt19937_64& Generator() {
  static std::mt19937_64 generator{ClockSeed()};
  return generator;
}

}  // namespace

int Random(int n) {
  if (n < 1) throw RangeError("Random needs a range of at least 1, not " + std::to_string(n));
  // Rejection sampling keeps every value equally likely; the engine's output is the same on
  // every platform, so a seed gives the same draws everywhere.
  const auto range = static_cast<std::uint64_t>(n);
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t limit = kMax - (kMax % range + 1) % range;
  std::uint64_t x;
  do {
    x = Generator()();
  } while (x > limit);
  return static_cast<int>(x % range);
}

void SeedRandom(std::uint64_t seed) { Generator().seed(seed); }

void SeedRandomFromClock() { SeedRandom(ClockSeed()); }

}  // namespace quillarno
