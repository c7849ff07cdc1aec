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

// The language of every text the window shows: the first of the UI languages of QLocale's default
// locale (the system's unless a program sets another) that the program has texts in, else
// English (UserLanguage).
Language WindowLanguage();

// Makes the window follow the user's language as gettext does (UserLanguage): under the C or
// POSIX locale of messages, where Qt would still read LANGUAGE, QLocale's default becomes the C
// locale, whose only UI language is "C". Called once at the program's start, before any window.
void FollowUserLanguage();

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
