/*
 * Turns a file's tags, or its path where they are missing, into playlist text. ExtInfLine and
 * UnreadableTrackInfo pass their texts through OneLineText, which relies on ControlAt to measure
 * each control character in bytes, so a stray line break cannot split a playlist line. ArtistKey
 * makes a comparison key instead and only trims and folds. The functions share no state.
 */
#include "core/track_info.h"

#include "util/stru3.h"

namespace quillarno {
namespace {

// The length of the control character at `i` (see OneLineText), or 0 when there is none.
std::size_t ControlAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  // Gives 0 past the end of the text, so a sequence cut short matches nothing and is copied as it
  // stands.
  const auto next = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return 2;
  // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR.
  if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) return 3;
  return 0;
}

std::string_view FolderName(std::string_view path, PathSyntax syntax) {
  std::string_view folder = FolderPart(path, syntax);
  // The folder part ends in its separator, which must go first, or the name after it would be
  // empty: "/m/Abba/x.mp3" gives "Abba".
  if (!folder.empty()) folder.remove_suffix(1);
  return FileNamePart(folder, syntax);
}

}  // namespace

Message TrackInfoProgress(std::size_t done, std::size_t total) {
  return {MessageKind::kReadingTags, {done, total}};
}

TrackInfo UnreadableTrackInfo(std::string_view path, PathSyntax syntax) {
  return {OneLineText(FolderName(path, syntax)), OneLineText(FileBaseName(path, syntax)), -1};
}

std::string OneLineText(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (ControlAt(text, i) != 0) {
      // The run, with the blanks around it.
      while (!line.empty() && line.back() == ' ') line.pop_back();
      // "A \t\n B" becomes "A B": the blank already copied is popped, one is added, and the rest
      // of the run is skipped. Blanks with no control character beside them keep their number.
      line += ' ';
      while (i < text.size() && (text[i] == ' ' || ControlAt(text, i) != 0)) {
        i += text[i] == ' ' ? 1 : ControlAt(text, i);
      }
    } else {
      line += text[i++];
    }
  }
  return std::string(TrimBlanks(line));
}

std::string ExtInfLine(const TrackInfo& info, std::string_view path, PathSyntax syntax) {
  std::string line = "#EXTINF:" + std::to_string(info.length < 0 ? -1 : info.length) + ",";
  const std::string artist = OneLineText(info.artist);
  std::string title = OneLineText(info.title);
  // Tested after cleaning, so a title of nothing but blanks or tabs also falls back to the file
  // name.
  if (title.empty()) title = OneLineText(FileBaseName(path, syntax));
  if (!artist.empty()) line += artist + " - ";
  return line + title;
}

std::string ArtistKey(const TrackInfo& info, std::string_view path, PathSyntax syntax) {
  std::string key(TrimBlanks(info.artist));
  if (key.empty()) key = FolderName(path, syntax);
  for (char& c : key) c = AsciiLower(c);
  return key;
}

}  // namespace quillarno
