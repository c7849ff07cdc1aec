#include "util/path_compare.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "util/stru3.h"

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

// The case-folded text as UTF-16, or nothing when `text` is not valid UTF-8.
std::optional<std::u16string> FoldUtf16(std::string_view text) {
  std::u16string decoded;
  if (IsAscii(text)) {
    decoded.reserve(text.size());
    for (const char c : text) {
      decoded.push_back(static_cast<char16_t>(AsciiLower(c)));
    }
    return decoded;
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  decoded.resize(static_cast<std::size_t>(length));
  status = U_ZERO_ERROR;
  u_strFromUTF8(decoded.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                &status);
  if (U_FAILURE(status)) return std::nullopt;

  std::u16string folded(decoded.size() + 8, u'\0');
  for (;;) {
    status = U_ZERO_ERROR;
    const int32_t n =
        u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), decoded.data(),
                      static_cast<int32_t>(decoded.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    folded.resize(static_cast<std::size_t>(n));
    return folded;
  }
}

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  out.resize(static_cast<std::size_t>(length));
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  return out;
}

std::string SortKeyOf(const std::u16string& folded) {
  std::string key(folded.size() * 4 + 16, '\0');
  for (;;) {
    const int32_t n =
        ucol_getSortKey(Collator(), folded.data(), static_cast<int32_t>(folded.size()),
                        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (n <= 0) return {};
    if (static_cast<std::size_t>(n) > key.size()) {
      key.resize(static_cast<std::size_t>(n));
      continue;
    }
    key.resize(static_cast<std::size_t>(n - 1));  // drop the terminating zero
    return key;
  }
}

}  // namespace

std::string PathFoldKey(std::string_view path) {
  if (IsAscii(path)) return AsciiFold(path);
  const auto folded = FoldUtf16(path);
  return folded ? ToUtf8(*folded) : AsciiFold(path);
}

bool SamePath(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return EqualsAsciiNoCase(a, b);
  return PathFoldKey(a) == PathFoldKey(b);
}

PathSortKey MakePathSortKey(std::string_view path) {
  PathSortKey key;
  const auto folded = FoldUtf16(path);
  if (!folded) {
    key.undecodable = true;
    key.folded = AsciiFold(path);
    return key;
  }
  key.collation = SortKeyOf(*folded);
  key.folded = IsAscii(path) ? AsciiFold(path) : ToUtf8(*folded);
  return key;
}

int ComparePaths(std::string_view a, std::string_view b) {
  const auto order = MakePathSortKey(a) <=> MakePathSortKey(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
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
