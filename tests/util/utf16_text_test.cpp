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

// The bytes of `text` in UTF-16, without a byte-order mark.
std::string Unmarked(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST(Utf16Text, UnmarkedUtf16IsToldByItsNulBytes) {
  using O = Utf16Order;
  const std::u16string lines = u"#EXTM3U\r\n曲.mp3\r\nsub\\y.mp3\r\n";
  // A line of kanji alone (no NUL byte of its own) past 4 KiB of ASCII lines is not looked at.
  const std::u16string late = std::u16string(2100, u'a') + u"\n曲曲\n";
  struct {
    const char* name;
    std::string bytes;
    O order;
  } cases[] = {
      {"little-endian", Unmarked(lines, false), O::kLittleEndian},
      {"big-endian", Unmarked(lines, true), O::kBigEndian},
      {"one line, no line break", Unmarked(u"a.mp3", false), O::kLittleEndian},
      {"a pair of surrogates", Unmarked(u"\U0001F3B5.mp3\n", true), O::kBigEndian},
      {"past the first 4 KiB", Unmarked(late, false), O::kLittleEndian},
      {"UTF-8", "#EXTM3U\r\n\xE6\x9B\xB2.mp3\r\n", O::kNone},
      {"Shift_JIS, of even length", "\x93\xFA.mp3\r\n", O::kNone},
      {"empty", "", O::kNone},
      {"NUL bytes at even and odd offsets", "a\0\0b"s, O::kNone},
      {"a line without a NUL byte", Unmarked(u"a.mp3\n曲曲\n", false), O::kNone},
      // 」 (U+300D) and 上 (U+4E0A) hold the bytes of CR and LF as their low bytes.
      {"CR and LF bytes as low bytes", Unmarked(u"「上」.mp3\r\n", true), O::kBigEndian},
      {"one-byte line breaks around a NUL", "/m/s\0song.mp3\r\n"s, O::kNone},
      {"a LF byte as a high byte", "a\0x\n"s, O::kNone},
      {"an odd length", Unmarked(u"a.mp3", false) + "x", O::kNone},
      {"a lone surrogate", Unmarked(u"a.mp3", false) + "\x3C\xD8", O::kNone},
      {"a NUL character", Unmarked(u"a.mp3", false) + "\0\0"s, O::kNone},
      {"NUL bytes only after the first 4 KiB", std::string(4096, 'a') + Unmarked(u"a", false),
       O::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnmarkedUtf16Order(c.bytes), c.order);
  }
}

}  // namespace
}  // namespace quillarno
