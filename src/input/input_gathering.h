#pragma once
// Turning an input folder into entries: its music files and playlists (and those of all its
// sub-folders when the option says so), in the order of their full paths, letter case aside.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio_formats.h"
#include "core/playlist_reader.h"
#include "core/workspace.h"

namespace quillarno {

// How many files of one format a search passed over.
struct FormatCount {
  std::string extension;  // lower case, without the "."
  std::size_t files = 0;
  bool operator==(const FormatCount&) const = default;
};

// Adds the counts of `more` to `counts`, which then stand the most files first (then by name).
void AddFormatCounts(std::vector<FormatCount>& counts, const std::vector<FormatCount>& more);

// The folders that a search could not read (no right to, an input/output error), whose files are
// missing from what it found: how many, and the first few with the system's reason.
struct UnreadFolders {
  static constexpr std::size_t kExamples = 3;

  struct Folder {
    std::string path;  // ends in "/"
    int error = 0;     // errno
    bool operator==(const Folder&) const = default;
  };
  std::size_t count = 0;
  std::vector<Folder> examples;

  void Add(Folder folder);
  void Add(const UnreadFolders& more);
};

// What one gathering found, and what it left out.
struct GatherResult {
  std::size_t found = 0;  // files of the chosen extensions, before the duplicate guard
  // The files of kOtherAudioExtensions that ExtOther does not hold, in the folders it searched
  // (with the attributes the search takes), the most first; those a choice of formats would add.
  std::vector<FormatCount> otherFormats;
  UnreadFolders unread;
  PlaylistLines playlistLines;  // of the playlists found and read
};

// Shows kSearchingFolder for `folder` and lets waiting events run once.
void ShowSearchProgress(const Feedback& feedback, const std::string& folder);

// Adds the files of `folder` (a full path, with or without its final separator) to the list:
// the folders to search (the folder, then every folder below it, depth first, when AddSubFolder
// is on) are listed (kListingFiles in the status) for "*.m3u" and "*.m3u8", "*.mp3", "*.mp4" as
// Extm3u, Extmp3, Extmp4 say at each folder, and for the extensions of ExtOther; the found files,
// sorted and without duplicates, are added in that order, a playlist with its entries and their
// play rates, any other file with "100". Files of the other audio formats and folders that could
// not be read are counted in the same pass. The status text shows each folder and events run once
// per folder, never per file; while the found files are sorted and added, the window only paints
// and takes a stop (PumpPaint). Then the folder, with its final separator, is remembered. A
// playlist that cannot be read ends the gathering with its error: the entries added before it
// stay, and the folder is not remembered; so does a cancel that a pump throws, and the entries
// that this gathering added are then taken away again. The status text keeps its last progress
// text.
GatherResult GatherFolder(Workspace& workspace, std::string folder);

// Adds `folder` to the input history unless it is there (SamePath in the workspace's syntax),
// and makes it the input box's text.
void RememberInputFolder(Workspace& workspace, const std::string& folder);

}  // namespace quillarno
