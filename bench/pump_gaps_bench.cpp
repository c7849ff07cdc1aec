// How the window answers during its long commands, on the offscreen platform:
//   - a drop of a library of 1,000,000 files on the input box: the longest time without painting
//     in each phase of the search (the walk, the listing, the sort, the adding of the entries),
//     a repaint being asked for every millisecond;
//   - the time from Escape to the stopped search in each phase, and whether it stopped there,
//     having added nothing;
//   - the same for "m3u出力(&M)" with "曲情報を出力する" on (32767 entries of a second library):
//     while it draws the entries, while it reads their tags, and while it makes, writes and
//     checks the lines (where a stop is no longer taken: the output is written).
// Escape is pressed from another thread at a moment of the phase, as a user presses it while the
// window works; the time runs from that moment to the command's end.
//
//   build/bench/pump_gaps_bench [DIR] [TAGDIR] [RUNS]
//     DIR defaults to /tmp/quillarno-library-1m (bench/make-library DIR 1000000), TAGDIR to
//     /tmp/quillarno-library (bench/make-library DIR), RUNS (per phase) to 3.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "filedrop/exception_handler.h"

namespace quillarno {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class NoDialogs : public UserDialogs {
 public:
  void ShowError(QWidget*, const std::string&) override {}
  void ShowMessage(QWidget*, const std::string&) override {}

 protected:
  std::vector<std::string> AskFiles(QWidget*, const FileDialogState&) override { return {}; }
};

// What the window shows, looked at every millisecond from a timer (which fires whenever the
// window lets events run): the status text's kind and the entries; and every paint of the status
// label, for which the timer asks each time.
class Watcher : public QObject {
 public:
  struct Sample {
    Clock::time_point at;
    int kind;  // 0 other, 1 the walk (" 検索中"), 2 the listing (" ﾌｧｲﾙ検索中"), 3 reading tags
    std::size_t entries;
    bool changed;  // the status text is not the one of the sample before
  };

  Watcher(TFMain& window) : window_(window) {
    label_ = window.findChild<QLabel*>("StatusText");
    label_->installEventFilter(this);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      const QString text = label_->text();
      const int kind = text.endsWith(" ﾌｧｲﾙ検索中")            ? 2
                       : text.endsWith(" 検索中")              ? 1
                       : text.startsWith("曲情報を読み込み中") ? 3
                                                               : 0;
      samples.push_back({Clock::now(), kind, window_.workspace().list.EntryCount(), text != last_});
      last_ = text;
      label_->update();
    });
  }
  void Start() {
    samples.clear();
    paints.clear();
    last_ = label_->text();
    timer_.start();
  }
  void Stop() { timer_.stop(); }

  std::vector<Sample> samples;
  std::vector<Clock::time_point> paints;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) paints.push_back(Clock::now());
    return false;
  }

 private:
  TFMain& window_;
  QLabel* label_;
  QTimer timer_;
  QString last_;
};

// A command's run: its start, its end, and where its phases began (from the samples).
struct Run {
  Clock::time_point start, end;
  std::vector<Clock::time_point> paints;
  std::vector<Watcher::Sample> samples;
};

// Presses Escape `after` the command's start, from another thread, as a key that reaches the
// window's event queue then; the moment it was pressed is kept.
class EscapeAt {
 public:
  EscapeAt(TFMain& window, Clock::time_point at, Clock::time_point& pressed)
      : thread_([&window, at, &pressed] {
          std::this_thread::sleep_until(at);
          pressed = Clock::now();
          QMetaObject::invokeMethod(
              qApp, [&window] { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); },
              Qt::QueuedConnection);
        }) {}
  ~EscapeAt() { thread_.join(); }

 private:
  std::thread thread_;
};

void Choose(TFMain& window, const char* menu, const char* item) {
  emit window.findChild<QMenu*>(menu)->aboutToShow();
  window.findChild<QAction*>(item)->trigger();
}

// Runs `command` (which returns when the window's command has ended) with the watcher looking on.
template <typename Command>
Run Measure(TFMain& window, Watcher& watcher, std::optional<Clock::duration> escape,
            Clock::time_point* pressed, const Command& command) {
  Run run;
  watcher.Start();
  run.start = Clock::now();
  {
    Clock::time_point at;
    std::optional<EscapeAt> key;
    if (escape) key.emplace(window, run.start + *escape, at);
    command();
    run.end = Clock::now();
    watcher.Stop();
    key.reset();                    // pressed by now
    QApplication::processEvents();  // a key that came after the end
    if (pressed != nullptr) *pressed = at;
  }
  run.paints = watcher.paints;
  run.samples = watcher.samples;
  return run;
}

void Clear(TFMain& window) {
  Choose(window, "MEdit", "MEClear");
  QApplication::processEvents();
}

// Drops `folder` on the input box; returns once the search has ended. With `escape`, Escape is
// pressed that long after the start; the moment is in `pressed`.
Run Drop(TFMain& window, Watcher& watcher, const std::string& folder,
         std::optional<Clock::duration> escape = {}, Clock::time_point* pressed = nullptr) {
  QWidget* box = window.findChild<QComboBox*>("CBInputFolder")->lineEdit();
  QMimeData data;
  data.setData("text/uri-list",
               "file://" + QByteArray::fromStdString(folder).toPercentEncoding("/") + "\r\n");
  QDragEnterEvent enter({4, 4}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &enter);
  QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &drop);
  return Measure(window, watcher, escape, pressed,
                 [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); });
}

Run Output(TFMain& window, Watcher& watcher, std::optional<Clock::duration> escape = {},
           Clock::time_point* pressed = nullptr) {
  return Measure(window, watcher, escape, pressed,
                 [&window] { Choose(window, "MFile", "MFMakem3u"); });
}

struct Phase {
  const char* name;
  Clock::time_point begin, end;
};

// The phases of a search, from a run to its end: the walk and the listing by their status texts;
// the sort until the first entry is seen (where the window lets nothing be seen meanwhile, the
// first 30 % of what follows the listing), the adding after it.
std::vector<Phase> SearchPhases(const Run& run) {
  Clock::time_point listing = run.end, listed = run.start, added = run.end;
  bool adding = false;
  for (const auto& s : run.samples) {
    if (s.kind == 2) listing = std::min(listing, s.at);
    // The listing shows each folder (every 40 ms at most); the sort shows nothing new.
    if (s.kind == 2 && s.entries == 0 && s.changed) listed = std::max(listed, s.at);
    // While entries are added the status text is still the listing's.
    if (s.kind == 2 && s.entries > 0 && !adding) added = s.at, adding = true;
  }
  if (!adding) added = listed + (run.end - listed) * 3 / 10;
  return {{"walk", run.start, listing},
          {"listing", listing, listed},
          {"sort", listed, added},
          {"adding", added, run.end}};
}

std::vector<Phase> TagPhases(const Run& run) {
  Clock::time_point first = run.end, last = run.start;
  for (const auto& s : run.samples) {
    if (s.kind == 3) first = std::min(first, s.at), last = std::max(last, s.at);
  }
  return {{"drawing the entries", run.start, first},
          {"reading the tags", first, last},
          {"writing the output", last, run.end}};
}

// The longest time without a paint in each phase: each gap counts in the phase it began in.
void PrintGaps(const Run& run, const std::vector<Phase>& phases) {
  std::vector<Clock::time_point> moments = {run.start};
  moments.insert(moments.end(), run.paints.begin(), run.paints.end());
  moments.push_back(run.end);
  std::printf("  %.0f ms in all, %zu paints\n", Ms(run.end - run.start), run.paints.size());
  for (const Phase& phase : phases) {
    double longest = 0;
    for (std::size_t i = 0; i + 1 < moments.size(); ++i) {
      if (moments[i] >= phase.begin && moments[i] < phase.end) {
        longest = std::max(longest, Ms(moments[i + 1] - moments[i]));
      }
    }
    std::printf("  %-20s %7.0f ms long, longest time without painting %7.1f ms\n", phase.name,
                Ms(phase.end - phase.begin), longest);
  }
}

std::string StatusText(TFMain& window) {
  return window.findChild<QLabel*>("StatusText")->text().toStdString();
}

}  // namespace
}  // namespace quillarno

int main(int argc, char** argv) {
  using namespace quillarno;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));  // the texts it looks for
  const std::string folder = argc > 1 ? argv[1] : "/tmp/quillarno-library-1m";
  const std::string tagFolder = argc > 2 ? argv[2] : "/tmp/quillarno-library";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  for (const std::string& f : {folder, tagFolder}) {
    if (!std::filesystem::is_directory(f)) {
      std::fprintf(stderr, "no library at %s: make one with bench/make-library\n", f.c_str());
      return 1;
    }
  }
  NoDialogs dialogs;
  SetExceptionReporter([](QObject*, const std::string&) {});

  {
    TFMain window(dialogs);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "the window is not active\n");
    Watcher watcher(window);
    Drop(window, watcher, folder);  // warm-up: the file system's caches
    Clear(window);
    const Run calibration = Drop(window, watcher, folder);
    const std::size_t entries = window.workspace().list.EntryCount();
    std::printf("search of %s (%zu entries), a repaint asked for every millisecond:\n",
                folder.c_str(), entries);
    const std::vector<Phase> phases = SearchPhases(calibration);
    PrintGaps(calibration, phases);

    std::printf("Escape in each phase (%d runs each): from the key to the command's end\n", runs);
    for (const Phase& phase : phases) {
      std::vector<double> waits;
      int stopped = 0;
      for (int r = 0; r < runs; ++r) {
        Clear(window);
        const auto offset =
            (phase.begin - calibration.start) + (phase.end - phase.begin) * (r + 1) / (runs + 1);
        Clock::time_point pressed;
        const Run run = Drop(window, watcher, folder, offset, &pressed);
        if (pressed > run.end) continue;  // the search ended first: no measure
        waits.push_back(Ms(run.end - pressed));
        if (window.workspace().list.EntryCount() == 0 &&
            StatusText(window) == "検索を中止しました") {
          ++stopped;
        }
      }
      std::sort(waits.begin(), waits.end());
      if (waits.empty()) waits.push_back(0);
      std::printf("  %-10s median %7.1f ms, longest %7.1f ms; stopped, adding nothing: %d of %d\n",
                  phase.name, waits[waits.size() / 2], waits.back(), stopped, runs);
    }
  }

  // The tags of 32767 drawn entries, read anew in a window of its own each time.
  const auto tagWindow = [&](Watcher*& watcher) {
    auto window = std::make_unique<TFMain>(dialogs);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) {
      std::fprintf(stderr, "the window is not active\n");
    }
    watcher = new Watcher(*window);
    watcher->setParent(window.get());
    Drop(*window, *watcher, tagFolder);
    window->findChild<QLineEdit*>("EOutputFile")->setText("/tmp/quillarno-pump-gaps.m3u");
    window->findChild<QLineEdit*>("EOutputCount")->setText("32767");
    window->findChild<QAction*>("MSExtInf")->setChecked(true);
    return window;
  };
  Watcher* watcher = nullptr;
  std::vector<Phase> phases;
  {
    auto window = tagWindow(watcher);
    const Run calibration = Output(*window, *watcher);
    std::printf("output of 32767 entries of %s, reading their tags:\n", tagFolder.c_str());
    phases = TagPhases(calibration);
    for (Phase& p : phases) {
      p.begin = Clock::time_point() + (p.begin - calibration.start);
      p.end = Clock::time_point() + (p.end - calibration.start);
    }
    PrintGaps(calibration, TagPhases(calibration));
  }
  std::printf("Escape in each phase of the output (%d runs each):\n", runs);
  for (const Phase& phase : phases) {
    std::vector<double> waits;
    int stopped = 0;
    for (int r = 0; r < runs; ++r) {
      auto window = tagWindow(watcher);
      const auto offset =
          (phase.begin - Clock::time_point()) + (phase.end - phase.begin) * (r + 1) / (runs + 1);
      Clock::time_point pressed;
      const Run run = Output(*window, *watcher, offset, &pressed);
      std::filesystem::remove("/tmp/quillarno-pump-gaps.m3u");
      if (pressed > run.end) continue;  // the output ended first: no measure
      waits.push_back(Ms(run.end - pressed));
      if (StatusText(*window) == "m3u出力を中止しました") ++stopped;
    }
    std::sort(waits.begin(), waits.end());
    if (waits.empty()) waits.push_back(0);
    std::printf("  %-20s median %7.1f ms, longest %7.1f ms; stopped: %d of %d\n", phase.name,
                waits[waits.size() / 2], waits.back(), stopped, runs);
  }
  return 0;
}
