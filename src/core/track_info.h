#pragma once
// What the tags of a music file tell the output: artist, title and length. The tags themselves are
// read by the input side (TagLib, input/tag_reader.h) through the workspace's TrackInfoSource;
// this holds the record, the fallbacks for files without tags and the texts made from them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/messages.h"
#include "util/path_parts.h"

namespace quillarno {

// The tags of one file. Texts are UTF-8 and hold no control characters; empty where the file has
// none. A file that cannot be read as music has the fallback of UnreadableTrackInfo.
struct TrackInfo {
  std::string artist;
  std::string title;
  int length = -1;  // whole seconds; -1: unknown

  bool operator==(const TrackInfo&) const = default;
};

// Gives the TrackInfo of each path, in order. It may let the window's events run, and passes on
// what the event pump throws (a cancel).
using TrackInfoSource = std::function<std::vector<TrackInfo>(const std::vector<std::string>&)>;

// The status text while tags are read: kReadingTags with the files read and all to read.
Message TrackInfoProgress(std::size_t done, std::size_t total);

// The record of a file whose tags cannot be read: its title the file name without extension, its
// artist the name of its folder, its length unknown.
TrackInfo UnreadableTrackInfo(std::string_view path, PathSyntax syntax = kHostSyntax);

// The text with every run of control characters (line breaks, tabs, the UTF-8 sequences of
// U+0080 to U+009F, U+2028 and U+2029), with the blanks around it, made one blank, and no blanks
// at its ends: a tag's text as one line.
std::string OneLineText(std::string_view text);

// The #EXTINF line of an entry: "#EXTINF:<length>,<artist> - <title>", or "...,<title>" without an
// artist; a file without a title gives its file name without extension.
std::string ExtInfLine(const TrackInfo& info, std::string_view path,
                       PathSyntax syntax = kHostSyntax);

// What tells two entries' artists apart for the spread: the artist with ASCII letters folded and
// blanks trimmed; an entry without an artist counts as one of its folder's name (a folder is
// mostly one artist's or one album's).
std::string ArtistKey(const TrackInfo& info, std::string_view path,
                      PathSyntax syntax = kHostSyntax);

}  // namespace quillarno
