// The artist spread of a 1,000,000-entry list beside the shuffle that drew it, for three kinds of
// library; each spread also counts the neighbours by one artist it leaves ("pairs") beside the
// fewest there can be ("fewest").
//
//   build/bench/spread_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/artist_spread.h"
#include "core/output_list.h"
#include "core/random.h"

namespace quillarno {
namespace {

constexpr int kEntries = 1'000'000;

enum Library {
  kTenEqual,      // 10 artists with 100,000 entries each
  kManyArtists,   // 10,000 artists, a few with many entries and most with few (Zipf)
  kOneWithSixty,  // one artist with 60 % of the entries, 9 others with the rest
};

// The artist of each entry of the specified list, artist after artist as a folder gives them.
std::vector<std::uint32_t> ArtistsOfEntries(Library library) {
  std::vector<std::uint32_t> artists;
  artists.reserve(kEntries);
  const auto add = [&](std::uint32_t artist, std::size_t n) {
    artists.insert(artists.end(), n, artist);
  };
  switch (library) {
    case kTenEqual:
      for (std::uint32_t a = 0; a < 10; ++a) add(a, kEntries / 10);
      break;
    case kManyArtists: {
      double total = 0;
      for (int a = 1; a <= 10'000; ++a) total += 1.0 / a;
      for (std::uint32_t a = 0; a < 10'000 && artists.size() < kEntries; ++a) {
        add(a, std::max<std::size_t>(1, std::lround(kEntries / total / (a + 1))));
      }
      artists.resize(kEntries, 9'999);
      break;
    }
    case kOneWithSixty:
      add(0, kEntries * 6 / 10);
      for (std::uint32_t a = 1; a < 10; ++a) add(a, (kEntries - artists.size()) / (10 - a));
      break;
  }
  return artists;
}

// The output list as the shuffle draws it: a permutation of the entries.
std::vector<int> Drawn() {
  std::vector<int> order(kEntries, 0);
  ShuffleVisitOrder(order);
  return order;
}

void BM_Draw_ShuffleVisitOrder(benchmark::State& state) {
  SeedRandom(1);
  for (auto _ : state) {
    std::vector<int> order = Drawn();
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_Draw_ShuffleVisitOrder)->Unit(benchmark::kMillisecond);

void BM_SpreadOrder(benchmark::State& state) {
  const auto library = static_cast<Library>(state.range(0));
  const std::vector<std::uint32_t> artistOf = ArtistsOfEntries(library);
  SeedRandom(1);
  const std::vector<int> drawn = Drawn();
  std::vector<std::uint32_t> groups(kEntries);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i] = artistOf[static_cast<std::size_t>(drawn[i])];
  }
  std::vector<std::uint32_t> order;
  for (auto _ : state) {
    order = SpreadOrder(groups);
    benchmark::DoNotOptimize(order.data());
  }
  std::vector<std::uint32_t> spread(kEntries);
  for (std::size_t j = 0; j < order.size(); ++j) spread[j] = groups[order[j]];
  state.counters["pairs"] = static_cast<double>(SameGroupNeighbours(spread));
  state.counters["fewest"] = static_cast<double>(FewestSameGroupNeighbours(spread));
  state.counters["drawnPairs"] = static_cast<double>(SameGroupNeighbours(groups));
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SpreadOrder)
    ->Arg(kTenEqual)
    ->Arg(kManyArtists)
    ->Arg(kOneWithSixty)
    ->ArgName("library")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillarno

BENCHMARK_MAIN();
