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
#include "core/unfindable_lines.h"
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
// The exit status of a run that did its work but could not read every folder it searched, as
// find's non-zero status tells a script that something was skipped.
constexpr int kExitFoldersNotRead = 3;

// The program speaks English whatever the locale: its texts are read by scripts and in logs.
std::string English(const Message& message) { return message.Text(Language::kEnglish); }

// Writes "quillarno-cli: " and the message on standard error, with a line end.
void Tell(const Message& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, English(message).c_str());
}

void PrintList(const SpecifiedList& list) {
  // Written a block at a time: a million lines cost a million calls otherwise.
  std::string block;
  for (const SpecifiedEntry& entry : list.Entries()) {
    block.append(entry.Path).append(1, '\t').append(entry.Percent).append(1, '\n');
    if (block.size() >= 64 * 1024) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), stdout);
  std::fflush(stdout);
  if (std::ferror(stdout)) {
    throw IoError(MessageKind::kCannotWriteTo, English(MessageKind::kStandardOutput), 0);
  }
}

Message Summary(const OutputResult& result) {
  const std::vector<std::string>& files = result.files;
  if (files.empty()) return {MessageKind::kWroteNoFile, {result.entries}};
  if (files.size() == 1) {
    return {MessageKind::kWroteOneFile, {result.entries, MessageValue::File(files.front())}};
  }
  return {MessageKind::kWroteFiles,
          {files.size(), result.entries, MessageValue::File(files.front()),
           MessageValue::File(files.back())}};
}

// The digit check's refusal, with the numbers it found too long.
Message TooFewDigits(const Settings& s, int outputCount) {
  const std::int64_t last = LastFileNumber(s, outputCount, RangeOwner::kCommandLine);
  return {MessageKind::kDigitsNeeded,
          {s.StartNumber, last, std::to_string(last).size(), s.FigureCount}};
}

// Tells `message` as a warning on standard error, followed by `examples`, one an indented line,
// and "..." when they are fewer than `count`.
void Warn(const Message& message, const std::vector<std::string>& examples = {},
          std::size_t count = 0) {
  std::string shown;
  for (const std::string& example : examples) shown += "\n  " + example;
  if (!examples.empty()) shown.insert(0, ":");
  if (count > examples.size()) shown += "\n  ...";
  Tell({MessageKind::kWarning, {English(message) + shown}});
}

std::vector<std::string> Names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(NameForMessage(line));
  return names;
}

// Tells on standard error how many lines of the playlist `file` name no file from its folder,
// with the first few: a player skips them. `kind` words the count. Then how many lines players
// read two ways, behind a linked folder.
void WarnOfUnfindableLines(const UnfindableLines& found, const std::string& file,
                           MessageKind kind) {
  if (found.count > 0) {
    Warn({kind, {found.count, found.lines, MessageValue::File(file)}}, Names(found.examples),
         found.count);
  }
  if (found.readTwoWays > 0) {
    Warn({MessageKind::kLinesReadTwoWays,
          {found.readTwoWays, found.lines, MessageValue::File(file)}},
         Names(found.twoWayExamples), found.readTwoWays);
  }
}

// Tells on standard error what the inputs held that the list does not: folders that could not be
// read, files of other formats, playlist lines that name no file or were left out for their
// extension.
void WarnOfWhatWasLeftOut(const InputSummary& summary, const Settings& settings) {
  if (const UnreadFolders& unread = summary.unread; unread.count > 0) {
    std::vector<std::string> folders;
    for (const UnreadFolders::Folder& f : unread.examples) {
      folders.push_back(NameForMessage(f.path) + ": " +
                        SystemErrorText(f.error, Language::kEnglish));
    }
    Warn({MessageKind::kFoldersNotRead, {unread.count}}, folders, unread.count);
  }
  if (!summary.otherFormats.empty()) {
    std::size_t files = 0;
    std::string formats;
    std::string ext;
    const auto choose = [&ext](std::string_view extension) {
      ext += (ext.empty() ? "" : ",") + std::string(extension);
    };
    if (settings.Extm3u) choose("m3u");
    if (settings.Extmp3) choose("mp3");
    if (settings.Extmp4) choose("mp4");
    for (const std::string& other : settings.ExtOther) choose(other);
    for (const FormatCount& f : summary.otherFormats) {
      files += f.files;
      if (!formats.empty()) formats += ListSeparator(Language::kEnglish);
      formats +=
          Message(MessageKind::kFormatFiles, {f.extension, f.files}).Text(Language::kEnglish);
      choose(f.extension);
    }
    Warn({MessageKind::kOtherFormatsLeftOut, {files, formats, ext}});
  }
  const PlaylistLines& lines = summary.playlistLines;
  if (lines.unfindable > 0) {
    Warn({MessageKind::kPlaylistEntriesNoFile, {lines.unfindable, lines.entries}},
         Names(lines.examples), lines.unfindable);
  }
  if (lines.otherExtensions > 0) {
    Warn({MessageKind::kPlaylistLinesOtherExtensions, {lines.otherExtensions}});
  }
}

// Tells on standard error of the files rewritten where they stand: their folder takes no new
// file, so no temporary could be made, and a kill during the rewrite would have damaged them.
void NoteRewrittenInPlace(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const Message note(MessageKind::kRewrittenInPlace, {MessageValue::File(file)});
    Tell({MessageKind::kNote, {English(note)}});
  }
}

// Tells on standard error what a write could not keep of the files it replaced.
void WarnOf(const std::vector<Message>& warnings) {
  for (const Message& warning : warnings) Tell({MessageKind::kWarning, {English(warning)}});
}

// What the program was doing, for a failure that cannot say it itself (out of memory).
MessageKind g_doing = MessageKind::kDoingStart;

// "out of memory while ...", written without taking memory.
void TellOutOfMemory() {
  const std::string_view format = MessageFormat(MessageKind::kOutOfMemoryWhile, Language::kEnglish);
  const std::string_view doing = MessageFormat(g_doing, Language::kEnglish);
  const std::size_t at = std::min(format.find("{0}"), format.size());
  const std::string_view after = format.substr(std::min(at + 3, format.size()));
  std::fprintf(stderr, "%s: %.*s%.*s%.*s\n", kProgram, static_cast<int>(at), format.data(),
               static_cast<int>(doing.size()), doing.data(), static_cast<int>(after.size()),
               after.data());
}

int Run(const CommandLine& cl) {
  // Never destroyed: the process ends right after, and freeing every entry one by one would
  // cost a tenth of a large run.
  static Workspace& workspace = *new Workspace;
  workspace.settings = cl.settings;
  workspace.ranges = RangeOwner::kCommandLine;
  TrackInfoCache tags;
  workspace.readTrackInfo = tags.SourceFor(workspace);
  StatusLine statusLine(stderr);
  if (!cl.quiet) {
    workspace.status = [&statusLine](const Message& status) { statusLine.Show(English(status)); };
  }
  const auto report = [&](const Message& message) {
    statusLine.Clear();
    if (!cl.quiet) std::fprintf(stderr, "%s\n", English(message).c_str());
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

  g_doing = MessageKind::kDoingGather;
  const InputSummary summary = AddInputItems(workspace, inputs);
  workspace.ClearStatus();
  if (const std::size_t refused = workspace.list.LineBreakRefusals(); refused > 0 && !cl.quiet) {
    statusLine.Clear();
    Tell({MessageKind::kWarning, {English({MessageKind::kNamesWithLineBreak, {refused}})}});
  }
  if (workspace.list.EntryCount() == 0) {
    // An empty list would write a playlist of its comment line alone, over a good one.
    std::string names;
    for (const std::string& input : inputs) {
      if (!names.empty()) names += ListSeparator(Language::kEnglish);
      names += "\"" + NameForMessage(input) + "\"";
    }
    statusLine.Clear();
    if (!cl.quiet) WarnOfWhatWasLeftOut(summary, workspace.settings);
    Tell({MessageKind::kNoMusicFilesFound, {names}});
    return 1;
  }
  if (cl.inputFolder) {
    workspace.InputFolder = FullPath(*cl.inputFolder, workingFolder);
    if (!EndsWithSeparator(workspace.InputFolder)) workspace.InputFolder += PathSeparator();
  }
  // Without --count, every entry: no up-down control limits the count here.
  workspace.OutputCount = cl.count
                              ? *cl.count
                              : static_cast<int>(std::min<std::size_t>(
                                    workspace.list.EntryCount(),
                                    static_cast<std::size_t>(kOutputCountRanges.commandLine.high)));

  if (cl.saveList && cl.output) {
    // A file written twice would be replaced twice, its backup then holding the first text
    // instead of the file the run found.
    g_doing = MessageKind::kDoingSave;
    std::vector<std::string> names =
        OutputFileNames(FullPath(*cl.output, workingFolder), workspace.OutputCount,
                        workspace.settings, workspace.syntax, workspace.ranges);
    names.insert(names.begin(), FullPath(*cl.saveList, workingFolder));
    RefuseOneFileTwice(names);
  }
  g_doing = MessageKind::kDoingPrint;
  if (cl.list) PrintList(workspace.list);
  g_doing = MessageKind::kDoingSave;
  if (cl.saveList) {
    const std::string file = FullPath(*cl.saveList, workingFolder);
    const WriteReport written =
        SaveOriginalPlaylist(workspace.list, file, workspace.settings, workspace.syntax, workspace);
    report({MessageKind::kSavedList, {workspace.list.EntryCount(), MessageValue::File(file)}});
    if (!cl.quiet) {
      // The list was gathered moments ago: the files it saw on disk are not looked for again.
      const KnownFiles known(workspace.list, FolderPart(file));
      UnfindableLines found;
      for (const SpecifiedEntry& entry : workspace.list.Entries()) {
        found.Check(entry.Path, FolderPart(file), &known);
      }
      WarnOfUnfindableLines(found, file, MessageKind::kUnfindableLines);
      NoteRewrittenInPlace(written.rewrittenInPlace);
      WarnOf(written.warnings);
    }
  }
  g_doing = MessageKind::kDoingOutput;
  if (cl.output) {
    workspace.OutputFileName = FullPath(*cl.output, workingFolder);
    // Under -q the check of the written lines would show nothing: it is not made.
    const OutputResult result = MakeM3uOutput(workspace, {!cl.quiet, &workspace.list});
    if (result.digitCheckFailed) {
      statusLine.Clear();
      Tell(TooFewDigits(workspace.settings, workspace.OutputCount));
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
      WarnOf(result.warnings);
    }
  }
  if (!cl.quiet) {
    statusLine.Clear();
    WarnOfWhatWasLeftOut(summary, workspace.settings);
  }
  return summary.unread.count > 0 ? kExitFoldersNotRead : 0;
}

}  // namespace
}  // namespace quillarno

int main(int argc, char* argv[]) {
  using namespace quillarno;
  CommandLine cl;
  try {
    cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\n%s\n", kProgram, e.what(),
                 English({MessageKind::kTryHelp, {kProgram}}).c_str());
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
    TellOutOfMemory();
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
}
