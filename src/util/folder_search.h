#pragma once
// Searching folders for files: name patterns, and the file attributes of the system the program
// was first written for, which on this host are derived from the file type, the name and the
// access rights (see ListFiles). The folder search's operations are IsFolder (util/filedir.h),
// ListFiles here, and ListSubFolders and WalkFolders (util/folder_walk.h), whose walk the
// program takes on worker threads (WalkFoldersInParallel), matching what it read with
// MatchFolderFiles. ListFiles reports no error: a folder that does not exist or cannot be read
// simply yields nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/folder_walk.h"

namespace quillarno {

// What a file search accepts. The flags do not map bit for bit onto the attribute bits below:
// saArchive stands for kAttrArchive (0x20), saNormal for an entry without any attribute.
enum SearchAttrFlag : std::uint8_t {
  saReadOnly = 0x01,
  saHidden = 0x02,
  saSysFile = 0x04,
  saArchive = 0x08,
  saNormal = 0x10,
};
using SearchAttr = std::uint8_t;

// The options the program lists music files with.
inline constexpr SearchAttr kMusicFileAttr = saReadOnly | saArchive | saNormal;

// Attribute bits of a folder entry.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrSystem = 0x04;
inline constexpr std::uint32_t kAttrVolume = 0x08;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;

// True when a search with `options` accepts an entry with the attribute bits `attr`: never a
// folder or a volume label; otherwise when one of the options finds its bit in `attr`
// (saNormal: `attr` is 0).
bool MatchAttributes(SearchAttr options, std::uint32_t attr);

// True when the file name matches the pattern: "*" stands for any run of characters, "?" for
// one character (a UTF-8 sequence counts as one), ASCII letters match either case, every other
// byte only itself. "*.*" matches every name, also one without a dot.
bool MatchesNamePattern(std::string_view name, std::string_view pattern);

// The list ListFiles adds to: paths in ascending order of ComparePaths, each at most once (a
// path whose bytes are those of one already present is dropped).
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

// Adds to `list` the files of the folder part of `mask` (the current folder when it has none)
// whose names match its file name part and whose attributes `options` accept, each as the
// folder part followed by the name. `onEntry` is told the name of every entry that matches,
// accepted or not, folders and "." and ".." included, in the order the folder gives them.
//
// Attributes on this host: a folder, or a link to one, has kAttrDirectory; a name that starts
// with "." kAttrHidden; any other regular file kAttrArchive; a regular file whose mode has no
// write bit kAttrReadOnly; anything else (FIFOs, sockets, devices, broken links) kAttrSystem, so
// that the music options never list it. No file is opened.
void ListFiles(std::string_view mask, SearchAttr options, SortedPaths& list,
               const EntryCallback& onEntry = {});

// Name patterns made ready for matching many names, each as MatchesNamePattern matches it; a
// pattern that is "*" followed by a text without wildcards ("*.mp3") is matched as the end of the
// name, ASCII letters in either case.
class NamePatterns {
 public:
  explicit NamePatterns(const std::vector<std::string>& patterns = {});
  // True when `name` matches one of the patterns.
  bool Matches(std::string_view name) const;
  bool empty() const { return suffixes_.empty() && others_.empty() && !all_; }

 private:
  bool all_ = false;                   // "*" or "*.*": every name
  std::vector<std::string> suffixes_;  // in lower case
  std::vector<std::string> others_;    // matched by MatchesNamePattern
};

// Tells `onFile` the name of each file of `contents` (what a walk read of one folder) whose name
// matches one of `patterns` and whose attributes `options` accept, as ListFiles would add it for
// each pattern, in the order the folder gives them.
void MatchFolderFiles(const FolderContents& contents, const NamePatterns& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile);
void MatchFolderFiles(const FolderContents& contents, const std::vector<std::string>& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile);

// As MatchFolderFiles, in the same one pass, also telling `onOther` the name of each file that
// matches none of the patterns, but that `isOther` (asked first, of the name alone) picks and
// `options` accept: what the search would list were its patterns more.
void MatchFolderFiles(const FolderContents& contents, const NamePatterns& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile,
                      const std::function<bool(std::string_view)>& isOther,
                      const std::function<void(std::string_view)>& onOther);

}  // namespace quillarno
