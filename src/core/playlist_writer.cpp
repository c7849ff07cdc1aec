/*
 * Builds the playlist text whole in memory and only then hands it to the file writer, with the
 * status text set around both steps.
 */
#include "core/playlist_writer.h"

#include "core/output_writer.h"

namespace quillarno {

std::string OriginalPlaylistText(const SpecifiedList& list, std::string_view lineEnd) {
  std::string text;
  std::string_view percentInForce = "100";
  for (const SpecifiedEntry& entry : list.Entries()) {
    // Rates 100, 50, 50, 100 give a directive before the second and the fourth entry only.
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

WriteReport SaveOriginalPlaylist(const SpecifiedList& list, const std::string& fileName,
                                 const Settings& settings, PathSyntax syntax,
                                 const Feedback& feedback) {
  feedback.SetStatus(MessageKind::kSavingList);
  // Comes before the write, so a refused name leaves the disk untouched.
  RefuseMusicFileName(fileName, settings, syntax);
  WriteReport report = WriteTextFile(
      fileName, OriginalPlaylistText(list, LineEndText(settings.LineEnd)), Backup::None);
  feedback.ClearStatus();
  return report;
}

}  // namespace quillarno
