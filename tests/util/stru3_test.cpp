/*
 * Checks small string helpers with tables of inputs and expected results: zero padding, trimming
 * of blanks, integer parsing and escaping of control bytes. The cases are independent and share no
 * state, so a new rule needs only a new row.
 */
#include "util/stru3.h"

#include <gtest/gtest.h>

namespace quillarno {
namespace {

// The width counts the sign, and the zeros go between sign and digits: "-5" at width 3 becomes
// "-05". Outer blanks are dropped before the length is measured, so " 42 " gives "042". A width at
// or below the text's length, even a negative one, cuts nothing off.
TEST(Stru3, ZeroPad) {
  struct {
    std::string s;
    int width;
    std::string expect;
  } cases[] = {
      {"5", 3, "005"},    {"-5", 3, "-05"}, {"+7", 4, "+007"}, {"123", 2, "123"},
      {" 42 ", 3, "042"}, {"", 2, "00"},    {"   ", 2, "00"},  {"7", 0, "7"},
      {"\t9\t", 2, "09"}, {"-", 3, "-00"},  {"0", 1, "0"},     {"12", -4, "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.s + "] " + std::to_string(c.width));
    EXPECT_EQ(ZeroPad(c.s, c.width), c.expect);
  }
}

TEST(Stru3, TrimBlanksTakesSpacesAndTabsFromTheEndsOnly) {
  EXPECT_EQ(TrimBlanks(" \t a \t b\t "), "a \t b");
  EXPECT_EQ(TrimBlanksLeft(" \ta "), "a ");
  EXPECT_EQ(TrimBlanksRight(" a\t "), " a");
  EXPECT_EQ(TrimBlanks("\r\na\n"), "\r\na\n");  // only spaces and tabs are blanks
  EXPECT_EQ(TrimBlanks(" \t "), "");
}

// Blanks are tolerated in front only: " 5" parses, "5 " does not. The lowest value is written as
// -2147483647 - 1 because 2147483648 alone does not fit a 32-bit int.
TEST(Stru3, ParseIntegerAcceptsBlanksASignAndDigitsWithin32Bits) {
  struct {
    std::string text;
    std::optional<int> expect;
  } cases[] = {
      {"0", 0},
      {"050", 50},
      {"+7", 7},
      {"-12", -12},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 5", 5},  // leading blanks are skipped, as the toolkit's conversion does
      {" \t -5", -5},
      {"5 ", std::nullopt},
      {" ", std::nullopt},
      {"- 5", std::nullopt},
      {"abc", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"$10", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    EXPECT_EQ(ParseInteger(c.text), c.expect);
  }
}

// The text holding a NUL is built with its length, as the literal alone would end at that byte.
// "\xC2\x9B" is kept apart from "2J" because a hex escape would take the 2 as another digit.
TEST(Stru3, ControlCharactersAreEscaped) {
  struct {
    std::string text, shown;
  } cases[] = {
      {"/music/音楽/ﾌｧｲﾙ.mp3", "/music/音楽/ﾌｧｲﾙ.mp3"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[31mred\r\n\t\x7f", "\\x1B[31mred\\x0D\\x0A\\x09\\x7F"},
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},          // U+009B, the 8-bit CSI
      {"\xC2\xA0", "\xC2\xA0"},  // U+00A0 is no control character
      {"\x9B\x5C", "\x9B\x5C"},  // a Shift_JIS character stays as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapeControls(c.text), c.shown);
  }
}

}  // namespace
}  // namespace quillarno
