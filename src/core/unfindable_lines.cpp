#include "core/unfindable_lines.h"

#include <algorithm>

#include "util/filedir.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool Findable(std::string_view line, std::string_view playlistFolder) {
  if (line.empty() || HasLineBreak(line) || IsBlank(line.front()) || IsBlank(line.back())) {
    return false;
  }
  if (const auto local = LocalFileOfUrl(line)) return FileExists(*local);
  if (IsUrl(line)) return true;
  if (!DrivePart(line).empty()) return FileExists(std::string(line));
  std::string joined(playlistFolder);
  joined += line;
  return FileExists(joined);
}

}  // namespace

void UnfindableLines::Check(std::string_view line, std::string_view playlistFolder) {
  if (line.starts_with('#')) return;
  ++lines;
  if (Findable(line, playlistFolder)) return;
  ++count;
  if (examples.size() < kExamples &&
      std::find(examples.begin(), examples.end(), line) == examples.end()) {
    examples.emplace_back(line);
  }
}

UnfindableLines FindUnfindableLines(std::span<const std::string> lines,
                                    std::string_view playlistFolder) {
  UnfindableLines found;
  for (const std::string& line : lines) found.Check(line, playlistFolder);
  return found;
}

}  // namespace quillarno
