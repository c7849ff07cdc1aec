#include "core/output_list.h"

#include <bit>

#include "core/entry_path.h"
#include "core/random.h"
#include "util/errors.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

// Counts of the indices still in the pool, as a Fenwick tree, so that the r-th remaining index
// is found and removed in O(log n).
class IndexPool {
 public:
  explicit IndexPool(std::size_t n) : tree_(n + 1) {
    // Every index present once: node i covers (i - lowbit(i), i].
    for (std::size_t i = 1; i <= n; ++i) tree_[i] = static_cast<int>(i & (~i + 1));
  }

  // Removes and returns the element at position `r` (0-based) of the remaining indices.
  int Take(int r) {
    const std::size_t n = tree_.size() - 1;
    std::size_t pos = 0;
    int remaining = r + 1;
    for (std::size_t step = std::bit_floor(n); step > 0; step >>= 1) {
      if (pos + step <= n && tree_[pos + step] < remaining) {
        pos += step;
        remaining -= tree_[pos];
      }
    }
    for (std::size_t i = pos + 1; i <= n; i += i & (~i + 1)) --tree_[i];
    return static_cast<int>(pos);
  }

 private:
  std::vector<int> tree_;
};

// True when rates are converted and every one is 0 or below, so no visit can ever take an entry.
// A rate that is not a number leaves it to the visit to fail.
bool NoEntryCanBeTaken(const SpecifiedList& list) {
  for (const auto& entry : list.Entries()) {
    const auto rate = ParseInteger(entry.Percent);
    if (!rate || *rate >= 1) return false;
  }
  return true;
}

}  // namespace

int EntryPercent(const SpecifiedList& list, std::size_t index) {
  return StrToInt(list.Entry(index).Percent);
}

void ShuffleVisitOrder(std::vector<int>& visitOrder) {
  IndexPool pool(visitOrder.size());
  for (std::size_t k = visitOrder.size(); k >= 1; --k) {
    visitOrder[k - 1] = pool.Take(Random(static_cast<int>(k)));
  }
}

OutputList BuildOutputList(const Workspace& workspace) {
  const Settings& settings = workspace.settings;
  const SpecifiedList& list = workspace.list;
  const int mode = settings.Shuffle;
  const std::size_t count = workspace.OutputCount > 0 ? workspace.OutputCount : 0;
  const std::size_t entries = list.EntryCount();

  OutputList output;
  if (mode != omShuffle && mode != omRandomize && mode != omInOrder) return output;
  const bool ratesAct = mode == omRandomize || settings.UsePercent;
  if (count > 0 && entries == 0) throw Error("指定ﾌｧｲﾙがありません");
  if (count > 0 && ratesAct && NoEntryCanBeTaken(list)) {
    throw Error("再生率が1以上のﾌｧｲﾙがないため出力できません");
  }
  output.reserve(count);

  const auto visit = [&](std::size_t e) {
    if (settings.UsePercent) {
      const int r = Random(100);  // drawn before the rate is read
      if (r >= EntryPercent(list, e)) return;
    }
    output.push_back(EntryText(workspace, e));
  };

  switch (mode) {
    case omShuffle: {
      std::vector<int> visitOrder(entries, 0);
      ShuffleVisitOrder(visitOrder);
      for (std::size_t i = 0; output.size() < count;) {
        visit(static_cast<std::size_t>(visitOrder[i]));
        if (++i == entries) {
          ShuffleVisitOrder(visitOrder);
          i = 0;
        }
      }
      break;
    }
    case omRandomize:
      while (output.size() < count) {
        const auto e = static_cast<std::size_t>(Random(static_cast<int>(entries)));
        const int r = Random(100);
        if (r < EntryPercent(list, e)) output.push_back(EntryText(workspace, e));
      }
      break;
    case omInOrder:
      for (std::size_t i = 0; output.size() < count;) {
        visit(i);
        if (++i == entries) i = 0;
      }
      break;
  }
  return output;
}

}  // namespace quillarno
