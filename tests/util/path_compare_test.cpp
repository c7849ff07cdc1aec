#include "util/path_compare.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace quillarno {
namespace {

class PathCompare : public ::testing::Test {
 protected:
  void SetUp() override { SetCollationLocale(""); }
  void TearDown() override { SetCollationLocale(CollationLocaleFromEnvironment()); }
};

TEST_F(PathCompare, IdentityFollowsTheFileSystemOfTheSyntax) {
  constexpr auto W = PathSyntax::Windows;
  constexpr auto H = PathSyntax::Posix;
  struct {
    PathSyntax syntax;
    std::string a, b;
    bool same;
  } cases[] = {
      // clang-format off
      {W, "C:\\Music\\A.mp3", "c:\\music\\a.MP3", true},
      {W, "C:\\Ärger\\Öl.mp3", "c:\\ärger\\öl.MP3", true},
      {W, "C:\\straße.mp3", "C:\\STRASSE.mp3", true},  // full case folding
      {W, "C:\\ΣΊΣΥΦΟΣ", "C:\\σίσυφος", true},
      {W, "C:\\e\xCC\x81", "C:\\\xC3\xA9", false},  // decomposed and precomposed stay apart
      // Shift_JIS: A to Z fold, but not the second byte of a double-byte character.
      {W, "C:\\a\x83\x41" "B", "C:\\A\x83\x41" "b", true},
      {W, "C:\\\x83\x41.mp3", "C:\\\x83\x61.mp3", false},  // ア and ヂ
      {W, "C:\\a\xFF", "C:\\a\xFE", false},
      {H, "/music/a.mp3", "/music/a.mp3", true},
      {H, "/music/Live/x.mp3", "/music/live/x.mp3", false},
      {H, "/Ärger.mp3", "/ärger.mp3", false},
      {H, "/a\xFF", "/a\xFF", true},
      {H, "", "", true},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(SamePath(c.a, c.b, c.syntax), c.same);
    EXPECT_EQ(PathIdentityKey(c.a, c.syntax) == PathIdentityKey(c.b, c.syntax), c.same);
  }
}

TEST_F(PathCompare, OrderIsCaseBlindWithTheBytesBreakingTies) {
  std::vector<std::string> paths = {"/m/b.mp3", "/m/A.mp3",   "/m/a.mp3",
                                    "/m/B.mp3", "/m/c.mp3",   "/m/ä.mp3",
                                    "/m/Z.mp3", "/m/A/a.mp3", "/m/A/\x83\x41.mp3"};
  std::sort(paths.begin(), paths.end(),
            [](const auto& x, const auto& y) { return ComparePaths(x, y) < 0; });
  // Names that are not UTF-8 sort by their valid parts, among the others of their folder.
  EXPECT_EQ(paths, (std::vector<std::string>{"/m/A.mp3", "/m/a.mp3", "/m/ä.mp3", "/m/A/a.mp3",
                                             "/m/A/\x83\x41.mp3", "/m/B.mp3", "/m/b.mp3",
                                             "/m/c.mp3", "/m/Z.mp3"}));
  for (const auto& x : paths) {
    for (const auto& y : paths) {
      SCOPED_TRACE(x + " | " + y);
      EXPECT_EQ(ComparePaths(x, y), -ComparePaths(y, x));
      EXPECT_EQ(ComparePaths(x, y) == 0, x == y);
    }
  }
}

TEST_F(PathCompare, LocaleDecidesTheOrder) {
  // Swedish sorts ä after z; the root collation sorts it with a.
  EXPECT_LT(ComparePaths("ä", "z"), 0);
  SetCollationLocale("sv_SE");
  EXPECT_GT(ComparePaths("ä", "z"), 0);
}

// A text case folded as paths are, in UTF-16.
std::u16string Folded(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::u16string utf16(text.size() + 1, u'\0'), fold(3 * text.size() + 8, u'\0');
  int32_t length = 0;
  u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  length = u_strFoldCase(fold.data(), static_cast<int32_t>(fold.size()), utf16.data(), length,
                         U_FOLD_CASE_DEFAULT, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << text;
  fold.resize(static_cast<std::size_t>(length));
  return fold;
}

// The collator's own sort key of a folded text, without its final zero.
std::string CollatorKey(const UCollator* collator, const std::string& text) {
  const std::u16string folded = Folded(text);
  std::string key(4 * folded.size() + 64, '\0');
  const int32_t n =
      ucol_getSortKey(collator, folded.data(), static_cast<int32_t>(folded.size()),
                      reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  EXPECT_GT(n, 0);
  EXPECT_LE(static_cast<std::size_t>(n), key.size());
  key.resize(static_cast<std::size_t>(n - 1));
  return key;
}

// Keys of texts of plain ASCII characters are made without the collator (the costliest step of
// sorting a large library), and keys of the others by it: each is the collator's own key, and
// they order texts as the collator orders them, in locales with contractions of ASCII letters
// (Czech "ch", Danish "aa", Hungarian "cs"), numeric order, accents read backwards, and scripts of
// their own; over texts of letters in both cases, digits, punctuation, control characters, other
// scripts, and of more characters than the plain keys are made for.
TEST_F(PathCompare, KeysOrderTextsAsTheCollatorDoesInEveryLocale) {
  // The plain keys count on the root collation's having no contraction of letters, digits and
  // ASCII punctuation alone (it has "l·", with a sign).
  {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, void (*)(UCollator*)> root(ucol_open("", &status), ucol_close);
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(root.get(), contractions, expansions, true, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    UChar text[64];
    for (int32_t i = 0; i < uset_getItemCount(contractions); ++i) {
      UChar32 first = 0, last = 0;
      status = U_ZERO_ERROR;
      const int32_t length = uset_getItem(contractions, i, &first, &last, text, 64, &status);
      EXPECT_FALSE(length > 0 &&
                   std::all_of(text, text + length,
                               [](UChar c) { return c < 0x80 || (c >= 0xC0 && c < 0x250); }))
          << "a contraction of letters in the root collation";
    }
    uset_close(contractions);
    uset_close(expansions);
  }
  const std::vector<std::string> pieces = {
      "a",    "b",  "c",  "h",  "s",  "z",  "A", "C", "H", "Z",  "0",        "1",        "2",
      "9",    "10", " ",  "-",  "_",  ".",  "/", ",", "'", "(",  "~",        "\t",       "\x01",
      "\x7f", "aa", "ch", "cs", "dz", "ll", "é", "ä", "ß", "ア", "ｱ",        "日",       "Ω",
      "ñ",    "Ü",  "É",  "ø",  "ł",  "ő",  "ā", "Ǆ", "×", "·",  "\xC2\xA0", "e\xCC\x81"};
  std::mt19937 random(2024);
  const auto text = [&] {
    std::string t;
    const std::size_t count = random() % 9;
    for (std::size_t i = 0; i < count; ++i) t += pieces[random() % pieces.size()];
    return t;
  };
  for (const char* locale :
       {"", "en_US", "ja_JP", "fr_CA", "sv_SE", "cs_CZ", "da_DK", "hu_HU", "de@collation=phonebook",
        "es@collation=traditional", "en@colNumeric=yes", "th_TH"}) {
    SCOPED_TRACE(locale);
    SetCollationLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, void (*)(UCollator*)> collator(ucol_open(locale, &status),
                                                              ucol_close);
    ASSERT_TRUE(U_SUCCESS(status));
    PathKeys keys;
    const auto expectOrder = [&](const std::string& a, const std::string& b) {
      const std::string keyA = PathCollationKey(a), keyB = PathCollationKey(b);
      EXPECT_EQ(keyA, CollatorKey(collator.get(), a)) << "\"" << a << "\"";
      // Made from two parts of the text, cut anywhere, also within a character, and with the first
      // part read once for several texts.
      const std::size_t cut = a.empty() ? 0 : random() % (a.size() + 1);
      std::string twoParts;
      AppendPathCollationKey(std::string_view(a).substr(0, cut), std::string_view(a).substr(cut),
                             twoParts);
      EXPECT_EQ(twoParts, keyA) << "\"" << a << "\" cut at " << cut;
      std::string shared;
      keys.Begin(std::string_view(a).substr(0, cut));
      keys.Append(std::string_view(a).substr(cut), shared);
      EXPECT_EQ(shared, keyA) << "\"" << a << "\" begun with " << cut << " bytes";
      std::string again;
      keys.Append(std::string_view(a).substr(cut), again);
      EXPECT_EQ(again, keyA) << "\"" << a << "\" again";
      const int keys = keyA.compare(keyB);
      const std::u16string x = Folded(a), y = Folded(b);
      const int expected = ucol_strcoll(collator.get(), x.data(), static_cast<int32_t>(x.size()),
                                        y.data(), static_cast<int32_t>(y.size()));
      EXPECT_EQ((keys > 0) - (keys < 0), (expected > 0) - (expected < 0))
          << "\"" << a << "\" and \"" << b << "\"";
    };
    std::vector<std::string> texts = {"",
                                      "aa",
                                      "Aa",
                                      "å",
                                      std::string(512, 'b'),
                                      std::string(600, 'a'),
                                      std::string(600, 'a') + "b"};
    for (int i = 0; i < 400; ++i) texts.push_back(text());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i; j < texts.size(); j += 1 + random() % 7) {
        expectOrder(texts[i], texts[j]);
      }
    }
    // The same primaries, told apart by the other levels: a plain text and the same with one
    // letter accented, of every length.
    for (std::size_t length = 1; length <= 520; length += length < 40 ? 1 : 37) {
      std::string plain;
      for (std::size_t i = 0; i < length; ++i) plain += "aeo 1-"[i == 0 ? 0 : random() % 6];
      std::size_t at = random() % length;
      while (plain[at] != 'a' && plain[at] != 'e' && plain[at] != 'o') --at;
      std::string accented = plain;
      accented.replace(at, 1, plain[at] == 'a' ? "à" : plain[at] == 'e' ? "é" : "ô");
      expectOrder(plain, accented);
      expectOrder(plain + "b", accented);
      expectOrder(plain, accented + "b");
    }
  }
}

TEST(CollationLocale, FromTheEnvironment) {
  struct {
    const char *all, *collate, *lang, *expect;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", "ja_JP"},
      {nullptr, "sv_SE.UTF-8", "ja_JP.UTF-8", "sv_SE"},
      {"de_DE@euro", "sv_SE", "ja_JP", "de_DE"},
      {"", "", "C.UTF-8", ""},
      {"POSIX", nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, ""},
  };
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  const auto set = [](const char* name, const char* value) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const auto& c : cases) {
    set("LC_ALL", c.all);
    set("LC_COLLATE", c.collate);
    set("LANG", c.lang);
    EXPECT_EQ(CollationLocaleFromEnvironment(), c.expect);
  }
  for (const auto& [name, value] : saved) set(name, value ? value->c_str() : nullptr);
}

}  // namespace
}  // namespace quillarno
