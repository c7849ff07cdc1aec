#include "core/playlist_reader.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "util/cp932_text.h"
#include "util/filedir.h"
#include "util/parallel.h"
#include "util/path_parts.h"
#include "util/real_path.h"
#include "util/split_text.h"
#include "util/stru3.h"
#include "util/utf16_text.h"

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

// One line of a playlist file: where it stands in the file's buffer (which a bound keeps under
// 4 GiB), and what it is.
struct Line {
  static constexpr std::int32_t kAsItIs = -1;     // taken as it is
  static constexpr std::int32_t kNamesFile = -2;  // names an existing file in its folder
  static constexpr std::int32_t kKept = -3;       // a URL or a Windows full path, joined to nothing
  static constexpr std::int32_t kNoFile = -4;     // taken as it is, and names no file there
  // Below: the entry is the node's resolved text number -5 - kind (a path the line's text does
  // not spell out: a file behind a linked folder, a file URL, a line spelled otherwise).
  static constexpr std::int32_t Resolved(std::size_t index) {
    return -5 - static_cast<std::int32_t>(index);
  }
  static constexpr std::size_t ResolvedIndex(std::int32_t kind) {
    return static_cast<std::size_t>(-5 - kind);
  }
  std::uint32_t offset;
  std::uint32_t size;
  std::int32_t kind;  // the above, or the node of the playlist it includes
};

// How the entry of a line is found: the three cases of Line, and what a resolved line gives.
enum class LineUse {
  kAsItIs,          // relative to the working directory, or not an entry at all
  kInFolder,        // relative to the playlist's folder
  kKept,            // the line itself: a URL, or a Windows full path
  kResolved,        // the text given is the entry's full path
  kNoFile,          // as kAsItIs, an entry that names no file there either
  kResolvedNoFile,  // as kResolved, where no file is (a file URL)
};

// The file (not a folder) that `line` names relative to `folder`, or nothing: the lexical full
// path ("." and ".." folded in the text) where that is the file the file system finds; otherwise,
// when ".." passes a linked folder, the file in the folder it really lies in.
std::optional<std::string> FileInFolder(std::string_view line, std::string_view folder) {
  std::string lexical = AbsolutePath(line, folder);
  if (!HasDotDotSegment(line))
    return FileExists(lexical) ? std::optional(std::move(lexical)) : std::nullopt;
  const std::string physical =
      DrivePart(line).empty() ? std::string(folder) + std::string(line) : std::string(line);
  if (!FileExists(physical)) return std::nullopt;
  if (IdentityOf(lexical) == IdentityOf(physical)) return lexical;
  auto real = RealPath(std::string(FolderPart(physical)));
  if (!real) return std::nullopt;
  if (!EndsWithSeparator(*real)) *real += PathSeparator();
  return *real + std::string(FileNamePart(physical));
}

// The text with its "\" separators made "/". A text that is not UTF-8 is taken as Shift_JIS,
// whose second bytes may have the value of "\" inside a character (表 is 0x95 0x5C).
std::string Slashed(std::string_view text) {
  std::string slashed(text);
  const PathSyntax syntax = IsValidUtf8(text) ? PathSyntax::Posix : PathSyntax::Windows;
  for (std::size_t i = 0; i < slashed.size(); ++i) {
    if (syntax == PathSyntax::Windows && IsLeadByte(static_cast<unsigned char>(slashed[i]))) {
      ++i;
    } else if (slashed[i] == '\\') {
      slashed[i] = '/';
    }
  }
  return slashed;
}

// The file that a line naming none as it is names as older Windows tools and careless hands
// write it: with "\" separators; in Shift_JIS (CP932) where the names are UTF-8 here (a library
// copied from Windows), which only a text that is not UTF-8 can be; with blanks or tabs around
// it, which players drop. Tried in that order, the line as it is before the trimmed one.
std::optional<std::string> FileOfOtherSpelling(std::string_view line, std::string_view folder) {
  const auto otherwise = [folder](std::string_view text) -> std::optional<std::string> {
    if (text.find('\\') != std::string_view::npos) {
      if (auto file = FileInFolder(Slashed(text), folder)) return file;
    }
    if (IsValidUtf8(text)) return std::nullopt;
    const auto utf8 = Utf8FromCp932(text);
    if (!utf8) return std::nullopt;
    if (auto file = FileInFolder(*utf8, folder)) return file;
    if (utf8->find('\\') == std::string::npos) return std::nullopt;
    return FileInFolder(Slashed(*utf8), folder);
  };
  if (auto file = otherwise(line)) return file;
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.size() == line.size()) return std::nullopt;
  if (auto file = FileInFolder(trimmed, folder)) return file;
  return otherwise(trimmed);
}

// Lines classified together, the most a read holds classified at a time.
constexpr std::size_t kClassifyBlock = std::size_t{1} << 16;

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
    std::vector<std::string> resolved;  // the entries of Line::Resolved lines
    std::vector<bool> resolvedNoFile;   // for each of them: no file is there
    std::size_t lineCount = 0;          // lines of the expansion, include lines replaced
    std::size_t byteCount = 0;
    bool open = false;  // on the chain of includes being read
    // The last play-rate line of the expansion, and the node whose file holds it (-1: none).
    std::string_view lastRate;
    int lastRateNode = -1;
  };

  // `workingFolder`, where relative lines that name no file in their playlist's folder are taken
  // from, tells which of them name no file there either; empty: they are not told apart.
  PlaylistGraph(const std::string& fullPath, std::string workingFolder)
      : workingFolder_(std::move(workingFolder)) {
    root_ = Load(fullPath, 0);
  }

  // The lines of the expansion, in order: calls `line(text, use, node)` for each, where `use`
  // tells how the text gives the entry, relative to the folder of `node`'s playlist.
  template <typename LineFn>
  void ForEachLine(LineFn&& line) const {
    const auto always = [](int) { return true; };
    const auto nothing = [](int) {};
    Expand(root_, line, always, nothing);
  }
  // As ForEachLine, asking `enter(node)` before the lines of each playlist (by its node's index),
  // the top one too: where it says false, they are left out. `leave(node)` is told when they
  // have all been given.
  template <typename LineFn, typename EnterFn, typename LeaveFn>
  void ForEachLine(LineFn&& line, EnterFn&& enter, LeaveFn&& leave) const {
    Expand(root_, line, enter, leave);
  }
  std::size_t LineCount() const { return nodes_[root_].lineCount; }
  std::size_t NodeCount() const { return nodes_.size(); }
  const Node& NodeAt(int index) const { return nodes_[static_cast<std::size_t>(index)]; }

 private:
  int Load(const std::string& path, int depth) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (const int known = Known({st.st_dev, st.st_ino}, path); known >= 0) return known;
    }
    if (depth > kMaxIncludeDepth) {
      throw PlaylistError(
          Message(MessageKind::kIncludesTooDeep, {kMaxIncludeDepth, MessageValue::File(path)}));
    }
    FileIdentity identity;
    std::string text = ReadWholeFile(path, &identity, kMaxPlaylistBytes);
    // Renamed or replaced since the stat: the file read is the one that counts.
    if (const int known = Known(identity, path); known >= 0) return known;
    // "Unicode" text as Windows tools save it: the lines are read from its UTF-8 form (at most
    // half as long again, which keeps the offsets of Line within their 32 bits).
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
      text = Utf8FromUtf16Bytes(std::string_view(text).substr(2), text[0] == '\xFE');
    } else if (const Utf16Order order = UnmarkedUtf16Order(text); order != Utf16Order::kNone) {
      text = Utf8FromUtf16Bytes(text, order == Utf16Order::kBigEndian);
    }

    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{path, identity, std::move(text), {}, {}, {}, 0, 0, true, {}, -1});
    byIdentity_.emplace(identity, index);
    chain_.push_back(index);

    std::string_view content = nodes_[index].text;
    const std::string_view folder = FolderPart(path);
    std::vector<std::string> resolved;
    std::vector<bool> resolvedNoFile;
    // A byte-order mark (UTF-8) at the start is no part of the first line, unless that line names
    // a file with it.
    if (content.starts_with("\xEF\xBB\xBF")) {
      const std::string_view first = content.substr(0, content.find_first_of("\r\n"));
      if (!FileInFolder(first, folder)) content.remove_prefix(3);
    }
    std::vector<Line> lines;
    // Counted first, so that the table is made once at its size.
    std::size_t count = 0;
    quillarno::ForEachLine(content, [&count](std::string_view, std::string_view) { ++count; });
    // Too many lines fail as such before the table is made, whatever memory there is.
    if (count > kMaxPlaylistLines) {
      throw PlaylistError(
          Message(MessageKind::kPlaylistTooLarge,
                  {MessageValue::File(path), kMaxPlaylistLines, kMaxPlaylistBytes >> 20}));
    }
    lines.reserve(count);
    std::size_t lineCount = 0;
    std::size_t byteCount = 0;
    std::string_view lastRate;
    int lastRateNode = -1;
    const std::string_view buffer = nodes_[index].text;
    const auto checkBounds = [&] {
      if (lineCount > kMaxPlaylistLines || byteCount > kMaxPlaylistBytes) {
        throw PlaylistError(
            Message(MessageKind::kPlaylistTooLarge,
                    {MessageValue::File(path), kMaxPlaylistLines, kMaxPlaylistBytes >> 20}));
      }
    };
    // The lines are taken a block at a time: the files that the block's entries name are looked up
    // on worker threads (ClassifyLines), then its lines are stored in order, its includes read
    // where they stand.
    std::vector<std::string_view> block;
    block.reserve(std::min(count, kClassifyBlock));
    std::vector<Classified> classified;
    std::size_t at = 0;  // the line of the block being stored
    const auto storeLine = [&](std::string_view line) {
      const auto offset = static_cast<std::uint32_t>(line.data() - buffer.data());
      const auto size = static_cast<std::uint32_t>(line.size());
      std::string_view includePath;
      if (IsIncludeLine(line, &includePath)) {
        std::string include = AbsolutePath(includePath, folder);
        if (auto found = FileInFolder(includePath, folder)) {
          include = std::move(*found);
        } else if (auto other = FileOfOtherSpelling(includePath, folder)) {
          include = std::move(*other);
        }
        const int child = Load(include, depth + 1);
        if (nodes_[child].lastRateNode >= 0) {
          lastRate = nodes_[child].lastRate;
          lastRateNode = nodes_[child].lastRateNode;
        }
        lineCount += nodes_[child].lineCount;
        byteCount += nodes_[child].byteCount;
        lines.push_back({offset, size, child});
        checkBounds();
        return;
      }
      if (IsPlayRateLine(line, nullptr)) {
        lastRate = line;
        lastRateNode = index;
      }
      std::int32_t kind = classified[at].kind;
      std::size_t bytes = line.size();
      if (auto& entry = classified[at].entry) {
        bytes = entry->size();
        if (kind == Line::kAsItIs) {  // resolved to a text of its own
          kind = Line::Resolved(resolved.size());
          resolved.push_back(std::move(*entry));
          resolvedNoFile.push_back(classified[at].noFile);
        }
      } else if (kind == Line::kNamesFile) {
        bytes = classified[at].length;
      } else if (classified[at].noFile) {
        kind = Line::kNoFile;
      }
      lines.push_back({offset, size, kind});
      lineCount += 1;
      byteCount += bytes;
      checkBounds();
    };
    const auto storeBlock = [&] {
      ClassifyLines(block, folder, workingFolder_, classified);
      for (at = 0; at < block.size(); ++at) storeLine(block[at]);
      block.clear();
    };
    quillarno::ForEachLine(content, [&](std::string_view line, std::string_view) {
      block.push_back(line);
      if (block.size() == kClassifyBlock) storeBlock();
    });
    storeBlock();

    chain_.pop_back();
    Node& node = nodes_[index];
    node.open = false;
    node.lines = std::move(lines);
    node.resolved = std::move(resolved);
    node.resolvedNoFile = std::move(resolvedNoFile);
    node.lineCount = lineCount;
    node.byteCount = byteCount;
    node.lastRate = lastRate;
    node.lastRateNode = lastRateNode;
    return index;
  }

  // The node of a file read already, or -1; a file still being read is an include cycle.
  int Known(const FileIdentity& identity, const std::string& path) const {
    const auto found = byIdentity_.find(identity);
    if (found == byIdentity_.end()) return -1;
    if (nodes_[found->second].open) {
      const std::string& from = nodes_[chain_.back()].path;
      throw PlaylistError(Message(MessageKind::kPlaylistIncludesItself,
                                  {MessageValue::File(path), MessageValue::File(from)}));
    }
    return found->second;
  }

  // What an entry line names. A line that names an existing file (not a folder) in the
  // playlist's folder as it is written is that file (kNamesFile, or a resolved path behind a
  // linked folder). Otherwise: a file URL is the local file it names; another URL is kept as it
  // is (kKept); a file the line names as spelled otherwise (FileOfOtherSpelling) is that file; a
  // Windows full path, which names no file here, is kept as it is too, joined to no folder.
  // Gives the entry's text where the line's own text is not it (`kind` stays kAsItIs: the
  // caller stores it), or the length to count for a kKept line; nothing for a line taken as it
  // is, nor for a kNamesFile line, whose entry's length is set in `length`. Directives, comments
  // and empty lines never name an entry. `noFile` is set for a file URL whose file is not there,
  // and for a line taken as it is that names no file from `workingFolder` (when one is given)
  // either.
  static std::optional<std::string> Classify(std::string_view line, std::string_view folder,
                                             std::string_view workingFolder, std::int32_t& kind,
                                             std::size_t& length, bool& noFile) {
    if (line.empty() || line.front() == '#') return std::nullopt;
    if (auto file = FileInFolder(line, folder)) {
      // Without "..", the file found is the line's lexical full path.
      if (!HasDotDotSegment(line) || *file == AbsolutePath(line, folder)) {
        kind = Line::kNamesFile;
        length = file->size();
        return std::nullopt;
      }
      return file;
    }
    if (auto local = LocalFileOfUrl(line)) {
      noFile = !FileExists(*local);
      return local;
    }
    if (IsUrl(line)) {
      kind = Line::kKept;
      return std::string(line);
    }
    if (auto file = FileOfOtherSpelling(line, folder)) return file;
    if (IsWindowsAbsolutePath(line)) {
      kind = Line::kKept;
      return std::string(line);
    }
    noFile = !workingFolder.empty() && !FileExists(AbsolutePath(line, workingFolder));
    return std::nullopt;
  }

  // What Classify made of one line: its kind, the entry's text where it gave one (otherwise the
  // length of a kNamesFile line's entry), and whether the entry names no file.
  struct Classified {
    std::int32_t kind = Line::kAsItIs;
    std::optional<std::string> entry;
    std::size_t length = 0;
    bool noFile = false;
  };

  // Classifies every line of `block` (Classify), the entry lines on worker threads where there
  // are enough of them: a line's classification asks the file system for a file or two, which a
  // share answers slowly. `out` receives one result a line, in order.
  static void ClassifyLines(std::span<const std::string_view> block, std::string_view folder,
                            std::string_view workingFolder, std::vector<Classified>& out) {
    out.assign(block.size(), Classified{});
    const auto classify = [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        out[i].entry =
            Classify(block[i], folder, workingFolder, out[i].kind, out[i].length, out[i].noFile);
      }
    };
    constexpr std::size_t kBatch = 64;  // lines a worker takes at a time
    if (block.size() < 2 * kBatch) {
      classify(0, block.size());
      return;
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&](std::size_t) {
      for (std::size_t begin; (begin = next.fetch_add(kBatch)) < block.size();) {
        classify(begin, std::min(block.size(), begin + kBatch));
      }
    };
    WorkerThreads threads(WorkKind::kWaiting);
    const std::size_t wanted = std::min(ThreadCount(WorkKind::kWaiting), block.size() / kBatch);
    if (threads.Start(wanted - 1, work) == 0) {
      classify(0, block.size());  // no thread could start
      return;
    }
    try {
      work(0);
    } catch (...) {
      next = block.size();  // the workers stop at their next batch
      throw;
    }
    threads.Join();
  }

  template <typename LineFn, typename EnterFn, typename LeaveFn>
  void Expand(int index, LineFn& line, EnterFn& enter, LeaveFn& leave) const {
    if (!enter(index)) return;
    const Node& node = nodes_[index];
    const std::string_view content = node.text;
    for (const Line& l : node.lines) {
      switch (l.kind) {
        case Line::kAsItIs:
          line(content.substr(l.offset, l.size), LineUse::kAsItIs, node);
          break;
        case Line::kNamesFile:
          line(content.substr(l.offset, l.size), LineUse::kInFolder, node);
          break;
        case Line::kKept:
          line(content.substr(l.offset, l.size), LineUse::kKept, node);
          break;
        case Line::kNoFile:
          line(content.substr(l.offset, l.size), LineUse::kNoFile, node);
          break;
        default:
          if (l.kind >= 0) {
            Expand(l.kind, line, enter, leave);
          } else {
            const std::size_t i = Line::ResolvedIndex(l.kind);
            line(node.resolved[i],
                 node.resolvedNoFile[i] ? LineUse::kResolvedNoFile : LineUse::kResolved, node);
          }
      }
    }
    leave(index);
  }

  std::deque<Node> nodes_;  // never moved: lines are views into their texts
  std::unordered_map<FileIdentity, int, IdentityHash> byIdentity_;
  std::vector<int> chain_;
  std::string workingFolder_;
  int root_ = -1;
};

// `workingFolder` as PlaylistGraph takes it.
PlaylistGraph ReadGraph(const std::string& path, std::string workingFolder = {}) {
  // An absolute path needs no base; only a relative one asks for the working directory.
  const std::string base = !DrivePart(path).empty() ? std::string()
                           : workingFolder.empty()  ? CurrentFolder()
                                                    : workingFolder;
  return PlaylistGraph(AbsolutePath(path, base), std::move(workingFolder));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLARNO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILLARNO_ADDRESS_SANITIZER 1
#endif

// The stack a read takes for each level of includes, with room to spare: the graph is read, and
// expanded, by recursion, a frame of Load and one of its line function, and one of Expand, for
// each level (about 1.3 KiB in all in a release build, 10 KiB with the address sanitizer).
#if defined(QUILLARNO_ADDRESS_SANITIZER)
constexpr std::size_t kStackPerLevel = std::size_t{16} << 10;
#else
constexpr std::size_t kStackPerLevel = std::size_t{4} << 10;
#endif
constexpr std::size_t kReaderStackSize = (kMaxIncludeDepth + 64) * kStackPerLevel;

// The lowest address of the calling thread's stack, or null where it is not known; asked once a
// thread (for the main thread the C library reads it from /proc).
const char* StackBottom() {
  thread_local const char* const bottom = []() -> const char* {
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) return nullptr;
    void* low = nullptr;
    std::size_t size = 0;
    if (::pthread_attr_getstack(&attributes, &low, &size) != 0) low = nullptr;
    ::pthread_attr_destroy(&attributes);
    return static_cast<const char*>(low);
  }();
  return bottom;
}

// Runs `read` on the calling thread when its stack has room for every level of includes, and
// otherwise (a small stack limit, ulimit -s) on a thread of its own whose stack has, waiting for
// it. Passes on what `read` throws.
void WithStackForIncludes(const std::function<void()>& read) {
  const char* bottom = StackBottom();
  const auto* here = static_cast<const char*>(__builtin_frame_address(0));
  if (bottom != nullptr && here > bottom &&
      static_cast<std::size_t>(here - bottom) >= kReaderStackSize) {
    read();
    return;
  }
  WorkerThreads reader(WorkKind::kComputing, kReaderStackSize, 1);
  if (reader.Start(1, [&read](std::size_t) { read(); }) == 0) read();
  reader.Join();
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

namespace {

void ReadPlaylistLinesHere(const std::string& path, std::vector<std::string>& lines) {
  const PlaylistGraph graph = ReadGraph(path);
  lines.reserve(lines.size() + graph.LineCount());
  graph.ForEachLine([&](std::string_view line, LineUse use, const PlaylistGraph::Node& node) {
    lines.push_back(use == LineUse::kInFolder ? AbsolutePath(line, FolderPart(node.path))
                                              : std::string(line));
  });
}

PlaylistLines ReadPlaylistIntoListHere(SpecifiedList& list, const Settings& settings,
                                       const std::string& path) {
  const std::string workingFolder = CurrentFolder();
  const PlaylistGraph graph = ReadGraph(path, workingFolder);
  PlaylistLines counts;
  std::string currentPercent = "100";
  list.SetRateOrigin({}, {});
  // The entries go to the list a batch at a time (SpecifiedList::AddEntries, whose lookups in the
  // table of registered paths overlap), each batch of one play rate and one OnDisk; what reads
  // the list (the count of its entries, of its refusals) gives it the batch first.
  constexpr std::size_t kBatch = 2048;
  std::vector<std::string> batch;
  OnDisk batchOnDisk = OnDisk::kNotKnown;
  const auto flush = [&] {
    if (batch.empty()) return;
    list.AddEntries(batch, currentPercent, batchOnDisk);
    batch.clear();
  };
  const auto add = [&](std::string entry, OnDisk onDisk) {
    if (onDisk != batchOnDisk || batch.size() == kBatch) {
      flush();
      batchOnDisk = onDisk;
    }
    batch.push_back(std::move(entry));
  };
  const auto takeRate = [&](std::string_view rate, const PlaylistGraph::Node& node) {
    flush();
    currentPercent = rate;
    // A rate that is no number fails only where it is used; the error then names its playlist.
    if (ParseInteger(rate)) {
      list.SetRateOrigin({}, {});
    } else {
      list.SetRateOrigin(node.path, currentPercent);
    }
  };
  const auto line = [&](std::string_view line, LineUse use, const PlaylistGraph::Node& node) {
    std::string_view rate;
    if (IsPlayRateLine(line, &rate)) {
      takeRate(rate, node);
      return;
    }
    if (line.empty() || line.front() == '#') return;
    std::string entry;
    OnDisk onDisk = OnDisk::kNotKnown;
    bool noFile = false;
    switch (use) {
      case LineUse::kInFolder:
        entry = AbsolutePath(line, FolderPart(node.path));
        onDisk = OnDisk::kFound;
        break;
      case LineUse::kNoFile:
        noFile = true;
        [[fallthrough]];
      case LineUse::kAsItIs:
        entry = AbsolutePath(line, workingFolder);
        break;
      case LineUse::kKept:
        if (IsUrl(line)) {
          // A stream or a remote file: the extension options choose among files only.
          ++counts.entries;
          add(std::string(line), OnDisk::kNotKnown);
          return;
        }
        entry = line;  // a Windows full path, which names no file here
        noFile = true;
        break;
      case LineUse::kResolved:
        entry = line;
        onDisk = OnDisk::kFound;
        break;
      case LineUse::kResolvedNoFile:
        entry = line;
        noFile = true;
        break;
    }
    if (!AcceptsExtension(entry, settings)) {
      ++counts.otherExtensions;
      return;
    }
    ++counts.entries;
    if (noFile) counts.AddUnfindable(entry);
    add(std::move(entry), onDisk);
  };
  // Without duplicates, a playlist that has been given to its end once adds nothing when it is
  // included again: its every entry is registered, or was refused for its extension, as it would
  // be again. Only its last play rate counts then. Where the list refused one of its entries
  // for a line break, which is counted at each refusal, it is given again.
  struct Given {
    bool whole = false;  // given to its end, nothing counted
    std::size_t refusalsBefore = 0;
  };
  std::vector<Given> given(graph.NodeCount());
  const bool noDuplication = settings.NoDuplication;
  const auto enter = [&](int index) {
    flush();
    Given& g = given[static_cast<std::size_t>(index)];
    if (noDuplication && g.whole) {
      const PlaylistGraph::Node& node = graph.NodeAt(index);
      std::string_view rate;
      if (node.lastRateNode >= 0 && IsPlayRateLine(node.lastRate, &rate)) {
        takeRate(rate, graph.NodeAt(node.lastRateNode));
      }
      return false;
    }
    g.refusalsBefore = list.LineBreakRefusals();
    return true;
  };
  const auto leave = [&](int index) {
    flush();
    Given& g = given[static_cast<std::size_t>(index)];
    g.whole = list.LineBreakRefusals() == g.refusalsBefore;
  };
  graph.ForEachLine(line, enter, leave);
  flush();
  list.SetRateOrigin({}, {});
  return counts;
}

}  // namespace

void ReadPlaylistLines(const std::string& path, std::vector<std::string>& lines) {
  WithStackForIncludes([&] { ReadPlaylistLinesHere(path, lines); });
}

void PlaylistLines::AddUnfindable(std::string_view entry) {
  ++unfindable;
  if (examples.size() < kExamples &&
      std::find(examples.begin(), examples.end(), entry) == examples.end()) {
    examples.emplace_back(entry);
  }
}

void PlaylistLines::Add(const PlaylistLines& more) {
  entries += more.entries;
  unfindable += more.unfindable;
  otherExtensions += more.otherExtensions;
  for (const std::string& example : more.examples) {
    if (examples.size() == kExamples) break;
    if (std::find(examples.begin(), examples.end(), example) == examples.end()) {
      examples.push_back(example);
    }
  }
}

PlaylistLines ReadPlaylistIntoList(SpecifiedList& list, const Settings& settings,
                                   const std::string& path) {
  PlaylistLines counts;
  WithStackForIncludes([&] { counts = ReadPlaylistIntoListHere(list, settings, path); });
  return counts;
}

}  // namespace quillarno
