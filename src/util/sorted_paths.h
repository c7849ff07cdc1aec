#pragma once
// An ordered set of path texts, for folder listings that can run to many thousands of files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// The files a search found below one folder, in the order SortedPaths gives the same paths, held
// compactly for libraries of a million files: each folder's text once, each file as its folder and
// its name. The sort keys exist only while sorting, and are made from the text after the common
// folder, which every path shares and which decides nothing in the order (except under a
// collation that reads accents backwards, where the whole path counts).
class FoundFiles {
 public:
  // `base`: the folder that every path begins with, ending in its separator.
  explicit FoundFiles(std::string base) : base_(std::move(base)) {}

  // The folder of the names added next: its path after `base` ("" for `base` itself).
  void BeginFolder(std::string_view folder);
  void AddName(std::string_view name);

  // Sorts the files, each path once; no more may be added afterwards.
  void Sort();

  std::size_t size() const { return files_.size(); }
  // The full path of the file at `index`.
  std::string Path(std::size_t index) const;

 private:
  struct File {
    std::uint32_t folder;  // index into folders_
    std::uint32_t name;    // offset of the name in names_
    std::uint32_t length;  // of the name
  };
  // The path after base_ of `file`, written into `out`.
  void AppendRelative(const File& file, std::string& out) const;

  std::string base_;
  std::vector<std::string> folders_;
  std::string names_;
  std::vector<File> files_;
};

}  // namespace quillarno
