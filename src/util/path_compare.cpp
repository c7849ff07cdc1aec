#include "util/path_compare.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "util/stru3.h"
#include "util/utf16_text.h"

namespace quillarno {
namespace {

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr OpenCollator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  CollatorPtr collator(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator.reset(ucol_open("", &status));
  }
  return collator;
}

std::optional<CollatorPtr>& CollatorSlot() {
  static std::optional<CollatorPtr> slot;
  return slot;
}

const UCollator* Collator() {
  auto& slot = CollatorSlot();
  if (!slot) slot = OpenCollator(CollationLocaleFromEnvironment());
  return slot->get();
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string AsciiFold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

// The text as UTF-16 (invalid bytes as characters of their own), case-folded, into `folded`.
void FoldUtf16(std::string_view text, std::u16string& folded) {
  folded.clear();
  if (IsAscii(text)) {
    folded.reserve(text.size());
    for (const char c : text) folded.push_back(static_cast<char16_t>(AsciiLower(c)));
    return;
  }
  const std::u16string decoded = Utf16FromBytes(text);
  folded.resize(decoded.size() + 8);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), decoded.data(),
                      static_cast<int32_t>(decoded.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) {
      folded = decoded;
      return;
    }
    folded.resize(static_cast<std::size_t>(n));
    return;
  }
}

std::u16string FoldedUtf16(std::string_view text) {
  std::u16string folded;
  FoldUtf16(text, folded);
  return folded;
}

bool IsUtf8(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// The letters A to Z folded, except the byte after a Shift_JIS lead byte, which belongs to its
// character ("ア" 83 41 and "ヂ" 83 61 stay two names).
std::string ShiftJisFold(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(folded[i]))) {
      ++i;
    } else {
      folded[i] = AsciiLower(folded[i]);
    }
  }
  return folded;
}

// Appends the collator's sort key of `folded`, without its terminating zero, to `key`.
void AppendSortKey(const std::u16string& folded, std::string& key) {
  const std::size_t start = key.size();
  std::size_t room = folded.size() * 4 + 16;
  for (;;) {
    key.resize(start + room);
    const int32_t n =
        ucol_getSortKey(Collator(), folded.data(), static_cast<int32_t>(folded.size()),
                        reinterpret_cast<uint8_t*>(key.data() + start), static_cast<int32_t>(room));
    if (n <= 0) {
      key.resize(start);
      return;
    }
    if (static_cast<std::size_t>(n) > room) {
      room = static_cast<std::size_t>(n);
      continue;
    }
    key.resize(start + static_cast<std::size_t>(n - 1));
    return;
  }
}

}  // namespace

std::string PathIdentityKey(std::string_view path, PathSyntax syntax) {
  if (syntax == PathSyntax::Posix) return std::string(path);
  if (IsAscii(path)) return AsciiFold(path);
  if (!IsUtf8(path)) return ShiftJisFold(path);
  return BytesFromUtf16(FoldedUtf16(path));
}

bool SamePath(std::string_view a, std::string_view b, PathSyntax syntax) {
  if (syntax == PathSyntax::Posix) return a == b;
  if (IsAscii(a) && IsAscii(b)) return EqualsAsciiNoCase(a, b);
  return PathIdentityKey(a, syntax) == PathIdentityKey(b, syntax);
}

std::string PathCollationKey(std::string_view path) {
  std::string key;
  AppendPathCollationKey(path, key);
  return key;
}

void AppendPathCollationKey(std::string_view path, std::string& key) {
  thread_local std::u16string folded;
  FoldUtf16(path, folded);
  AppendSortKey(folded, key);
}

bool CollationReadsSecondaryBackwards() {
  UErrorCode status = U_ZERO_ERROR;
  return ucol_getAttribute(Collator(), UCOL_FRENCH_COLLATION, &status) == UCOL_ON &&
         U_SUCCESS(status);
}

int ComparePaths(std::string_view a, std::string_view b) {
  const int order = PathCollationKey(a).compare(PathCollationKey(b));
  if (order != 0) return order < 0 ? -1 : 1;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

std::string CollationLocaleFromEnvironment() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  // ja_JP.UTF-8@variant -> ja_JP
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") name.clear();
  return name;
}

void SetCollationLocale(const std::string& locale) { CollatorSlot() = OpenCollator(locale); }

}  // namespace quillarno
