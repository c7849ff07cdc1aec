/*
 * Turns the command line and environment values into plain results without printing, exiting or
 * keeping state, so the caller decides what to do with them. ParseProgramArguments sorts the
 * arguments, and FullPaths then makes the collected file names absolute.
 */
#include "app/program_arguments.h"

#include "util/messages.h"
#include "util/path_parts.h"

namespace quillarno {

ProgramArguments ParseProgramArguments(const std::vector<std::string>& args) {
  ProgramArguments parsed;
  // Stays true until the first "--"; from then on everything is a file, so {"--", "-x"} gives the
  // file "-x" and a second "--" is a file too.
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      // The action is set only while it is still kRun, so {"--help", "--version"} gives kHelp.
      if (parsed.action == ProgramArguments::kRun) parsed.action = ProgramArguments::kHelp;
    } else if (options && arg == "--version") {
      if (parsed.action == ProgramArguments::kRun) parsed.action = ProgramArguments::kVersion;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      // A fresh result is returned, dropping the files and action gathered so far: a bad option
      // wins even over an earlier --help. A lone "-" fails the size test and an empty argument has
      // no dash, so both count as files.
      return {ProgramArguments::kError,
              {},
              Message(MessageKind::kUnknownOption, {arg}).Text(Language::kEnglish)};
    } else {
      parsed.files.push_back(arg);
    }
  }
  return parsed;
}

std::string ProgramUsage() {
  // The input box by its caption in either language.
  const auto caption = [](Language language) {
    return "\"" + std::string(MessageFormat(MessageKind::kCaptionInput, language)) + "\"";
  };
  return "Usage: quillarno [FILE...]\n"
         "Makes m3u playlists from music folders and playlists, in a window.\n"
         "\n"
         "  FILE...      folders and playlists to open, as if dropped on the input box\n"
         "               (" +
         caption(Language::kEnglish) + ", " + caption(Language::kJapanese) +
         "); relative names are taken from the working folder\n"
         "  -h, --help   this text, then exit\n"
         "  --version    the version, then exit\n"
         "  --           what follows is files, also when it begins with '-'\n"
         "\n"
         "The window speaks Japanese where the user's languages (LANGUAGE, LC_ALL, LC_MESSAGES,\n"
         "LANG) put Japanese first, and English otherwise; under the C or POSIX locale English.\n"
         "Qt's own options are not read from the command line; its environment variables\n"
         "(QT_QPA_PLATFORM, QT_SCALE_FACTOR and the like) are.\n";
}

std::string QtPlatformFor(const char* display, const char* waylandDisplay,
                          const char* qpaPlatform) {
  // getenv gives null for an unset variable; an empty value is treated the same.
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (set(qpaPlatform) || !set(display) || !set(waylandDisplay)) return {};
  return "xcb;wayland";
}

std::vector<std::string> FullPaths(const std::vector<std::string>& files,
                                   const std::string& workingFolder) {
  std::vector<std::string> full;
  for (const std::string& file : files) {
    // A skipped file leaves no gap, so the result can be shorter than `files` and its indexes need
    // not match.
    if (DrivePart(file).empty() && workingFolder.empty()) continue;
    full.push_back(FullPath(file, workingFolder));
  }
  return full;
}

}  // namespace quillarno
