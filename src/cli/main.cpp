// quillarno-cli: the program's main job without a window. The inputs are handled as a drop on the
// input box, then the gathered list is printed, saved and written as the output playlist, on the
// same code the window uses.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/status_line.h"
#include "core/output_writer.h"
#include "core/playlist_writer.h"
#include "core/random.h"
#include "core/workspace.h"
#include "input/input_selection.h"
#include "input/tag_reader.h"
#include "util/filedir.h"
#include "util/messages.h"
#include "util/path_parts.h"
#include "util/safe_write.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr const char* kProgram = "quillarno-cli";

void PrintList(const SpecifiedList& list) {
  for (const SpecifiedEntry& entry : list.Entries()) {
    std::fwrite(entry.Path.data(), 1, entry.Path.size(), stdout);
    std::fputc('\t', stdout);
    std::fwrite(entry.Percent.data(), 1, entry.Percent.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  if (std::ferror(stdout)) throw IoError(MessageKind::kCannotWriteTo, "standard output", 0);
}

std::string Summary(const OutputResult& result) {
  std::string text = "Wrote " + std::to_string(result.files.size()) +
                     (result.files.size() == 1 ? " file, " : " files, ") +
                     std::to_string(result.entries) + " entries";
  if (!result.files.empty()) text += ": " + NameForMessage(result.files.front());
  if (result.files.size() > 1) text += " ... " + NameForMessage(result.files.back());
  return text;
}

// The digit check's refusal, with the numbers it found too long.
std::string TooFewDigits(const Settings& s, int outputCount) {
  const std::int64_t last = LastFileNumber(s, outputCount);
  return "the file numbers " + std::to_string(s.StartNumber) + " to " + std::to_string(last) +
         " need " + std::to_string(std::to_string(last).size()) + " digits, but --digits is " +
         std::to_string(s.FigureCount);
}

// Tells on standard error how many lines of the playlist `file` name no file from its folder,
// with the first few: a player skips them. `kind` words the count.
void WarnOfUnfindableLines(const UnfindableLines& found, const std::string& file,
                           MessageKind kind) {
  if (found.count == 0) return;
  std::string shown;
  for (const std::string& line : found.examples) shown += "\n  " + NameForMessage(line);
  const Message message(kind, {found.count, found.lines, MessageValue::File(file)});
  std::fprintf(stderr, "%s: warning: %s:%s%s\n", kProgram, message.Text(Language::kEnglish).c_str(),
               shown.c_str(), found.count > found.examples.size() ? "\n  ..." : "");
}

// Tells on standard error of the files rewritten where they stand: their folder takes no new
// file, so no temporary could be made, and a kill during the rewrite would have damaged them.
void NoteRewrittenInPlace(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const Message note(MessageKind::kRewrittenInPlace, {MessageValue::File(file)});
    std::fprintf(stderr, "%s: note: %s\n", kProgram, note.Text(Language::kEnglish).c_str());
  }
}

// What the program was doing, for a failure that cannot say it itself (out of memory).
const char* g_doing = "starting";

int Run(const CommandLine& cl) {
  // Never destroyed: the process ends right after, and freeing every entry one by one would
  // cost a tenth of a large run.
  static Workspace& workspace = *new Workspace;
  workspace.settings = cl.settings;
  TrackInfoCache tags;
  workspace.readTrackInfo = tags.SourceFor(workspace);
  StatusLine statusLine(stderr);
  if (!cl.quiet) workspace.status = [&statusLine](const std::string& s) { statusLine.Show(s); };
  const auto report = [&](const std::string& text) {
    statusLine.Clear();
    if (!cl.quiet) std::fprintf(stderr, "%s\n", text.c_str());
  };

  if (cl.seed) {
    SeedRandom(*cl.seed);
  } else {
    SeedRandomFromClock();
  }
  const std::string workingFolder = CurrentFolder();
  std::vector<std::string> inputs;
  for (const std::string& arg : cl.inputs) {
    inputs.push_back(FullPath(arg, workingFolder));
    // A drop only ever names what is there: a mistyped input would write an empty playlist.
    struct stat st {};
    if (::stat(inputs.back().c_str(), &st) != 0) {
      throw IoError(MessageKind::kCannotOpenInput, inputs.back(), errno);
    }
  }

  g_doing = "gathering the inputs";
  AddInputItems(workspace, inputs);
  workspace.SetStatus("");
  if (const std::size_t refused = workspace.list.LineBreakRefusals(); refused > 0 && !cl.quiet) {
    statusLine.Clear();
    const Message warning(MessageKind::kNamesWithLineBreak, {refused});
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, warning.Text(Language::kEnglish).c_str());
  }
  if (workspace.list.EntryCount() == 0) {
    // An empty list would write a playlist of its comment line alone, over a good one.
    std::string names;
    for (const std::string& input : inputs) {
      names += (names.empty() ? "" : ", ") + ("\"" + NameForMessage(input) + "\"");
    }
    statusLine.Clear();
    std::fprintf(stderr, "%s: no music files found in %s\n", kProgram, names.c_str());
    return 1;
  }
  if (cl.inputFolder) {
    workspace.InputFolder = FullPath(*cl.inputFolder, workingFolder);
    if (!EndsWithSeparator(workspace.InputFolder)) workspace.InputFolder += PathSeparator();
  }
  workspace.OutputCount =
      cl.count
          ? *cl.count
          : static_cast<int>(std::min<std::size_t>(workspace.list.EntryCount(), kMaxOutputCount));

  g_doing = "printing the list";
  if (cl.list) PrintList(workspace.list);
  g_doing = "saving the list";
  if (cl.saveList) {
    const std::string file = FullPath(*cl.saveList, workingFolder);
    const WriteReport written =
        SaveOriginalPlaylist(workspace.list, file, workspace.settings, workspace.syntax, workspace);
    report("Saved " + std::to_string(workspace.list.EntryCount()) +
           " entries: " + NameForMessage(file));
    if (!cl.quiet) {
      UnfindableLines found;
      for (const SpecifiedEntry& entry : workspace.list.Entries()) {
        found.Check(entry.Path, FolderPart(file));
      }
      WarnOfUnfindableLines(found, file, MessageKind::kUnfindableLines);
      NoteRewrittenInPlace(written.rewrittenInPlace);
    }
  }
  g_doing = "making the output";
  if (cl.output) {
    workspace.OutputFileName = FullPath(*cl.output, workingFolder);
    const OutputResult result = MakeM3uOutput(workspace);
    if (result.digitCheckFailed) {
      statusLine.Clear();
      std::fprintf(stderr, "%s: %s\n", kProgram,
                   TooFewDigits(workspace.settings, workspace.OutputCount).c_str());
      return 1;
    }
    report(Summary(result));
    if (!cl.quiet) {
      const bool relative = workspace.settings.Path == psNoPath ||
                            workspace.settings.Path == psRelativeToInput ||
                            workspace.settings.Path == psRelativeToOutput;
      WarnOfUnfindableLines(
          result.unfindable, workspace.OutputFileName,
          relative ? MessageKind::kUnfindableLinesSeePathOption : MessageKind::kUnfindableLines);
      NoteRewrittenInPlace(result.rewrittenInPlace);
    }
  }
  return 0;
}

}  // namespace
}  // namespace quillarno

int main(int argc, char* argv[]) {
  using namespace quillarno;
  CommandLine cl;
  try {
    cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, e.what(),
                 kProgram);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
  if (cl.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("%s %s\n", kProgram, QUILLARNO_VERSION);
    return 0;
  }
  try {
    return Run(cl);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory while %s\n", kProgram, g_doing);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
}
