#include "core/entry_path.h"

#include "util/path_compare.h"
#include "util/real_path.h"

namespace quillarno {
namespace {

// The folder part of a path without its drive part.
std::string_view FolderWithoutDrive(std::string_view path, PathSyntax syntax) {
  const auto folder = FolderPart(path, syntax);
  const auto drive = DrivePart(path, syntax);
  return folder.size() > drive.size() ? folder.substr(drive.size()) : std::string_view();
}

std::string WithSeparator(std::string folder) {
  if (!EndsWithSeparator(folder)) folder += PathSeparator();
  return folder;
}

// An entry that every style writes and shows as it is: a URL, and on the host a Windows full path
// (read from a playlist of a Windows player), which names no file here and belongs to no folder.
bool KeptAsItIs(std::string_view path, PathSyntax syntax) {
  return IsUrl(path) || (syntax == PathSyntax::Posix && IsWindowsAbsolutePath(path));
}

// The folder part of RelativePath from `base` to a file in `targetFolder`, made to name that
// folder where a player finds it: a player joins the line to the folder of the playlist as its
// path is spelled, and the file system takes each ".." from the folder that a linked folder leads
// to. The lexical way is kept where it reaches the target folder (the same device and inode) or
// where that folder cannot be found; otherwise the way is the one between the real folders, which
// have no links for ".." to pass.
std::string PlayableWay(std::string_view base, std::string_view targetFolder, PathSyntax syntax) {
  std::string lexical = RelativePath(base, targetFolder, syntax);
  // Without "..", the line descends from the base folder by the names of the target's own path.
  if (syntax != PathSyntax::Posix || !HasDotDotSegment(lexical, syntax)) return lexical;
  const std::string baseFolder(FolderPart(base));
  const auto meant = IdentityOf(std::string(targetFolder));
  if (!meant || IdentityOf(baseFolder + lexical) == meant) return lexical;
  const auto realBase = RealPath(baseFolder);
  const auto realTarget = RealPath(std::string(targetFolder));
  if (!realBase || !realTarget) return lexical;
  return RelativePath(WithSeparator(*realBase), WithSeparator(*realTarget));
}

// The relative line from the folder of `base` to `target`, through `ways` when given.
std::string PlayableRelativePath(std::string_view base, std::string_view target, PathSyntax syntax,
                                 RelativeWays* ways) {
  const std::string_view folder = FolderPart(target, syntax);
  std::string line =
      ways != nullptr ? ways->Way(base, folder, syntax) : PlayableWay(base, folder, syntax);
  line += FileNamePart(target, syntax);
  return line;
}

}  // namespace

const std::string& RelativeWays::Way(std::string_view base, std::string_view targetFolder,
                                     PathSyntax syntax) {
  const std::string_view baseFolder = FolderPart(base, syntax);
  if (baseFolder != baseFolder_) {
    baseFolder_ = baseFolder;
    ways_.clear();
  }
  auto found = ways_.find(std::string(targetFolder));
  if (found == ways_.end()) {
    found = ways_.emplace(targetFolder, PlayableWay(base, targetFolder, syntax)).first;
  }
  return found->second;
}

std::string RelativePath(std::string_view base, std::string_view target, PathSyntax syntax) {
  if (!SamePath(DrivePart(base, syntax), DrivePart(target, syntax), syntax))
    return std::string(target);

  const auto baseNames = SplitFolderNames(FolderWithoutDrive(base, syntax), syntax);
  const auto targetNames = SplitFolderNames(FolderWithoutDrive(target, syntax), syntax);
  std::size_t common = 0;
  while (common < baseNames.size() && common < targetNames.size() &&
         SamePath(baseNames[common], targetNames[common], syntax)) {
    ++common;
  }

  const char sep = PathSeparator(syntax);
  std::string result;
  for (std::size_t i = common; i < baseNames.size(); ++i) {
    result += "..";
    result += sep;
  }
  for (std::size_t i = common; i < targetNames.size(); ++i) {
    result += targetNames[i];
    result += sep;
  }
  result += FileNamePart(target, syntax);
  return result;
}

std::string EntryText(const EntryPathContext& context, std::string_view path, RelativeWays* ways) {
  const PathSyntax syntax = context.syntax;
  const int style = context.style;
  if (style < psNoPath || style > psUrl) return {};
  if (KeptAsItIs(path, syntax)) return std::string(path);
  std::string text;
  switch (style) {
    case psNoPath:
      text = FileNamePart(path, syntax);
      break;
    case psRelativeToInput:
      text = PlayableRelativePath(context.inputFolder, path, syntax, ways);
      break;
    case psRelativeToOutput:
      text = PlayableRelativePath(FolderPart(context.outputFileName, syntax), path, syntax, ways);
      break;
    case psAbsolute:
      text = path;
      break;
    case psUrl:
      return FileUrlOf(path);
  }
  // A line that begins with "#" is a comment to every reader, most players drop the blanks at
  // the start of a line, and a ":" before the first separator makes a URL scheme of the name to
  // VLC and GStreamer: "#1 Hit.mp3", " Intro.mp3" and "ab:cd.mp3" are written as the same files
  // in the current folder, "./#1 Hit.mp3", "./ Intro.mp3" and "./ab:cd.mp3".
  const std::size_t colon = text.find(':');
  const bool schemeLike = colon != std::string::npos && colon < text.find(PathSeparator(syntax)) &&
                          DrivePart(text, syntax).empty();
  if (text.starts_with('#') || text.starts_with(' ') || text.starts_with('\t') || schemeLike) {
    text.insert(0, syntax == PathSyntax::Windows ? ".\\" : "./");
  }
  return text;
}

std::string DisplayedPath(const EntryPathContext& context, std::string_view path,
                          RelativeWays* ways) {
  const PathSyntax syntax = context.syntax;
  if (KeptAsItIs(path, syntax)) return std::string(path);
  switch (context.style) {
    case psNoPath:
      return std::string(FileNamePart(path, syntax));
    case psRelativeToInput:
      if (context.inputFolder.empty()) break;
      return PlayableRelativePath(context.inputFolder, path, syntax, ways);
    case psRelativeToOutput:
      if (context.outputFileName.empty()) break;
      return PlayableRelativePath(FolderPart(context.outputFileName, syntax), path, syntax, ways);
    case psUrl:
      return FileUrlOf(path);
    case psAbsolute:
      break;
  }
  return std::string(path);
}

}  // namespace quillarno
