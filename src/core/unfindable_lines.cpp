/*
 * Decides for each playlist line whether it leads to a file, and whether resolving ".." through
 * the file system or by name gives different results. Check passes a line to Findable, which asks
 * KnownFiles before the disk, and hands the answer on to ReadTwoWays. The two counts are
 * independent, so one line can raise both. Answers about folders are cached, in KnownFiles for the
 * playlist's folder and in sameFolder_ for the folders of lines.
 */
#include "core/unfindable_lines.h"

#include <algorithm>

#include "util/filedir.h"
#include "util/path_parts.h"
#include "util/real_path.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when no ".." of the relative path follows another name: each then climbs from the folder
// the path is joined to, and none from a folder that the path itself entered.
bool DotDotsFirst(std::string_view path) {
  // Set once a real name has been passed; empty segments and "." do not count. "../../a/b.mp3"
  // passes, "a/../b.mp3" does not.
  bool named = false;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find('/'), path.size());
    const std::string_view name = path.substr(0, end);
    if (name == "..") {
      if (named) return false;
    } else if (!name.empty() && name != ".") {
      named = true;
    }
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return true;
}

bool Findable(std::string_view line, std::string_view playlistFolder, const KnownFiles* known) {
  // The empty test has to come first, as front and back need at least one character.
  if (line.empty() || HasLineBreak(line) || IsBlank(line.front()) || IsBlank(line.back())) {
    return false;
  }
  if (known != nullptr && known->Names(line)) return true;
  // Has to precede the IsUrl test, which accepts a URL without looking at the disk.
  if (const auto local = LocalFileOfUrl(line)) return FileExists(*local);
  if (IsUrl(line)) return true;
  if (!DrivePart(line).empty()) return FileExists(std::string(line));
  // Joined with no separator added, so a playlistFolder that is not empty must end in one.
  std::string joined(playlistFolder);
  joined += line;
  return FileExists(joined);
}

void AddExample(std::vector<std::string>& examples, std::string_view line) {
  if (examples.size() < UnfindableLines::kExamples &&
      std::find(examples.begin(), examples.end(), line) == examples.end()) {
    examples.emplace_back(line);
  }
}

}  // namespace

bool KnownFiles::FolderIsReal() const {
  if (!folderIsReal_) {
    // The folder may be spelled with or without its last separator, so both forms are compared. If
    // RealPath gives nothing, the answer is false and stays so, and lines with ".." are left to
    // the disk.
    const auto real = RealPath(folder_);
    folderIsReal_ = real && (*real == folder_ || *real + PathSeparator() == folder_);
  }
  return *folderIsReal_;
}

// False means only that the list cannot vouch for the line; Findable then goes on to look at the
// disk.
bool KnownFiles::Names(std::string_view line) const {
  std::optional<std::string> path = LocalFileOfUrl(line);
  if (!path) {
    if (IsUrl(line)) return false;
    if (!DrivePart(line).empty()) {
      path = std::string(line);
    } else {
      if (folder_.empty() || DrivePart(folder_).empty()) return false;
      // AbsolutePath folds ".." by name. If "/m/link/" leads to "/d/x/", "../a.mp3" would fold to
      // "/m/a.mp3" while the system opens "/d/a.mp3", so such a line is not answered from the
      // list.
      if (HasDotDotSegment(line) && !(DotDotsFirst(line) && FolderIsReal())) return false;
      path = AbsolutePath(line, folder_);
    }
  }
  const auto entry = list_.RegisteredEntry(*path);
  return entry && list_.FoundOnDisk(*entry);
}

void UnfindableLines::Check(std::string_view line, std::string_view playlistFolder,
                            const KnownFiles* known) {
  if (line.starts_with('#')) return;
  ++lines;
  const bool found = Findable(line, playlistFolder, known);
  if (!found) {
    ++count;
    AddExample(examples, line);
  }
  if (ReadTwoWays(line, playlistFolder, found)) {
    ++readTwoWays;
    AddExample(twoWayExamples, line);
  }
}

// Takes the result of Findable as the system's reading and works out the reading by name itself.
bool UnfindableLines::ReadTwoWays(std::string_view line, std::string_view playlistFolder,
                                  bool found) {
  // Only a relative line read against a full path can be folded otherwise than resolved.
  if (!HasDotDotSegment(line) || DrivePart(playlistFolder).empty() || !DrivePart(line).empty() ||
      IsUrl(line) || LocalFileOfUrl(line) || HasLineBreak(line)) {
    return false;
  }
  const std::string_view lineFolder = FolderPart(line);
  // The key is the line's folder alone, without playlistFolder, so one UnfindableLines object must
  // be used with a single playlist folder.
  auto known = sameFolder_.find(std::string(lineFolder));
  if (known == sameFolder_.end()) {
    std::string resolved(playlistFolder);
    resolved += lineFolder;
    const auto byName = IdentityOf(AbsolutePath(lineFolder, playlistFolder));
    known = sameFolder_.emplace(lineFolder, byName == IdentityOf(resolved)).first;
  }
  // Where both readings reach the same folder, the file name adds no difference, and the disk is
  // not asked about each file.
  if (known->second) return false;
  std::string resolved(playlistFolder);
  resolved += line;
  const std::string byName = AbsolutePath(line, playlistFolder);
  const bool foundByName = FileExists(byName);
  if (found != foundByName) return true;
  // Both readings agree on existence here: if neither finds a file there is nothing to tell apart,
  // and if both do, their identities decide.
  return found && IdentityOf(resolved) != IdentityOf(byName);
}

UnfindableLines FindUnfindableLines(std::span<const std::string> lines,
                                    std::string_view playlistFolder, const KnownFiles* known) {
  // One object takes all the lines, so folders compared for one line serve the later ones too.
  UnfindableLines found;
  for (const std::string& line : lines) found.Check(line, playlistFolder, known);
  return found;
}

}  // namespace quillarno
