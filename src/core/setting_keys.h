#pragma once
// The options table: every key of the settings file with the field of Settings that holds it, the
// control that shows it in the window, the options of quillarno-cli that set it, and the ranges
// of its values. The settings file (settings_file), the window's binding of its controls
// (app/setting_controls) and quillarno-cli's options (cli/command_line) all work through it, so
// that a new option is a field of Settings with its default, a row of the table, and the code that
// uses the value. The window's design (app/main_form) makes the control the row names.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings.h"

namespace quillarno {

// Whose range a value must keep to: the window's up-down controls, which hold 16-bit values, or
// quillarno-cli's options, which have no such control.
enum class RangeOwner { kWindow, kCommandLine };

struct ValueRange {
  int low, high;

  constexpr bool Holds(std::int64_t value) const { return value >= low && value <= high; }
};

// The ranges of a number: the window's, and quillarno-cli's, which may be wider.
struct NumberRanges {
  ValueRange window;
  ValueRange commandLine;

  constexpr const ValueRange& For(RangeOwner owner) const {
    return owner == RangeOwner::kWindow ? window : commandLine;
  }
};

// The highest number an up-down control of the window holds, and that quillarno-cli takes.
inline constexpr int kUpDownMax = std::numeric_limits<std::int16_t>::max();
inline constexpr int kCommandLineMax = std::numeric_limits<std::int32_t>::max();

// The output count, which no key stores: the window's UDOutputCount ("出力ﾘｽﾄ数") and --count.
inline constexpr NumberRanges kOutputCountRanges{{0, kUpDownMax}, {0, kCommandLineMax}};

struct SettingKey {
  // Whether SaveSettings writes the key.
  enum Saved : unsigned char {
    kAlways,
    // Keys that came after the first ones: written when the field is not at its default or the
    // file has the key already, so that a save with it at its default changes no byte that it did
    // not change before the key came.
    kWhenChangedOrInFile,
    kPosition,  // written by SavePosition (and SaveSize) instead
    kNever,     // edited by hand only
  };

  // An item of a list key (OrderMode, PathStyle, LineEndStyle): its value and its name on the
  // command line. The window's combo box lists the items that are `inWindow`, in the order of the
  // row, and the settings file holds only their values.
  struct Choice {
    int value;
    const char* name;
    bool inWindow = true;
  };

  // An option of quillarno-cli that sets the key. Its kind follows from the field's type: a flag
  // for a bool (setting `value`), "N" for an int (within the key's command-line range), the names
  // of the choices for a list, "TEXT" for a text of one line, "LIST" for the extensions of a
  // vector (ExtensionChoice in core/extension_choice.h, the three boxes included).
  struct Option {
    const char* name;  // "--digits"
    // Its line in --help; "{range}" stands for the range of the key on the command line.
    const char* help;
    bool value = true;  // what a flag sets
    // Bool fields that a number option sets too (--divide-files turns DividePlaylist on and
    // FixListCount off); empty where the member is null.
    struct Also {
      bool Settings::*field = nullptr;
      bool value = false;
    } also[2] = {};
    const char* excludes = nullptr;  // an option that may not stand beside it
  };

  using Field = std::variant<bool Settings::*, int Settings::*, OrderMode Settings::*,
                             PathStyle Settings::*, LineEndStyle Settings::*,
                             std::string Settings::*, std::vector<std::string> Settings::*>;

  const char* section;
  const char* key;
  Field field;
  Saved saved = kAlways;
  // An int with a control: the up-down control's range in the window, which the file's value is
  // brought into, and the range of its command-line option.
  std::optional<NumberRanges> ranges = std::nullopt;
  std::span<const Choice> choices = {};  // a list key's items
  // The designed object name of the window's control that shows the key: a check box, a checkable
  // menu item, a combo box (a list key), an up-down control (an int), or two radio buttons, the one
  // for true here and the one for false in `offControl`. None: the record keeps the file's value.
  const char* control = nullptr;
  const char* offControl = nullptr;
  std::span<const Option> options = {};
};

// Every key, in the order of the file and of the window's start-up: the table that the settings
// file, the window and quillarno-cli work through.
std::span<const SettingKey> SettingKeys();

// The row of `field`; throws std::logic_error for a field that has none.
const SettingKey& KeyOf(SettingKey::Field field);

// The row whose control (or offControl) is named `control`; null when none is.
const SettingKey* KeyOfControl(std::string_view control);

// The item of a list key that holds `value`, or null.
const SettingKey::Choice* ChoiceOf(const SettingKey& key, int value);

// Throws RangeError (kSettingOutOfRange, naming the key) when `value` lies outside the range
// that `owner` gives the int key of `field`.
void CheckRange(int Settings::*field, std::int64_t value, RangeOwner owner);

}  // namespace quillarno
