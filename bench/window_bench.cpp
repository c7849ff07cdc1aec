// The window with a large library, on the offscreen platform, beside the command-line gathering
// of the same library in the same run:
//   - a drop of the library's folder on the input box, from the drop's delivery to the first
//     paint of the filled table, against the whole `quillarno-cli -q --list DIR` process;
//   - scrolling the filled table a page at a time (Page Down, painted), per page;
//   - the peak memory of the process with the table filled.
// Medians of RUNS warm runs, the window's and the command line's alternated.
//
//   build/bench/window_bench [DIR] [RUNS]   (DIR defaults to /tmp/quillarno-library, RUNS to 7;
//                                            make DIR with bench/make-library, or with
//                                            bench/make-real-library for a real shape)

#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "filedrop/exception_handler.h"

namespace quillarno {
namespace {

// Errors are counted: a library of more than 32767 files reports the output count's range
// error after every drop, as it should.
class NoDialogs : public UserDialogs {
 public:
  int errors = 0;
  void ShowError(QWidget*, const std::string&) override { ++errors; }
  void ShowMessage(QWidget*, const std::string&) override {}

 protected:
  std::vector<std::string> AskFiles(QWidget*, const FileDialogState&) override { return {}; }
};

// Notes the time of the first paint of the table once it holds more than its empty row.
class FirstFilledPaint : public QObject {
 public:
  FirstFilledPaint(QTableView* table) : table_(table) {
    table->viewport()->installEventFilter(this);
  }
  void Arm() { painted_ = false; }
  bool Painted() const { return painted_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && table_->model()->rowCount() > 1) painted_ = true;
    return false;
  }

 private:
  QTableView* table_;
  bool painted_ = false;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

double RunCommandLine(const std::string& folder) {
  const std::string command =
      std::string(QUILLARNO_CLI) + " -q --list '" + folder + "' > /dev/null";
  QElapsedTimer timer;
  timer.start();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "quillarno-cli failed\n");
  return Seconds(timer);
}

double DropOnTheInputBox(TFMain& window, QWidget* receiver, FirstFilledPaint& paint,
                         const std::string& folder) {
  QMimeData data;
  data.setData("text/uri-list",
               "file://" + QByteArray::fromStdString(folder).toPercentEncoding("/") + "\r\n");
  QElapsedTimer timer;
  timer.start();
  paint.Arm();
  QDragEnterEvent enter({4, 4}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &enter);
  QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &drop);
  while (!paint.Painted()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double seconds = Seconds(timer);
  if (window.workspace().list.EntryCount() == 0) std::fprintf(stderr, "nothing gathered\n");
  return seconds;
}

void Clear(TFMain& window) {
  emit window.findChild<QMenu*>("MEdit")->aboutToShow();
  window.findChild<QAction*>("MEClear")->trigger();
  QApplication::processEvents();
}

}  // namespace
}  // namespace quillarno

int main(int argc, char** argv) {
  using namespace quillarno;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string folder = argc > 1 ? argv[1] : "/tmp/quillarno-library";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "no library at %s: make one with bench/make-library %s\n", folder.c_str(),
                 folder.c_str());
    return 1;
  }

  NoDialogs dialogs;
  SetExceptionReporter(
      [&dialogs](QObject*, const std::string& message) { dialogs.ShowError(nullptr, message); });
  TFMain window(dialogs);
  window.show();
  QApplication::processEvents();
  auto* table = window.findChild<QTableView*>("SGm3u");
  QWidget* inputBox = window.findChild<QComboBox*>("CBInputFolder")->lineEdit();
  FirstFilledPaint paint(table);

  // Warm-up of both, then alternated runs.
  RunCommandLine(folder);
  DropOnTheInputBox(window, inputBox, paint, folder);
  Clear(window);
  std::vector<double> cli, drop;
  for (int i = 0; i < runs; ++i) {
    cli.push_back(RunCommandLine(folder));
    drop.push_back(DropOnTheInputBox(window, inputBox, paint, folder));
    if (i + 1 < runs) Clear(window);
  }
  const std::size_t entries = window.workspace().list.EntryCount();

  // A page at a time to the end, each page painted before the next key.
  table->setFocus();
  table->setCurrentIndex(table->model()->index(0, 0));
  QApplication::processEvents();
  std::vector<double> pages;
  for (int page = 0; page < 2000; ++page) {
    QElapsedTimer timer;
    timer.start();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &key);
    table->viewport()->repaint();
    pages.push_back(Seconds(timer) * 1000);
    if (table->currentIndex().row() + 1 >= table->model()->rowCount()) break;
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cliMedian = Median(cli);
  const double dropMedian = Median(drop);
  std::printf("library: %s, %zu entries; medians of %d runs\n", folder.c_str(), entries, runs);
  std::printf("quillarno-cli -q --list (whole process)   %.3f s\n", cliMedian);
  std::printf("drop on the input box to the filled paint %.3f s   (%.2fx)\n", dropMedian,
              dropMedian / cliMedian);
  std::vector<double> sorted = pages;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "Page Down with its paint: median %.3f ms, 95th percentile %.3f ms, slowest %.3f ms,"
      " %zu pages\n",
      Median(pages), sorted[sorted.size() * 95 / 100], sorted.back(), pages.size());
  std::printf("peak memory of the window process: %ld MB\n", usage.ru_maxrss / 1024);
  std::printf("error boxes: %d (the output count's range error when entries > 32767)\n",
              dialogs.errors);
  return 0;
}
