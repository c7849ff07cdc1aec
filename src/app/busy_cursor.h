#pragma once
// The mouse cursor while a command works: busy (the arrow with a busy sign, since the window still
// takes input while a search lets events run), and the normal arrow over a dialog that waits for
// the user meanwhile.

#include <QGuiApplication>

namespace quillarno {

// Shows the busy cursor over the program's windows for its lifetime.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// For a dialog's lifetime: the normal arrow while a busy cursor is shown, nothing otherwise.
class UsersTurnCursor {
 public:
  UsersTurnCursor() : busy_(QGuiApplication::overrideCursor() != nullptr) {
    if (busy_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~UsersTurnCursor() {
    if (busy_) QGuiApplication::restoreOverrideCursor();
  }
  UsersTurnCursor(const UsersTurnCursor&) = delete;
  UsersTurnCursor& operator=(const UsersTurnCursor&) = delete;

 private:
  bool busy_;
};

}  // namespace quillarno
