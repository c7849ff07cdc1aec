#include "core/playlist_reader.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "util/filedir.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

bool HasDirective(std::string_view line, std::string_view directive, std::string_view* rest) {
  if (line.size() < directive.size() ||
      !EqualsAsciiNoCase(line.substr(0, directive.size()), directive)) {
    return false;
  }
  if (rest != nullptr) *rest = line.substr(directive.size());
  return true;
}

// Calls `line` for every line of `text`: lines end with CR LF, a lone CR or a lone LF, and a
// last line without an ending counts.
template <typename LineFn>
void ForEachLine(std::string_view text, LineFn&& line) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    line(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
}

// Reads a playlist and all it includes as a graph: every playlist file (by full path) is read
// once, however often it is included, and the size of its expansion is known before anything
// is expanded, so that includes that multiply (a list that includes another twice, thirty
// levels deep) fail at once instead of filling the memory.
class PlaylistGraph {
 public:
  explicit PlaylistGraph(const std::string& fullPath) { root_ = Load(fullPath, 0); }

  void AppendTo(std::vector<std::string>& lines) {
    lines.reserve(lines.size() + nodes_[root_].lineCount);
    Expand(root_, true, lines);
  }

 private:
  struct Line {
    std::string text;  // the line as it goes to the flat list (unused for an include)
    int include = -1;  // the included playlist's node, or -1
  };
  struct Node {
    std::string path;
    FileIdentity identity;
    std::vector<Line> lines;
    std::size_t lineCount = 0;  // lines of the expansion, include lines replaced
    std::size_t byteCount = 0;
    int references = 0;  // include lines naming this node
    bool open = false;   // on the chain of includes being read
  };

  int Load(const std::string& path, int depth) {
    if (const auto found = byPath_.find(path); found != byPath_.end()) {
      if (nodes_[found->second].open) throw Cycle(path);
      return found->second;
    }
    if (depth > kMaxIncludeDepth) {
      throw PlaylistError("Includes nested deeper than " + std::to_string(kMaxIncludeDepth) +
                          " levels at playlist \"" + path + "\"");
    }
    FileIdentity identity;
    const std::string text = ReadWholeFile(path, &identity, kMaxPlaylistBytes);
    for (const int n : chain_) {
      if (nodes_[n].identity == identity) throw Cycle(path);
    }

    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{path, identity, {}, 0, 0, 0, true});
    byPath_.emplace(path, index);
    chain_.push_back(index);

    const std::string_view folder = FolderPart(path);
    std::vector<Line> lines;
    std::size_t lineCount = 0;
    std::size_t byteCount = 0;
    ForEachLine(text, [&](std::string_view line) {
      std::string_view includePath;
      if (IsIncludeLine(line, &includePath)) {
        const int child = Load(AbsolutePath(includePath, folder), depth + 1);
        ++nodes_[child].references;
        lineCount += nodes_[child].lineCount;
        byteCount += nodes_[child].byteCount;
        lines.push_back({std::string(), child});
      } else {
        lines.push_back({ResolveLine(line, folder), -1});
        lineCount += 1;
        byteCount += lines.back().text.size();
      }
      if (lineCount > kMaxPlaylistLines || byteCount > kMaxPlaylistBytes) {
        throw PlaylistError("Playlist \"" + path + "\" expands to more than " +
                            std::to_string(kMaxPlaylistLines) + " lines or " +
                            std::to_string(kMaxPlaylistBytes >> 20) + " MB with its includes");
      }
    });

    chain_.pop_back();
    Node& node = nodes_[index];
    node.open = false;
    node.lines = std::move(lines);
    node.lineCount = lineCount;
    node.byteCount = byteCount;
    return index;
  }

  // A line that names an existing file in the playlist's folder becomes that file's full path.
  // Directives, comments and empty lines never name an entry and stay as they are.
  static std::string ResolveLine(std::string_view line, std::string_view folder) {
    if (line.empty() || line.front() == '#') return std::string(line);
    std::string absolute = AbsolutePath(line, folder);
    if (FileExists(absolute)) return absolute;
    return std::string(line);
  }

  PlaylistError Cycle(const std::string& path) const {
    const std::string& from = nodes_[chain_.back()].path;
    return PlaylistError("Playlist \"" + path + "\" includes itself (included again by \"" + from +
                         "\")");
  }

  // `once`: this expansion is the only one of the node, so its lines may be moved out.
  void Expand(int index, bool once, std::vector<std::string>& out) {
    for (Line& line : nodes_[index].lines) {
      if (line.include >= 0) {
        Expand(line.include, once && nodes_[line.include].references == 1, out);
      } else if (once) {
        out.push_back(std::move(line.text));
      } else {
        out.push_back(line.text);
      }
    }
  }

  std::vector<Node> nodes_;
  std::unordered_map<std::string, int> byPath_;
  std::vector<int> chain_;
  int root_ = -1;
};

}  // namespace

bool IsPlaylistPath(std::string_view path) {
  const std::string_view extension = ExtensionPart(path);
  return EqualsAsciiNoCase(extension, ".m3u") || EqualsAsciiNoCase(extension, ".m3u8");
}

bool IsIncludeLine(std::string_view line, std::string_view* rest) {
  return HasDirective(line, "#include=", rest);
}

bool IsPlayRateLine(std::string_view line, std::string_view* rest) {
  return HasDirective(line, "#play%=", rest);
}

void ReadPlaylistLines(const std::string& path, std::vector<std::string>& lines) {
  // An absolute path needs no base; only a relative one asks for the working directory.
  const std::string base = DrivePart(path).empty() ? CurrentFolder() : std::string();
  PlaylistGraph(AbsolutePath(path, base)).AppendTo(lines);
}

void ReadPlaylistIntoList(Workspace& workspace, const std::string& path) {
  std::vector<std::string> lines;
  ReadPlaylistLines(path, lines);
  const std::string workingFolder = CurrentFolder();
  std::string currentPercent = "100";
  for (std::string& line : lines) {
    std::string_view rate;
    if (IsPlayRateLine(line, &rate)) {
      currentPercent = rate;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    std::string entry = AbsolutePath(line, workingFolder);
    std::string().swap(line);  // the flat list shrinks as the entries grow
    if (!AcceptsExtension(entry, workspace.settings)) continue;
    workspace.list.AddEntry(std::move(entry), currentPercent);
  }
}

}  // namespace quillarno
