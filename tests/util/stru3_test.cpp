#include "util/stru3.h"

#include <gtest/gtest.h>

#include "util/errors.h"

namespace quillarno {
namespace {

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

TEST(Stru3, FileBaseName) {
  struct {
    PathSyntax syntax;
    std::string path;
    std::string expect;
  } cases[] = {
      {PathSyntax::Windows, "C:\\Lists\\mix.m3u", "mix"},
      {PathSyntax::Windows, "C:\\Lists\\mix", "mix"},
      {PathSyntax::Windows, "C:\\a.b\\list", "list"},
      {PathSyntax::Windows, "C:\\Lists\\.m3u", ""},
      {PathSyntax::Windows, "C:mix.tar.m3u", "mix.tar"},
      {PathSyntax::Windows, "\x95\x5C.m3u", "\x95\x5C"},  // 表.m3u: 0x5C is no separator here
      {PathSyntax::Posix, "/lists/mix.m3u", "mix"},
      {PathSyntax::Posix, "/lists/mix", "mix"},
      {PathSyntax::Posix, "/a.b/list", "list"},
      {PathSyntax::Posix, "/lists/.m3u", ""},
      {PathSyntax::Posix, "mix.tar.m3u", "mix.tar"},
      {PathSyntax::Posix, "C:\\x\\mix.m3u", "C:\\x\\mix"},  // "\" is a letter on the host
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileBaseName(c.path, c.syntax), c.expect);
  }
}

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

TEST(Stru3, StrToIntQuotesTheTextItCannotConvert) {
  EXPECT_EQ(StrToInt("-3"), -3);
  try {
    StrToInt("abc");
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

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

TEST(Stru3, LongNamesAreShortenedInTheMiddle) {
  const std::string fits(300, 'a');
  EXPECT_EQ(NameForMessage(fits), fits);
  const std::string name = "/" + std::string(200, 'h') + std::string(200, 't') + ".mp3";
  const std::string shown = NameForMessage(name);
  EXPECT_EQ(shown, "/" + std::string(149, 'h') + "…" + std::string(145, 't') + ".mp3");
  // Characters count, not bytes, and an escape is never cut.
  std::string kana;
  for (int i = 0; i < 400; ++i) kana += i == 150 ? "\x1b" : "音";
  const std::string shortened = NameForMessage(kana);
  EXPECT_EQ(shortened.find("\\x1"), std::string::npos) << shortened;
  EXPECT_TRUE(shortened.starts_with("音") && shortened.ends_with("音"));
  EXPECT_EQ(shortened.size(), 150 * 3 + 3 + 149 * 3);
}

}  // namespace
}  // namespace quillarno
