#pragma once
// The application-wide handling of failures raised inside an event handler: the handler's work
// ends, the message is shown (the program registers the error box), and the program goes on.
// Debian's Qt libraries are built without exception tables, so an exception must never unwind
// through Qt's own frames: every handler that can throw runs inside Guarded.

#include <QObject>
#include <exception>
#include <functional>
#include <string>

#include "util/messages.h"

namespace quillarno {

// The language of the messages the window shows: Japanese when the user's locale (QLocale's
// default, the system's unless a program sets another) asks for Japanese first, else English.
Language WindowLanguage();

// Shows a failure to the user; `sender` is the object whose handler failed (may be null).
using ExceptionReporter = std::function<void(QObject* sender, const std::string& message)>;

// Replaces the reporter; without one, failures are written to standard error.
void SetExceptionReporter(ExceptionReporter reporter);

// The message of a failure as the user reads it, in `language`.
std::string ExceptionMessage(const std::exception_ptr& error, Language language = WindowLanguage());

// Hands a failure to the reporter. Never throws.
void HandleException(QObject* sender, const std::exception_ptr& error) noexcept;

// Runs `work`; a failure it raises goes to HandleException and no further. True when it ended
// normally.
template <typename Work>
bool Guarded(QObject* sender, Work&& work) noexcept {
  try {
    work();
    return true;
  } catch (...) {
    HandleException(sender, std::current_exception());
    return false;
  }
}

}  // namespace quillarno
