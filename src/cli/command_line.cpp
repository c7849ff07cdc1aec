#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <deque>
#include <memory>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/extension_choice.h"
#include "core/setting_keys.h"
#include "core/settings_file.h"
#include "util/filedir.h"
#include "util/messages.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr const char* kDescription = "Make m3u playlists from music folders and playlists.";

constexpr const char* kFooter =
    R"(INPUTs, each made a full path first as a drop delivers it, are handled in order as a drop of
them on the window's input box: a folder is searched, a playlist (.m3u, .m3u8) is read with its
play rates, anything else is ignored. The inputs are gathered once; --list, --save-list and -o
act on that one list, in that order.

--path url writes each entry as a percent-encoded file:// URL, which VLC, mpv, ogg123 and
audacious read (names with "#", "%" or Shift_JIS bytes included); mpg123 and mplayer do not.
--line-ends lf suits GStreamer's gst-play, which takes a CR for part of the name.

After writing, a warning counts the lines that name no file from where their playlist lies.
After its work it names what the inputs held that the list lacks: folders that could not be
read, files of other formats, playlist lines that name no file or have an extension not chosen.

Exit status: 0 done; 1 a failure, nothing found in the inputs among them (a message on standard
error); 2 a usage error; 3 done, but a folder could not be read, so its files are missing
(named on standard error).)";

// An option of the options table (SettingKeys()) with the value the parse gave it.
struct TableOption {
  const SettingKey* key = nullptr;
  const SettingKey::Option* option = nullptr;
  CLI::Option* parsed = nullptr;
  int number = 0;
  std::string text;
  bool flag = false;
};

// What the command line says, before it is laid over the settings record. Each value holds the
// last one given; whether and where an option was given tells the parse order.
struct Values {
  std::vector<std::string> inputs;
  std::string output, saveList, inputFolder, settingsFile;
  int count = 0;
  std::uint64_t seed = 0;
  bool list = false, quiet = false, version = false;
  std::deque<TableOption> table;  // the options of the table, in its order; never moved
};

// The options of the program's own job, which no key of the settings holds.
struct Given {
  CLI::Option *output, *saveList, *inputFolder, *settingsFile, *count, *seed;
};

const CLI::Validator kFileName(
    [](const std::string& name) { return name.empty() ? std::string("empty file name") : ""; }, "");

const CLI::Validator kOneLine(
    [](const std::string& text) {
      // A line break would start a line of its own, a directive even, in every output file.
      return HasLineBreak(text) ? std::string("a text of one line only, no CR or LF") : "";
    },
    "");

const CLI::Validator kDigits(
    [](const std::string& text) {
      const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
      return digits ? std::string() : "'" + text + "' is not a number from 0 to 2^64-1";
    },
    "");

CLI::Validator Choices(std::vector<std::string> names) {
  return CLI::IsMember(std::move(names)).description("");
}

// A range that the option's own help text states, so that the option shows as "N" alone.
CLI::Validator Between(const ValueRange& range) {
  return CLI::Range(range.low, range.high).description("");
}

// A range in words: "1 to 2^31-1".
std::string RangeWords(const ValueRange& range) {
  const auto number = [](int n) {
    return n == kCommandLineMax ? std::string("2^31-1") : std::to_string(n);
  };
  return number(range.low) + " to " + number(range.high);
}

// The help text of a table option, "{range}" put in.
std::string HelpOf(const SettingKey& key, const SettingKey::Option& option) {
  std::string help = option.help;
  if (const std::size_t at = help.find("{range}"); at != std::string::npos && key.ranges) {
    help.replace(at, 7, RangeWords(key.ranges->commandLine));
  }
  return help;
}

// Adds the option `t` of the table to the app, of the kind its key's field gives it.
void AddTableOption(CLI::App& app, TableOption& t) {
  const SettingKey& key = *t.key;
  const char* name = t.option->name;
  const std::string help = HelpOf(key, *t.option);
  std::visit(
      [&](auto field) {
        using T = std::remove_cvref_t<decltype(Settings{}.*field)>;
        if constexpr (std::is_same_v<T, bool>) {
          t.parsed = app.add_flag(name, t.flag, help);
        } else if constexpr (std::is_same_v<T, int>) {
          t.parsed = app.add_option(name, t.number, help)
                         ->type_name("N")
                         ->check(Between(key.ranges.value().commandLine));
        } else if constexpr (std::is_same_v<T, std::string>) {
          t.parsed = app.add_option(name, t.text, help)->type_name("TEXT")->check(kOneLine);
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          t.parsed = app.add_option(name, t.text, help)->type_name("LIST");
        } else {  // a list key
          std::vector<std::string> names;
          std::string shown;
          for (const SettingKey::Choice& choice : key.choices) {
            shown += (names.empty() ? "" : "|") + std::string(choice.name);
            names.emplace_back(choice.name);
          }
          t.parsed = app.add_option(name, t.text, help)->type_name(shown)->check(Choices(names));
        }
      },
      key.field);
}

std::unique_ptr<CLI::App> MakeApp(Values& v, Given& g) {
  auto app = std::make_unique<CLI::App>(kDescription, "quillarno-cli");
  app->footer(kFooter);
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app->get_formatter()->column_width(32);
  app->set_help_flag("-h,--help", "this help, then exit");
  CLI::App& a = *app;

  a.add_option("INPUT", v.inputs, "folders and playlists to gather")->type_name("");
  g.output = a.add_option("-o,--output", v.output, "write the output playlist(s)")
                 ->type_name("FILE")
                 ->check(kFileName);
  const ValueRange& counts = kOutputCountRanges.commandLine;
  g.count = a.add_option("--count", v.count,
                         "output length, " + RangeWords(counts) + " (default: every entry)")
                ->type_name("N")
                ->check(Between(counts));
  g.inputFolder = a.add_option("--input-folder", v.inputFolder,
                               "base of --path input (default: what the inputs set)")
                      ->type_name("DIR");
  for (const SettingKey& key : SettingKeys()) {
    for (const SettingKey::Option& option : key.options) {
      TableOption& t = v.table.emplace_back();
      t.key = &key;
      t.option = &option;
      AddTableOption(a, t);
    }
  }
  for (const TableOption& t : v.table) {
    if (t.option->excludes) t.parsed->excludes(a.get_option(t.option->excludes));
  }
  g.settingsFile = a.add_option("--settings", v.settingsFile,
                                "start from a settings file of the window; options override it")
                       ->type_name("FILE")
                       ->check(kFileName);
  g.saveList = a.add_option("--save-list", v.saveList, "save the gathered list with its rates")
                   ->type_name("FILE")
                   ->check(kFileName);
  a.add_flag("--list", v.list, "print the list, one \"PATH<TAB>PERCENT\" line each");
  g.seed = a.add_option("--seed", v.seed, "seed the random generator (default: the clock)")
               ->type_name("N")
               ->check(kDigits);
  a.add_flag("-q,--quiet", v.quiet, "no progress and no warnings");
  a.add_flag("--version", v.version, "the version, then exit");
  return app;
}

// The extensions of --ext: the three boxes and the others, refused as a whole for a name that is
// no file extension.
void ApplyExtensions(const std::string& value, Settings& s) {
  const ExtensionChoice choice = CheckExtensions(value);
  if (!choice.refused.empty()) {
    throw UsageError("--ext: '" + NameForMessage(choice.refused.front()) +
                     "' is no file extension");
  }
  if (choice.boxed.empty() && choice.others.empty()) {
    throw UsageError("--ext: no extension given (m3u, mp3, mp4, flac, ...)");
  }
  ChooseExtensions(choice, s);
}

// Lays the options of the table over the record `s` in the order they were given: of two that
// set the same field, the later one holds.
void Apply(const CLI::App& app, const Values& v, Settings& s) {
  for (const CLI::Option* o : app.parse_order()) {
    const auto given = std::find_if(v.table.begin(), v.table.end(),
                                    [o](const TableOption& t) { return t.parsed == o; });
    if (given == v.table.end()) continue;
    const TableOption& t = *given;
    std::visit(
        [&](auto field) {
          using T = std::remove_cvref_t<decltype(s.*field)>;
          if constexpr (std::is_same_v<T, bool>) {
            s.*field = t.option->value;
          } else if constexpr (std::is_same_v<T, int>) {
            s.*field = t.number;
            for (const auto& also : t.option->also) {
              if (also.field) s.*also.field = also.value;
            }
          } else if constexpr (std::is_same_v<T, std::string>) {
            s.*field = t.text;
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            ApplyExtensions(t.text, s);
          } else {  // a list key: the parse took only the names of its items
            for (const SettingKey::Choice& choice : t.key->choices) {
              if (t.text == choice.name) s.*field = static_cast<T>(choice.value);
            }
          }
        },
        t.key->field);
  }
}

// Refuses a list key that the settings file left without an item (a number beyond its list
// loads as no choice at all, which would write an empty output) unless its option was given.
void RefuseUnchosenLists(const Values& v, const Settings& s) {
  for (const TableOption& t : v.table) {
    if (t.key->choices.empty() || t.parsed->count()) continue;
    const bool unchosen = std::visit(
        [&](auto field) {
          using T = std::remove_cvref_t<decltype(s.*field)>;
          if constexpr (std::is_same_v<T, OrderMode> || std::is_same_v<T, PathStyle>) {
            return s.*field == kNoSelection;
          }
          return false;
        },
        t.key->field);
    if (!unchosen) continue;
    std::vector<std::string> values;
    for (const SettingKey::Choice& choice : t.key->choices) {
      if (choice.inWindow) values.push_back(std::to_string(choice.value));
    }
    std::string words;
    for (std::size_t i = 0; i < values.size(); ++i) {
      words += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + values[i];
    }
    throw UsageError("settings file \"" + NameForMessage(v.settingsFile) + "\": [" +
                     t.key->section + "] " + t.key->key + " is not " + words + "; give " +
                     t.option->name);
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const SettingsLoader& load) {
  Values v;
  Given g{};
  const auto app = MakeApp(v, g);
  CommandLine cl;
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    cl.help = true;
    return cl;
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  cl.version = v.version;
  if (cl.version) return cl;

  cl.inputs = v.inputs;
  if (g.output->count()) cl.output = v.output;
  if (g.saveList->count()) cl.saveList = v.saveList;
  if (g.inputFolder->count()) cl.inputFolder = v.inputFolder;
  if (g.count->count()) cl.count = v.count;
  if (g.seed->count()) cl.seed = v.seed;
  cl.list = v.list;
  cl.quiet = v.quiet;
  if (g.settingsFile->count()) {
    cl.settingsFile = v.settingsFile;
    cl.settings = load(v.settingsFile);
    RefuseUnchosenLists(v, cl.settings);
  } else {
    // Without a settings file the entries are written relative to the output file, so that the
    // playlist plays wherever it lies.
    cl.settings.Path = psRelativeToOutput;
  }
  Apply(*app, v, cl.settings);

  if (!cl.list && !cl.saveList && !cl.output) {
    throw UsageError("nothing to do: give -o, --save-list or --list");
  }
  if (cl.inputs.empty()) throw UsageError("no INPUT given");
  return cl;
}

Settings LoadSettingsFile(const std::string& fileName) {
  // Unlike the window's load, a file named here must be there.
  return LoadSettings(IniFile(ReadWholeFile(fileName, nullptr, IniFile::kMaxBytes)),
                      WindowBounds{});
}

std::string UsageText() {
  Values v;
  Given g{};
  return MakeApp(v, g)->help();
}

}  // namespace quillarno
