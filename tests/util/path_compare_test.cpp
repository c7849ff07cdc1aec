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

TEST_F(PathCompare, Identity) {
  struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"C:\\Music\\A.mp3", "c:\\music\\a.MP3", true},
      {"/music/a.mp3", "/MUSIC/A.MP3", true},
      {"/music/a.mp3", "/music/b.mp3", false},
      {"/Ärger/Öl.mp3", "/ärger/öl.MP3", true},
      {"/straße.mp3", "/STRASSE.mp3", true},   // full case folding
      {"/ΣΊΣΥΦΟΣ", "/σίσυφος", true},
      {"/e\xCC\x81", "/\xC3\xA9", false},       // decomposed and precomposed stay apart
      {"/a\xFF" "B", "/A\xFF" "b", true},       // not UTF-8: ASCII letters still fold
      {"/a\xFF", "/a\xFE", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(SamePath(c.a, c.b), c.same);
    EXPECT_EQ(ComparePaths(c.a, c.b) == 0, c.same);
  }
}

TEST_F(PathCompare, OrderIsCaseBlindAndTotal) {
  std::vector<std::string> paths = {"/m/b.mp3", "/m/A.mp3", "/m/a.mp3", "/m/B.mp3",
                                    "/m/\xE2\x80", "/m/c.mp3", "/m/ä.mp3", "/m/Z.mp3"};
  std::sort(paths.begin(), paths.end(),
            [](const auto& x, const auto& y) { return ComparePaths(x, y) < 0; });
  // Same-key pairs stay together; the undecodable text comes last.
  ASSERT_EQ(paths.size(), 8u);
  EXPECT_TRUE(SamePath(paths[0], "/m/a.mp3") && SamePath(paths[1], "/m/a.mp3"));
  EXPECT_EQ(paths[2], "/m/ä.mp3");  // the root collation puts ä right after a
  EXPECT_TRUE(SamePath(paths[3], "/m/b.mp3") && SamePath(paths[4], "/m/b.mp3"));
  EXPECT_EQ(paths[5], "/m/c.mp3");
  EXPECT_EQ(paths[6], "/m/Z.mp3");
  EXPECT_EQ(paths[7], "/m/\xE2\x80");

  for (const auto& x : paths) {
    for (const auto& y : paths) {
      SCOPED_TRACE(x + " | " + y);
      EXPECT_EQ(ComparePaths(x, y), -ComparePaths(y, x));
      EXPECT_EQ(ComparePaths(x, y) == 0, SamePath(x, y));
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
