// The settings file on any bytes: the text comes back unchanged when nothing is written, and a
// record loaded, saved into the same text and loaded again is the same record.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/settings_file.h"
#include "fuzz_folder.h"
#include "util/errors.h"
#include "util/ini_file.h"
#include "util/safe_write.h"

namespace {

// The keys the save writes.
bool SameSavedKeys(const quillarno::Settings& a, const quillarno::Settings& b) {
  return a.Shuffle == b.Shuffle && a.UsePercent == b.UsePercent && a.Path == b.Path &&
         a.Editor == b.Editor && a.MakeBackup == b.MakeBackup &&
         a.CursorPercent == b.CursorPercent && a.AddSubFolder == b.AddSubFolder &&
         a.NoDuplication == b.NoDuplication && a.Extm3u == b.Extm3u && a.Extmp3 == b.Extmp3 &&
         a.Extmp4 == b.Extmp4 && a.DividePlaylist == b.DividePlaylist &&
         a.FixListCount == b.FixListCount && a.DivideCount == b.DivideCount &&
         a.FigureCount == b.FigureCount && a.StartNumber == b.StartNumber &&
         a.Comment == b.Comment && a.PageSize == b.PageSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillarno;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const IniFile ini(text);
  if (ini.Text() != text) std::abort();
  const WindowBounds window{1, 2, 3, 4};
  const Settings loaded = LoadSettings(ini, window);

  const std::string file = fuzzing::FuzzFolder() + "quillarno.ini";
  WriteTextFile(file, text, Backup::None);
  try {
    SaveSettings(file, loaded);
  } catch (const Error&) {
    return 0;
  }
  if (!SameSavedKeys(LoadSettings(file, window), loaded)) std::abort();
  return 0;
}
