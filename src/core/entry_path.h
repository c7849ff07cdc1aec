#pragma once
// How an entry's path is written: bare name, relative to the input folder or to the output file,
// or the full path.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/workspace.h"

namespace quillarno {

// The way from the folder of `base` to `target`. `base` is read as a file path: only its folder
// part counts, so a folder written without a final separator counts as a file in its parent.
// Names are compared as SamePath does in `syntax`. When the drive parts differ the result is
// `target` unchanged.
//   RelativePath("C:\Lists\", "C:\Music\Rock\a.mp3") == "..\Music\Rock\a.mp3"
std::string RelativePath(std::string_view base, std::string_view target,
                         PathSyntax syntax = kHostSyntax);

// The output line of the entry at `index` in the path style of the settings, read at the call
// together with the texts of the input and output boxes. A style outside the four gives "". A
// line that would begin with "#" (a name such as "#1 Hit.mp3") begins with "./" (Windows ".\")
// instead, so that no reader takes it for a comment. A URL entry is written as it is.
std::string EntryText(const Workspace& workspace, std::size_t index);

// What the table shows of the full path `path` in the path style of the settings: as EntryText,
// except that a relative style with an empty base box, and no style selected, show `path` itself
// (and a URL is always shown as it is).
std::string DisplayedPath(const Workspace& workspace, std::string_view path);

}  // namespace quillarno
