#pragma once
// The user's input held back while the window only paints: during a step of a command that no
// other command may come into (the sort of a search, the adding of its entries, a reading of
// tags), the window lets its events run so that it repaints and takes a stop, and every other
// input waits until the command ends.
//
// While a Holding lives (one event pump), an application-wide event filter keeps the input that
// reaches the program's windows (keys, the mouse, the wheel, touch, the input method) and the
// shortcuts it triggers, and hands them to their receivers again, in their order, at Release; a
// move of the mouse with no button held is dropped.
// What passes: Escape in the stopping window and its stop action (the command stops), a click on
// the stop text, and everything that is no input (paints, resizes, timers, close requests). A
// drag is refused meanwhile, as it cannot wait.

#include <QAction>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace quillarno {

class InputHold : public QObject {
 public:
  // `window`: the window whose Escape stops; `stopText` and `stopAction`: the status bar's stop
  // text and the action of its shortcut, which pass; `stop`: what Escape does.
  InputHold(QWidget& window, QWidget& stopText, QAction& stopAction, std::function<void()> stop);
  ~InputHold() override;

  // Holds the input back while it lives.
  class Holding {
   public:
    explicit Holding(InputHold& hold);
    ~Holding();
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

   private:
    InputHold& hold_;
  };

  // True while a Holding lives.
  bool Holds() const { return holding_ > 0; }

  // Hands the input held so far to its receivers again, in its order, through the event loop; a
  // click gives the focus as a click does. Input meant for a receiver gone meanwhile is dropped.
  void Release();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Passes(QObject* watched, QEvent* event);
  // Keeps `event` for `receiver`, to be made and sent again at Release.
  void Hold(QObject* receiver, const QEvent& event);
  bool OnStopText(const QEvent& event);

  QWidget& window_;
  QWidget& stopText_;
  QAction& stopAction_;
  std::function<void()> stop_;
  int holding_ = 0;
  bool pressedOnStopText_ = false;
  std::vector<std::function<void()>> held_;  // each sends one event again
};

}  // namespace quillarno
