#include "util/sorted_paths.h"

#include <algorithm>
#include <utility>

namespace quillarno {
namespace {

struct Keyed {
  std::string key;  // the collation key
  std::string path;
};

bool Before(const std::string& keyA, const std::string& a, const std::string& keyB,
            const std::string& b) {
  const int order = keyA.compare(keyB);
  return order != 0 ? order < 0 : a < b;
}

}  // namespace

void SortedPaths::Clear() {
  paths_.clear();
  keys_.clear();
  pending_.clear();
}

bool SortedPaths::Holds(const std::string& key, const std::string& path) const {
  std::size_t low = 0, high = paths_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (Before(keys_[middle], paths_[middle], key, path)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < paths_.size() && paths_[low] == path;
}

void SortedPaths::Settle() const {
  if (pending_.empty()) return;
  std::vector<Keyed> added;
  added.reserve(pending_.size());
  for (auto& path : pending_) {
    std::string key = PathCollationKey(path);
    added.push_back({std::move(key), std::move(path)});
  }
  pending_.clear();
  std::sort(added.begin(), added.end(), [](const Keyed& a, const Keyed& b) {
    return Before(a.key, a.path, b.key, b.path);
  });

  // Keep one of each run of equal new paths, and only where the list does not hold it yet.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (kept > 0 && added[kept - 1].path == added[i].path) continue;
    if (Holds(added[i].key, added[i].path)) continue;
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
    if (old > 0 &&
        Before(added[fresh - 1].key, added[fresh - 1].path, keys_[old - 1], paths_[old - 1])) {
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
