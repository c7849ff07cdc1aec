// The tags of a library of real tagged files (bench/make-tagged-library) read by TrackInfoCache,
// beside TagLib's own single-threaded loop over the same files doing the same (FileRef, artist,
// title, length):
//   cold  the files evicted from the page cache before each run (posix_fadvise DONTNEED);
//   warm  the files in the page cache, a fresh TrackInfoCache each run;
//   known a second Read on a cache that read them all before (what a second output costs).
// Prints the median of RUNS runs of each and the ratios against the goal.
//
//   build/bench/tags_bench [DIR] [RUNS]     DIR defaults to /tmp/quillarno-tagged-10000

#include <fcntl.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "input/tag_reader.h"

namespace quillarno {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> MusicFiles(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".mp3" || ext == ".flac")) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Drops the files' pages from the page cache, so that the next read goes to the disk.
void Evict(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The baseline: what a program does with TagLib alone, one file after another.
std::size_t TagLibLoop(const std::vector<std::string>& files) {
  std::size_t bytes = 0;
  for (const std::string& file : files) {
    const TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Fast);
    if (ref.isNull()) continue;
    bytes += ref.tag()->artist().to8Bit(true).size() + ref.tag()->title().to8Bit(true).size();
    bytes += static_cast<std::size_t>(ref.audioProperties()->lengthInSeconds());
  }
  return bytes;
}

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median time of `runs` runs of `run`, each after `prepare`.
double Median(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(Seconds(run));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp/quillarno-tagged-10000";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!fs::is_directory(dir)) {
    std::fprintf(stderr, "no library in %s: make one with bench/make-tagged-library %s\n",
                 dir.c_str(), dir.c_str());
    return 1;
  }
  const std::vector<std::string> files = MusicFiles(dir);
  std::printf("%zu tagged files in %s, %u cores, median of %d runs\n", files.size(), dir.c_str(),
              std::thread::hardware_concurrency(), runs);

  Workspace workspace;  // no window: no status, no events
  std::size_t sink = 0;
  const auto nothing = [] {};
  const auto evict = [&] { Evict(files); };
  const auto loop = [&] { sink += TagLibLoop(files); };
  const auto fresh = [&](unsigned threads) {
    return [&, threads] {
      TrackInfoCache cache(threads);
      sink += cache.Read(files, workspace).size();
    };
  };

  const double loopCold = Median(runs, evict, loop);
  loop();
  const double loopWarm = Median(runs, nothing, loop);
  std::printf("  TagLib loop, 1 thread                cold %7.3f s           warm %7.3f s\n",
              loopCold, loopWarm);

  for (const unsigned threads : {1u, 2u, 4u, 8u, 0u}) {
    const double cold = Median(runs, evict, fresh(threads));
    fresh(threads)();
    const double warm = Median(runs, nothing, fresh(threads));
    const unsigned used = threads == 0 ? TrackInfoCache().threads() : threads;
    const std::string label = std::to_string(used) + (used == 1 ? " thread" : " threads") +
                              (threads == 0 ? " (default)" : "");
    std::printf("  TrackInfoCache, %-20s cold %7.3f s (%.2fx)   warm %7.3f s (%.2fx)\n",
                label.c_str(), cold, cold / loopCold, warm, warm / loopWarm);
  }
  TrackInfoCache cache;
  cache.Read(files, workspace);
  const double known = Median(runs, nothing, [&] { sink += cache.Read(files, workspace).size(); });
  std::printf("  TrackInfoCache, files known                                    %7.3f s (%.3fx)\n",
              known, known / loopWarm);
  std::printf("goal: warm, default threads, at most 0.35x the warm loop\n");
  return sink == 0 ? 1 : 0;
}

}  // namespace
}  // namespace quillarno

int main(int argc, char** argv) { return quillarno::Main(argc, argv); }
