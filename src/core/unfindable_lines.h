#pragma once
// The lines of a written playlist that no player will find: the check after every output, which
// both front ends report.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/specified_list.h"

namespace quillarno {

// The files that a list's gathering saw on disk (SpecifiedList::FoundOnDisk), as the lines of a
// playlist in `playlistFolder` name them: a line that names one as a player resolves it needs no
// second look. A full path or a file URL names the entry registered as that path; a relative
// line names the entry at its join to the folder, where no ".." in it can pass a linked folder
// (its ".." segments come first, and the folder is its own real path).
class KnownFiles {
 public:
  KnownFiles(const SpecifiedList& list, std::string_view playlistFolder)
      : list_(list), folder_(playlistFolder) {}

  // True when `line` names a file of the list seen on disk.
  bool Names(std::string_view line) const;

 private:
  bool FolderIsReal() const;

  const SpecifiedList& list_;
  std::string folder_;
  mutable std::optional<bool> folderIsReal_;  // asked once, for the first line with ".."
};

// How many of a playlist's entry lines name no file from where the playlist lies, and how many
// players read two ways, with the first few of each.
struct UnfindableLines {
  static constexpr std::size_t kExamples = 3;

  std::size_t lines = 0;              // entry lines checked
  std::size_t count = 0;              // those that name no file
  std::vector<std::string> examples;  // the first kExamples of those, each text once
  // Relative lines whose ".." the system and some players read differently: the system takes a
  // ".." from the folder that a linked folder leads to, while VLC, audacious, totem-pl-parser and
  // MPD fold it by name against the playlist's path as it is spelled. Counted where the two
  // readings name different files, or only one of them names a file; a full path or a URL is
  // read one way by all.
  std::size_t readTwoWays = 0;
  std::vector<std::string> twoWayExamples;  // the first kExamples of those, each text once

  // Checks one more line of a playlist whose folder, as its name spells it, is `playlistFolder`
  // (empty: the working directory); a comment line ("#EXTINF:...") is no entry line and is passed
  // over. The line is resolved as a player resolves it: a full path
  // as it is, a relative line joined to the folder (the file system takes ".." from the folder a
  // linked folder leads to), a file URL as its local file; another URL, a stream, is taken as
  // found. It names no file when nothing but a folder is there, and also when it holds a line
  // break or begins or ends with a blank, which players drop. A line that `known` names is not
  // looked for on disk again.
  void Check(std::string_view line, std::string_view playlistFolder,
             const KnownFiles* known = nullptr);

 private:
  bool ReadTwoWays(std::string_view line, std::string_view playlistFolder, bool found);

  // By the folder part of a line with "..": whether both readings reach the same folder, which
  // holds for most lines and then for every file in it.
  std::unordered_map<std::string, bool> sameFolder_;
};

// Checks every line of `lines`.
UnfindableLines FindUnfindableLines(std::span<const std::string> lines,
                                    std::string_view playlistFolder,
                                    const KnownFiles* known = nullptr);

}  // namespace quillarno
