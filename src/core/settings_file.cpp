#include "core/settings_file.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "util/filedir.h"
#include "util/folder_search.h"
#include "util/path_parts.h"
#include "util/split_text.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr const char* kPosition = "Position";
constexpr const char* kProgram = "Program";
constexpr const char* kSearchOption = "SearchOption";
constexpr const char* kOutputOption = "OutputOption";
constexpr const char* kOther = "Other";

using Wide = std::int64_t;

// A decimal integer text (an optional sign, then digits), however long: values beyond 64 bits
// stop at its ends, so every number keeps its sign and its distance from zero for range tests.
std::optional<Wide> Number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr Wide kLimit = std::numeric_limits<Wide>::max() / 10 - 1;
  Wide value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value > kLimit ? kLimit : value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Reads one ini file's keys with the conversions of the settings file.
class Reader {
 public:
  explicit Reader(const IniFile& ini) : ini_(ini) {}

  // A number within [low, high], or nothing.
  std::optional<Wide> Within(const char* section, const char* key, Wide low, Wide high) const {
    const auto text = ini_.Value(section, key);
    const auto number = text ? Number(*text) : std::nullopt;
    if (!number || *number < low || *number > high) return std::nullopt;
    return number;
  }
  // A 32-bit number; one beyond 32 bits counts as missing.
  std::optional<Wide> Int32(const char* section, const char* key) const {
    return Within(section, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  }
  int Integer(const char* section, const char* key, int fallback) const {
    return static_cast<int>(Int32(section, key).value_or(fallback));
  }
  bool Boolean(const char* section, const char* key, bool fallback) const {
    const auto number = Int32(section, key);
    return number ? *number != 0 : fallback;
  }
  // A position in a list of `count` items; any other 32-bit number is kNoSelection.
  int Selection(const char* section, const char* key, int fallback, int count) const {
    const auto number = Int32(section, key);
    if (!number) return fallback;
    return *number >= 0 && *number < count ? static_cast<int>(*number) : kNoSelection;
  }
  // A 16-bit value limited to the range of its up-down control.
  int Counter(const char* section, const char* key, int fallback, int low, int high) const {
    const auto number = Within(section, key, -32768, 32767);
    return number ? static_cast<int>(std::clamp<Wide>(*number, low, high)) : fallback;
  }
  std::string Text(const char* section, const char* key) const {
    return ini_.Value(section, key).value_or("");
  }

 private:
  const IniFile& ini_;
};

// An origin and extent pair whose far edge must stay in the 32-bit range; the window's own pair
// stands in for a pair whose sum does not.
void ReadSpan(const Reader& reader, const char* originKey, const char* extentKey, int windowOrigin,
              int windowExtent, int& origin, int& extent) {
  origin = reader.Integer(kPosition, originKey, windowOrigin);
  extent = reader.Integer(kPosition, extentKey, windowExtent);
  const Wide sum = Wide{origin} + extent;
  if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) {
    origin = windowOrigin;
    extent = windowExtent;
  }
}

void WriteInteger(IniFile& ini, const char* section, const char* key, int value) {
  ini.Write(section, key, std::to_string(value));
}

void WriteBoolean(IniFile& ini, const char* section, const char* key, bool value) {
  ini.Write(section, key, value ? "1" : "0");
}

// For the options that came after the first ones (off by default): written when on or when the
// file has the key, so that a file saved with them off stays as it was.
void WriteAddedBoolean(IniFile& ini, const char* section, const char* key, bool value) {
  if (value || ini.Value(section, key)) WriteBoolean(ini, section, key, value);
}

void SaveFile(const std::string& fileName, const IniFile& ini) {
  const std::string_view folder = FolderPart(fileName);
  if (!folder.empty()) CreateFolders(std::string(folder), 0700);
  ini.Save(fileName);
}

}  // namespace

std::vector<std::string> ExtensionList(std::string_view text) {
  std::vector<std::string> extensions;
  ForEachItem(text, ',', [&extensions](std::string_view part) {
    std::string item(TrimBlanks(part));
    if (item.starts_with('.')) item.erase(0, 1);
    for (char& c : item) c = AsciiLower(c);
    if (!item.empty() &&
        std::find(extensions.begin(), extensions.end(), item) == extensions.end()) {
      extensions.push_back(std::move(item));
    }
  });
  return extensions;
}

std::string ExtensionText(const std::vector<std::string>& extensions) {
  std::string text;
  for (const std::string& extension : extensions) {
    if (!text.empty()) text += ',';
    text += extension;
  }
  return text;
}

Settings LoadSettings(const IniFile& ini, const WindowBounds& window) {
  const Reader r(ini);
  Settings s;
  ReadSpan(r, "Top", "Height", window.Top, window.Height, s.Top, s.Height);
  ReadSpan(r, "Left", "Width", window.Left, window.Width, s.Left, s.Width);

  s.Shuffle = static_cast<OrderMode>(r.Selection(kProgram, "Shuffle", omShuffle, 3));
  s.UsePercent = r.Boolean(kProgram, "UsePercent", false);
  s.Path = static_cast<PathStyle>(r.Selection(kProgram, "Path", psNoPath, 4));
  s.Editor = r.Text(kProgram, "Editor");
  s.MakeBackup = r.Boolean(kProgram, "MakeBackup", true);
  s.CursorPercent = r.Boolean(kProgram, "CursorPercent", false);
  s.SpreadArtists = r.Boolean(kProgram, "SpreadArtists", false);

  s.AddSubFolder = r.Boolean(kSearchOption, "AddSubFolder", true);
  s.NoDuplication = r.Boolean(kSearchOption, "NoDuplication", true);
  s.Extm3u = r.Boolean(kSearchOption, "Extm3u", false);
  s.Extmp3 = r.Boolean(kSearchOption, "Extmp3", true);
  s.Extmp4 = r.Boolean(kSearchOption, "Extmp4", true);
  s.ExtOther = ExtensionList(r.Text(kSearchOption, "ExtOther"));

  s.DividePlaylist = r.Boolean(kOutputOption, "DividePlaylist", false);
  s.FixListCount = r.Boolean(kOutputOption, "FixListCount", true);
  s.DivideCount = r.Counter(kOutputOption, "DivideCount", 100, 1, 32767);
  s.FigureCount = r.Counter(kOutputOption, "FigureCount", 1, 1, 10);
  s.StartNumber = r.Counter(kOutputOption, "StartNumber", 1, 0, 32767);
  s.ExtInf = r.Boolean(kOutputOption, "ExtInf", false);
  s.LineEnd = EqualsAsciiNoCase(r.Text(kOutputOption, "LineEnd"), "LF") ? leLf : leCrLf;

  s.Comment = r.Text(kOther, "Comment");
  s.PageSize = r.Integer(kOther, "PageSize", 5);
  s.DefaultName = r.Text(kOther, "DefaultName");
  s.DefaultDir = r.Text(kOther, "DefaultDir");
  return s;
}

Settings LoadSettings(const std::string& fileName, const WindowBounds& window) {
  return LoadSettings(IniFile::Open(fileName), window);
}

void SaveSettings(const std::string& fileName, const Settings& s) {
  IniFile ini = IniFile::Open(fileName);
  WriteInteger(ini, kProgram, "Shuffle", s.Shuffle);
  WriteBoolean(ini, kProgram, "UsePercent", s.UsePercent);
  WriteInteger(ini, kProgram, "Path", s.Path);
  ini.Write(kProgram, "Editor", s.Editor);
  WriteBoolean(ini, kProgram, "MakeBackup", s.MakeBackup);
  WriteBoolean(ini, kProgram, "CursorPercent", s.CursorPercent);
  WriteAddedBoolean(ini, kProgram, "SpreadArtists", s.SpreadArtists);

  WriteBoolean(ini, kSearchOption, "AddSubFolder", s.AddSubFolder);
  WriteBoolean(ini, kSearchOption, "NoDuplication", s.NoDuplication);
  WriteBoolean(ini, kSearchOption, "Extm3u", s.Extm3u);
  WriteBoolean(ini, kSearchOption, "Extmp3", s.Extmp3);
  WriteBoolean(ini, kSearchOption, "Extmp4", s.Extmp4);
  if (!s.ExtOther.empty() || ini.Value(kSearchOption, "ExtOther")) {
    ini.Write(kSearchOption, "ExtOther", ExtensionText(s.ExtOther));
  }

  WriteBoolean(ini, kOutputOption, "DividePlaylist", s.DividePlaylist);
  WriteBoolean(ini, kOutputOption, "FixListCount", s.FixListCount);
  WriteInteger(ini, kOutputOption, "DivideCount", s.DivideCount);
  WriteInteger(ini, kOutputOption, "FigureCount", s.FigureCount);
  WriteInteger(ini, kOutputOption, "StartNumber", s.StartNumber);
  WriteAddedBoolean(ini, kOutputOption, "ExtInf", s.ExtInf);
  SaveFile(fileName, ini);
}

void SavePosition(const std::string& fileName, const WindowBounds& bounds) {
  IniFile ini = IniFile::Open(fileName);
  WriteInteger(ini, kPosition, "Top", bounds.Top);
  WriteInteger(ini, kPosition, "Left", bounds.Left);
  WriteInteger(ini, kPosition, "Width", bounds.Width);
  WriteInteger(ini, kPosition, "Height", bounds.Height);
  SaveFile(fileName, ini);
}

namespace {

// `path` without the separators at its end, the root "/" kept.
std::string_view WithoutFinalSeparators(std::string_view path) {
  while (path.size() > 1 && EndsWithSeparator(path)) path.remove_suffix(1);
  return path;
}

bool CanWrite(const std::string& file) {
  if (FileExists(file)) return ::access(file.c_str(), W_OK) == 0;
  const std::string folder(FolderPart(file));
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

}  // namespace

bool IsInstalledProgram(const std::string& executable, const std::string& homeFolder) {
  const std::string_view bin = WithoutFinalSeparators(FolderPart(executable));
  if (FileNamePart(bin) != "bin") return false;
  const std::string prefix(WithoutFinalSeparators(FolderPart(bin)));
  if (prefix == "/usr" || prefix == "/usr/local") return true;
  const std::string_view home = WithoutFinalSeparators(homeFolder);
  if (!home.empty() && prefix == std::string(home) + "/.local") return true;
  return IsFolder(prefix + "/share/quillarno");
}

std::string SettingsFilePath(const std::string& executable, const std::string& configFolder,
                             const std::string& homeFolder) {
  std::string inConfig = configFolder;
  if (!EndsWithSeparator(inConfig)) inConfig += PathSeparator();
  inConfig += "quillarno" + std::string(1, PathSeparator()) + "quillarno.ini";

  const std::string beside = ChangeExtension(executable, ".ini");
  // Beside a portable copy only where the file can be written: a file there that cannot be
  // written would refuse every save.
  if (!IsInstalledProgram(executable, homeFolder)) return CanWrite(beside) ? beside : inConfig;
  // Earlier versions kept an installed program's settings beside it too: such a file stays in
  // use until the user's configuration folder has one, so that no saved option is lost.
  if (!FileExists(inConfig) && FileExists(beside) && CanWrite(beside)) return beside;
  return inConfig;
}

std::string UserHomeFolder() {
  if (const char* env = std::getenv("HOME"); env && env[0] != '\0') return env;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return "";
}

std::string UserConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  std::string home = UserHomeFolder();
  if (!home.empty() && home.back() != '/') home += '/';
  return home + ".config";
}

std::string SettingsFilePath() {
  return SettingsFilePath(ExecutablePath(), UserConfigFolder(), UserHomeFolder());
}

}  // namespace quillarno
