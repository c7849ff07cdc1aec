// The tag reader over files built to crash, hang or bloat it (tests/support/hostile_audio.h),
// beside the real files of the folders given: each file is read by a TrackInfoCache of one worker
// (the reader's own thread and stack) in a child process of its own, which gives its time, its
// peak memory (the rise of the child's high-water mark of resident memory) and how it ended.
// Prints each built file, the worst of the real files, a digest of the real files' TrackInfo (the
// same before and after a change of the reader means they are read the same), and the goal:
// every file within 50 ms and 32 MB.
//
//   build/bench/hostile_tags_bench [--real] [DIR|FILE...]   DIR defaults to tests/data/tags;
//                                                            --real: the real files only

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "input/tag_reader.h"
#include "support/hostile_audio.h"

namespace quillarno {
namespace {

namespace fs = std::filesystem;
using namespace quillarno::testing;

constexpr double kGoalMs = 50;
constexpr double kGoalMb = 32;

struct Result {
  double ms = 0;
  double mb = 0;
  std::string outcome;  // "read", "unreadable", "killed by signal N", "timed out"
  std::string info;     // the TrackInfo, for the digest
};

long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  }
  return 0;
}

// Reads `path` in a child process.
Result MeasureOnce(const std::string& path) {
  int channel[2];
  if (::pipe(channel) != 0) return {0, 0, "no pipe", ""};
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(120);
    const int refs = ::open("/proc/self/clear_refs", O_WRONLY);  // the high-water mark anew
    if (refs >= 0 && ::write(refs, "5", 1) < 0) ::_exit(3);
    const long base = StatusKb("VmRSS:");
    Workspace workspace;
    TrackInfoCache cache(1);
    const auto start = std::chrono::steady_clock::now();
    const TrackInfo info = cache.Read({path}, workspace).front();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double mb = static_cast<double>(StatusKb("VmHWM:") - base) / 1024;
    const TrackInfo unreadable = UnreadableTrackInfo(path);
    const std::string text = std::to_string(ms) + " " + std::to_string(mb) + " " +
                             (info == unreadable ? "unreadable" : "read") + " " + info.artist +
                             "\x1f" + info.title + "\x1f" + std::to_string(info.length);
    if (::write(channel[1], text.data(), text.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Result result;
  if (WIFSIGNALED(status)) {
    result.outcome = WTERMSIG(status) == SIGALRM
                         ? "timed out (120 s)"
                         : "killed by signal " + std::to_string(WTERMSIG(status));
    return result;
  }
  char outcome[32] = {};
  int used = 0;
  if (std::sscanf(text.c_str(), "%lf %lf %31s %n", &result.ms, &result.mb, outcome, &used) < 3) {
    result.outcome = "no answer";
    return result;
  }
  result.outcome = outcome;
  result.info = text.substr(static_cast<std::size_t>(used));
  return result;
}

// The fastest of three reads (the others share the machine) and the largest peak.
Result Measure(const std::string& path) {
  Result best = MeasureOnce(path);
  for (int run = 1; run < 3; ++run) {
    const Result r = MeasureOnce(path);
    if (r.outcome != best.outcome)
      return r.outcome == "read" || r.outcome == "unreadable" ? best : r;
    best.ms = std::min(best.ms, r.ms);
    best.mb = std::max(best.mb, r.mb);
  }
  return best;
}

bool WithinGoal(const Result& r) {
  return r.ms <= kGoalMs && r.mb <= kGoalMb && (r.outcome == "read" || r.outcome == "unreadable");
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> MusicFiles(const std::vector<std::string>& dirs) {
  std::vector<std::string> files;
  for (const std::string& dir : dirs) {
    if (!fs::is_directory(dir)) {
      files.push_back(dir);
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

int Main(int argc, char** argv) {
  std::vector<std::string> dirs(argv + 1, argv + argc);
  const bool realOnly = !dirs.empty() && dirs.front() == "--real";
  if (realOnly) dirs.erase(dirs.begin());
  if (dirs.empty()) dirs.push_back(QUILLARNO_TEST_DATA "/tags");

  const fs::path dir =
      fs::temp_directory_path() / ("quillarno-hostile-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Built {
    const char* name;
    const char* shape;
    std::function<void(const fs::path&)> make;
  };
  const std::string audio = [] {
    std::ifstream in(QUILLARNO_TEST_DATA "/tags/untagged.mp3", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const auto sparse = [](std::int64_t size) {
    return [size](const fs::path& path) {
      WriteFile(path, "");
      fs::resize_file(path, static_cast<std::uintmax_t>(size));
    };
  };
  const std::vector<Built> built = {
      {"deep.m4a", "MP4 atoms nested 70,000 deep (0.56 MB)",
       [](const fs::path& p) { WriteFile(p, DeepMp4(70000)); }},
      {"flat.m4a", "1,000,000 empty MP4 atoms (8 MB)",
       [](const fs::path& p) { WriteFile(p, FlatMp4(8 << 20)); }},
      {"sparse.mp3", "sparse, 200 MB of zeros", sparse(200 << 20)},
      {"sparse-1t.mp3", "sparse, 1 TiB of zeros", sparse(std::int64_t{1} << 40)},
      {"sync.mp3", "MPEG frame headers every 4 bytes (4 MB)",
       [](const fs::path& p) { WriteFile(p, FrameSyncMp3(4 << 20)); }},
      {"chunks.wav", "1,000,000 empty RIFF chunks (8 MB)",
       [](const fs::path& p) { WriteFile(p, EmptyChunksWav(8 << 20)); }},
      {"chapters.mp3", "ID3v2 chapters nested 26,000 deep (0.7 MB)",
       [&](const fs::path& p) { WriteFile(p, Id3v24(NestedChapters(26000), audio)); }},
      {"inflate.mp3", "ID3v2 picture inflating to 512 MB (0.5 MB)",
       [&](const fs::path& p) { WriteFile(p, Id3v24(CompressedPicture(512 << 20), audio)); }},
      {"attributes.wma", "ASF count of 65,535 attributes (0.1 KB)",
       [](const fs::path& p) { WriteFile(p, AsfWithAttributeCount(65535)); }},
      {"title.mp3", "ID3v2 title of 15 MB",
       [&](const fs::path& p) {
         WriteFile(p, Id3v24(Id3v24Frame("TIT2", "\x03" + std::string(15 << 20, 'a')), audio));
       }},
  };

  bool met = true;
  std::printf("%-14s %-44s %10s %9s  %s\n", "file", "built as", "time", "peak", "outcome");
  for (const Built& b : built) {
    if (realOnly) break;
    const fs::path path = dir / b.name;
    try {
      b.make(path);
    } catch (const std::exception& e) {
      std::printf("%-14s %-44s  not made: %s\n", b.name, b.shape, e.what());
      continue;
    }
    const Result r = Measure(path.string());
    met = met && WithinGoal(r);
    std::printf("%-14s %-44s %7.1f ms %6.1f MB  %s\n", b.name, b.shape, r.ms, r.mb,
                r.outcome.c_str());
    fs::remove(path);
  }
  fs::remove_all(dir);

  const std::vector<std::string> files = MusicFiles(dirs);
  Result worstTime, worstPeak;
  std::string worstTimeFile, worstPeakFile;
  std::size_t unreadable = 0;
  std::uint64_t digest = 1469598103934665603u;  // FNV-1a over path and TrackInfo
  for (const std::string& file : files) {
    const Result r = Measure(file);
    met = met && WithinGoal(r);
    if (r.outcome != "read") ++unreadable;
    if (r.ms >= worstTime.ms) worstTime = r, worstTimeFile = file;
    if (r.mb >= worstPeak.mb) worstPeak = r, worstPeakFile = file;
    for (const char c : file + '\n' + r.outcome + ' ' + r.info + '\n') {
      digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
  }
  std::printf("%zu real files (%zu unreadable); TrackInfo digest %016llx\n", files.size(),
              unreadable, static_cast<unsigned long long>(digest));
  if (!files.empty()) {
    std::printf("  slowest   %7.1f ms %6.1f MB  %s\n", worstTime.ms, worstTime.mb,
                worstTimeFile.c_str());
    std::printf("  largest   %7.1f ms %6.1f MB  %s\n", worstPeak.ms, worstPeak.mb,
                worstPeakFile.c_str());
  }
  std::printf("goal: every file within %.0f ms and %.0f MB, none crashing: %s\n", kGoalMs, kGoalMb,
              met ? "met" : "MISSED");
  return 0;
}

}  // namespace
}  // namespace quillarno

int main(int argc, char** argv) { return quillarno::Main(argc, argv); }
