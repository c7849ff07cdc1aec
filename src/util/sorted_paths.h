#pragma once
// The sorted list of the files a gathering found, for folder listings that run to a million
// files.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/path_compare.h"

namespace quillarno {

// The files a search found below one folder, in the order of ComparePaths (the order the folder
// search's SortedPaths gives the same paths), each path once, held compactly for libraries of a
// million files: each folder's text once, with its files' names. The sort keys exist only while
// sorting, and are made from the text after the common folder, which every path shares and
// which decides nothing in the order (except under a collation that reads accents backwards,
// where the whole path counts).
class FoundFiles {
 public:
  // `base`: the folder that every path begins with, ending in its separator.
  explicit FoundFiles(std::string base) : base_(std::move(base)) {}

  // The folder of the names added next: its path after `base` ("" for `base` itself).
  void BeginFolder(std::string_view folder);
  void AddName(std::string_view name);

  // Sorts the files, each path once; no more may be added afterwards. With `whileWaiting`, the
  // work runs on worker threads while the calling thread calls it every few milliseconds; what it
  // throws stops the sort within a few milliseconds and is passed on, the files then unsorted.
  void Sort(const std::function<void()>& whileWaiting = {});

  std::size_t size() const { return files_.size(); }
  // The full path of the file at `index`.
  std::string Path(std::size_t index) const;
  // Gives the full path of every file, in order, to `onPaths` a few thousand at a time (for it to
  // take them over), letting go of each folder's names once its last file has been given; the
  // list is empty afterwards.
  void TakePaths(const std::function<void(std::vector<std::string>& paths)>& onPaths);

 private:
  struct Folder {
    std::string text;         // the path after base_
    std::string names;        // the names of its files, one after another
    std::uint32_t files = 0;  // not taken yet
  };
  struct File {
    std::uint32_t folder;  // index into folders_
    std::uint32_t name;    // offset of the name in the folder's names
    std::uint32_t length;  // of the name
  };
  // The path after base_ of `file`, written into `out`.
  void AppendRelative(const File& file, std::string& out) const;

  std::string base_;
  std::vector<Folder> folders_;
  std::vector<File> files_;
};

}  // namespace quillarno
