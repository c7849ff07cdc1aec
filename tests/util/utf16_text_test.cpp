#include "util/utf16_text.h"

#include <gtest/gtest.h>

namespace quillarno {
namespace {

using namespace std::string_literals;

TEST(Utf16Text, ValidUtf8) {
  for (const std::string& text : {""s, "a.mp3"s, "\xE6\x9B\xB2"s, "\xF0\x9F\x8E\xB5"s, "a\0b"s}) {
    EXPECT_TRUE(IsValidUtf8(text)) << text;
  }
  // Shift_JIS, a cut sequence, an overlong "/", an encoded surrogate.
  for (const std::string& text : {"\x8B\xC8"s, "\xE6\x9B"s, "\xC0\xAF"s, "\xED\xA0\x80"s}) {
    EXPECT_FALSE(IsValidUtf8(text)) << text;
  }
}

TEST(Utf16Text, Utf8FromUtf16Bytes) {
  struct {
    std::string bytes;
    bool bigEndian;
    std::string utf8;
  } cases[] = {
      {"a\0/\0"s, false, "a/"},
      {"\0a\0/"s, true, "a/"},
      {"\xF2\x66\r\0\n\0"s, false, "\xE6\x9B\xB2\r\n"},  // 曲 CR LF
      {"\x3C\xD8\xB5\xDF"s, false, "\xF0\x9F\x8E\xB5"},  // a pair: U+1F3B5
      {"\x3C\xD8"
       "a\0"s,
       false,
       "\xEF\xBF\xBD"
       "a"},                                 // a lone high surrogate
      {"\xB5\xDF"s, false, "\xEF\xBF\xBD"},  // a lone low surrogate
      {"a\0b"s, false, "a"},                 // an odd last byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8FromUtf16Bytes(c.bytes, c.bigEndian), c.utf8);
  }
}

}  // namespace
}  // namespace quillarno
