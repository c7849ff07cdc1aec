#pragma once
// How an entry's path is written: bare name, relative to the input folder or to the output file,
// or the full path.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/settings.h"
#include "util/path_parts.h"

namespace quillarno {

// The way from the folder of `base` to `target`. `base` is read as a file path: only its folder
// part counts, so a folder written without a final separator counts as a file in its parent.
// Names are compared as SamePath does in `syntax`. When the drive parts differ the result is
// `target` unchanged.
//   RelativePath("C:\Lists\", "C:\Music\Rock\a.mp3") == "..\Music\Rock\a.mp3"
std::string RelativePath(std::string_view base, std::string_view target,
                         PathSyntax syntax = kHostSyntax);

// The relative ways that one command has found, from a base folder to the folders of its entries:
// the file system is then asked once per folder, not once per line. Meant for the lines of one
// command only, since links may change between commands.
class RelativeWays {
 public:
  // The folder part of the relative line from the folder of `base` to `targetFolder` (a folder
  // part, ending in a separator), as EntryText makes it.
  const std::string& Way(std::string_view base, std::string_view targetFolder, PathSyntax syntax);
  // Forgets every way found, for when links may have changed.
  void Clear() {
    baseFolder_.clear();
    ways_.clear();
  }

 private:
  std::string baseFolder_;
  std::unordered_map<std::string, std::string> ways_;  // by target folder
};

// What an entry's line depends on besides the entry: the path style and the texts it is relative
// to, taken from the options and the boxes at the call (Workspace::EntryPaths).
struct EntryPathContext {
  PathStyle style;                  // kNoSelection while no style is selected
  std::string_view inputFolder;     // the input box's text: the base of psRelativeToInput
  std::string_view outputFileName;  // the output box's text: its folder is psRelativeToOutput's
  PathSyntax syntax = kHostSyntax;  // how the paths are written
};

// The output line of the entry whose full path is `path`, in the style of `context`. A style
// outside the five gives "".
//
// A relative line is the lexical way of RelativePath where the file system finds the entry's
// folder that way from the base folder (as a player joins the line to the playlist's folder);
// where a linked folder sends ".." elsewhere, it is the way between the real folders, without
// links. A line that would begin with "#" (a name such as "#1 Hit.mp3"), a space or a tab, or
// hold a ":" before its first separator ("ab:cd.mp3"), begins with "./" (Windows ".\") instead, so
// that no reader takes it for a comment or a URL, or drops the blank.
// psUrl gives the entry's "file://" URL (FileUrlOf). A URL entry, and on the host an entry that is
// a Windows full path ("C:\Music\a.mp3", read from a Windows player's playlist), is written as it
// is in every style. `ways`, when given, keeps the relative ways for the next calls of the same
// command.
std::string EntryText(const EntryPathContext& context, std::string_view path,
                      RelativeWays* ways = nullptr);

// What the table shows of the full path `path` in the style of `context`: as EntryText,
// without the "./" before a "#", a blank or a ":", except that a relative style with an empty base
// box, and no style selected, show `path` itself. `ways`, when given, keeps the relative ways for
// the next rows.
std::string DisplayedPath(const EntryPathContext& context, std::string_view path,
                          RelativeWays* ways = nullptr);

}  // namespace quillarno
