#include "util/cp932_text.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <climits>
#include <memory>
#include <vector>

namespace quillarno {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's table for Windows' code page 932 ("windows-932", "windows-31j" and "cp932" are its
// aliases; ICU's "Shift_JIS" is the same table only by an ambiguous alias). A byte it does not
// define stops the conversion instead of becoming a substitute.
UConverter* Cp932Converter() {
  thread_local const Converter converter = [] {
    UErrorCode error = U_ZERO_ERROR;
    Converter opened(ucnv_open("ibm-943_P15A-2003", &error));
    if (U_FAILURE(error)) return Converter();
    ucnv_setToUCallBack(opened.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    return U_FAILURE(error) ? Converter() : std::move(opened);
  }();
  return converter.get();
}

}  // namespace

std::optional<std::string> Utf8FromCp932(std::string_view bytes) {
  UConverter* converter = Cp932Converter();
  if (converter == nullptr || bytes.size() > INT32_MAX / 2) return std::nullopt;
  ucnv_reset(converter);
  // Every CP932 byte gives at most one UTF-16 unit.
  std::vector<UChar> units(bytes.size() + 1);
  UErrorCode error = U_ZERO_ERROR;
  const int32_t unitCount =
      ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                    static_cast<int32_t>(bytes.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  std::string text(static_cast<std::size_t>(unitCount) * 3, '\0');
  int32_t length = 0;
  u_strToUTF8(text.data(), static_cast<int32_t>(text.size()), &length, units.data(), unitCount,
              &error);
  if (U_FAILURE(error)) return std::nullopt;
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace quillarno
