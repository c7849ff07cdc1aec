#include "core/artist_spread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/output_list.h"
#include "core/random.h"

namespace quillarno {
namespace {

using Groups = std::vector<std::uint32_t>;

// Items with `counts[g]` items of group g, group after group.
Groups Grouped(const std::vector<std::uint32_t>& counts) {
  Groups groups;
  for (std::uint32_t g = 0; g < counts.size(); ++g) groups.insert(groups.end(), counts[g], g);
  return groups;
}

// The items' groups in the new order.
Groups Apply(const Groups& groups, const std::vector<std::uint32_t>& order) {
  Groups spread;
  for (const std::uint32_t i : order) spread.push_back(groups[i]);
  return spread;
}

std::string Text(const Groups& groups) {
  std::string text;
  for (const std::uint32_t g : groups) text += static_cast<char>('A' + g % 26);
  return text;
}

// The value that a chi-square statistic with `df` degrees of freedom exceeds with a chance of
// 1 in 1000 (Wilson and Hilferty's approximation, close enough from 5 degrees on).
double ChiSquareLimit(int df) {
  const double z = 3.09;  // the standard normal's 99.9th percentile
  const double k = 2.0 / (9.0 * df);
  return df * std::pow(1 - k + z * std::sqrt(k), 3);
}

TEST(SpreadOrder, KeepsEveryItemAndLeavesTheFewestNeighboursOfOneGroup) {
  const std::vector<std::uint32_t> cases[] = {
      {1},
      {2},
      {1, 1},
      {2, 1},
      {3, 1},
      {5, 5, 5},
      {4, 3, 3},
      {50, 49},
      {50, 50},
      {51, 49},
      {30, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      {10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      {20, 18, 1, 1},
      {60, 10, 10, 10, 10},  // one artist with 60 %
      {0, 7, 0, 3},          // group numbers that hold no items
      {9, 2, 2, 2, 1},
  };
  for (const auto& counts : cases) {
    const Groups groups = Grouped(counts);
    SCOPED_TRACE(Text(groups));
    const std::size_t fewest = FewestSameGroupNeighbours(groups);
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      SeedRandom(seed);
      const std::vector<std::uint32_t> order = SpreadOrder(groups);
      std::vector<std::uint32_t> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      std::vector<std::uint32_t> all(groups.size());
      std::iota(all.begin(), all.end(), 0u);
      ASSERT_EQ(sorted, all) << "seed " << seed;
      const Groups spread = Apply(groups, order);
      ASSERT_EQ(SameGroupNeighbours(spread), fewest) << "seed " << seed << ": " << Text(spread);
      // Each group's items keep their order among themselves.
      for (std::size_t j = 1; j < order.size(); ++j) {
        for (std::size_t i = j; i-- > 0;) {
          if (groups[order[i]] != groups[order[j]]) continue;
          ASSERT_LT(order[i], order[j]) << "seed " << seed;
          break;
        }
      }
    }
  }
}

TEST(SpreadOrder, TheFewestNeighboursCountTheLargestGroupsExcess) {
  struct {
    std::vector<std::uint32_t> counts;
    std::size_t fewest;
  } cases[] = {
      {{}, 0},
      {{1}, 0},
      {{2}, 1},
      {{3, 1}, 1},
      {{2, 1}, 0},
      {{6, 1, 1, 1, 1}, 1},
      {{60, 10, 10, 10, 10}, 19},
      {{50, 50}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.counts));
    EXPECT_EQ(FewestSameGroupNeighbours(Grouped(c.counts)), c.fewest);
  }
}

TEST(SpreadOrder, AGroupOfMoreThanHalfFillsTheGapsInRunsOfEvenLength) {
  // 60 of 100 items by one artist: 41 gaps around the other 40, 19 of them with two items.
  const Groups groups = Grouped({10, 60, 10, 10, 10});
  std::vector<int> longRunStarts(41, 0);
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    SeedRandom(seed);
    const Groups spread = Apply(groups, SpreadOrder(groups));
    std::vector<std::size_t> runs(1, 0);
    for (const std::uint32_t g : spread) {
      if (g == 1) {
        ++runs.back();
      } else {
        runs.push_back(0);
      }
    }
    ASSERT_EQ(runs.size(), 41u) << Text(spread);  // no two others side by side
    for (std::size_t r = 0; r < runs.size(); ++r) {
      ASSERT_TRUE(runs[r] == 1 || runs[r] == 2) << Text(spread);
      longRunStarts[r] += runs[r] == 2 ? 1 : 0;
    }
  }
  // Which gaps hold two is drawn anew each time: every gap does, now and then.
  for (std::size_t r = 0; r < longRunStarts.size(); ++r) EXPECT_GT(longRunStarts[r], 60) << r;
}

TEST(SpreadOrder, AShuffleStaysUniformWithinEachArtistAndAcrossThem) {
  // Ten artists with 1 to 10 tracks, shuffled and spread 4000 times. Each artist's first and last
  // places are taken by each of its tracks alike often, and the list begins with an artist as
  // often as its share of the tracks says. The seeds are fixed, so the outcome is too.
  std::vector<std::uint32_t> counts(10);
  std::iota(counts.begin(), counts.end(), 1u);
  const Groups artists = Grouped(counts);  // track t is by artists[t]
  const std::size_t n = artists.size();
  std::vector<std::size_t> firstTrack(n, 0), lastTrack(n, 0), firstArtist(counts.size(), 0);
  constexpr int kRuns = 4000;
  SeedRandom(20240601);
  for (int run = 0; run < kRuns; ++run) {
    std::vector<int> shuffled(n, 0);
    ShuffleVisitOrder(shuffled);
    Groups groups;
    for (const int t : shuffled) groups.push_back(artists[static_cast<std::size_t>(t)]);
    const std::vector<std::uint32_t> order = SpreadOrder(groups);
    ASSERT_EQ(SameGroupNeighbours(Apply(groups, order)), 0u);
    std::vector<bool> seen(counts.size(), false);
    for (const std::uint32_t i : order) {
      if (!seen[groups[i]]) ++firstTrack[static_cast<std::size_t>(shuffled[i])];
      seen[groups[i]] = true;
    }
    seen.assign(counts.size(), false);
    for (std::size_t j = order.size(); j-- > 0;) {
      const std::uint32_t i = order[j];
      if (!seen[groups[i]]) ++lastTrack[static_cast<std::size_t>(shuffled[i])];
      seen[groups[i]] = true;
    }
    ++firstArtist[groups[order.front()]];
  }

  const auto withinArtists = [&](const std::vector<std::size_t>& hits) {
    double chi = 0;
    for (std::size_t t = 0; t < n; ++t) {
      const double expected = double(kRuns) / counts[artists[t]];
      chi += (hits[t] - expected) * (hits[t] - expected) / expected;
    }
    return chi;
  };
  const int df = static_cast<int>(n - counts.size());  // 45: each artist's tracks less one
  EXPECT_LT(withinArtists(firstTrack), ChiSquareLimit(df));
  EXPECT_LT(withinArtists(lastTrack), ChiSquareLimit(df));
  double chi = 0;
  for (std::size_t a = 0; a < counts.size(); ++a) {
    const double expected = double(kRuns) * counts[a] / n;
    chi += (firstArtist[a] - expected) * (firstArtist[a] - expected) / expected;
  }
  EXPECT_LT(chi, ChiSquareLimit(static_cast<int>(counts.size()) - 1));
}

TEST(SpreadOrder, DrawsANewOrderForEachSeedAndTheSameForTheSame) {
  const Groups groups = Grouped({4, 4, 4, 4});
  SeedRandom(7);
  const std::vector<std::uint32_t> first = SpreadOrder(groups);
  SeedRandom(7);
  EXPECT_EQ(SpreadOrder(groups), first);
  SeedRandom(8);
  EXPECT_NE(SpreadOrder(groups), first);
  EXPECT_TRUE(SpreadOrder({}).empty());
}

}  // namespace
}  // namespace quillarno
