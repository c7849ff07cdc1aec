#include "util/path_compare.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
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
