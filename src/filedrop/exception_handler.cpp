/*
 * Turns a caught exception into text in the user's language and passes it to one process-wide
 * reporter, or to standard error while none is set. Guarded catches the exception and calls
 * HandleException, which takes its wording from ExceptionMessage.
 */
#include "filedrop/exception_handler.h"

#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "util/errors.h"
#include "util/user_language.h"

namespace quillarno {
namespace {

ExceptionReporter& Reporter() {
  static ExceptionReporter reporter;
  return reporter;
}

}  // namespace

Language WindowLanguage() {
  std::vector<std::string> languages;
  for (const QString& language : QLocale().uiLanguages())
    languages.push_back(language.toStdString());
  return FirstKnownLanguage(languages);
}

void FollowUserLanguage() {
  if (IsCLocale(MessagesLocale(::getenv))) QLocale::setDefault(QLocale::c());
}

void SetExceptionReporter(ExceptionReporter reporter) { Reporter() = std::move(reporter); }

std::string ExceptionMessage(const std::exception_ptr& error, Language language) {
  try {
    // Throwing again recovers the type. bad_alloc derives from std::exception, so its clause must
    // stand first, or the user would read the library's what().
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return e.Text(language);
  } catch (const std::bad_alloc&) {
    return Message(MessageKind::kOutOfMemory).Text(language);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return Message(MessageKind::kUnknownFailure).Text(language);
  }
}

void HandleException(QObject* sender, const std::exception_ptr& error) noexcept {
  try {
    const std::string message = ExceptionMessage(error);
    if (Reporter()) {
      Reporter()(sender, message);
    } else {
      std::fprintf(stderr, "%s\n", message.c_str());
    }
  } catch (...) {
    // Reached when the reporter or the making of the message throws; noexcept would otherwise end
    // the program.
    const std::string_view text =
        MessageFormat(MessageKind::kFailureNotReported, Language::kEnglish);
    std::fprintf(stderr, "quillarno: %.*s\n", static_cast<int>(text.size()), text.data());
  }
}

}  // namespace quillarno
