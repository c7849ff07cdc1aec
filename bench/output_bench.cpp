// Writing an output divided into 32,767 files of one entry each, beside writing the same files
// with no flush at all, and beside flushing each file on its own as the writer once did; and
// quillarno-cli's output of 1,000,000 entries, more than the window's count can be, as one file and
// divided.
//
//   build/bench/output_bench --benchmark_min_time=1   (the files go to $TMPDIR)
//
// Every write is to a folder of its own: fresh (the files are new), or holding the files of the
// previous run (each is replaced and its backup made).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/output_writer.h"
#include "core/workspace.h"
#include "util/safe_write.h"

namespace quillarno {
namespace {

constexpr int kFiles = 32767;

std::filesystem::path NewFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillarno-output-XXXXXX");
  return ::mkdtemp(pattern.data());
}

// A workspace whose output command writes kFiles files of one entry each into `folder`.
void Prepare(Workspace& ws, const std::filesystem::path& folder) {
  ws.settings.NoDuplication = false;
  for (int i = 0; i < kFiles; ++i) {
    ws.list.AddEntry("/home/user/Music/Artist " + std::to_string(i / 100) + "/Album " +
                     std::to_string(i / 10) + "/" + std::to_string(i % 10 + 1) + " Title.mp3");
  }
  ws.settings.Shuffle = omInOrder;
  ws.settings.Path = psAbsolute;
  ws.settings.DividePlaylist = true;
  ws.settings.FixListCount = true;
  ws.settings.DivideCount = 1;
  ws.settings.FigureCount = 5;
  ws.OutputCount = kFiles;
  ws.OutputFileName = (folder / "mix.m3u").string();
}

void BM_WriteOutput_Divided(benchmark::State& state) {
  const bool replace = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto folder = NewFolder();
    Workspace ws;
    Prepare(ws, folder);
    if (replace) MakeM3uOutput(ws);
    state.ResumeTiming();
    benchmark::DoNotOptimize(MakeM3uOutput(ws).files.size());
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteOutput_Divided)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("replacing")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The output command of quillarno-cli on 1,000,000 entries in order, with full paths: one file
// (`range(0)` 0), or divided into files of `range(0)` entries (40,000 is beyond the window's
// range). The time is the whole command: the list drawn, its lines checked and written.
void BM_WriteOutput_Million(benchmark::State& state) {
  constexpr int kEntries = 1'000'000;
  Workspace ws;
  ws.ranges = RangeOwner::kCommandLine;
  ws.settings.NoDuplication = false;
  for (int i = 0; i < kEntries; ++i) {
    ws.list.AddEntry("/home/user/Music/Artist " + std::to_string(i / 1000) + "/Album " +
                     std::to_string(i / 10) + "/" + std::to_string(i % 10 + 1) + " Title.mp3");
  }
  ws.settings.Shuffle = omInOrder;
  ws.settings.Path = psAbsolute;
  ws.settings.DividePlaylist = state.range(0) != 0;
  ws.settings.FixListCount = true;
  ws.settings.DivideCount = state.range(0) != 0 ? static_cast<int>(state.range(0)) : 100;
  ws.settings.FigureCount = 4;
  ws.OutputCount = kEntries;
  for (auto _ : state) {
    state.PauseTiming();
    const auto folder = NewFolder();
    ws.OutputFileName = (folder / "mix.m3u").string();
    state.ResumeTiming();
    benchmark::DoNotOptimize(MakeM3uOutput(ws).entries);
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_WriteOutput_Million)
    ->Arg(0)
    ->Arg(40000)
    ->Arg(1000)
    ->ArgName("entries_per_file")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same files and texts written with open, write and close; when replacing, each file is
// first renamed to its backup, as the writer once did.
void WritePlainly(benchmark::State& state, bool flushEach) {
  const bool replace = state.range(0) != 0;
  Workspace ws;
  Prepare(ws, "/");
  const OutputList lines = BuildOutputList(ws);
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    texts.push_back(FileText(std::vector{CommentLine(ws.settings), line}));
  }
  const auto writeAll = [&](const std::filesystem::path& folder) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = DividedFileName((folder / "mix.m3u").string(), i + 1, 5);
      if (replace) ::rename(name.c_str(), BackupName(name).c_str());
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      benchmark::DoNotOptimize(::write(fd, texts[i].data(), texts[i].size()));
      if (flushEach) ::fsync(fd);
      ::close(fd);
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    const auto folder = NewFolder();
    if (replace) writeAll(folder);
    state.ResumeTiming();
    writeAll(folder);
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

void BM_Baseline_WriteNoFlush(benchmark::State& state) { WritePlainly(state, false); }
BENCHMARK(BM_Baseline_WriteNoFlush)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("replacing")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Baseline_FsyncEachFile(benchmark::State& state) { WritePlainly(state, true); }
BENCHMARK(BM_Baseline_FsyncEachFile)
    ->Arg(0)
    ->ArgName("replacing")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quillarno

BENCHMARK_MAIN();
