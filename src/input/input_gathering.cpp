#include "input/input_gathering.h"

#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "core/playlist_reader.h"
#include "util/folder_search.h"
#include "util/path_compare.h"
#include "util/path_parts.h"
#include "util/sorted_paths.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

static_assert(std::is_sorted(std::begin(kOtherAudioExtensions), std::end(kOtherAudioExtensions)),
              "OtherFormatOf looks the extensions up by binary search");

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

// The extension of `name`, lower case, when it is one of the other audio formats.
std::optional<std::string> OtherFormatOf(std::string_view name) {
  const std::string_view dotted = ExtensionPart(name);
  if (dotted.size() < 2) return std::nullopt;
  std::string extension(dotted.substr(1));
  for (char& c : extension) c = AsciiLower(c);
  if (!std::binary_search(std::begin(kOtherAudioExtensions), std::end(kOtherAudioExtensions),
                          extension)) {
    return std::nullopt;
  }
  return extension;
}

// The name patterns of the extensions the settings choose, made again only when the choice
// changes.
class ChosenPatterns {
 public:
  const NamePatterns& For(const Settings& s) {
    if (!made_ || s.Extm3u != choice_.m3u || s.Extmp3 != choice_.mp3 || s.Extmp4 != choice_.mp4 ||
        s.ExtOther != choice_.other) {
      std::vector<std::string> patterns;
      if (s.Extm3u) {
        patterns.emplace_back("*.m3u");
        patterns.emplace_back("*.m3u8");
      }
      if (s.Extmp3) patterns.emplace_back("*.mp3");
      if (s.Extmp4) patterns.emplace_back("*.mp4");
      for (const std::string& other : s.ExtOther) patterns.push_back("*." + other);
      patterns_ = NamePatterns(patterns);
      choice_ = {s.Extm3u, s.Extmp3, s.Extmp4, s.ExtOther};
      made_ = true;
    }
    return patterns_;
  }

 private:
  struct Choice {
    bool m3u, mp3, mp4;
    std::vector<std::string> other;
  };
  bool made_ = false;
  Choice choice_{};
  NamePatterns patterns_;
};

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

void UnreadFolders::Add(Folder folder) {
  ++count;
  if (examples.size() < kExamples) examples.push_back(std::move(folder));
}

void UnreadFolders::Add(const UnreadFolders& more) {
  count += more.count;
  for (const Folder& f : more.examples) {
    if (examples.size() == kExamples) break;
    examples.push_back(f);
  }
}

void ShowSearchProgress(const Feedback& feedback, const std::string& folder) {
  // Made only for someone who shows it: the walk tells of every folder.
  if (feedback.status) feedback.SetStatus({MessageKind::kSearchingFolder, {folder}});
  feedback.PumpEvents();
}

GatherResult GatherFolder(Workspace& workspace, std::string folder) {
  if (!EndsWithSeparator(folder)) folder += PathSeparator();
  // A gathering of a million files makes and frees blocks of tens of megabytes: each is given
  // back to the system when freed, as with the allocator's first settings (it would otherwise
  // keep blocks of the size it has seen freed).
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);

  // The walk reads each folder once, on worker threads, and keeps what it holds for the listing
  // below; the status text and the events run here.
  std::vector<FolderContents> folders;
  const bool walked = workspace.settings.AddSubFolder;
  if (walked) {
    WalkFoldersInParallel(folder, folders,
                          [&workspace](const std::string& f) { ShowSearchProgress(workspace, f); });
  } else {
    folders.push_back({folder, {}, {}});
  }

  GatherResult result;
  // Every path found begins with `folder`: the found list holds what follows it.
  FoundFiles found(folder);
  ChosenPatterns chosen;
  for (FolderContents& f : folders) {
    if (workspace.status) workspace.SetStatus({MessageKind::kListingFiles, {f.folder}});
    workspace.PumpEvents();
    if (!walked) f = ReadFolderContents(f.folder);
    if (f.error != 0) result.unread.Add({f.folder, f.error});
    // Read after the pump: an option switched meanwhile counts from this folder on.
    const NamePatterns& patterns = chosen.For(workspace.settings);
    if (!patterns.empty()) found.BeginFolder(std::string_view(f.folder).substr(folder.size()));
    const auto add = [&found](std::string_view name) { found.AddName(name); };
    // The files of another format that the patterns pass over: a name that matches one of them
    // is never asked about.
    const auto isOther = [](std::string_view name) { return OtherFormatOf(name).has_value(); };
    const auto other = [&result](std::string_view name) {
      std::string extension = *OtherFormatOf(name);
      if (const auto known = Find(result.otherFormats, extension);
          known == result.otherFormats.end()) {
        result.otherFormats.push_back({std::move(extension), 1});
      } else {
        ++known->files;
      }
    };
    MatchFolderFiles(f, patterns, kMusicFileAttr, add, isOther, other);
    if (!walked) f = FolderContents();
  }
  SortByFiles(result.otherFormats);
  result.found = found.size();
  // From here on no other command may come in: the window paints and takes a stop only.
  const auto paint = [&workspace] { workspace.PumpPaint(); };
  // What the walk read is done with; the entries take its place.
  for (std::size_t left = folders.size(); left > 0; --left) {
    folders.pop_back();
    if (left % 256 == 0) paint();
  }
  std::vector<FolderContents>().swap(folders);
  // Most of it was held by the workers' own heaps, whose free memory this thread would not use.
  ::malloc_trim(0);
  found.Sort(paint);

  SpecifiedList& list = workspace.list;
  const std::size_t before = list.EntryCount();
  try {
    list.Reserve(before + found.size());
    const std::string percent = "100";
    found.TakePaths([&](std::vector<std::string>& paths) {
      paint();
      // A playlist adds its entries where it stands among the files.
      std::size_t from = 0;
      for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!IsPlaylistPath(paths[i])) continue;
        list.AddEntries(std::span(paths).subspan(from, i - from), percent, OnDisk::kFound);
        result.playlistLines.Add(ReadPlaylistIntoList(list, workspace.settings, paths[i]));
        from = i + 1;
      }
      list.AddEntries(std::span(paths).subspan(from), percent, OnDisk::kFound);
    });
  } catch (const CommandCancelled&) {
    list.TruncateTo(before);  // a stopped search adds nothing
    throw;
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
