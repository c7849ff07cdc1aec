// Peak memory of reading a large playlist into the list, beside the file's size and beside the
// list holding the same entries made in memory (what the entries themselves cost).
//
//   build/bench/playlist_memory [LINES]   (default 10,000,000; the playlists go to $TMPDIR)
//
// Each measurement runs in a child process of its own, whose peak resident set the parent reads.
// Two playlists of full paths of files that do not exist: in one every line is distinct and
// becomes an entry; in the other the lines name 1,000 paths over and over, so that the duplicate
// guard refuses all but 1,000 and the read costs almost nothing but itself.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/playlist_reader.h"
#include "core/workspace.h"
#include "util/filedir.h"

namespace quillarno {
namespace {

std::string Line(long i) {
  return "/home/user/Music/Artist " + std::to_string(i / 1000) + "/Album " +
         std::to_string(i / 12) + "/" + std::to_string(i % 12 + 1) + " Title " + std::to_string(i) +
         ".mp3";
}

struct Peak {
  double megabytes;
  double seconds;
};

// Runs `job` in a child process; its peak resident set and its wall time.
Peak Measure(const std::function<void()>& job) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    job();
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measurement failed (status %d)\n", status);
    std::exit(1);
  }
  return {static_cast<double>(usage.ru_maxrss) / 1024.0, seconds};
}

// Writes the playlist of `lines` lines, line i naming Line(name(i)); returns its size in MB.
double MakePlaylist(const std::string& file, long lines, const std::function<long(long)>& name) {
  {
    std::ofstream out(file, std::ios::binary);
    for (long i = 0; i < lines; ++i) out << Line(name(i)) << "\r\n";
  }
  return static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}

void Report(const char* label, const Peak& peak) {
  std::printf("  %-44s %8.0f %8.2f\n", label, peak.megabytes, peak.seconds);
}

// Reads the playlist, and the same entries made in memory, and reports both.
void Compare(const char* title, const std::string& file, double fileMegabytes, long lines,
             const std::function<long(long)>& name, std::size_t entries) {
  const Peak made = Measure([&] {
    Workspace ws;
    for (long i = 0; i < lines; ++i) ws.list.AddEntry(Line(name(i)), "100");
  });
  const Peak read = Measure([&] {
    Workspace ws;
    ReadPlaylistIntoList(ws.list, ws.settings, file);
    if (ws.list.EntryCount() != entries) std::_Exit(2);
  });
  std::printf("%s: %ld lines, %.0f MB, %zu entries\n", title, lines, fileMegabytes, entries);
  std::printf("  %-44s %8s %8s\n", "peak resident set of", "MB", "s");
  Report("the list's own entries, made in memory", made);
  Report("ReadPlaylistIntoList", read);
  std::printf("  read beyond the entries: %.0f MB = %.2f x the file's bytes (goal: under 3)\n",
              read.megabytes - made.megabytes, (read.megabytes - made.megabytes) / fileMegabytes);
}

}  // namespace
}  // namespace quillarno

int main(int argc, char** argv) {
  using namespace quillarno;
  const long lines = argc > 1 ? std::atol(argv[1]) : 10'000'000;
  std::string pattern = (std::filesystem::temp_directory_path() / "quillarno-memory-XXXXXX");
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  const std::string playlist = (folder / "big.m3u").string();

  const auto distinct = [](long i) { return i; };
  double megabytes = MakePlaylist(playlist, lines, distinct);
  const Peak bytes = Measure([&] { (void)ReadWholeFile(playlist); });
  std::printf("  %-44s %8s %8s\n", "peak resident set of", "MB", "s");
  Report("an idle child", Measure([] {}));
  Report("reading the file's bytes", bytes);
  Compare("distinct lines", playlist, megabytes, lines, distinct, static_cast<std::size_t>(lines));

  const auto repeated = [](long i) { return i % 1000 * 7919; };
  megabytes = MakePlaylist(playlist, lines, repeated);
  Compare("1,000 paths repeated", playlist, megabytes, lines, repeated, 1000);
  std::filesystem::remove_all(folder);
  return 0;
}
