/*
 * Checks which entries an output list takes and in what order, for each order mode, with and
 * without play rates. Many tests depend on the exact sequence of random draws: they seed the
 * generator, build a list, seed it again with the same number and replay the draws with a plain
 * reference shuffle. A final draw on both sides then shows that the same number of values was
 * used, so an added or dropped draw fails even if the list looks right.
 */
#include "core/output_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/random.h"
#include "util/errors.h"

namespace quillarno {
namespace {

// The shuffle as first described: a pool in ascending order, element r taken out each time.
std::vector<int> PoolShuffle(std::size_t n) {
  std::vector<int> pool(n), order(n);
  for (std::size_t i = 0; i < n; ++i) pool[i] = static_cast<int>(i);
  for (std::size_t k = n; k >= 1; --k) {
    // The result is filled from its end. For n = 3 and the draws 0, 1, 0 the pool {0, 1, 2} gives
    // 0 to the last place, then 2 from {1, 2}, then 1, so the order is {1, 2, 0}.
    const int r = Random(static_cast<int>(k));
    order[k - 1] = pool[static_cast<std::size_t>(r)];
    pool.erase(pool.begin() + r);
  }
  return order;
}

TEST(ShuffleVisitOrder, GivesThePoolsPermutationForTheSameDraws) {
  for (const std::size_t n : {0u, 1u, 2u, 3u, 7u, 64u, 65u, 1000u, 4097u, 20000u}) {
    SCOPED_TRACE(n);
    SeedRandom(n + 17);
    std::vector<int> order(n, 0);
    ShuffleVisitOrder(order);
    const int after = Random(1 << 30);
    SeedRandom(n + 17);
    EXPECT_EQ(order, PoolShuffle(n));
    EXPECT_EQ(Random(1 << 30), after);  // exactly n draws
  }
}

class BuildOutputListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests that replay the draws seed again with this same number, so the two must stay equal.
    SeedRandom(20261220);
    w.settings.NoDuplication = false;
    // With full paths the lines equal the entries, and tests can compare them directly.
    w.settings.Path = psAbsolute;
  }
  void Add(std::initializer_list<std::pair<std::string, std::string>> entries) {
    for (const auto& [path, percent] : entries) w.list.AddEntry(path, percent);
  }
  // The mode is an int so that values outside the enum can be tried. The generator is not seeded
  // here; a second call goes on where the first stopped.
  OutputList Build(int mode, int count) {
    w.settings.Shuffle = static_cast<OrderMode>(mode);
    w.OutputCount = count;
    return BuildOutputList(w);
  }
  Workspace w;
};

TEST_F(BuildOutputListTest, InOrderRepeatsTheListFromItsStart) {
  Add({{"/a", "100"}, {"/b", "100"}, {"/c", "100"}});
  EXPECT_EQ(Build(omInOrder, 7), (OutputList{"/a", "/b", "/c", "/a", "/b", "/c", "/a"}));
  EXPECT_EQ(Build(omInOrder, 2), (OutputList{"/a", "/b"}));
}

TEST_F(BuildOutputListTest, ShuffleMakesWholePassesOverFreshPermutations) {
  Add({{"/0", "100"}, {"/1", "100"}, {"/2", "100"}});
  const OutputList out = Build(omShuffle, 7);
  SeedRandom(20261220);
  // Braces evaluate their elements from left to right, so the three shuffles draw in the order of
  // the passes.
  std::vector<int> passes[3] = {PoolShuffle(3), PoolShuffle(3), PoolShuffle(3)};
  OutputList expect;
  for (int i = 0; i < 7; ++i) expect.push_back("/" + std::to_string(passes[i / 3][i % 3]));
  EXPECT_EQ(out, expect);
}

TEST_F(BuildOutputListTest, DrawOrderWithPlayRates) {
  // Each visit draws Random(100) before the rate is read; a pass ends in a new shuffle.
  Add({{"/0", "100"}, {"/1", "100"}, {"/2", "100"}});
  w.settings.UsePercent = true;
  const OutputList out = Build(omShuffle, 6);
  const int next = Random(1 << 30);

  SeedRandom(20261220);
  std::vector<int> first = PoolShuffle(3);
  for (int i = 0; i < 3; ++i) Random(100);
  std::vector<int> second = PoolShuffle(3);
  for (int i = 0; i < 3; ++i) Random(100);
  // Without this third shuffle the replay would stop three draws short and the next value would
  // differ.
  PoolShuffle(3);  // drawn when the second pass ends
  EXPECT_EQ(Random(1 << 30), next);
  std::set<std::string> pass1(out.begin(), out.begin() + 3), pass2(out.begin() + 3, out.end());
  EXPECT_EQ(pass1.size(), 3u);
  EXPECT_EQ(pass2.size(), 3u);
  EXPECT_EQ(out[0], "/" + std::to_string(first[0]));
  EXPECT_EQ(out[3], "/" + std::to_string(second[0]));
}

TEST_F(BuildOutputListTest, CountZeroStillShufflesOnce) {
  Add({{"/0", "100"}, {"/1", "100"}, {"/2", "100"}, {"/3", "100"}});
  EXPECT_TRUE(Build(omShuffle, 0).empty());
  const int next = Random(1 << 30);
  SeedRandom(20261220);
  // Four entries cost four draws even though no line is asked for.
  PoolShuffle(4);
  EXPECT_EQ(Random(1 << 30), next);
}

TEST_F(BuildOutputListTest, RatesAboveAHundredAlwaysTakeAndBelowZeroNever) {
  Add({{"/often", "150"}, {"/never", "-5"}, {"/zero", "0"}});
  w.settings.UsePercent = true;
  for (const int mode : {omShuffle, omRandomize, omInOrder}) {
    SCOPED_TRACE(mode);
    const OutputList out = Build(mode, 50);
    // All 50 lines are "/often", which also proves that the other two were never taken.
    EXPECT_EQ(std::count(out.begin(), out.end(), "/often"), 50);
  }
}

TEST_F(BuildOutputListTest, RandomizeAlwaysHonoursRates) {
  Add({{"/a", "100"}, {"/b", "0"}, {"/c", "50"}});
  // The switch is off, yet "/b" with rate 0 must not appear: this mode reads the rates regardless.
  w.settings.UsePercent = false;
  const OutputList out = Build(omRandomize, 300);
  EXPECT_EQ(out.size(), 300u);
  EXPECT_EQ(std::count(out.begin(), out.end(), "/b"), 0);
  EXPECT_GT(std::count(out.begin(), out.end(), "/c"), 0);
}

TEST_F(BuildOutputListTest, NoOrderModeGivesNothing) {
  Add({{"/a", "100"}});
  EXPECT_TRUE(Build(kNoSelection, 5).empty());
  EXPECT_TRUE(Build(3, 5).empty());
}

TEST_F(BuildOutputListTest, ListsThatCanNeverFillFailAtOnce) {
  const auto expectError = [&](int mode, int count, MessageKind kind) {
    try {
      Build(mode, count);
      ADD_FAILURE() << "no error";
    } catch (const ConversionError&) {
      // ConversionError is handled apart, so a rate that fails to parse cannot pass for the
      // expected message.
      ADD_FAILURE() << "conversion error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message().kind(), kind) << e.what();
    }
  };
  for (const int mode : {omShuffle, omRandomize, omInOrder}) {
    SCOPED_TRACE(mode);
    // Entries left from the previous mode would hide the error for an empty list.
    w.list.ClearList();
    expectError(mode, 1, MessageKind::kNoEntries);
    // No lines are wanted, so having nothing to take is no error.
    EXPECT_TRUE(Build(mode, 0).empty());

    Add({{"/a", "0"}, {"/b", "-3"}, {"/c", "000"}});
    w.settings.UsePercent = true;
    expectError(mode, 5, MessageKind::kNoEntryCanBeTaken);
    EXPECT_TRUE(Build(mode, 0).empty());
    w.settings.UsePercent = false;
    // omRandomize is left out because it obeys the rates even with the switch off and would still
    // find nothing to take.
    if (mode != omRandomize) {
      EXPECT_EQ(Build(mode, 2).size(), 2u);  // rates do not act
    }
  }
}

TEST_F(BuildOutputListTest, ARateThatIsNoNumberFailsWhenVisited) {
  Add({{"/a", "100"}, {"/b", "abc"}});
  w.settings.UsePercent = true;
  EXPECT_EQ(Build(omInOrder, 1), OutputList{"/a"});  // /b is never visited
  EXPECT_THROW(Build(omInOrder, 2), ConversionError);
  // Whichever entry comes first, "/b" is visited before a second line can be taken.
  EXPECT_THROW(Build(omShuffle, 2), ConversionError);
  // All zero but one text: the text still fails at its visit, not before.
  w.list.ClearList();
  Add({{"/a", "0"}, {"/b", "x"}});
  // The unreadable rate keeps the list from being refused at once as one where no entry can be
  // taken.
  EXPECT_THROW(Build(omRandomize, 1), ConversionError);
  w.settings.UsePercent = false;
  EXPECT_EQ(Build(omInOrder, 3).size(), 3u);
}

TEST_F(BuildOutputListTest, LinesFollowThePathStyle) {
  Add({{"/music/rock/a.mp3", "100"}, {"/music/lists/b.m3u", "100"}});
  w.settings.Path = psRelativeToOutput;
  w.OutputFileName = "/music/lists/out.m3u";
  // Lines start from the output's folder /music/lists/: rock is one folder up, and b.m3u lies
  // beside the output.
  EXPECT_EQ(Build(omInOrder, 2), (OutputList{"../rock/a.mp3", "b.m3u"}));
}

}  // namespace
}  // namespace quillarno
