#include "input/input_selection.h"

#include "core/playlist_reader.h"
#include "input/input_gathering.h"
#include "util/errors.h"
#include "util/filedir.h"
#include "util/path_parts.h"

namespace quillarno {

void SetOutputCount(Workspace& workspace, std::size_t count) {
  constexpr ValueRange counts = kOutputCountRanges.window;
  if (count > static_cast<std::size_t>(counts.high)) {
    throw RangeError(Message(MessageKind::kValueOutOfRange, {count, counts.low, counts.high}));
  }
  workspace.OutputCount = static_cast<int>(count);
}

InputSummary AddInputItems(Workspace& workspace, const std::vector<std::string>& files) {
  InputSummary summary;
  for (const std::string& file : files) {
    if (IsFolder(file)) {
      AddFormatCounts(summary.otherFormats, GatherFolder(workspace, file).otherFormats);
    } else if (IsPlaylistPath(file)) {
      ReadPlaylistIntoList(workspace.list, workspace.settings, file);
      RememberInputFolder(workspace, std::string(FolderPart(file)));
    }
  }
  return summary;
}

InputSummary OpenInputItems(Workspace& workspace, const std::vector<std::string>& files) {
  InputSummary summary;
  try {
    summary = AddInputItems(workspace, files);
  } catch (const CommandCancelled&) {
    SetOutputCount(workspace, workspace.list.EntryCount());
    throw;
  }
  SetOutputCount(workspace, workspace.list.EntryCount());
  workspace.ClearStatus();
  return summary;
}

void ReadChosenInputFiles(Workspace& workspace, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (IsPlaylistPath(file)) ReadPlaylistIntoList(workspace.list, workspace.settings, file);
  }
  SetOutputCount(workspace, workspace.list.EntryCount());
  if (!files.empty()) RememberInputFolder(workspace, std::string(FolderPart(files.front())));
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
  for (const std::string& file : files) {
    if (!IsPlaylistPath(file) && AcceptsExtension(file, workspace.settings)) {
      workspace.list.AddEntry(file, "100");
    }
  }
  if (!workspace.settings.UsePercent) SetOutputCount(workspace, workspace.list.EntryCount());
}

}  // namespace quillarno
