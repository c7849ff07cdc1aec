// The specified list, the output list and the settings file on large inputs, each beside a baseline
// of the standard library doing the nearest plain job on the same data.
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
#include "core/settings_file.h"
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
                    std::to_string(i / 12) + "/" + std::to_string(i % 12 + 1) + " " + title + " " +
                    std::to_string(i) + ".mp3");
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
BENCHMARK(BM_AddEntry_NoDuplication)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("japanese")
    ->Unit(benchmark::kMillisecond);

void BM_Baseline_UnorderedSetInsert(benchmark::State& state) {
  const auto& paths = Paths(state.range(0) != 0);
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    for (const auto& path : paths) set.insert(path);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_Baseline_UnorderedSetInsert)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("japanese")
    ->Unit(benchmark::kMillisecond);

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

// A settings file near the size bound: the known sections at its end, after a million lines
// of other sections and keys (the worst case for key lookups, which scan the lines).
const std::string& LargeSettingsText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 1'000'000; ++i) {
      if (i % 1000 == 0) t += "[Section" + std::to_string(i) + "]\r\n";
      t += "Key" + std::to_string(i) + "=some value of forty bytes or so\r\n";
    }
    t += "[Program]\r\nShuffle=2\r\n[OutputOption]\r\nDivideCount=7\r\n";
    return t;
  }();
  return text;
}

void BM_LoadSettings_LargeFile(benchmark::State& state) {
  for (auto _ : state) {
    const Settings s = LoadSettings(IniFile(LargeSettingsText()), WindowBounds{});
    benchmark::DoNotOptimize(s.DivideCount);
  }
  state.SetBytesProcessed(state.iterations() * LargeSettingsText().size());
}
BENCHMARK(BM_LoadSettings_LargeFile)->Unit(benchmark::kMillisecond);

void BM_SaveSettings_LargeFile(benchmark::State& state) {
  for (auto _ : state) {
    IniFile ini(LargeSettingsText());
    ini.Write("Program", "Shuffle", "1");
    ini.Write("SearchOption", "Extmp3", "0");  // a new section at the end
    benchmark::DoNotOptimize(ini.Text().size());
  }
}
BENCHMARK(BM_SaveSettings_LargeFile)->Unit(benchmark::kMillisecond);

// The least any reader must do: find every line end.
void BM_Baseline_SplitLines(benchmark::State& state) {
  for (auto _ : state) {
    const std::string_view text = LargeSettingsText();
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string_view::npos ? text.size() : end + 1;
    }
    benchmark::DoNotOptimize(lines.size());
  }
}
BENCHMARK(BM_Baseline_SplitLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillarno

BENCHMARK_MAIN();
