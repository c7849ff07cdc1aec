// The window program's start: from the start of its process to the first paint of its window,
// the whole process timed from outside (loading the libraries, Qt's start, the settings, the
// window's construction, the first paint), on the offscreen platform and, when DISPLAY names one,
// on the X display (the program's own platform), alternated. The child does what the program's
// main does with no arguments, and reports the moment its window's first paint was flushed.
// Medians of RUNS runs (default 11); goal: under 150 ms.
//
//   build/bench/window_start_bench [RUNS]        (bench/window-start runs it under Xvfb)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/program_windows.h"

extern char** environ;

namespace quillarno {
namespace {

long long NowNs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Prints the moment the first paint of any widget has been flushed, then ends the program.
class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType()) {
      seen_ = true;
      // Runs once the paint that is under way has been drawn and flushed.
      QTimer::singleShot(0, [] {
        std::printf("%lld\n", NowNs());
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

// What the program's main does when it is given no files.
int Child(char* program) {
  int qtArgc = 1;
  char* qtArgv[] = {program, nullptr};
  QApplication app(qtArgc, qtArgv);
  FirstPaint firstPaint;
  app.installEventFilter(&firstPaint);
  ProgramWindows windows;
  windows.Main().show();
  windows.Main().OpenArguments({});
  QApplication::exec();
  return 1;
}

// The milliseconds from the child's start to its first paint; negative when it failed.
double Run(char* program, const char* platform) {
  std::string variable = std::string("QT_QPA_PLATFORM=") + platform;
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(*e);
  }
  env.push_back(variable.data());
  env.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char child[] = "--child";
  char* args[] = {program, child, nullptr};
  const long long start = NowNs();
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, args, env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[64];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
  return static_cast<double>(std::atoll(text.c_str()) - start) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace
}  // namespace quillarno

int main(int argc, char** argv) {
  using namespace quillarno;
  if (argc > 1 && std::string(argv[1]) == "--child") return Child(argv[0]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  std::vector<const char*> platforms = {"offscreen"};
  if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
    platforms.push_back("xcb");
  }
  std::vector<std::vector<double>> times(platforms.size());
  for (std::size_t p = 0; p < platforms.size(); ++p) Run(argv[0], platforms[p]);  // warm-up
  for (int r = 0; r < runs; ++r) {
    for (std::size_t p = 0; p < platforms.size(); ++p) {
      const double ms = Run(argv[0], platforms[p]);
      if (ms < 0) {
        std::fprintf(stderr, "the window did not start on %s\n", platforms[p]);
        return 1;
      }
      times[p].push_back(ms);
    }
  }
  for (std::size_t p = 0; p < platforms.size(); ++p) {
    std::printf("start to first paint (%s): median %.1f ms, min %.1f, max %.1f, %d runs\n",
                platforms[p], Median(times[p]), *std::min_element(times[p].begin(), times[p].end()),
                *std::max_element(times[p].begin(), times[p].end()), runs);
  }
  return 0;
}
