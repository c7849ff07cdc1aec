#include "core/playlist_writer.h"

#include "core/output_writer.h"

namespace quillarno {

std::string OriginalPlaylistText(const SpecifiedList& list, std::string_view lineEnd) {
  std::string text;
  std::string_view percentInForce = "100";
  for (const SpecifiedEntry& entry : list.Entries()) {
    if (entry.Percent != percentInForce) {
      text += lineEnd;
      text += "#Play%=";
      text += entry.Percent;
      text += lineEnd;
      percentInForce = entry.Percent;
    }
    text += entry.Path;
    text += lineEnd;
  }
  return text;
}

WriteReport SaveOriginalPlaylist(const Workspace& workspace, const std::string& fileName) {
  workspace.SetStatus(std::string(kSaving));
  RefuseMusicFileName(fileName, workspace.settings, workspace.syntax);
  WriteReport report = WriteTextFile(
      fileName, OriginalPlaylistText(workspace.list, LineEndText(workspace.settings.LineEnd)),
      Backup::None);
  workspace.SetStatus("");
  return report;
}

}  // namespace quillarno
