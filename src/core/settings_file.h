#pragma once
// The settings file: where it lives, and the Settings record read from it and written to it.
//
// Sections and keys, in the order they are read:
//   [Position]     Top Left Width Height (the window's bounds; written only by SavePosition)
//   [Program]      Shuffle UsePercent Path Editor MakeBackup CursorPercent SpreadArtists
//   [SearchOption] AddSubFolder NoDuplication Extm3u Extmp3 Extmp4 ExtOther (ExtOther: a
//                  comma-separated list of more extensions, such as "flac,ogg")
//   [OutputOption] DividePlaylist FixListCount DivideCount FigureCount StartNumber ExtInf LineEnd
//                  (LineEnd is edited by hand: "LF", in any case, ends the lines of the written
//                  files with LF alone; anything else, "CRLF" the default, with CR LF; never
//                  written)
//   [Other]        Comment PageSize DefaultName DefaultDir (never written: edited by hand)
// Integers are decimal with an optional sign; booleans are integers, 0 false and any other number
// true. A missing key, or a value that cannot be used, gives the field's default.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "util/ini_file.h"
#include "util/work_area.h"

namespace quillarno {

// The record held by the file, with `window` (the window's own bounds) standing in for missing
// Position keys. A Shuffle or Path that is no position of its list is kNoSelection. A number
// beyond 32 bits counts as missing. DivideCount,
// FigureCount and StartNumber are brought into their ranges; beyond -32768 to 32767 they count
// as missing, as do a Left and Width (or a Top and Height) whose sum leaves the 32-bit range.
Settings LoadSettings(const IniFile& ini, const WindowBounds& window);
// Reads the file once; a missing file gives the defaults. Throws IoError when it cannot be read.
Settings LoadSettings(const std::string& fileName, const WindowBounds& window);

// The extensions of a comma-separated list such as ExtOther's: blanks and a leading "." dropped,
// lower case, each once: " .FLAC, ogg,,flac" gives flac, ogg.
std::vector<std::string> ExtensionList(std::string_view text);
// The extensions as ExtOther stores them: "flac,ogg".
std::string ExtensionText(const std::vector<std::string>& extensions);

// Writes the keys of [Program], [SearchOption] and [OutputOption], in the order above; every other
// line of the file is kept. SpreadArtists, ExtOther and ExtInf are written only when on (not
// empty) or already in the file, so that saving without them changes no byte that it did not
// change before them. Creates
// the file, and its folder, as needed. Throws IoError naming the file when it cannot be read or
// written; the file is then as it was.
void SaveSettings(const std::string& fileName, const Settings& settings);

// Writes the four [Position] keys and nothing else, as SaveSettings does.
void SavePosition(const std::string& fileName, const WindowBounds& bounds);

// True when `executable` is an installed program: it lies in a "bin" folder whose parent, the
// prefix, is /usr, /usr/local or `homeFolder`/.local, or holds share/quillarno (what
// cmake --install puts beside bin under any prefix).
bool IsInstalledProgram(const std::string& executable, const std::string& homeFolder);

// The settings file of the executable `executable`.
// - An installed program (IsInstalledProgram) keeps it in the user's configuration folder:
//   "quillarno/quillarno.ini" in `configFolder`, even where its bin folder can be written. A file
//   left beside it by an earlier version is used as long as there is none in `configFolder`.
// - A portable copy (a folder of its own, the build tree too) keeps it beside itself, its path
//   with the extension ".ini", where that file can be written (it exists and may be written, or
//   it does not exist and its folder may be written); otherwise in `configFolder` as above.
std::string SettingsFilePath(const std::string& executable, const std::string& configFolder,
                             const std::string& homeFolder);

// The user's configuration folder: $XDG_CONFIG_HOME when it is a full path, otherwise
// "$HOME/.config".
std::string UserConfigFolder();

// The user's home folder: $HOME, otherwise the one of the user's account; empty when neither is
// known.
std::string UserHomeFolder();

// SettingsFilePath for this program and this user.
std::string SettingsFilePath();

}  // namespace quillarno
