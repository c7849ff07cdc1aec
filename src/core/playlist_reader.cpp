#include "core/playlist_reader.h"

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <functional>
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
void ForEachLineOf(std::string_view text, LineFn&& line) {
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

// One line of a playlist file: where it stands in the file's buffer (which a bound keeps under
// 4 GiB), and what it is.
struct Line {
  static constexpr std::int32_t kAsItIs = -1;     // taken as it is
  static constexpr std::int32_t kNamesFile = -2;  // names an existing file in its folder
  std::uint32_t offset;
  std::uint32_t size;
  std::int32_t kind;  // kAsItIs, kNamesFile, or the node of the playlist it includes
};

struct IdentityHash {
  std::size_t operator()(const FileIdentity& id) const {
    return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15u ^ id.device);
  }
};

// Reads a playlist and all it includes as a graph: every playlist file (by device and inode, so
// that links and other spellings of its path count as the same file) is read once, however often
// it is included, and the size of its expansion is known before anything is expanded, so that
// includes that multiply (a list that includes another twice, thirty levels deep, or one list
// reached through two links to its folder) fail at once instead of filling the memory. A file's
// lines are views into its one buffer.
class PlaylistGraph {
 public:
  struct Node {
    std::string path;
    FileIdentity identity;
    std::string text;  // the file's bytes
    std::vector<Line> lines;
    std::size_t lineCount = 0;  // lines of the expansion, include lines replaced
    std::size_t byteCount = 0;
    bool open = false;  // on the chain of includes being read
  };

  explicit PlaylistGraph(const std::string& fullPath) { root_ = Load(fullPath, 0); }

  // The lines of the expansion, in order: calls `line(text, namesFile, node)` for each, where
  // `namesFile` tells that the text names an existing file relative to the folder of `node`'s
  // playlist.
  template <typename LineFn>
  void ForEachLine(LineFn&& line) const {
    Expand(root_, line);
  }
  std::size_t LineCount() const { return nodes_[root_].lineCount; }

 private:
  int Load(const std::string& path, int depth) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (const int known = Known({st.st_dev, st.st_ino}, path); known >= 0) return known;
    }
    if (depth > kMaxIncludeDepth) {
      throw PlaylistError("Includes nested deeper than " + std::to_string(kMaxIncludeDepth) +
                          " levels at playlist \"" + NameForMessage(path) + "\"");
    }
    FileIdentity identity;
    std::string text = ReadWholeFile(path, &identity, kMaxPlaylistBytes);
    // Renamed or replaced since the stat: the file read is the one that counts.
    if (const int known = Known(identity, path); known >= 0) return known;

    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{path, identity, std::move(text), {}, 0, 0, true});
    byIdentity_.emplace(identity, index);
    chain_.push_back(index);

    const std::string_view content = nodes_[index].text;
    const std::string_view folder = FolderPart(path);
    std::vector<Line> lines;
    // Counted first, so that the table is made once at its size.
    std::size_t count = 0;
    ForEachLineOf(content, [&count](std::string_view) { ++count; });
    lines.reserve(count);
    std::size_t lineCount = 0;
    std::size_t byteCount = 0;
    ForEachLineOf(content, [&](std::string_view line) {
      const auto offset = static_cast<std::uint32_t>(line.data() - content.data());
      const auto size = static_cast<std::uint32_t>(line.size());
      std::string_view includePath;
      if (IsIncludeLine(line, &includePath)) {
        const int child = Load(AbsolutePath(includePath, folder), depth + 1);
        lineCount += nodes_[child].lineCount;
        byteCount += nodes_[child].byteCount;
        lines.push_back({offset, size, child});
      } else if (const std::size_t named = NamedFileSize(line, folder)) {
        lines.push_back({offset, size, Line::kNamesFile});
        lineCount += 1;
        byteCount += named;
      } else {
        lines.push_back({offset, size, Line::kAsItIs});
        lineCount += 1;
        byteCount += line.size();
      }
      if (lineCount > kMaxPlaylistLines || byteCount > kMaxPlaylistBytes) {
        throw PlaylistError("Playlist \"" + NameForMessage(path) + "\" expands to more than " +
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

  // The node of a file read already, or -1; a file still being read is an include cycle.
  int Known(const FileIdentity& identity, const std::string& path) const {
    const auto found = byIdentity_.find(identity);
    if (found == byIdentity_.end()) return -1;
    if (nodes_[found->second].open) {
      const std::string& from = nodes_[chain_.back()].path;
      throw PlaylistError("Playlist \"" + NameForMessage(path) +
                          "\" includes itself (included again by \"" + NameForMessage(from) +
                          "\")");
    }
    return found->second;
  }

  // The length of the full path when the line names an existing file (not a folder) in the
  // playlist's folder, else 0. Directives, comments and empty lines never name an entry.
  static std::size_t NamedFileSize(std::string_view line, std::string_view folder) {
    if (line.empty() || line.front() == '#') return 0;
    const std::string absolute = AbsolutePath(line, folder);
    return FileExists(absolute) ? absolute.size() : 0;
  }

  template <typename LineFn>
  void Expand(int index, LineFn& line) const {
    const Node& node = nodes_[index];
    const std::string_view content = node.text;
    for (const Line& l : node.lines) {
      if (l.kind >= 0) {
        Expand(l.kind, line);
      } else {
        line(content.substr(l.offset, l.size), l.kind == Line::kNamesFile, node);
      }
    }
  }

  std::deque<Node> nodes_;  // never moved: lines are views into their texts
  std::unordered_map<FileIdentity, int, IdentityHash> byIdentity_;
  std::vector<int> chain_;
  int root_ = -1;
};

PlaylistGraph ReadGraph(const std::string& path) {
  // An absolute path needs no base; only a relative one asks for the working directory.
  const std::string base = DrivePart(path).empty() ? CurrentFolder() : std::string();
  return PlaylistGraph(AbsolutePath(path, base));
}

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
  const PlaylistGraph graph = ReadGraph(path);
  lines.reserve(lines.size() + graph.LineCount());
  graph.ForEachLine([&](std::string_view line, bool namesFile, const PlaylistGraph::Node& node) {
    lines.push_back(namesFile ? AbsolutePath(line, FolderPart(node.path)) : std::string(line));
  });
}

void ReadPlaylistIntoList(Workspace& workspace, const std::string& path) {
  const PlaylistGraph graph = ReadGraph(path);
  const std::string workingFolder = CurrentFolder();
  SpecifiedList& list = workspace.list;
  std::string currentPercent = "100";
  list.SetRateOrigin({}, {});
  graph.ForEachLine([&](std::string_view line, bool namesFile, const PlaylistGraph::Node& node) {
    std::string_view rate;
    if (IsPlayRateLine(line, &rate)) {
      currentPercent = rate;
      // A rate that is no number fails only where it is used; the error then names its playlist.
      if (ParseInteger(rate)) {
        list.SetRateOrigin({}, {});
      } else {
        list.SetRateOrigin(node.path, currentPercent);
      }
      return;
    }
    if (line.empty() || line.front() == '#') return;
    std::string entry = AbsolutePath(line, namesFile ? FolderPart(node.path) : workingFolder);
    if (!AcceptsExtension(entry, workspace.settings)) return;
    list.AddEntry(std::move(entry), currentPercent);
  });
  list.SetRateOrigin({}, {});
}

}  // namespace quillarno
