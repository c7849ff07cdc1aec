/*
 * Turns the files and folders a user picks into list entries and keeps OutputCount in step with
 * the list's length. OpenInputItems wraps AddInputItems, which gathers folders and reads
 * playlists; ReadChosenInputFiles takes playlists alone, and FDmp3FileDrop takes the other
 * accepted files. Each of the three notes the entry count first, so that FollowEntries can report
 * how many came.
 */
#include "input/input_selection.h"

#include "core/playlist_reader.h"
#include "input/input_gathering.h"
#include "util/errors.h"
#include "util/filedir.h"
#include "util/path_parts.h"

namespace quillarno {

namespace {

constexpr ValueRange kWindowCounts = kOutputCountRanges.window;

// The output count after items added `added` entries: the number of entries, or a RangeError that
// says how many files came and how many the count can take.
void FollowEntries(Workspace& workspace, std::size_t added) {
  const std::size_t entries = workspace.list.EntryCount();
  // The new entries are already in the list: a throw leaves them there and OutputCount at its
  // former value.
  if (!kWindowCounts.Holds(static_cast<std::int64_t>(entries))) {
    throw RangeError(
        Message(MessageKind::kOutputCountBeyondWindow, {added, entries, kWindowCounts.high}));
  }
  workspace.OutputCount = static_cast<int>(entries);
}

}  // namespace

void SetOutputCount(Workspace& workspace, std::size_t count) {
  // Compared as size_t before the cast, so a count too large for int is refused instead of
  // wrapping.
  if (count > static_cast<std::size_t>(kWindowCounts.high)) {
    throw RangeError(
        Message(MessageKind::kValueOutOfRange, {count, kWindowCounts.low, kWindowCounts.high}));
  }
  workspace.OutputCount = static_cast<int>(count);
}

void InputSummary::Add(const GatherResult& gathered) {
  AddFormatCounts(otherFormats, gathered.otherFormats);
  if (gathered.found == 0) AddFormatCounts(otherFormatsWhereNothingFound, gathered.otherFormats);
  unread.Add(gathered.unread);
  playlistLines.Add(gathered.playlistLines);
}

// Leaves OutputCount alone, which the caller must bring up to date. A path that is neither folder
// nor playlist is passed over.
InputSummary AddInputItems(Workspace& workspace, const std::vector<std::string>& files) {
  InputSummary summary;
  for (const std::string& file : files) {
    if (IsFolder(file)) {
      summary.Add(GatherFolder(workspace, file));
    } else if (IsPlaylistPath(file)) {
      summary.playlistLines.Add(ReadPlaylistIntoList(workspace.list, workspace.settings, file));
      RememberInputFolder(workspace, std::string(FolderPart(file)));
    }
  }
  return summary;
}

InputSummary OpenInputItems(Workspace& workspace, const std::vector<std::string>& files) {
  const std::size_t before = workspace.list.EntryCount();
  InputSummary summary;
  try {
    summary = AddInputItems(workspace, files);
  } catch (const CommandCancelled&) {
    // GatherFolder has taken back only the cancelled folder's entries. If an earlier folder added
    // 40 and the second is stopped, those 40 stay and must be counted.
    FollowEntries(workspace, workspace.list.EntryCount() - before);
    throw;
  }
  FollowEntries(workspace, workspace.list.EntryCount() - before);
  workspace.ClearStatus();
  return summary;
}

InputSummary ReadChosenInputFiles(Workspace& workspace, const std::vector<std::string>& files) {
  const std::size_t before = workspace.list.EntryCount();
  InputSummary summary;
  for (const std::string& file : files) {
    if (IsPlaylistPath(file)) {
      summary.playlistLines.Add(ReadPlaylistIntoList(workspace.list, workspace.settings, file));
    }
  }
  FollowEntries(workspace, workspace.list.EntryCount() - before);
  // Only the first file's folder is remembered, whether or not that file is a playlist.
  if (!files.empty()) RememberInputFolder(workspace, std::string(FolderPart(files.front())));
  return summary;
}

void ClearWorkspace(Workspace& workspace) {
  workspace.list.ForgetRegisteredPaths();
  workspace.InputHistory.clear();
  workspace.InputFolder.clear();
  workspace.OutputFileName.clear();
  workspace.list.ClearList();
  workspace.OutputCount = 0;
}

void FDmp3FileDrop(Workspace& workspace, const std::vector<std::string>& files) {
  const std::size_t before = workspace.list.EntryCount();
  for (const std::string& file : files) {
    // Playlists are passed over here even when their extension is accepted.
    if (!IsPlaylistPath(file) && AcceptsExtension(file, workspace.settings)) {
      workspace.list.AddEntry(file, "100");
    }
  }
  if (!workspace.settings.UsePercent)
    FollowEntries(workspace, workspace.list.EntryCount() - before);
}

}  // namespace quillarno
