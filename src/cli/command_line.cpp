#include "cli/command_line.h"

#include <charconv>
#include <string_view>

#include "core/settings_file.h"
#include "util/filedir.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

int IntegerIn(const std::string& option, const std::string& value, int low, int high) {
  const auto number = ParseInteger(value);
  if (!number || *number < low || *number > high) {
    throw UsageError("option " + option + ": '" + value + "' is not a number from " +
                     std::to_string(low) + " to " + std::to_string(high));
  }
  return *number;
}

std::uint64_t Seed(const std::string& value) {
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    throw UsageError("option --seed: '" + value + "' is not a number from 0 to 2^64-1");
  }
  return seed;
}

// The position of `value` in `names`.
int Choice(const std::string& option, const std::string& value,
           std::initializer_list<std::string_view> names) {
  int index = 0;
  for (const std::string_view name : names) {
    if (value == name) return index;
    ++index;
  }
  std::string known;
  for (const std::string_view name : names)
    known += (known.empty() ? "" : ", ") + std::string(name);
  throw UsageError("option " + option + ": '" + value + "' is not one of " + known);
}

void Extensions(const std::string& value, Settings& settings) {
  if (value.empty()) throw UsageError("--ext: no extension given (m3u, mp3, mp4)");
  settings.Extm3u = settings.Extmp3 = settings.Extmp4 = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string item = value.substr(start, comma - start);
    switch (Choice("--ext", item, {"m3u", "mp3", "mp4"})) {
      case 0:
        settings.Extm3u = true;
        break;
      case 1:
        settings.Extmp3 = true;
        break;
      default:
        settings.Extmp4 = true;
        break;
    }
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

// Applies the options of `args` to `cl`: a first pass finds the settings file, and the second,
// on the record loaded from it, gives the result.
void ApplyArguments(const std::vector<std::string>& args, CommandLine& cl) {
  Settings& s = cl.settings;
  bool divideList = false;
  bool divideFiles = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      cl.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value", "--name value", "-o value", "-ovalue".
    std::string name = arg;
    std::optional<std::string> attached;
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        attached = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2) {
      name = arg.substr(0, 2);
      attached = arg.substr(2);
    }
    const auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
      return args[++i];
    };
    const auto fileName = [&]() {
      std::string file = value();
      if (file.empty()) throw UsageError(name + ": empty file name");
      return file;
    };
    const auto flag = [&]() {
      if (attached) throw UsageError("option " + name + " takes no value");
      return true;
    };

    if (name == "-o" || name == "--output") {
      cl.output = fileName();
    } else if (name == "--settings") {
      cl.settingsFile = fileName();
    } else if (name == "--order") {
      s.Shuffle =
          static_cast<OrderMode>(Choice(name, value(), {"shuffle", "randomize", "in-order"}));
    } else if (name == "--use-percent") {
      s.UsePercent = flag();
    } else if (name == "--no-use-percent") {
      s.UsePercent = !flag();
    } else if (name == "--count") {
      cl.count = IntegerIn(name, value(), 0, 32767);
    } else if (name == "--path") {
      s.Path =
          static_cast<PathStyle>(Choice(name, value(), {"name", "input", "output", "absolute"}));
    } else if (name == "--input-folder") {
      cl.inputFolder = value();
    } else if (name == "--no-subfolders") {
      s.AddSubFolder = !flag();
    } else if (name == "--subfolders") {
      s.AddSubFolder = flag();
    } else if (name == "--ext") {
      Extensions(value(), s);
    } else if (name == "--duplicates") {
      s.NoDuplication = !flag();
    } else if (name == "--no-duplicates") {
      s.NoDuplication = flag();
    } else if (name == "--divide-list") {
      s.DivideCount = IntegerIn(name, value(), 1, 32767);
      s.DividePlaylist = s.FixListCount = divideList = true;
    } else if (name == "--divide-files") {
      s.DivideCount = IntegerIn(name, value(), 1, 32767);
      s.DividePlaylist = divideFiles = true;
      s.FixListCount = false;
    } else if (name == "--no-divide") {
      s.DividePlaylist = !flag();
    } else if (name == "--digits") {
      s.FigureCount = IntegerIn(name, value(), 1, 10);
    } else if (name == "--start") {
      s.StartNumber = IntegerIn(name, value(), 0, 32767);
    } else if (name == "--comment") {
      s.Comment = value();
      // A line break would start a line of its own, a directive even, in every output file.
      if (HasLineBreak(s.Comment)) throw UsageError("--comment: a comment cannot hold CR or LF");
    } else if (name == "--no-backup") {
      s.MakeBackup = !flag();
    } else if (name == "--backup") {
      s.MakeBackup = flag();
    } else if (name == "--save-list") {
      cl.saveList = fileName();
    } else if (name == "--list") {
      cl.list = flag();
    } else if (name == "--seed") {
      cl.seed = Seed(value());
    } else if (name == "-q" || name == "--quiet") {
      cl.quiet = flag();
    } else if (name == "-h" || name == "--help") {
      cl.help = flag();
    } else if (name == "--version") {
      cl.version = flag();
    } else {
      throw UsageError("unknown option " + name);
    }
  }
  if (divideList && divideFiles) {
    throw UsageError("--divide-list and --divide-files cannot be combined");
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const SettingsLoader& load) {
  CommandLine cl;
  ApplyArguments(args, cl);
  if (cl.help || cl.version) return cl;
  if (cl.settingsFile) {
    CommandLine onFile;
    onFile.settings = load(*cl.settingsFile);
    ApplyArguments(args, onFile);
    cl = std::move(onFile);
    // Numbers beyond the lists load as no choice at all, which would write empty output.
    const auto refuse = [&](const char* key, const char* range, const char* option) {
      throw UsageError("settings file \"" + NameForMessage(*cl.settingsFile) + "\": [Program] " +
                       key + " is not " + range + "; give " + option);
    };
    if (cl.settings.Shuffle == kNoSelection) refuse("Shuffle", "0, 1 or 2", "--order");
    if (cl.settings.Path == kNoSelection) refuse("Path", "0, 1, 2 or 3", "--path");
  }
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
  return R"(Usage: quillarno-cli [OPTION]... INPUT...
Make m3u playlists from music folders and playlists.

  INPUTs, each made a full path first as a drop delivers it, are handled in order as a drop
  of them on the input box: a folder is searched, a .m3u playlist is read with its play
  rates, anything else is ignored.
  -o, --output FILE       write the output playlist(s) as the m3u output command does
  --order shuffle|randomize|in-order        (default shuffle)
  --use-percent                             play rates filter shuffle and in-order
  --no-use-percent, --subfolders, --no-duplicates, --backup
                          the opposite options, to override a settings file
  --count N               output list length, 0 to 32767 (default: the number of entries,
                          at most 32767)
  --path name|input|output|absolute         (default name)
  --input-folder DIR      base folder for --path input (default: the one the inputs set)
  --no-subfolders         search only the named folders
  --ext LIST              comma-separated, of m3u, mp3, mp4 (default mp3,mp4)
  --duplicates            list a path again (no-duplication off)
  --divide-list N         divide into files of N entries
  --divide-files N        divide into N files
  --digits N              digits of the sequence number, 1 to 10 (default 1)
  --start N               first sequence number, 0 to 32767 (default 1)
  --no-divide             write one file (division off)
  --comment TEXT          text after "# " on the first line of every output file
  --no-backup             replace output files without keeping a ".bak"
  --settings FILE         start from the options of a settings file of the window program
                          (its [Program], [SearchOption], [OutputOption] and [Other] Comment);
                          the other options given override them, wherever they stand
  --save-list FILE        save the gathered list as an original playlist (play-rate lines)
  --list                  print the gathered list, one "PATH<TAB>PERCENT" line per entry
  --seed N                seed the random generator (default: the clock)
  -q, --quiet             no progress on standard error
  -h, --help              usage; --version: the version

The inputs are gathered once; --list, --save-list and -o act on that one list, in that order.
Exit status: 0 done; 1 a failure (message on standard error); 2 a usage error.
)";
}

}  // namespace quillarno
