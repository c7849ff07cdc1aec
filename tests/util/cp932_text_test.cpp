#include "util/cp932_text.h"

#include <gtest/gtest.h>

namespace quillarno {
namespace {

TEST(Cp932, MicrosoftsMapping) {
  struct {
    std::string cp932, utf8;
  } cases[] = {
      {"\x8B\xC8.mp3", "\xE6\x9B\xB2.mp3"},  // 曲
      {"\x95\x5C\\a", "\xE8\xA1\xA8\\a"},    // 表, whose second byte is that of "\"
      {"\xB6\xC0\xB6\xC5", "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85"},  // ｶﾀｶﾅ
      {"\x81\x60", "\xEF\xBD\x9E"},  // U+FF5E, where JIS has the wave dash
      {"\x81\x7C", "\xEF\xBC\x8D"},  // U+FF0D, where JIS has the minus sign
      {"\x87\x40", "\xE2\x91\xA0"},  // ①, an NEC special character
      {"\xFA\x40", "\xE2\x85\xB0"},  // ⅰ, an IBM extension
      {"\\~", "\\~"},                // not the yen sign and the overline
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8FromCp932(c.cp932), c.utf8);
  }
}

TEST(Cp932, BytesThatAreNoCp932TextGiveNothing) {
  for (const std::string bytes : {"\x80", "a\xA0", "\x82", "\x82\x20", "\xFD"}) {
    EXPECT_EQ(Utf8FromCp932(bytes), std::nullopt) << bytes;
  }
  EXPECT_EQ(Utf8FromCp932(""), "");
}

}  // namespace
}  // namespace quillarno
