// Reading a playlist of 1,000,000 lines, beside reading the same file line by line with the
// standard library.
//
//   build/bench/input_bench --benchmark_min_time=1
//
// The lines name 1,000 files that exist (each named 1,000 times), so every line costs the reader
// one successful file-system lookup, as in a real playlist.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/playlist_reader.h"
#include "core/specified_list.h"

namespace quillarno {
namespace {

constexpr int kLines = 1'000'000;
constexpr int kFiles = 1'000;

// A folder with the files and the playlist, removed at exit.
class Fixture {
 public:
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillarno-bench-XXXXXX");
    folder_ = ::mkdtemp(pattern.data());
    for (int i = 0; i < kFiles; ++i) {
      const auto album =
          folder_ / ("Artist " + std::to_string(i / 100)) / ("Album " + std::to_string(i / 10));
      std::filesystem::create_directories(album);
      std::ofstream(album /
                    (std::to_string(i % 10 + 1) + " Track Title " + std::to_string(i) + ".mp3"));
      files_.push_back(
          (album / (std::to_string(i % 10 + 1) + " Track Title " + std::to_string(i) + ".mp3"))
              .string());
    }
    std::ofstream out(playlist(), std::ios::binary);
    out << "#EXTM3U\r\n";
    for (int i = 0; i < kLines; ++i) {
      if (i % 1000 == 0) out << "#play%=" << (i / 1000) % 100 << "\r\n";
      // Half of the lines relative to the playlist's folder, half absolute.
      const std::string& file = files_[static_cast<std::size_t>(i) * 7919 % kFiles];
      out << (i % 2 == 0 ? file.substr(folder_.string().size() + 1) : file) << "\r\n";
    }
  }
  ~Fixture() { std::filesystem::remove_all(folder_); }
  std::string playlist() const { return (folder_ / "big.m3u").string(); }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> files_;
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

void BM_Baseline_GetlineIntoVector(benchmark::State& state) {
  const std::string file = TheFixture().playlist();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.ends_with('\r')) line.pop_back();
      lines.push_back(std::move(line));
    }
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_Baseline_GetlineIntoVector)->Unit(benchmark::kMillisecond);

void BM_Baseline_GetlineAndStat(benchmark::State& state) {
  const std::string file = TheFixture().playlist();
  const std::string folder = std::filesystem::path(file).parent_path().string() + "/";
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.ends_with('\r')) line.pop_back();
      struct stat st {};
      const std::string path = line.starts_with('/') ? line : folder + line;
      benchmark::DoNotOptimize(::stat(path.c_str(), &st));
      lines.push_back(std::move(line));
    }
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_Baseline_GetlineAndStat)->Unit(benchmark::kMillisecond);

void BM_ReadPlaylistLines(benchmark::State& state) {
  const std::string file = TheFixture().playlist();
  for (auto _ : state) {
    std::vector<std::string> lines;
    ReadPlaylistLines(file, lines);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_ReadPlaylistLines)->Unit(benchmark::kMillisecond);

// The whole read into the list: the 1,000 distinct files become entries (the duplicate guard
// refuses the rest), or all 1,000,000 lines do when it is off.
void BM_ReadPlaylistIntoList(benchmark::State& state) {
  const std::string file = TheFixture().playlist();
  for (auto _ : state) {
    Settings settings;
    settings.NoDuplication = state.range(0) != 0;
    SpecifiedList list(settings);
    ReadPlaylistIntoList(list, settings, file);
    benchmark::DoNotOptimize(list.EntryCount());
  }
}
BENCHMARK(BM_ReadPlaylistIntoList)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillarno

BENCHMARK_MAIN();
