#include "core/random.h"

#include <chrono>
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
  if (n < 1) throw RangeError(Message(MessageKind::kRandomRange, {n}));
  // Lemire's multiply-and-shift with rejection: every value equally likely, rarely a division.
  // The engine's output is fixed by the standard, so a seed gives the same draws everywhere.
  __extension__ using Wide = unsigned __int128;
  const auto range = static_cast<std::uint64_t>(n);
  Wide product = Wide{Generator()()} * range;
  if (static_cast<std::uint64_t>(product) < range) {
    const std::uint64_t threshold = (0 - range) % range;
    while (static_cast<std::uint64_t>(product) < threshold) product = Wide{Generator()()} * range;
  }
  return static_cast<int>(product >> 64);
}

void SeedRandom(std::uint64_t seed) { Generator().seed(seed); }

void SeedRandomFromClock() { SeedRandom(ClockSeed()); }

}  // namespace quillarno
