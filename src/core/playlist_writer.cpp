#include "core/playlist_writer.h"

#include "util/filedir.h"

namespace quillarno {

std::string OriginalPlaylistText(const SpecifiedList& list) {
  std::string text;
  std::string_view percentInForce = "100";
  for (const SpecifiedEntry& entry : list.Entries()) {
    if (entry.Percent != percentInForce) {
      text += "\r\n#Play%=";
      text += entry.Percent;
      text += "\r\n";
      percentInForce = entry.Percent;
    }
    text += entry.Path;
    text += "\r\n";
  }
  return text;
}

void SaveOriginalPlaylist(const Workspace& workspace, const std::string& fileName) {
  workspace.SetStatus(std::string(kSaving));
  WriteTextFile(fileName, OriginalPlaylistText(workspace.list), Backup::None);
  workspace.SetStatus("");
}

}  // namespace quillarno
