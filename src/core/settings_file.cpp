#include "core/settings_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "core/extension_choice.h"
#include "util/filedir.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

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

template <typename T, typename Field>
constexpr bool kIs = std::is_same_v<T, std::remove_cvref_t<Field>>;

bool Within(std::optional<Wide> number, Wide low, Wide high) {
  return number && *number >= low && *number <= high;
}

bool IsInt32(std::optional<Wide> number) {
  return Within(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Sets the field of `key` from the file's `text`, unless the text gives no value of its kind.
void ReadField(const SettingKey& key, std::string_view text, Settings& s) {
  std::visit(
      [&](auto member) {
        auto& field = s.*member;
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (kIs<std::string, T>) {
          field = text;
        } else if constexpr (kIs<std::vector<std::string>, T>) {
          field = CheckExtensions(text).others;
        } else if constexpr (kIs<LineEndStyle, T>) {
          field = EqualsAsciiNoCase(text, "LF") ? leLf : leCrLf;
        } else {
          const std::optional<Wide> number = Number(text);
          if constexpr (kIs<bool, T>) {
            if (IsInt32(number)) field = *number != 0;
          } else if constexpr (kIs<int, T>) {
            if (!key.ranges) {
              if (IsInt32(number)) field = static_cast<int>(*number);
            } else if (Within(number, std::numeric_limits<std::int16_t>::min(),
                              std::numeric_limits<std::int16_t>::max())) {
              // A value of an up-down control: 16 bits, brought into the control's range.
              const ValueRange& range = key.ranges->window;
              field = static_cast<int>(std::clamp<Wide>(*number, range.low, range.high));
            }
          } else if (IsInt32(number)) {  // the value of an item of the window's list
            const SettingKey::Choice* choice = ChoiceOf(key, static_cast<int>(*number));
            field = static_cast<T>(choice && choice->inWindow ? choice->value : kNoSelection);
          }
        }
      },
      key.field);
}

// True when the field of `key` holds the record's default.
bool AtDefault(const Settings& s, const SettingKey& key) {
  static const Settings defaults;
  return std::visit([&](auto member) { return s.*member == defaults.*member; }, key.field);
}

// An origin and extent pair whose far edge must stay in the 32-bit range; the window's own pair
// stands in for a pair whose sum does not.
void KeepSpan(int& origin, int& extent, int windowOrigin, int windowExtent) {
  const Wide sum = Wide{origin} + extent;
  if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) {
    origin = windowOrigin;
    extent = windowExtent;
  }
}

// Writes the keys that `written` chooses, in the order of the table.
template <typename Choose>
void WriteKeys(IniFile& ini, const Settings& s, Choose written) {
  for (const SettingKey& key : SettingKeys()) {
    if (written(key)) ini.Write(key.section, key.key, SettingText(s, key));
  }
}

void SaveFile(const std::string& fileName, const IniFile& ini) {
  const std::string_view folder = FolderPart(fileName);
  if (!folder.empty()) CreateFolders(std::string(folder), 0700);
  ini.Save(fileName);
}

}  // namespace

std::string SettingText(const Settings& s, const SettingKey& key) {
  return std::visit(
      [&](auto member) -> std::string {
        const auto& field = s.*member;
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (kIs<std::string, T>) {
          return field;
        } else if constexpr (kIs<std::vector<std::string>, T>) {
          return ExtensionText(field);
        } else if constexpr (kIs<LineEndStyle, T>) {
          return field == leLf ? "LF" : "CRLF";
        } else if constexpr (kIs<bool, T>) {
          return field ? "1" : "0";
        } else {
          return std::to_string(static_cast<int>(field));
        }
      },
      key.field);
}

Settings LoadSettings(const IniFile& ini, const WindowBounds& window) {
  Settings s;
  s.Top = window.Top;
  s.Left = window.Left;
  s.Width = window.Width;
  s.Height = window.Height;
  for (const SettingKey& key : SettingKeys()) {
    if (const auto text = ini.Value(key.section, key.key)) ReadField(key, *text, s);
  }
  KeepSpan(s.Top, s.Height, window.Top, window.Height);
  KeepSpan(s.Left, s.Width, window.Left, window.Width);
  return s;
}

Settings LoadSettings(const std::string& fileName, const WindowBounds& window) {
  return LoadSettings(IniFile::Open(fileName), window);
}

void SaveSettings(const std::string& fileName, const Settings& s) {
  IniFile ini = IniFile::Open(fileName);
  WriteKeys(ini, s, [&](const SettingKey& key) {
    return key.saved == SettingKey::kAlways ||
           (key.saved == SettingKey::kWhenChangedOrInFile &&
            (!AtDefault(s, key) || ini.Value(key.section, key.key)));
  });
  SaveFile(fileName, ini);
}

void SavePosition(const std::string& fileName, const WindowBounds& bounds) {
  IniFile ini = IniFile::Open(fileName);
  Settings s;
  s.Top = bounds.Top;
  s.Left = bounds.Left;
  s.Width = bounds.Width;
  s.Height = bounds.Height;
  WriteKeys(ini, s, [](const SettingKey& key) { return key.saved == SettingKey::kPosition; });
  SaveFile(fileName, ini);
}

void SaveSize(const std::string& fileName, int width, int height) {
  IniFile ini = IniFile::Open(fileName);
  Settings s;
  s.Width = width;
  s.Height = height;
  WriteKeys(ini, s, [](const SettingKey& key) {
    const auto* field = std::get_if<int Settings::*>(&key.field);
    return field != nullptr && (*field == &Settings::Width || *field == &Settings::Height);
  });
  SaveFile(fileName, ini);
}

}  // namespace quillarno
