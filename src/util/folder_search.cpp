#include "util/folder_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "util/filedir.h"
#include "util/parallel.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

enum class EntryType { kFile, kFolder, kOther };

// What an entry of the folder open as `folder` is, links followed. The folder's own record
// (`type`, a d_type) usually tells; only links and entries of unknown type cost a stat.
EntryType TypeOf(int folder, const char* name, unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryType::kFile;
    case DT_DIR:
      return EntryType::kFolder;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st {};
      if (::fstatat(folder, name, &st, 0) != 0) return EntryType::kOther;
      if (S_ISREG(st.st_mode)) return EntryType::kFile;
      if (S_ISDIR(st.st_mode)) return EntryType::kFolder;
      return EntryType::kOther;
    }
    default:
      return EntryType::kOther;
  }
}

EntryType TypeOf(DIR* folder, const dirent& entry) {
  return TypeOf(::dirfd(folder), entry.d_name, entry.d_type);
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
// root folder back into every other file system. May be asked from several threads.
class PseudoFileSystems {
 public:
  bool Contains(const std::string& folder, dev_t device) {
    return Contains(device, [&folder](struct statfs& fs) { return ::statfs(folder.c_str(), &fs); });
  }
  // `statFs(fs)` fills `fs` for a folder on `device` and returns what statfs returns.
  template <typename StatFsFn>
  bool Contains(dev_t device, StatFsFn&& statFs) {
    {
      const std::lock_guard lock(mutex_);
      const auto known = devices_.find(device);
      if (known != devices_.end()) return known->second;
    }
    struct statfs fs {};
    const bool pseudo = statFs(fs) == 0 && IsPseudo(fs, device);
    const std::lock_guard lock(mutex_);
    return devices_.emplace(device, pseudo).first->second;
  }

 private:
  static bool IsPseudo(const struct statfs& fs, dev_t device) {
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

  std::mutex mutex_;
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

// A walk whose folders are read on worker threads, while the calling thread takes them in the
// order of the sequential walk above. The workers read each folder (by device and inode) once,
// by whichever path reaches it first, and open each sub-folder by its name relative to its open
// parent, which asks the file system for one name instead of a whole path; the calling thread
// then decides, in walk order, which path enters which folder, exactly as Walk does. A folder's
// entries are the same by whatever path it is read, so the result is that of Walk.
class ParallelWalk {
 public:
  ParallelWalk(std::string start, std::vector<FolderContents>& contents,
               const EntryCallback& onFolder)
      : start_(std::move(start)), contents_(contents), onFolder_(onFolder) {}
  ParallelWalk(const ParallelWalk&) = delete;
  ParallelWalk& operator=(const ParallelWalk&) = delete;
  ~ParallelWalk() { Stop(); }

  void Run();

 private:
  // A path through this many links or more is checked as the sequential walk meets it: the
  // system follows at most 40 links in resolving one path.
  static constexpr int kLinksChecked = 8;
  static constexpr auto kAnnounceEvery = std::chrono::milliseconds(100);

  struct Node;
  struct SubFolder {
    std::string name;
    bool link;             // the entry is a symbolic link
    bool opened = false;   // `node` is known
    Node* node = nullptr;  // the folder it leads to; none on a pseudo file system
  };
  struct Node {
    std::optional<FolderId> id;   // none when it could not be told
    bool ready = false;           // read, or found unreadable
    FolderContents files;         // its folder text stays empty: the walk order gives the path
    std::vector<SubFolder> subs;  // set once, when the folder is read
  };
  // Open `sub` from its folder, open as `parent`, and read it if it is new; with no parent, read
  // the start folder.
  struct Task {
    SubFolder* sub;
    std::shared_ptr<const Descriptor> parent;
  };

  // Starts the workers (at least four, about one for each processor) on the start folder; false
  // when no thread could be started.
  bool StartWorkers();
  void Work();
  void Open(const Task& task);
  // Reads the folder open as `fd` (which it closes; -1: none) into `node`.
  void Read(Node& node, int fd, bool descend);
  // Waits until `done()` holds (asked under the lock) for `item`, the node or sub-folder that the
  // workers wake this thread for, telling onFolder of `folder` after every kAnnounceEvery of
  // waiting.
  template <typename DoneFn>
  void WaitFor(const void* item, DoneFn&& done, const std::string& folder);
  // Wakes the workers for `count` new tasks.
  void WakeWorkers(std::size_t count);
  void Announce(const std::string& folder) {
    if (onFolder_) onFolder_(folder);
  }
  void Stop();

  const std::string start_;
  std::vector<FolderContents>& contents_;
  const EntryCallback& onFolder_;
  PseudoFileSystems pseudo_;
  bool descendStart_ = true;

  std::mutex mutex_;
  std::condition_variable work_;      // a task came, or the walk stops
  std::condition_variable progress_;  // a folder was read or opened
  std::deque<Node> nodes_;            // never moved: tasks and sub-folders point into it
  std::unordered_map<FolderId, Node*, FolderIdHash> byId_;
  std::vector<Task> tasks_;  // the last first, so that the workers go depth first
  std::exception_ptr failure_;
  const void* awaited_ = nullptr;  // what the calling thread waits for
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

void ParallelWalk::Run() {
  const auto startId = IdOf(start_);
  descendStart_ = !startId || !pseudo_.Contains(start_, startId->device);
  Node& root = nodes_.emplace_back();
  root.id = startId;
  if (startId) byId_.emplace(*startId, &root);
  if (!StartWorkers()) {
    std::vector<std::string> list;
    StartWalk(start_, list, &contents_, onFolder_);
    return;
  }

  VisitedFolders visited;
  if (startId) visited.insert(*startId);
  struct Frame {
    Node* node;
    std::size_t next;  // the sub-folder to take next
    std::string path;
    int links;  // links on the way from the start
  };
  std::vector<Frame> frames;
  const auto enter = [&](Node& node, std::string path, int links) {
    Announce(path);
    WaitFor(
        &node, [&node] { return node.ready; }, path);
    // Copied here: memory that a worker's own heap held would not be reused by this thread once
    // freed.
    contents_.push_back(FolderContents{path, node.files.names, node.files.regular});
    node.files = FolderContents();
    frames.push_back({&node, 0, std::move(path), links});
  };
  enter(root, start_, 0);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    // Read by now, so its sub-folders stay as they are.
    std::vector<SubFolder>& subs = frame.node->subs;
    if (frame.next == subs.size()) {
      frames.pop_back();
      continue;
    }
    SubFolder& sub = subs[frame.next++];
    WaitFor(
        &sub, [&sub] { return sub.opened; }, frame.path);
    if (sub.node == nullptr) continue;  // on a pseudo file system
    const std::string_view parent = FolderPart(frame.path);
    std::string path;
    path.reserve(parent.size() + sub.name.size() + 1);
    path.append(parent).append(sub.name).push_back(PathSeparator());
    const int links = frame.links + (sub.link ? 1 : 0);
    const std::optional<FolderId> id = sub.node->id;  // set before the node was shared
    // A folder that the sequential walk cannot stat by its path is listed, but neither read nor
    // counted as entered.
    struct stat st {};
    if (!id || path.size() >= PATH_MAX ||
        (links >= kLinksChecked && ::stat(path.c_str(), &st) != 0)) {
      Announce(path);
      contents_.push_back(FolderContents{std::move(path), {}, {}});
      continue;
    }
    if (!visited.insert(*id).second) continue;
    enter(*sub.node, std::move(path), links);
  }
}

bool ParallelWalk::StartWorkers() {
  const std::size_t count = std::min<std::size_t>(64, std::max<std::size_t>(4, ProcessorCount()));
  for (std::size_t i = 0; i < count; ++i) {
    try {
      threads_.emplace_back(&ParallelWalk::Work, this);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (threads_.empty()) return false;
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back({nullptr, nullptr});  // the start folder
  }
  WakeWorkers(1);
  return true;
}

template <typename DoneFn>
void ParallelWalk::WaitFor(const void* item, DoneFn&& done, const std::string& folder) {
  std::unique_lock lock(mutex_);
  auto deadline = std::chrono::steady_clock::now() + kAnnounceEvery;
  while (!done()) {
    if (failure_) std::rethrow_exception(failure_);
    awaited_ = item;
    const bool timedOut = progress_.wait_until(lock, deadline) == std::cv_status::timeout;
    awaited_ = nullptr;
    if (timedOut && !done()) {
      lock.unlock();
      Announce(folder);
      lock.lock();
      deadline = std::chrono::steady_clock::now() + kAnnounceEvery;
    }
  }
}

void ParallelWalk::WakeWorkers(std::size_t count) {
  if (count >= threads_.size()) {
    work_.notify_all();
  } else {
    while (count-- > 0) work_.notify_one();
  }
}

void ParallelWalk::Work() {
  try {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        if (stop_) return;
        task = std::move(tasks_.back());
        tasks_.pop_back();
      }
      Open(task);
    }
  } catch (...) {
    {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    progress_.notify_all();
  }
}

void ParallelWalk::Open(const Task& task) {
  if (task.sub == nullptr) {
    const std::string_view folder = FolderPart(start_);
    const int fd = folder.find('\0') != npos
                       ? -1
                       : ::open(folder.empty() ? "." : std::string(folder).c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Read(nodes_.front(), fd, descendStart_);
    return;
  }
  const int parent = task.parent->get();
  const char* name = task.sub->name.c_str();  // fixed since its folder was read
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::optional<FolderId> id;
  if (fd >= 0) {
    // The device and inode the system holds for an open folder: no round trip to a network
    // file system, whose answer could not change them.
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &sx) == 0) {
      id = FolderId{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    }
  } else {
    struct stat st {};
    if (::fstatat(parent, name, &st, 0) == 0) id = FolderId{st.st_dev, st.st_ino};
  }
  const bool pseudo = id && pseudo_.Contains(id->device, [&](struct statfs& fs) {
    if (fd >= 0) return ::fstatfs(fd, &fs);
    const int at = ::openat(parent, name, O_PATH | O_CLOEXEC);
    const int result = at >= 0 ? ::fstatfs(at, &fs) : -1;
    if (at >= 0) ::close(at);
    return result;
  });
  Node* claimed = nullptr;
  bool awaited = false;
  {
    const std::lock_guard lock(mutex_);
    if (!pseudo) {
      if (const auto known = id ? byId_.find(*id) : byId_.end(); known != byId_.end()) {
        task.sub->node = known->second;
      } else {
        claimed = &nodes_.emplace_back();
        claimed->id = id;
        if (id) byId_.emplace(*id, claimed);
        task.sub->node = claimed;
      }
    }
    task.sub->opened = true;
    awaited = awaited_ == task.sub;
  }
  if (awaited) progress_.notify_one();
  if (claimed != nullptr) {
    Read(*claimed, fd, true);
  } else if (fd >= 0) {
    ::close(fd);
  }
}

void ParallelWalk::Read(Node& node, int fd, bool descend) {
  FolderContents files;
  std::vector<SubFolder> subs;
  if (fd >= 0) {
    alignas(dirent64) char buffer[32 * 1024];
    while (!stop_) {
      const ssize_t size = ::getdents64(fd, buffer, sizeof buffer);
      if (size <= 0) break;
      for (ssize_t at = 0; at < size;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const std::string_view name(entry->d_name);
        const EntryType type = TypeOf(fd, entry->d_name, entry->d_type);
        if (type != EntryType::kFolder) {
          files.Add(name, type == EntryType::kFile);
        } else if (descend && !name.starts_with('.')) {  // "." and ".." are hidden names too
          subs.push_back({std::string(name), entry->d_type == DT_LNK});
        }
      }
    }
  }
  std::shared_ptr<const Descriptor> parent;
  if (fd >= 0 && !subs.empty()) {
    parent = std::make_shared<const Descriptor>(fd);
  } else if (fd >= 0) {
    ::close(fd);
  }
  std::size_t count = 0;
  bool awaited = false;
  {
    const std::lock_guard lock(mutex_);
    node.files = std::move(files);
    node.subs = std::move(subs);
    node.ready = true;
    awaited = awaited_ == &node;
    if (!stop_) {
      count = node.subs.size();
      for (std::size_t i = count; i-- > 0;) tasks_.push_back({&node.subs[i], parent});
    }
  }
  if (awaited) progress_.notify_one();
  WakeWorkers(count);
}

void ParallelWalk::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    tasks_.clear();
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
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

void WalkFoldersInParallel(std::string_view folder, std::vector<FolderContents>& contents,
                           const EntryCallback& onFolder) {
  ParallelWalk(std::string(folder), contents, onFolder).Run();
  ::malloc_trim(0);
}

}  // namespace quillarno
