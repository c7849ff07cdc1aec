#include "util/folder_search.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

struct FolderCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using FolderPtr = std::unique_ptr<DIR, FolderCloser>;

// The folder that `folder` names, open for reading ("" is the current folder); null when it
// cannot be read.
FolderPtr OpenFolder(std::string_view folder) {
  if (folder.find('\0') != npos) return nullptr;
  const std::string name = folder.empty() ? std::string(".") : std::string(folder);
  return FolderPtr(::opendir(name.c_str()));
}

enum class EntryType { kFile, kFolder, kOther };

// What an entry is, links followed. The folder's own record usually tells; only links and
// entries of unknown type cost a stat.
EntryType TypeOf(DIR* folder, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return EntryType::kFile;
    case DT_DIR:
      return EntryType::kFolder;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st {};
      if (::fstatat(::dirfd(folder), entry.d_name, &st, 0) != 0) return EntryType::kOther;
      if (S_ISREG(st.st_mode)) return EntryType::kFile;
      if (S_ISDIR(st.st_mode)) return EntryType::kFolder;
      return EntryType::kOther;
    }
    default:
      return EntryType::kOther;
  }
}

// A file is read-only when nobody may write it (no write bit in its mode), whoever asks: what
// the search lists must not depend on the user who runs it.
bool HasWriteBit(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The attributes of an entry, all but kAttrReadOnly, which only a file can have.
std::uint32_t AttributesOf(EntryType type, std::string_view name) {
  const bool hidden = name.starts_with('.');
  const std::uint32_t attr = hidden ? kAttrHidden : 0;
  switch (type) {
    case EntryType::kFolder:
      return attr | kAttrDirectory;
    case EntryType::kOther:
      return attr | kAttrSystem;
    case EntryType::kFile:
      break;
  }
  return hidden ? attr : attr | kAttrArchive;
}

// True when `options` accept an entry of `type` named `name`. Whether the file has a write bit
// is asked of `writable` only when the answer decides.
template <typename WritableFn>
bool Accepts(SearchAttr options, EntryType type, std::string_view name, WritableFn&& writable) {
  const std::uint32_t attr = AttributesOf(type, name);
  const bool asWritable = MatchAttributes(options, attr);
  if (type != EntryType::kFile) return asWritable;
  const bool asReadOnly = MatchAttributes(options, attr | kAttrReadOnly);
  if (asWritable == asReadOnly) return asWritable;
  return writable() ? asWritable : asReadOnly;
}

bool MatchesAny(std::string_view name, std::span<const std::string_view> patterns) {
  return std::any_of(patterns.begin(), patterns.end(), [name](std::string_view pattern) {
    return MatchesNamePattern(name, pattern);
  });
}

void AddPath(SortedPaths& list, std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + name.size());
  path.append(folder).append(name);
  list.Add(std::move(path));
}

// Adds the entries of `folder` whose names match one of `patterns` and whose attributes
// `options` accept, and tells `onEntry` of each name that matches.
void SearchFolder(std::string_view folder, std::span<const std::string_view> patterns,
                  SearchAttr options, SortedPaths& list, const EntryCallback& onEntry) {
  const FolderPtr dir = OpenFolder(folder);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (!MatchesAny(name, patterns)) continue;
    const auto writable = [&] {
      struct stat st {};
      return ::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && HasWriteBit(st);
    };
    if (Accepts(options, TypeOf(dir.get(), *entry), name, writable)) AddPath(list, folder, name);
    if (onEntry) onEntry(std::string(name));
  }
}

// Reads `folder` once: appends its sub-folders that are not hidden to `subFolders`, each with
// its final "/", and, when `files` is given, records every entry that is no folder.
void ReadFolder(std::string_view folder, std::vector<std::string>& subFolders,
                FolderContents* files) {
  const std::string_view parent = FolderPart(folder);
  const FolderPtr dir = OpenFolder(parent);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    // "." and ".." are hidden names too; a folder is never a system entry.
    if (files == nullptr && name.starts_with('.')) continue;
    const EntryType type = TypeOf(dir.get(), *entry);
    if (type != EntryType::kFolder) {
      if (files != nullptr) files->Add(name, type == EntryType::kFile);
      continue;
    }
    if (name.starts_with('.')) continue;
    std::string path;
    path.reserve(parent.size() + name.size() + 1);
    path.append(parent).append(name).push_back(PathSeparator());
    subFolders.push_back(std::move(path));
  }
}

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 0x9E3779B97F4A7C15u ^
                                      static_cast<std::uint64_t>(id.device));
  }
};

// The folders a walk has entered, each by its device and inode.
using VisitedFolders = std::unordered_set<FolderId, FolderIdHash>;

std::optional<FolderId> IdOf(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return FolderId{st.st_dev, st.st_ino};
}

// The type of the file system mounted from `device`, as /proc/self/mountinfo names it; "" when
// it is not found there.
std::string MountedType(dev_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string id = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (std::string line; std::getline(mounts, line);) {
    // "36 35 98:0 /root /mount options... - type source options"
    std::size_t at = line.find(' ');
    at = at == npos ? npos : line.find(' ', at + 1);
    if (at == npos || line.compare(at + 1, id.size() + 1, id + " ") != 0) continue;
    const std::size_t dash = line.find(" - ");
    if (dash == npos) return {};
    const std::size_t start = dash + 3;
    return line.substr(start, line.find(' ', start) - start);
  }
  return {};
}

// The file systems that the kernel makes up from its own state (proc, sysfs, devtmpfs and their
// like), each device asked once: they hold no music, and /proc leads through every process's
// root folder back into every other file system.
class PseudoFileSystems {
 public:
  bool Contains(const std::string& folder, dev_t device) {
    const auto known = devices_.find(device);
    if (known != devices_.end()) return known->second;
    return devices_[device] = IsPseudo(folder, device);
  }

 private:
  static bool IsPseudo(const std::string& folder, dev_t device) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
      case PROC_SUPER_MAGIC:
      case SYSFS_MAGIC:
      case DEVPTS_SUPER_MAGIC:
      case DEBUGFS_MAGIC:
      case TRACEFS_MAGIC:
      case SECURITYFS_MAGIC:
      case CGROUP_SUPER_MAGIC:
      case CGROUP2_SUPER_MAGIC:
      case PSTOREFS_MAGIC:
      case BPF_FS_MAGIC:
      case EFIVARFS_MAGIC:
      case BINFMTFS_MAGIC:
      case SELINUX_MAGIC:
      case SMACK_MAGIC:
        return true;
      case TMPFS_MAGIC:
        // devtmpfs is a tmpfs by its type number; only the mount table tells it from a tmpfs
        // that may well hold music.
        return MountedType(device) == "devtmpfs";
      default:
        return false;
    }
  }

  std::unordered_map<dev_t, bool> devices_;
};

// What a walk has seen: the folders it has entered, each by its device and inode, and the
// devices of pseudo file systems.
struct WalkState {
  VisitedFolders visited;
  PseudoFileSystems pseudo;
};

// Walks `folder`, which has been entered in `state`; with `descend` false, its sub-folders are
// left out. A folder that the walk has entered already, by whatever path, is left out: links that
// lead back up would make the walk endless, and links that branch would multiply it. So is a
// folder on a pseudo file system. The recursion goes no deeper than a path can be long. With
// `contents` each folder's other entries are recorded there, in the order of `list`.
void Walk(const std::string& folder, std::vector<std::string>& list,
          std::vector<FolderContents>* contents, const EntryCallback& onFolder, WalkState& state,
          bool descend = true) {
  if (onFolder) onFolder(folder);
  list.push_back(folder);
  FolderContents* files = nullptr;
  if (contents != nullptr) files = &contents->emplace_back(FolderContents{folder, {}, {}});
  std::vector<std::string> subFolders;
  ReadFolder(folder, subFolders, files);
  if (!descend) return;
  for (const auto& sub : subFolders) {
    const auto subId = IdOf(sub);
    if (subId &&
        (state.pseudo.Contains(sub, subId->device) || !state.visited.insert(*subId).second)) {
      continue;
    }
    Walk(sub, list, contents, onFolder, state);
  }
}

void StartWalk(std::string_view folder, std::vector<std::string>& list,
               std::vector<FolderContents>* contents, const EntryCallback& onFolder) {
  const std::string start(folder);
  WalkState state;
  const auto id = IdOf(start);
  if (id) state.visited.insert(*id);
  // A start on a pseudo file system is read, but nothing below it: every folder there is on it.
  Walk(start, list, contents, onFolder, state, !id || !state.pseudo.Contains(start, id->device));
}

}  // namespace

bool MatchAttributes(SearchAttr options, std::uint32_t attr) {
  if ((attr & (kAttrDirectory | kAttrVolume)) != 0) return false;
  return ((options & saReadOnly) != 0 && (attr & kAttrReadOnly) != 0) ||
         ((options & saHidden) != 0 && (attr & kAttrHidden) != 0) ||
         ((options & saSysFile) != 0 && (attr & kAttrSystem) != 0) ||
         ((options & saArchive) != 0 && (attr & kAttrArchive) != 0) ||
         ((options & saNormal) != 0 && attr == 0);
}

bool MatchesNamePattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") return true;
  // Greedy: a "*" first takes nothing; on a mismatch the last "*" takes one more character and
  // the rest of the pattern starts over behind it.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t afterStar = npos;  // pattern position behind the last "*"
  std::size_t starEnd = 0;       // name position where what the last "*" took ends
  while (n < name.size()) {
    if (p < pattern.size()) {
      if (pattern[p] == '*') {
        afterStar = ++p;
        starEnd = n;
        continue;
      }
      if (pattern[p] == '?') {
        n = Utf8CharEnd(name, n);
        ++p;
        continue;
      }
      if (AsciiLower(pattern[p]) == AsciiLower(name[n])) {
        ++n;
        ++p;
        continue;
      }
    }
    if (afterStar == npos) return false;
    starEnd = Utf8CharEnd(name, starEnd);
    n = starEnd;
    p = afterStar;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool IsFolder(std::string_view path) {
  if (path.empty() || path.back() == PathSeparator() || path.find('\0') != npos) return false;
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ListFiles(std::string_view mask, SearchAttr options, SortedPaths& list,
               const EntryCallback& onEntry) {
  const std::string_view pattern = FileNamePart(mask);
  SearchFolder(FolderPart(mask), {&pattern, 1}, options, list, onEntry);
}

void ListFolderFiles(std::string_view folder, const std::vector<std::string>& patterns,
                     SearchAttr options, SortedPaths& list) {
  const std::vector<std::string_view> views(patterns.begin(), patterns.end());
  SearchFolder(FolderPart(folder), views, options, list, {});
}

void ListSubFolders(std::string_view folder, std::vector<std::string>& list) {
  ReadFolder(folder, list, nullptr);
}

void ListFolderFiles(const FolderContents& contents, const std::vector<std::string>& patterns,
                     SearchAttr options, SortedPaths& list) {
  MatchFolderFiles(contents, patterns, options,
                   [&](std::string_view name) { AddPath(list, contents.folder, name); });
}

void MatchFolderFiles(const FolderContents& contents, const std::vector<std::string>& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile) {
  const std::vector<std::string_view> views(patterns.begin(), patterns.end());
  std::string_view rest = contents.names;
  for (std::size_t i = 0; !rest.empty(); ++i) {
    const std::string_view name = rest.substr(0, rest.find('\0'));
    rest.remove_prefix(name.size() + 1);
    if (!MatchesAny(name, views)) continue;
    const auto writable = [&] {
      struct stat st {};
      const std::string path = contents.folder + std::string(name);
      return ::stat(path.c_str(), &st) == 0 && HasWriteBit(st);
    };
    const EntryType type = contents.regular[i] ? EntryType::kFile : EntryType::kOther;
    if (Accepts(options, type, name, writable)) onFile(name);
  }
}

FolderContents ReadFolderContents(std::string_view folder) {
  FolderContents contents{std::string(folder), {}, {}};
  std::vector<std::string> subFolders;
  ReadFolder(folder, subFolders, &contents);
  return contents;
}

void WalkFolders(std::string_view folder, std::vector<std::string>& list,
                 const EntryCallback& onFolder) {
  StartWalk(folder, list, nullptr, onFolder);
}

void WalkFolders(std::string_view folder, std::vector<FolderContents>& contents,
                 const EntryCallback& onFolder) {
  std::vector<std::string> list;
  StartWalk(folder, list, &contents, onFolder);
}

}  // namespace quillarno
