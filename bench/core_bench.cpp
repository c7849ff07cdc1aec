// The specified list and the output list on large inputs, each beside a baseline of the standard
// library doing the nearest plain job on the same data.
//
//   build/bench/core_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/output_list.h"
#include "core/random.h"
#include "core/specified_list.h"

namespace quillarno {
namespace {

constexpr int kPaths = 1'000'000;

// Paths shaped like a music library: /home/user/Music/Artist N/Album M/NN Title K.mp3.
std::vector<std::string> MakePaths(bool japanese) {
  std::vector<std::string> paths;
  paths.reserve(kPaths);
  const std::string artist = japanese ? "アーティスト" : "Artist";
  const std::string title = japanese ? "曲名ﾀｲﾄﾙ" : "Track Title";
  for (int i = 0; i < kPaths; ++i) {
    paths.push_back("/home/user/Music/" + artist + " " + std::to_string(i / 200) + "/Album " +
                    std::to_string(i / 12) + "/" + std::to_string(i % 12 + 1) + " " + title +
                    " " + std::to_string(i) + ".mp3");
  }
  std::shuffle(paths.begin(), paths.end(), std::mt19937(1));
  return paths;
}

const std::vector<std::string>& Paths(bool japanese) {
  static const std::vector<std::string> ascii = MakePaths(false);
  static const std::vector<std::string> kana = MakePaths(true);
  return japanese ? kana : ascii;
}

void BM_AddEntry_NoDuplication(benchmark::State& state) {
  const auto& paths = Paths(state.range(0) != 0);
  for (auto _ : state) {
    Settings settings;
    settings.NoDuplication = true;
    SpecifiedList list(settings);
    for (const auto& path : paths) list.AddEntry(path);
    benchmark::DoNotOptimize(list.EntryCount());
  }
  state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_AddEntry_NoDuplication)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMillisecond);

void BM_Baseline_UnorderedSetInsert(benchmark::State& state) {
  const auto& paths = Paths(state.range(0) != 0);
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    for (const auto& path : paths) set.insert(path);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_Baseline_UnorderedSetInsert)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMillisecond);

void BM_BuildOutputList_Shuffle(benchmark::State& state) {
  Workspace workspace;
  workspace.settings.Shuffle = omShuffle;
  for (const auto& path : Paths(false)) workspace.list.AddEntry(path);
  workspace.OutputCount = 32767;
  SeedRandom(1);
  for (auto _ : state) {
    OutputList out = BuildOutputList(workspace);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BuildOutputList_Shuffle)->Unit(benchmark::kMillisecond);

// The permutation alone, without the visits that turn entries into lines.
void BM_ShuffleVisitOrder(benchmark::State& state) {
  SeedRandom(1);
  for (auto _ : state) {
    std::vector<int> order(kPaths, 0);
    ShuffleVisitOrder(order);
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_ShuffleVisitOrder)->Unit(benchmark::kMillisecond);

void BM_Baseline_StdShuffle(benchmark::State& state) {
  std::mt19937_64 generator(1);
  for (auto _ : state) {
    std::vector<int> order(kPaths);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), generator);
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_Baseline_StdShuffle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillarno

BENCHMARK_MAIN();
