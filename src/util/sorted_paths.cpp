#include "util/sorted_paths.h"

#include <algorithm>
#include <utility>

namespace quillarno {
namespace {

struct Keyed {
  PathSortKey key;
  std::string path;
};

}  // namespace

void SortedPaths::Clear() {
  paths_.clear();
  keys_.clear();
  pending_.clear();
}

void SortedPaths::Settle() const {
  if (pending_.empty()) return;
  std::vector<Keyed> added;
  added.reserve(pending_.size());
  for (auto& path : pending_) {
    PathSortKey key = MakePathSortKey(path);
    added.push_back({std::move(key), std::move(path)});
  }
  pending_.clear();
  // Stable, so that of two equal paths the one added first comes first and is kept.
  std::stable_sort(added.begin(), added.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

  // Equal keys mean the same path (the key ends in the identity key, from which the rest
  // follows). Keep the first of each run of equal new paths, and only where the list does not
  // hold the path yet.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (kept > 0 && added[kept - 1].key == added[i].key) continue;
    if (std::binary_search(keys_.begin(), keys_.end(), added[i].key)) continue;
    if (kept != i) added[kept] = std::move(added[i]);
    ++kept;
  }

  // Merge from the back into the grown vectors: the sorted paths in front of the first new one
  // stay where they are, and nothing is copied into fresh storage.
  std::size_t old = paths_.size();
  std::size_t fresh = kept;
  std::size_t to = old + kept;
  paths_.resize(to);
  keys_.resize(to);
  while (fresh > 0) {
    --to;
    if (old > 0 && added[fresh - 1].key < keys_[old - 1]) {
      --old;
      keys_[to] = std::move(keys_[old]);
      paths_[to] = std::move(paths_[old]);
    } else {
      --fresh;
      keys_[to] = std::move(added[fresh].key);
      paths_[to] = std::move(added[fresh].path);
    }
  }
}

}  // namespace quillarno
