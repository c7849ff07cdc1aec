#include "input/input_gathering.h"

#include <algorithm>
#include <vector>

#include "core/playlist_reader.h"
#include "util/folder_search.h"
#include "util/path_compare.h"
#include "util/path_parts.h"
#include "util/sorted_paths.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

// The most files first, then by name.
void SortByFiles(std::vector<FormatCount>& counts) {
  std::sort(counts.begin(), counts.end(), [](const FormatCount& a, const FormatCount& b) {
    return a.files != b.files ? a.files > b.files : a.extension < b.extension;
  });
}

// Where `counts` holds `extension`, or its end.
auto Find(std::vector<FormatCount>& counts, std::string_view extension) {
  return std::find_if(counts.begin(), counts.end(),
                      [&](const FormatCount& f) { return f.extension == extension; });
}

// The files of the other audio formats in the searched folders (read again where the walk kept
// nothing of them), counted only once a search has found nothing, so that a search that finds
// files pays nothing for it.
std::vector<FormatCount> CountOtherFormats(const std::vector<FolderContents>& folders, bool walked,
                                           const Settings& settings) {
  std::vector<std::string> patterns;
  for (const std::string_view extension : kOtherAudioExtensions) {
    const auto& chosen = settings.ExtOther;
    if (std::find(chosen.begin(), chosen.end(), extension) == chosen.end()) {
      patterns.push_back("*." + std::string(extension));
    }
  }
  std::vector<FormatCount> counts;
  const auto count = [&counts](std::string_view name) {
    std::string extension(ExtensionPart(name).substr(1));
    for (char& c : extension) c = AsciiLower(c);
    if (const auto known = Find(counts, extension); known == counts.end()) {
      counts.push_back({std::move(extension), 1});
    } else {
      ++known->files;
    }
  };
  for (const FolderContents& f : folders) {
    MatchFolderFiles(walked ? f : ReadFolderContents(f.folder), patterns, kMusicFileAttr, count);
  }
  SortByFiles(counts);
  return counts;
}

}  // namespace

void AddFormatCounts(std::vector<FormatCount>& counts, const std::vector<FormatCount>& more) {
  for (const FormatCount& m : more) {
    if (const auto known = Find(counts, m.extension); known == counts.end()) {
      counts.push_back(m);
    } else {
      known->files += m.files;
    }
  }
  SortByFiles(counts);
}

void ShowSearchProgress(const Workspace& workspace, const std::string& folder) {
  workspace.SetStatus(folder + std::string(kSearchingFolder));
  workspace.PumpEvents();
}

GatherResult GatherFolder(Workspace& workspace, std::string folder) {
  if (!EndsWithSeparator(folder)) folder += PathSeparator();

  // The walk reads each folder once and keeps what it holds for the listing below.
  std::vector<FolderContents> folders;
  const bool walked = workspace.settings.AddSubFolder;
  if (walked) {
    WalkFolders(folder, folders,
                [&workspace](const std::string& f) { ShowSearchProgress(workspace, f); });
  } else {
    folders.push_back({folder, {}, {}});
  }

  // Every path found begins with `folder`: the found list holds what follows it.
  FoundFiles found(folder);
  for (const FolderContents& f : folders) {
    workspace.SetStatus(f.folder + std::string(kSearchingFiles));
    workspace.PumpEvents();
    // Read after the pump: an option switched meanwhile counts from this folder on.
    const Settings& s = workspace.settings;
    std::vector<std::string> patterns;
    if (s.Extm3u) {
      patterns.emplace_back("*.m3u");
      patterns.emplace_back("*.m3u8");
    }
    if (s.Extmp3) patterns.emplace_back("*.mp3");
    if (s.Extmp4) patterns.emplace_back("*.mp4");
    for (const std::string& other : s.ExtOther) patterns.push_back("*." + other);
    if (patterns.empty()) continue;
    found.BeginFolder(std::string_view(f.folder).substr(folder.size()));
    const auto add = [&found](std::string_view name) { found.AddName(name); };
    MatchFolderFiles(walked ? f : ReadFolderContents(f.folder), patterns, kMusicFileAttr, add);
  }
  GatherResult result;
  result.found = found.size();
  if (result.found == 0) {
    result.otherFormats = CountOtherFormats(folders, walked, workspace.settings);
  }
  // What the walk read is done with; the entries take its place.
  std::vector<FolderContents>().swap(folders);
  found.Sort();

  workspace.list.Reserve(workspace.list.EntryCount() + found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::string path = found.Path(i);
    if (IsPlaylistPath(path)) {
      ReadPlaylistIntoList(workspace, path);
    } else {
      workspace.list.AddEntry(std::move(path), "100");
    }
  }
  RememberInputFolder(workspace, folder);
  return result;
}

void RememberInputFolder(Workspace& workspace, const std::string& folder) {
  bool known = false;
  for (const std::string& item : workspace.InputHistory) {
    if (SamePath(item, folder, workspace.syntax)) {
      known = true;
      break;
    }
  }
  if (!known) workspace.InputHistory.push_back(folder);
  workspace.InputFolder = folder;
}

}  // namespace quillarno
