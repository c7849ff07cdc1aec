#pragma once
// An ordered set of path texts, for folder listings that can run to many thousands of files.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "util/path_compare.h"

namespace quillarno {

// Paths in ascending order of ComparePaths, each at most once: a path whose bytes are those of
// one already present is dropped.
//
// Adding only queues the path; the first read after additions sorts what was queued, by keys
// computed once per path, and merges it into the sorted paths, whose keys are kept.
class SortedPaths {
 public:
  void Add(std::string path) { pending_.push_back(std::move(path)); }

  const std::vector<std::string>& Paths() const {
    Settle();
    return paths_;
  }
  std::size_t size() const { return Paths().size(); }
  bool empty() const { return Paths().empty(); }

  void Clear();

 private:
  // Sorts the queued paths into the sorted ones.
  void Settle() const;
  // True when the sorted paths hold `path`, whose collation key is `key`.
  bool Holds(const std::string& key, const std::string& path) const;

  mutable std::vector<std::string> paths_;  // sorted, no two the same
  mutable std::vector<std::string> keys_;   // the collation key of each path, at the same index
  mutable std::vector<std::string> pending_;
};

}  // namespace quillarno
