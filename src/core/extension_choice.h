#pragma once
// The extensions the folder search gathers, as a user names them: one checker of an extension
// list for quillarno-cli's --ext, the settings file's ExtOther and the window's box of more
// extensions (その他の拡張子), so that each refuses the same names.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace quillarno {

// What a comma-separated list of extensions holds. Each item is taken without blanks at its ends
// and without one leading ".", in lower case; empty items are skipped, and each name counts once,
// in the order of the list.
struct ExtensionChoice {
  // Extensions of other formats: what ExtOther holds.
  std::vector<std::string> others;
  // m3u, m3u8, mp3 and mp4, which their own switches choose (Extm3u, which takes m3u8 too,
  // Extmp3, Extmp4: the window's boxes of ﾌｫﾙﾀﾞ検索対象拡張子).
  std::vector<std::string> boxed;
  // Names that are no file extension, as written: anything but ASCII letters, digits, "_", "-"
  // and "+", so wildcards ("*", "?", "["), path characters ("/", "\", ":"), a "." within, blanks
  // within and control characters (a "*" would gather every file).
  std::vector<std::string> refused;
};

ExtensionChoice CheckExtensions(std::string_view list);

// Sets the search's extensions to `choice` alone (--ext): the switches of m3u, mp3 and mp4 on
// where the choice names them (m3u8 counting as m3u) and off where not, ExtOther to the others.
void ChooseExtensions(const ExtensionChoice& choice, Settings& settings);

// The extensions as ExtOther stores them: "flac,ogg".
std::string ExtensionText(const std::vector<std::string>& extensions);

}  // namespace quillarno
