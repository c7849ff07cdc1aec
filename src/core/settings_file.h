#pragma once
// The settings file: the Settings record read from it and written to it (where it lives is
// settings_path.h). Its sections and keys are the rows of SettingKeys() (setting_keys.h), in the
// order they are written.
//
// A key's text is read as the type of its field says:
//   bool                      an integer, 0 false, any other true
//   int                       a 32-bit integer; with ranges, a value of an up-down control:
//                             within the 16 bits of one, brought into the window's range
//   OrderMode, PathStyle      the value of an item of the window's list; any other 32-bit number
//                             is kNoSelection
//   LineEndStyle              "LF" in any case is leLf, anything else leCrLf ("CRLF")
//   std::string               the text as it stands
//   std::vector<std::string>  a comma-separated list of extensions: the others of
//                             CheckExtensions (extension_choice.h), the rest left out
// Integers are decimal with an optional sign; numbers beyond 32 bits count as missing. A missing
// key, or a value that cannot be used, gives the field's default, the one the Settings record
// holds.

#include <string>

#include "core/setting_keys.h"
#include "core/settings.h"
#include "util/ini_file.h"
#include "util/work_area.h"

namespace quillarno {

// The text that the file holds for the field of `key` in `settings`.
std::string SettingText(const Settings& settings, const SettingKey& key);

// The record held by the file, with `window` (the window's own bounds) standing in for missing
// Position keys, each key read as above; a Left and Width (or a Top and Height) whose sum
// leaves the 32-bit range count as missing.
Settings LoadSettings(const IniFile& ini, const WindowBounds& window);
// Reads the file once; a missing file gives the defaults. Throws IoError when it cannot be read.
Settings LoadSettings(const std::string& fileName, const WindowBounds& window);

// Writes the keys that SettingKeys() says it writes (SettingKey::Saved), in its order; every other
// line of the file is kept. Creates the file, and its folder, as needed.
// Throws IoError naming the file when it cannot be read or written; the file is then as it was.
void SaveSettings(const std::string& fileName, const Settings& settings);

// Writes the four [Position] keys and nothing else, as SaveSettings does.
void SavePosition(const std::string& fileName, const WindowBounds& bounds);
// Writes Width and Height of [Position] and nothing else: where the window knows no position of
// its own, the stored Top and Left stay as they are (or missing).
void SaveSize(const std::string& fileName, int width, int height);

}  // namespace quillarno
