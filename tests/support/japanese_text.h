#pragma once
// What tells a Japanese text from an English one, for the tests of the program's two languages.

#include <cctype>
#include <string>
#include <string_view>

namespace quillarno::testing {

// True when the UTF-8 `text` holds a letter of Japanese: kana (half-width too), kanji, the
// Japanese punctuation and full-width forms.
inline bool HoldsJapanese(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if ((lead & 0xF0) != 0xE0) continue;
    const char32_t point = (lead & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F);
    if ((point >= 0x3000 && point <= 0x30FF) || (point >= 0x3400 && point <= 0x9FFF) ||
        (point >= 0xF900 && point <= 0xFAFF) || (point >= 0xFF00 && point <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

// The access keys of a caption, upper case: the characters after a single "&" ("&&" is an "&").
inline std::string AccessKeys(std::string_view text) {
  std::string keys;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&')
      keys += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return keys;
}

}  // namespace quillarno::testing
