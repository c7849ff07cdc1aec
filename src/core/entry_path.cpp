#include "core/entry_path.h"

#include "util/path_compare.h"

namespace quillarno {
namespace {

// The folder part of a path without its drive part.
std::string_view FolderWithoutDrive(std::string_view path, PathSyntax syntax) {
  const auto folder = FolderPart(path, syntax);
  const auto drive = DrivePart(path, syntax);
  return folder.size() > drive.size() ? folder.substr(drive.size()) : std::string_view();
}

}  // namespace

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

std::string EntryText(const Workspace& workspace, std::size_t index) {
  const std::string& path = workspace.list.Entry(index).Path;
  const PathSyntax syntax = workspace.syntax;
  if (IsUrl(path) && workspace.settings.Path >= psNoPath && workspace.settings.Path <= psAbsolute) {
    return path;  // a stream is written as it is, in every style
  }
  std::string text;
  switch (workspace.settings.Path) {
    case psNoPath:
      text = FileNamePart(path, syntax);
      break;
    case psRelativeToInput:
      text = RelativePath(workspace.InputFolder, path, syntax);
      break;
    case psRelativeToOutput:
      text = RelativePath(FolderPart(workspace.OutputFileName, syntax), path, syntax);
      break;
    case psAbsolute:
      text = path;
      break;
  }
  // A line that begins with "#" is a comment to every reader: "#1 Hit.mp3" is written as the
  // same file in the current folder, "./#1 Hit.mp3".
  if (text.starts_with('#')) text.insert(0, syntax == PathSyntax::Windows ? ".\\" : "./");
  return text;
}

std::string DisplayedPath(const Workspace& workspace, std::string_view path) {
  const PathSyntax syntax = workspace.syntax;
  if (IsUrl(path)) return std::string(path);
  switch (workspace.settings.Path) {
    case psNoPath:
      return std::string(FileNamePart(path, syntax));
    case psRelativeToInput:
      if (workspace.InputFolder.empty()) break;
      return RelativePath(workspace.InputFolder, path, syntax);
    case psRelativeToOutput:
      if (workspace.OutputFileName.empty()) break;
      return RelativePath(FolderPart(workspace.OutputFileName, syntax), path, syntax);
    case psAbsolute:
      break;
  }
  return std::string(path);
}

}  // namespace quillarno
