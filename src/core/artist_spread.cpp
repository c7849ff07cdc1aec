#include "core/artist_spread.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/random.h"

namespace quillarno {
namespace {

int Draw(std::size_t n) { return Random(static_cast<int>(n)); }

// The items of each group in their order, taken one after another.
class GroupQueues {
 public:
  explicit GroupQueues(std::span<const std::uint32_t> groups) : items_(groups.size()) {
    std::uint32_t groupCount = 0;
    for (const std::uint32_t g : groups) groupCount = std::max(groupCount, g + 1);
    counts_.assign(groupCount, 0);
    for (const std::uint32_t g : groups) ++counts_[g];
    next_.resize(groupCount);
    std::exclusive_scan(counts_.begin(), counts_.end(), next_.begin(), std::uint32_t{0});
    std::vector<std::uint32_t> fill = next_;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      items_[fill[groups[i]]++] = static_cast<std::uint32_t>(i);
    }
  }

  const std::vector<std::uint32_t>& Counts() const { return counts_; }
  // The group's next item.
  std::uint32_t Take(std::uint32_t group) { return items_[next_[group]++]; }

 private:
  std::vector<std::uint32_t> items_;   // the positions, group by group
  std::vector<std::uint32_t> counts_;  // items per group
  std::vector<std::uint32_t> next_;    // each group's next position in items_
};

// The largest group, the first of them when several are as large.
std::uint32_t Largest(const std::vector<std::uint32_t>& counts) {
  return static_cast<std::uint32_t>(std::max_element(counts.begin(), counts.end()) -
                                    counts.begin());
}

// No group holds more than half: there is an order without neighbours of one group.
void SpreadEvenly(std::span<const std::uint32_t> groups, GroupQueues& queues,
                  std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> left = queues.Counts();  // items still to place, per group
  std::uint32_t most = left[Largest(left)];
  // groupsWith[c]: how many groups have c items left, so that `most` follows in O(1).
  std::vector<std::uint32_t> groupsWith(most + 1, 0);
  for (const std::uint32_t c : left) ++groupsWith[c];
  // The groups of the items still to place, in no order: a draw from it picks a group in
  // proportion to its items left.
  std::vector<std::uint32_t> pool(groups.begin(), groups.end());
  std::size_t size = pool.size();
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::uint32_t previous = kNone;

  // While the largest group leaves the others at least as many items (2 * most <= size), any
  // group but the previous one may come next, and it is at most half of the pool.
  while (size > 0 && 2 * std::size_t{most} <= size) {
    std::size_t r;
    do r = static_cast<std::size_t>(Draw(size));
    while (pool[r] == previous);
    const std::uint32_t g = pool[r];
    pool[r] = pool[--size];
    order.push_back(queues.Take(g));
    --groupsWith[left[g]];
    ++groupsWith[--left[g]];
    while (most > 0 && groupsWith[most] == 0) --most;
    previous = g;
  }
  if (size == 0) return;

  // Now the largest group has one item more than all others together (and was not the previous
  // one): it takes every other place, the others' items between in random order.
  const std::uint32_t largest = Largest(left);
  std::vector<std::uint32_t> others;
  others.reserve(size - most);
  for (std::size_t i = 0; i < size; ++i) {
    if (pool[i] != largest) others.push_back(pool[i]);
  }
  for (std::size_t n = others.size();; --n) {
    order.push_back(queues.Take(largest));
    if (n == 0) break;
    const auto r = static_cast<std::size_t>(Draw(n));
    order.push_back(queues.Take(others[r]));
    others[r] = others[n - 1];
  }
}

// The largest group holds more than half: its items go in runs before, between and after the
// others' items, as long as the others allow and as even as they can be.
void SpreadLargest(std::span<const std::uint32_t> groups, GroupQueues& queues,
                   std::vector<std::uint32_t>& order) {
  const std::uint32_t largest = Largest(queues.Counts());
  std::vector<std::uint32_t> others;
  others.reserve(groups.size() - queues.Counts()[largest]);
  for (const std::uint32_t g : groups) {
    if (g != largest) others.push_back(g);
  }
  for (std::size_t i = others.size(); i > 1; --i) {
    std::swap(others[i - 1], others[static_cast<std::size_t>(Draw(i))]);
  }
  const std::size_t runs = others.size() + 1;
  const std::size_t items = queues.Counts()[largest];
  // `items % runs` runs, drawn at random, are one longer than the others.
  std::vector<std::size_t> runOrder(runs);
  std::iota(runOrder.begin(), runOrder.end(), std::size_t{0});
  std::vector<bool> longer(runs, false);
  for (std::size_t j = 0; j < items % runs; ++j) {
    std::swap(runOrder[j], runOrder[j + static_cast<std::size_t>(Draw(runs - j))]);
    longer[runOrder[j]] = true;
  }
  for (std::size_t run = 0; run < runs; ++run) {
    for (std::size_t k = items / runs + (longer[run] ? 1 : 0); k > 0; --k) {
      order.push_back(queues.Take(largest));
    }
    if (run < others.size()) order.push_back(queues.Take(others[run]));
  }
}

}  // namespace

std::vector<std::uint32_t> SpreadOrder(std::span<const std::uint32_t> groups) {
  std::vector<std::uint32_t> order;
  if (groups.empty()) return order;
  order.reserve(groups.size());
  GroupQueues queues(groups);
  const std::size_t most = queues.Counts()[Largest(queues.Counts())];
  if (most > groups.size() - most + 1) {
    SpreadLargest(groups, queues, order);
  } else {
    SpreadEvenly(groups, queues, order);
  }
  return order;
}

std::size_t SameGroupNeighbours(std::span<const std::uint32_t> groups) {
  std::size_t pairs = 0;
  for (std::size_t i = 1; i < groups.size(); ++i) pairs += groups[i] == groups[i - 1] ? 1 : 0;
  return pairs;
}

std::size_t FewestSameGroupNeighbours(std::span<const std::uint32_t> groups) {
  if (groups.empty()) return 0;
  const GroupQueues queues(groups);
  const std::size_t most = queues.Counts()[Largest(queues.Counts())];
  const std::size_t rest = groups.size() - most;
  return most > rest + 1 ? most - rest - 1 : 0;
}

}  // namespace quillarno
