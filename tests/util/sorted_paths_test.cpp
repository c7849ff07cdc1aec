#include "util/sorted_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "util/path_compare.h"

namespace quillarno {
namespace {

using Paths = std::vector<std::string>;

class SortedPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCollationLocale(""); }
  void TearDown() override { SetCollationLocale(CollationLocaleFromEnvironment()); }

  SortedPaths list;
};

TEST_F(SortedPathsTest, SortsAndKeepsEachPathOnce) {
  for (const char* path :
       {"/m/c.mp3", "/m/A.mp3", "/m/b.mp3", "/m/a.MP3", "/m/C.mp3", "/m/a.mp3", "/m/b.mp3"}) {
    list.Add(path);
  }
  EXPECT_FALSE(list.empty());
  // Letter case aside in the order, the bytes breaking ties; only equal bytes are one path.
  EXPECT_EQ(list.Paths(),
            (Paths{"/m/A.mp3", "/m/a.MP3", "/m/a.mp3", "/m/b.mp3", "/m/C.mp3", "/m/c.mp3"}));
}

TEST_F(SortedPathsTest, AdditionsAfterAReadMerge) {
  list.Add("/m/b.mp3");
  list.Add("/m/d.mp3");
  ASSERT_EQ(list.Paths(), (Paths{"/m/b.mp3", "/m/d.mp3"}));
  for (const char* path : {"/m/e.mp3", "/m/D.MP3", "/m/a.mp3", "/m/d.mp3", "/m/b.mp3"}) {
    list.Add(path);
  }
  EXPECT_EQ(list.Paths(), (Paths{"/m/a.mp3", "/m/b.mp3", "/m/D.MP3", "/m/d.mp3", "/m/e.mp3"}));
  list.Add("/m/0.mp3");
  list.Add("/m/z.mp3");
  EXPECT_EQ(list.size(), 7u);
  EXPECT_EQ(list.Paths().front(), "/m/0.mp3");
  EXPECT_EQ(list.Paths().back(), "/m/z.mp3");
}

TEST_F(SortedPathsTest, ClearForgetsEverything) {
  list.Add("/m/a.mp3");
  ASSERT_EQ(list.size(), 1u);
  list.Add("/m/b.mp3");  // still queued
  list.Clear();
  EXPECT_TRUE(list.empty());
  list.Add("/m/A.mp3");
  EXPECT_EQ(list.Paths(), (Paths{"/m/A.mp3"}));
}

TEST_F(SortedPathsTest, OrderIsTheProjectsPathOrder) {
  // Each pair in the order the list must hold it; byte order would get most of them wrong.
  struct {
    std::string first, second;
  } cases[] = {
      {"/m/A.mp3", "/m/b.mp3"},     {"/m/a.mp3", "/m/B.mp3"},
      {"/m/b.mp3", "/m/list.m3u"},  {"/m/list.m3u", "/m/Live/c.mp4"},
      {"/m/a.mp3", "/m/ä.mp3"},     {"/m/ä.mp3", "/m/b.mp3"},
      // Not UTF-8: by its valid parts, among the other paths of its folder.
      {"/m/A/\x83\x41.mp3", "/m/b.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " < " + c.second);
    SortedPaths pair;
    pair.Add(c.second);
    pair.Add(c.first);
    EXPECT_EQ(pair.Paths(), (Paths{c.first, c.second}));
  }
  SetCollationLocale("sv_SE");  // Swedish puts ä after z
  SortedPaths swedish;
  swedish.Add("/m/ä.mp3");
  swedish.Add("/m/z.mp3");
  EXPECT_EQ(swedish.Paths(), (Paths{"/m/z.mp3", "/m/ä.mp3"}));
}

TEST_F(SortedPathsTest, AgreesWithSortingByComparePathsUnderAnyMixOfAddsAndReads) {
  // Names with case and accent variants, so that many additions repeat an earlier path.
  const Paths pool = {"a.mp3", "A.MP3", "b.mp3", "B.mp3", "ä.mp3", "Ä.mp3", "straße.mp3",
                      "STRASSE.mp3", "c/d.mp3", "C/D.mp3", "c.mp3", "\xFF.mp3", "\xFF.MP3",
                      "10.mp3", "9.mp3", "x y.mp3"};
  std::mt19937 random(12345);
  Paths added;
  std::size_t untilRead = 0;
  for (int step = 0; step < 600; ++step) {
    const std::string path = "/m/" + pool[random() % pool.size()];
    list.Add(path);
    added.push_back(path);
    // Reads after runs of 1 to 60 additions: small runs and runs long enough for any sort to
    // leave its simplest method.
    if (untilRead-- > 0) continue;
    untilRead = random() % 60;
    // The expected content: each path once, sorted.
    Paths expect;
    for (const auto& p : added) {
      const auto same = [&p](const std::string& q) { return SamePath(p, q); };
      if (std::none_of(expect.begin(), expect.end(), same)) expect.push_back(p);
    }
    std::sort(expect.begin(), expect.end(),
              [](const auto& x, const auto& y) { return ComparePaths(x, y) < 0; });
    ASSERT_EQ(list.Paths(), expect) << "after " << step + 1 << " additions";
  }
}

}  // namespace
}  // namespace quillarno
