#pragma once
// What the window tests share: dialogs answered by the test, the window with its play-rate
// dialog, and drops made the way a file manager makes them.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLocale>
#include <QMimeData>
#include <QTableView>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/percent_dialog.h"
#include "app/user_dialogs.h"
#include "filedrop/exception_handler.h"
#include "support/temp_dir.h"

namespace quillarno::testing {

// The locale the window's texts follow (QLocale's default) while it lives; then the one before.
class ScopedLocale {
 public:
  explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(before_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  QLocale before_;
};

inline QLocale JapaneseLocale() { return QLocale(QLocale::Japanese, QLocale::Japan); }

// File dialogs answer from a queue (nothing queued: cancel); message boxes are recorded.
class ScriptedDialogs : public UserDialogs {
 public:
  std::deque<std::vector<std::string>> answers;
  std::vector<FileDialogState> shown;  // each file dialog as it was opened
  std::vector<std::string> errors;
  std::vector<std::string> messages;

  void ShowError(QWidget*, const std::string& message) override { errors.push_back(message); }
  void ShowMessage(QWidget*, const std::string& message) override { messages.push_back(message); }

 protected:
  std::vector<std::string> AskFiles(QWidget*, const FileDialogState& state) override {
    shown.push_back(state);
    if (answers.empty()) return {};
    std::vector<std::string> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

// The raw "text/uri-list" bytes a file manager sends for local files.
inline QByteArray UriList(const std::vector<std::string>& paths) {
  QByteArray list;
  for (const std::string& path : paths) {
    list += "file://";
    list += QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/");
    list += "\r\n";
  }
  return list;
}

// Drops `paths` on `receiver` (the widget under the mouse) at `point`: an accepted drag-enter,
// then the drop, then the handler that the event loop runs right after it. Returns whether the
// drag-enter was accepted.
inline bool DropFiles(QWidget* receiver, const std::vector<std::string>& paths,
                      QPoint point = {4, 4}) {
  QMimeData data;
  data.setData("text/uri-list", UriList(paths));
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &drop);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  return true;
}

// Runs `action` from the event loop each time `widget` is shown, as a user who acts on what
// appears: the status bar's text that stops a search shows at its first event pump.
class WhenShown : public QObject {
 public:
  WhenShown(QWidget* widget, std::function<void()> action) : action_(std::move(action)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) QTimer::singleShot(0, this, action_);
    return false;
  }

 private:
  std::function<void()> action_;
};

// The window on one 1024 x 768 screen with a 30-pixel bar along its bottom, its settings file in
// a folder of its own (none at first), under `locale` (the test program's English unless a test
// chooses another). Qt's model checker watches the table's model and stops the tests at its first
// complaint.
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(const QLocale& locale = QLocale()) : locale_(locale) {
    SetExceptionReporter(
        [this](QObject*, const std::string& message) { dialogs.ShowError(nullptr, message); });
    Reopen();
  }
  // A new window, as at the next start of the program.
  void Reopen() {
    modelTester.reset();
    window.reset();
    window = std::make_unique<TFMain>(
        dialogs, WindowEnvironment{settingsFile, [this] { return screens; }, placer});
    modelTester = std::make_unique<QAbstractItemModelTester>(
        Child<QTableView>("SGm3u")->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    window->SetPercentDialog(&percent);
    window->show();
  }
  ~WindowTest() override {
    modelTester.reset();
    window.reset();
    SetExceptionReporter({});
  }

  template <typename T>
  T* Child(const char* name) const {
    T* child = window->findChild<T*>(name);
    if (child == nullptr) ADD_FAILURE() << "no " << name;
    return child;
  }
  // Opens the menu (its items are enabled then) and chooses the item.
  void Choose(const char* menu, const char* item) {
    emit Child<QMenu>(menu)->aboutToShow();
    Child<QAction>(item)->trigger();
  }
  bool Enabled(const char* menu, const char* item) {
    emit Child<QMenu>(menu)->aboutToShow();
    return Child<QAction>(item)->isEnabled();
  }
  QString Status() const { return Child<QLabel>("StatusText")->text(); }
  const Workspace& ws() const { return window->workspace(); }

  // The widgets that receive drops on the three targets.
  QWidget* InputBox() const { return Child<QComboBox>("CBInputFolder")->lineEdit(); }
  QWidget* OutputBox() const { return Child<QLineEdit>("EOutputFile"); }
  QWidget* Table() const { return Child<QTableView>("SGm3u")->viewport(); }

  ScopedLocale locale_;  // first: every window and dialog below is made under it
  TempDir home;
  std::string settingsFile = home.file("quillarno.ini");
  std::vector<ScreenArea> screens = {{{0, 0, 1024, 768}, {0, 0, 1024, 738}}};
  std::optional<Placer> placer;  // none: the offscreen platform's, the window's own
  ScriptedDialogs dialogs;
  TFPercent percent;
  std::unique_ptr<TFMain> window;
  std::unique_ptr<QAbstractItemModelTester> modelTester;
};

}  // namespace quillarno::testing
