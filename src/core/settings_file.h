#pragma once
// The settings file: the Settings record read from it and written to it (where it lives is
// settings_path.h).
//
// The sections and keys are the rows of SettingKeys() (settings_file.cpp), in the order they are
// written: [Position] (the window's bounds, written by SavePosition and SaveSize only), [Program],
// [SearchOption] and [OutputOption] (written by SaveSettings), and keys edited by hand that are
// never written: LineEnd of [OutputOption] and every key of [Other].
// Integers are decimal with an optional sign; booleans are integers, 0 false and any other number
// true. A missing key, or a value that cannot be used, gives the field's default, the one the
// Settings record holds.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings.h"
#include "util/ini_file.h"
#include "util/work_area.h"

namespace quillarno {

// One key of the settings file: where it stands, the field of Settings that holds it, and how its
// text is read, which the field's type tells (and, for an int, whether it has a range):
//   bool                      an integer, 0 false, any other true
//   int                       a 32-bit integer; with a range, a value of an up-down control:
//                             within -32768 to 32767, brought into the range
//   OrderMode, PathStyle      a position in a list, the range its positions; any other 32-bit
//                             number is kNoSelection
//   LineEndStyle              "LF" in any case is leLf, anything else leCrLf ("CRLF")
//   std::string               the text as it stands
//   std::vector<std::string>  a comma-separated list of extensions: the others of
//                             CheckExtensions (extension_choice.h), the rest left out
// Numbers beyond 32 bits count as missing.
struct SettingKey {
  // Whether SaveSettings writes the key.
  enum Saved : unsigned char {
    kAlways,
    // Keys that came after the first ones: written when the field is not at its default or the
    // file has the key already, so that a save with it at its default changes no byte that it did
    // not change before the key came.
    kWhenChangedOrInFile,
    kPosition,  // written by SavePosition instead
    kNever,     // edited by hand only
  };
  struct Range {
    int low, high;
  };
  using Field = std::variant<bool Settings::*, int Settings::*, OrderMode Settings::*,
                             PathStyle Settings::*, LineEndStyle Settings::*,
                             std::string Settings::*, std::vector<std::string> Settings::*>;

  const char* section;
  const char* key;
  Field field;
  std::optional<Range> range = std::nullopt;
  Saved saved = kAlways;
};

// Every key, in the order of the file: the table that LoadSettings, SaveSettings and SavePosition
// work through. A new option is a field of Settings, with its default, and a row here.
std::span<const SettingKey> SettingKeys();

// The text that the file holds for the field of `key` in `settings`.
std::string SettingText(const Settings& settings, const SettingKey& key);

// The record held by the file, with `window` (the window's own bounds) standing in for missing
// Position keys, each key read as SettingKey says; a Left and Width (or a Top and Height) whose sum
// leaves the 32-bit range count as missing.
Settings LoadSettings(const IniFile& ini, const WindowBounds& window);
// Reads the file once; a missing file gives the defaults. Throws IoError when it cannot be read.
Settings LoadSettings(const std::string& fileName, const WindowBounds& window);

// Writes the keys of [Program], [SearchOption] and [OutputOption] that SettingKeys() says it
// writes, in its order (SpreadArtists, ExtOther and ExtInf only when on, or not empty, or already
// in the file); every other line of the file is kept. Creates the file, and its folder, as needed.
// Throws IoError naming the file when it cannot be read or written; the file is then as it was.
void SaveSettings(const std::string& fileName, const Settings& settings);

// Writes the four [Position] keys and nothing else, as SaveSettings does.
void SavePosition(const std::string& fileName, const WindowBounds& bounds);
// Writes Width and Height of [Position] and nothing else: where the window knows no position of
// its own, the stored Top and Left stay as they are (or missing).
void SaveSize(const std::string& fileName, int width, int height);

}  // namespace quillarno
