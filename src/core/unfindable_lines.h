#pragma once
// The lines of a written playlist that no player will find: the check after every output, which
// both front ends report.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillarno {

// How many of a playlist's entry lines name no file from where the playlist lies, with the
// first few of them.
struct UnfindableLines {
  static constexpr std::size_t kExamples = 3;

  std::size_t lines = 0;              // entry lines checked
  std::size_t count = 0;              // those that name no file
  std::vector<std::string> examples;  // the first kExamples of those, each text once

  // Checks one more line of a playlist whose folder, as its name spells it, is `playlistFolder`
  // (empty: the working directory); a comment line ("#EXTINF:...") is no entry line and is passed
  // over. The line is resolved as a player resolves it: a full path
  // as it is, a relative line joined to the folder (the file system takes ".." from the folder a
  // linked folder leads to), a file URL as its local file; another URL, a stream, is taken as
  // found. It names no file when nothing but a folder is there, and also when it holds a line
  // break or begins or ends with a blank, which players drop.
  void Check(std::string_view line, std::string_view playlistFolder);
};

// Checks every line of `lines`.
UnfindableLines FindUnfindableLines(std::span<const std::string> lines,
                                    std::string_view playlistFolder);

}  // namespace quillarno
