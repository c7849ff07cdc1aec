#include "filedrop/exception_handler.h"

#include <cstdio>
#include <new>
#include <utility>

namespace quillarno {
namespace {

ExceptionReporter& Reporter() {
  static ExceptionReporter reporter;
  return reporter;
}

}  // namespace

void SetExceptionReporter(ExceptionReporter reporter) { Reporter() = std::move(reporter); }

std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "メモリが不足しています";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "不明なエラーが発生しました";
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
    std::fputs("quillarno: a failure could not be reported\n", stderr);
  }
}

}  // namespace quillarno
