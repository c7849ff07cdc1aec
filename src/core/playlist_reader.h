#pragma once
// Reading playlists (".m3u") into the specified list.
//
// A playlist is a text file of lines (CR LF, CR or LF; bytes as they are, nothing trimmed; a
// file in UTF-16, with a byte-order mark or without one (UnmarkedUtf16Order), is read as its
// UTF-8 form):
//   #include=PATH   the lines of another playlist stand in its place (PATH relative to the folder
//                   of the playlist that holds the line);
//   #play%=RATE     the play rate of every entry after it, across include boundaries;
//   empty lines and other lines beginning with "#" are ignored;
//   anything else   an entry: a file path, relative to the folder of its playlist when it names
//                   an existing file there, otherwise relative to the working directory; a URL,
//                   or a Windows full path ("C:\Music\a.mp3"), is kept as it is.
// The two directives are recognised with ASCII letters in any case. A path that names no file as
// it is written is tried as older Windows tools spell it: with "\" separators, in Shift_JIS
// (CP932) for names that are UTF-8 here, with blanks or tabs around it; the file such a spelling
// names is the entry (or the playlist included).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "core/specified_list.h"
#include "util/errors.h"

namespace quillarno {

// A playlist that cannot be read as a whole: an include cycle, or includes beyond the bounds
// below. Names the playlist concerned.
class PlaylistError : public Error {
 public:
  using Error::Error;
};

// Bounds of one read: the lines of the flat list, their bytes, and the nesting of includes.
inline constexpr std::size_t kMaxPlaylistLines = 10'000'000;
inline constexpr std::size_t kMaxPlaylistBytes = std::size_t{1} << 30;
inline constexpr int kMaxIncludeDepth = 1000;

// True when the extension of `path` is ".m3u" or ".m3u8" (an m3u in UTF-8), ASCII letters in any
// case.
bool IsPlaylistPath(std::string_view path);

// True for "#include=" and "#play%=" lines; `rest` then receives the text after the "=".
bool IsIncludeLine(std::string_view line, std::string_view* rest = nullptr);
bool IsPlayRateLine(std::string_view line, std::string_view* rest = nullptr);

// Appends the lines of the playlist at `path` (absolute, or relative to the working directory)
// to `lines`, includes expanded in place. Lines naming an existing file (not a folder) relative
// to their playlist's folder are made absolute, "." and ".." folded; every other line is kept as
// it is. Throws IoError for a playlist (the top one or an include) that cannot be read, and
// PlaylistError for a cycle of includes or a read beyond the bounds; `lines` is then unchanged.
// The working directory is never changed.
void ReadPlaylistLines(const std::string& path, std::vector<std::string>& lines);

// What the entry lines of the playlists read gave besides entries of files that are there.
struct PlaylistLines {
  static constexpr std::size_t kExamples = 3;

  std::size_t entries = 0;     // entry lines given to the list
  std::size_t unfindable = 0;  // of those, the ones that name no file here (a stream counts found)
  std::vector<std::string> examples;  // the first kExamples of those, as entries, each once
  std::size_t otherExtensions = 0;    // entry lines left out: their extension is not chosen

  // Counts one more entry that names no file.
  void AddUnfindable(std::string_view entry);
  void Add(const PlaylistLines& more);
};

// Reads the playlist at `path` and adds its entries to `list` with their play rates (starting at
// "100"), those whose extension `settings` accept; relative entries that named no existing file
// are taken from the working directory. Returns what the entry lines gave that is no file here.
// Nothing is added when the read fails.
PlaylistLines ReadPlaylistIntoList(SpecifiedList& list, const Settings& settings,
                                   const std::string& path);

}  // namespace quillarno
