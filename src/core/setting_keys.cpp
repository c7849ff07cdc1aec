/*
 * Holds one constant table that ties fields of Settings to their section and key, and where they
 * have them to their control, choices, number ranges and command-line options. The small arrays
 * come first because the rows of the table refer to them. The functions at the end search that
 * table from top to bottom by field or by control name, look up a choice within a row, or check a
 * number against the row's range. Nothing here changes after start-up, so results that point into
 * the table stay valid while the program runs.
 */
#include "core/setting_keys.h"

#include <stdexcept>

#include "util/errors.h"

namespace quillarno {
namespace {

// Shared by the rows below, so that all rows of a section spell its name alike.
constexpr const char* kPosition = "Position";
constexpr const char* kProgram = "Program";
constexpr const char* kSearchOption = "SearchOption";
constexpr const char* kOutputOption = "OutputOption";
constexpr const char* kOther = "Other";

using Key = SettingKey;
using Choice = SettingKey::Choice;
using Option = SettingKey::Option;

// The lists' items, in the order of the window's combo boxes.
constexpr Choice kOrders[] = {
    {omShuffle, "shuffle"}, {omRandomize, "randomize"}, {omInOrder, "in-order"}};
constexpr Choice kPaths[] = {{psNoPath, "name"},
                             {psRelativeToInput, "input"},
                             {psRelativeToOutput, "output"},
                             {psAbsolute, "absolute"},
                             {psUrl, "url", false}};
constexpr Choice kLineEnds[] = {{leCrLf, "crlf"}, {leLf, "lf"}};

// clang-format off
constexpr Option kOrderOptions[] = {{"--order", "how the list is drawn (default shuffle)"}};
// The false at the end of a switch is the value it gives the row's field: --no-use-percent stands
// for UsePercent = false. The positive switch leaves it out.
constexpr Option kUsePercentOptions[] = {
    {"--use-percent", "play rates filter shuffle and in-order"},
    {"--no-use-percent", "play rates do not (the default)", false}};
constexpr Option kPathOptions[] = {{"--path", "how entry paths are written (default output)"}};
constexpr Option kBackupOptions[] = {
    {"--backup", "keep a \".bak\" of files replaced (the default)"},
    {"--no-backup", "replace output files without a \".bak\"", false}};
// Both switches belong to the SpreadArtists row, which is marked kWhenChangedOrInFile, unlike
// older-style rows such as MakeBackup that name no saving rule.
constexpr Option kSpreadOptions[] = {
    {"--spread-artists", "rearrange the drawn list: no artist twice in a row where possible"},
    {"--no-spread-artists", "keep the drawn order (the default)", false}};
constexpr Option kSubFolderOptions[] = {
    {"--subfolders", "search sub-folders too (the default)"},
    {"--no-subfolders", "search only the named folders", false}};
// The false sits on the positive switch here, the reverse of the pairs above, because the field is
// NoDuplication: listing a path again means the field is false.
constexpr Option kDuplicateOptions[] = {
    {"--duplicates", "list a path again", false},
    {"--no-duplicates", "list each path once (the default)"}};
constexpr Option kExtensionOptions[] = {
    {"--ext", "extensions to gather: m3u, mp3, mp4, flac, ogg, ... (default mp3,mp4)"}};
// Division can only be switched off through this row. The options that switch it on need a number
// and therefore stand in the DivideCount row.
constexpr Option kDivideOptions[] = {{"--no-divide", "write one file (the default)", false}};
// Each of these sets three fields at once: the number goes to DivideCount, the row's own field,
// and `also` sets the other two. With --divide-list and 20, DivideCount is 20, DividePlaylist true
// and FixListCount true, so each file takes 20 entries; --divide-files with 20 differs only in
// FixListCount = false, which makes 20 a number of files. As both write the same fields, the first
// names the second in `excludes`.
constexpr Option kDivideCountOptions[] = {
    {.name = "--divide-list", .help = "divide into files of N entries ({range})",
     .also = {{&Settings::DividePlaylist, true}, {&Settings::FixListCount, true}},
     .excludes = "--divide-files"},
    {.name = "--divide-files", .help = "divide into N files ({range})",
     .also = {{&Settings::DividePlaylist, true}, {&Settings::FixListCount, false}}}};
// The bounds are not spelled out in the help text but marked {range}; the figures themselves, 1 to
// 10, stand in the FigureCount row.
constexpr Option kDigitOptions[] = {
    {"--digits", "digits of the file numbers, {range} (default 1)"}};
// The lowest start is 0 although the default is 1, as the StartNumber row has it.
constexpr Option kStartOptions[] = {
    {"--start", "number of the first file, {range} (default 1)"}};
constexpr Option kExtInfOptions[] = {
    {"--extinf", "#EXTM3U first, #EXTINF (length, artist - title) before each entry"},
    {"--no-extinf", "no #EXTINF lines (the default)", false}};
// The LineEnd row is marked kNever for saving and has no control, so within this table the option
// is its only way in besides the key itself.
constexpr Option kLineEndOptions[] = {
    {"--line-ends", "line ends of the files written (default crlf)"}};
constexpr Option kCommentOptions[] = {
    {"--comment", "text after \"# \" on every file's first line"}};
// clang-format on

// The keys, in the order of the file. The defaults are those of the Settings record.
const Key kKeys[] = {
    {kPosition, "Top", &Settings::Top, Key::kPosition},
    {kPosition, "Left", &Settings::Left, Key::kPosition},
    {kPosition, "Width", &Settings::Width, Key::kPosition},
    {kPosition, "Height", &Settings::Height, Key::kPosition},

    {.section = kProgram,
     .key = "Shuffle",
     .field = &Settings::Shuffle,
     .choices = kOrders,
     .control = "SBShuffle",
     .options = kOrderOptions},
    {.section = kProgram,
     .key = "UsePercent",
     .field = &Settings::UsePercent,
     .control = "CBUsePercent",
     .options = kUsePercentOptions},
    {.section = kProgram,
     .key = "Path",
     .field = &Settings::Path,
     .choices = kPaths,
     .control = "CBPath",
     .options = kPathOptions},
    {kProgram, "Editor", &Settings::Editor},
    {.section = kProgram,
     .key = "MakeBackup",
     .field = &Settings::MakeBackup,
     .control = "CBMakeBackup",
     .options = kBackupOptions},
    {.section = kProgram,
     .key = "CursorPercent",
     .field = &Settings::CursorPercent,
     .control = "CBCursorPercent"},
    {.section = kProgram,
     .key = "SpreadArtists",
     .field = &Settings::SpreadArtists,
     .saved = Key::kWhenChangedOrInFile,
     .control = "MSSpreadArtists",
     .options = kSpreadOptions},

    {.section = kSearchOption,
     .key = "AddSubFolder",
     .field = &Settings::AddSubFolder,
     .control = "CBSearchSubFolder",
     .options = kSubFolderOptions},
    {.section = kSearchOption,
     .key = "NoDuplication",
     .field = &Settings::NoDuplication,
     .control = "CBNoDuplication",
     .options = kDuplicateOptions},
    // The three boxes and the others are set together by --ext (the ExtOther row).
    {.section = kSearchOption, .key = "Extm3u", .field = &Settings::Extm3u, .control = "CBm3u"},
    {.section = kSearchOption, .key = "Extmp3", .field = &Settings::Extmp3, .control = "CBmp3"},
    {.section = kSearchOption, .key = "Extmp4", .field = &Settings::Extmp4, .control = "CBmp4"},
    {.section = kSearchOption,
     .key = "ExtOther",
     .field = &Settings::ExtOther,
     .saved = Key::kWhenChangedOrInFile,
     .options = kExtensionOptions},

    {.section = kOutputOption,
     .key = "DividePlaylist",
     .field = &Settings::DividePlaylist,
     .control = "CBOutputDivision",
     .options = kDivideOptions},
    {.section = kOutputOption,
     .key = "FixListCount",
     .field = &Settings::FixListCount,
     .control = "RBFixListCount",
     .offControl = "RBFixFileCount"},
    {.section = kOutputOption,
     .key = "DivideCount",
     .field = &Settings::DivideCount,
     .ranges = NumberRanges{{1, kUpDownMax}, {1, kCommandLineMax}},
     .control = "UDDivideCount",
     .options = kDivideCountOptions},
    {.section = kOutputOption,
     .key = "FigureCount",
     .field = &Settings::FigureCount,
     .ranges = NumberRanges{{1, 10}, {1, 10}},
     .control = "UDFigure",
     .options = kDigitOptions},
    {.section = kOutputOption,
     .key = "StartNumber",
     .field = &Settings::StartNumber,
     .ranges = NumberRanges{{0, kUpDownMax}, {0, kCommandLineMax}},
     .control = "UDStartNum",
     .options = kStartOptions},
    {.section = kOutputOption,
     .key = "ExtInf",
     .field = &Settings::ExtInf,
     .saved = Key::kWhenChangedOrInFile,
     .control = "MSExtInf",
     .options = kExtInfOptions},
    {.section = kOutputOption,
     .key = "LineEnd",
     .field = &Settings::LineEnd,
     .saved = Key::kNever,
     .choices = kLineEnds,
     .options = kLineEndOptions},

    {.section = kOther,
     .key = "Comment",
     .field = &Settings::Comment,
     .saved = Key::kNever,
     .options = kCommentOptions},
    {kOther, "PageSize", &Settings::PageSize, Key::kNever},
    {kOther, "DefaultName", &Settings::DefaultName, Key::kNever},
    {kOther, "DefaultDir", &Settings::DefaultDir, Key::kNever},
};

}  // namespace

// Keeps the order of the table, which is the order of the file; moving a row moves its key.
std::span<const SettingKey> SettingKeys() { return kKeys; }

// Compares pointers to members, not names or values, and returns the first match, so a field
// should have one row only.
const SettingKey& KeyOf(SettingKey::Field field) {
  for (const SettingKey& key : kKeys) {
    if (key.field == field) return key;
  }
  // A missing row is a mistake in the program, not in the user's input, hence logic_error and not
  // RangeError.
  throw std::logic_error("a field of Settings without its row in the options table");
}

// A row can answer to two names: RBFixListCount and RBFixFileCount both lead to FixListCount, one
// button for each state of the field. The caller has to compare the name again to tell which of
// them it was.
const SettingKey* KeyOfControl(std::string_view control) {
  for (const SettingKey& key : kKeys) {
    // Rows such as Editor have no control, and most have no offControl; testing for the name first
    // keeps an absent one out of the comparison.
    if ((key.control && key.control == control) || (key.offControl && key.offControl == control)) {
      return &key;
    }
  }
  // A name without a row is an ordinary result here, unlike in KeyOf, so callers must test for
  // null.
  return nullptr;
}

// Null when the row has no such value, and so for every value when the row has no choices, as with
// Editor.
const SettingKey::Choice* ChoiceOf(const SettingKey& key, int value) {
  for (const SettingKey::Choice& choice : key.choices) {
    if (choice.value == value) return &choice;
  }
  return nullptr;
}

// Takes the value as 64 bits wide, so that a number too large for the int field can be judged
// before it is narrowed.
void CheckRange(int Settings::*field, std::int64_t value, RangeOwner owner) {
  const SettingKey& key = KeyOf(field);
  // Only the DivideCount, FigureCount and StartNumber rows carry ranges, so the field must be one
  // of these. The owner picks one of the row's two ranges: for DivideCount they end at kUpDownMax
  // and kCommandLineMax.
  const ValueRange& range = key.ranges.value().For(owner);
  // A FigureCount of 11 fails for either owner, and the message then carries FigureCount, 11, 1
  // and 10.
  if (!range.Holds(value)) {
    throw RangeError(
        Message(MessageKind::kSettingOutOfRange, {key.key, value, range.low, range.high}));
  }
}

}  // namespace quillarno
