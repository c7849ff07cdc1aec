// The playlist reader on any bytes: reading never fails but with the program's own errors, and a
// list read and saved as an original playlist reads back as the same entries with the same play
// rates. The playlist's folder holds two music files (one with a Japanese name, for lines in
// Shift_JIS) and a second playlist that includes the first, for entry lines and includes to find.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/playlist_reader.h"
#include "core/playlist_writer.h"
#include "core/workspace.h"
#include "fuzz_folder.h"
#include "util/errors.h"
#include "util/safe_write.h"

namespace {

using quillarno::fuzzing::FuzzFolder;

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string f = FuzzFolder();
    std::ofstream(f + "song.mp3");
    std::ofstream(f + "\xE6\x9B\xB2.mp3");  // 曲, 0x8B 0xC8 in Shift_JIS
    std::ofstream(f + "other.m3u") << "#play%=50\r\nsong.mp3\r\n#include=fuzz.m3u\r\n";
    return f;
  }();
  return folder;
}

bool SameEntries(const quillarno::SpecifiedList& a, const quillarno::SpecifiedList& b) {
  const auto& x = a.Entries();
  const auto& y = b.Entries();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].Path != y[i].Path || x[i].Percent != y[i].Percent) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillarno;
  const std::string playlist = Folder() + "fuzz.m3u";
  WriteTextFile(playlist, std::string_view(reinterpret_cast<const char*>(data), size),
                Backup::None);
  Settings settings;
  settings.Extm3u = true;
  SpecifiedList read(settings);
  try {
    ReadPlaylistIntoList(read, settings, playlist);
  } catch (const Error&) {
    return 0;  // a cycle, a bound, an include that cannot be read
  }
  const std::string saved = Folder() + "saved.m3u";
  SaveOriginalPlaylist(read, saved, settings, kHostSyntax, Feedback{});
  SpecifiedList back(settings);
  ReadPlaylistIntoList(back, settings, saved);
  if (!SameEntries(read, back)) std::abort();
  return 0;
}
