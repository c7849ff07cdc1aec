#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <memory>
#include <string_view>

#include "core/extension_choice.h"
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

Exit status: 0 done; 1 a failure, nothing found in the inputs among them (a message on standard
error); 2 a usage error.)";

// What the command line says, before it is laid over the settings record. Each value holds the
// last one given; whether and where an option was given tells the parse order.
struct Values {
  std::vector<std::string> inputs;
  std::string output, saveList, inputFolder, settingsFile, order, path, ext, comment, lineEnds;
  int count = 0, divideList = 0, divideFiles = 0, digits = 1, start = 1;
  std::uint64_t seed = 0;
  bool flag = false;  // flags tell by their place in the parse order
  bool list = false, quiet = false, version = false;
};

// The options that set a field of the settings record, laid over it in the order given.
struct Given {
  CLI::Option *output, *saveList, *inputFolder, *settingsFile, *order, *path, *ext, *comment;
  CLI::Option* lineEnds;
  CLI::Option *count, *divideList, *divideFiles, *digits, *start, *seed;
  CLI::Option *usePercent, *noUsePercent, *subfolders, *noSubfolders, *duplicates, *noDuplicates;
  CLI::Option *noDivide, *backup, *noBackup;
  CLI::Option *extInf, *noExtInf, *spreadArtists, *noSpreadArtists;
};

const CLI::Validator kFileName(
    [](const std::string& name) { return name.empty() ? std::string("empty file name") : ""; }, "");

const CLI::Validator kOneLine(
    [](const std::string& text) {
      // A line break would start a line of its own, a directive even, in every output file.
      return HasLineBreak(text) ? std::string("a comment cannot hold CR or LF") : "";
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
CLI::Validator Between(int low, int high) { return CLI::Range(low, high).description(""); }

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
  g.order = a.add_option("--order", v.order, "how the list is drawn (default shuffle)")
                ->type_name("shuffle|randomize|in-order")
                ->check(Choices({"shuffle", "randomize", "in-order"}));
  g.usePercent = a.add_flag("--use-percent", v.flag, "play rates filter shuffle and in-order");
  g.noUsePercent = a.add_flag("--no-use-percent", v.flag, "play rates do not (the default)");
  g.count = a.add_option("--count", v.count, "output length, 0 to 32767 (default: the entries)")
                ->type_name("N")
                ->check(Between(0, 32767));
  g.path = a.add_option("--path", v.path, "how entry paths are written (default output)")
               ->type_name("name|input|output|absolute|url")
               ->check(Choices({"name", "input", "output", "absolute", "url"}));
  g.inputFolder = a.add_option("--input-folder", v.inputFolder,
                               "base of --path input (default: what the inputs set)")
                      ->type_name("DIR");
  g.subfolders = a.add_flag("--subfolders", v.flag, "search sub-folders too (the default)");
  g.noSubfolders = a.add_flag("--no-subfolders", v.flag, "search only the named folders");
  g.ext = a.add_option("--ext", v.ext,
                       "extensions to gather: m3u, mp3, mp4, flac, ogg, ... (default mp3,mp4)")
              ->type_name("LIST");
  g.duplicates = a.add_flag("--duplicates", v.flag, "list a path again");
  g.noDuplicates = a.add_flag("--no-duplicates", v.flag, "list each path once (the default)");
  g.divideList =
      a.add_option("--divide-list", v.divideList, "divide into files of N entries (1 to 32767)")
          ->type_name("N")
          ->check(Between(1, 32767));
  g.divideFiles = a.add_option("--divide-files", v.divideFiles, "divide into N files (1 to 32767)")
                      ->type_name("N")
                      ->check(Between(1, 32767));
  g.divideList->excludes(g.divideFiles);
  g.noDivide = a.add_flag("--no-divide", v.flag, "write one file (the default)");
  g.digits = a.add_option("--digits", v.digits, "digits of the file numbers, 1 to 10 (default 1)")
                 ->type_name("N")
                 ->check(Between(1, 10));
  g.start = a.add_option("--start", v.start, "number of the first file, 0 to 32767 (default 1)")
                ->type_name("N")
                ->check(Between(0, 32767));
  g.lineEnds =
      a.add_option("--line-ends", v.lineEnds, "line ends of the files written (default crlf)")
          ->type_name("crlf|lf")
          ->check(Choices({"crlf", "lf"}));
  g.comment = a.add_option("--comment", v.comment, "text after \"# \" on every file's first line")
                  ->type_name("TEXT")
                  ->check(kOneLine);
  g.extInf = a.add_flag("--extinf", v.flag,
                        "#EXTM3U first, #EXTINF (length, artist - title) before each entry");
  g.noExtInf = a.add_flag("--no-extinf", v.flag, "no #EXTINF lines (the default)");
  g.spreadArtists = a.add_flag("--spread-artists", v.flag,
                               "rearrange the drawn list: no artist twice in a row where possible");
  g.noSpreadArtists =
      a.add_flag("--no-spread-artists", v.flag, "keep the drawn order (the default)");
  g.backup = a.add_flag("--backup", v.flag, "keep a \".bak\" of files replaced (the default)");
  g.noBackup = a.add_flag("--no-backup", v.flag, "replace output files without a \".bak\"");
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

// Lays the options over the record `s` in the order they were given: of two that set the same
// field, the later one holds.
void Apply(const CLI::App& app, const Values& v, const Given& g, Settings& s) {
  static const std::map<std::string, OrderMode> kOrders = {
      {"shuffle", omShuffle}, {"randomize", omRandomize}, {"in-order", omInOrder}};
  static const std::map<std::string, PathStyle> kPaths = {{"name", psNoPath},
                                                          {"input", psRelativeToInput},
                                                          {"output", psRelativeToOutput},
                                                          {"absolute", psAbsolute},
                                                          {"url", psUrl}};
  for (const CLI::Option* o : app.parse_order()) {
    if (o == g.order) s.Shuffle = kOrders.at(v.order);
    if (o == g.path) s.Path = kPaths.at(v.path);
    if (o == g.usePercent || o == g.noUsePercent) s.UsePercent = o == g.usePercent;
    if (o == g.subfolders || o == g.noSubfolders) s.AddSubFolder = o == g.subfolders;
    if (o == g.duplicates || o == g.noDuplicates) s.NoDuplication = o == g.noDuplicates;
    if (o == g.backup || o == g.noBackup) s.MakeBackup = o == g.backup;
    if (o == g.ext) ApplyExtensions(v.ext, s);
    if (o == g.divideList) {
      s.DividePlaylist = s.FixListCount = true;
      s.DivideCount = v.divideList;
    }
    if (o == g.divideFiles) {
      s.DividePlaylist = true;
      s.FixListCount = false;
      s.DivideCount = v.divideFiles;
    }
    if (o == g.noDivide) s.DividePlaylist = false;
    if (o == g.digits) s.FigureCount = v.digits;
    if (o == g.start) s.StartNumber = v.start;
    if (o == g.comment) s.Comment = v.comment;
    if (o == g.extInf || o == g.noExtInf) s.ExtInf = o == g.extInf;
    if (o == g.spreadArtists || o == g.noSpreadArtists) s.SpreadArtists = o == g.spreadArtists;
    if (o == g.lineEnds) s.LineEnd = v.lineEnds == "lf" ? leLf : leCrLf;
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
    // Numbers beyond the lists load as no choice at all, which would write empty output.
    const auto refuse = [&](const char* key, const char* range, const char* option) {
      throw UsageError("settings file \"" + NameForMessage(v.settingsFile) + "\": [Program] " +
                       key + " is not " + range + "; give " + option);
    };
    if (cl.settings.Shuffle == kNoSelection && !g.order->count()) {
      refuse("Shuffle", "0, 1 or 2", "--order");
    }
    if (cl.settings.Path == kNoSelection && !g.path->count()) {
      refuse("Path", "0, 1, 2 or 3", "--path");
    }
  } else {
    // Without a settings file the entries are written relative to the output file, so that the
    // playlist plays wherever it lies.
    cl.settings.Path = psRelativeToOutput;
  }
  Apply(*app, v, g, cl.settings);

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
