/*
 * Turns the first dropped path into the workspace's output file name, or into a status message
 * when it is neither playlist nor folder, and derives the save dialog's folder from an output
 * name.
 */
#include "input/output_selection.h"

#include "core/playlist_reader.h"
#include "util/filedir.h"
#include "util/path_parts.h"

namespace quillarno {

void FDOutputFileFileDrop(Workspace& workspace, const std::vector<std::string>& files) {
  if (files.empty()) return;
  const std::string& file = files.front();
  const PathSyntax syntax = workspace.syntax;
  // Tested before IsFolder, so a folder whose own name passes as a playlist path is taken as the
  // output file itself.
  if (IsPlaylistPath(file)) {
    workspace.OutputFileName = file;
  } else if (IsFolder(file)) {
    // With DefaultName empty, dropping /music/Jazz gives /music/Jazz/Jazz.m3u; with DefaultName
    // "all.m3u" it gives /music/Jazz/all.m3u.
    const std::string& defaultName = workspace.settings.DefaultName;
    workspace.OutputFileName =
        file + PathSeparator(syntax) +
        (defaultName.empty() ? ChangeExtension(FileNamePart(file, syntax), ".m3u", syntax)
                             : defaultName);
  } else {
    workspace.SetStatus({MessageKind::kNotAPlaylist, {FileNamePart(file, syntax)}});
  }
}

std::string OutputDialogFolder(std::string_view outputFileName, PathSyntax syntax) {
  return std::string(FolderOfFile(outputFileName, syntax));
}

}  // namespace quillarno
