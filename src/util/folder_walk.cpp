#include "util/folder_walk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "util/parallel.h"
#include "util/path_parts.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

// What both walks take from a folder: reads the folder open as `fd`, unless `openError` tells
// that it could not be opened; records in `files` (when given) every entry that is no folder and
// the error, if any, that kept the folder from being read; tells `onSubFolder(name, isLink)` of
// each sub-folder that is not hidden. Reading ends early once `stop` is set.
template <typename SubFolderFn>
void ReadOpenFolder(int fd, int openError, FolderContents* files, SubFolderFn&& onSubFolder,
                    const std::atomic<bool>* stop = nullptr) {
  int error = openError;
  if (error == 0) {
    FolderReader reader(fd);
    while ((stop == nullptr || !*stop) && reader.Next()) {
      const std::string_view name(reader.name());
      // "." and ".." are hidden names too; a folder is never a system entry.
      if (files == nullptr && name.starts_with('.')) continue;
      const EntryType type = reader.type();
      if (type != EntryType::kFolder) {
        if (files != nullptr) files->Add(name, type == EntryType::kFile);
      } else if (!name.starts_with('.')) {
        onSubFolder(name, reader.link());
      }
    }
    error = reader.error();
  }
  if (files != nullptr) files->error = error;
}

// Reads `folder` by its path: appends its sub-folders that are not hidden to `subFolders`, each
// with its final "/", and, when `files` is given, records there what ReadOpenFolder records.
void ReadFolder(std::string_view folder, std::vector<std::string>& subFolders,
                FolderContents* files) {
  const std::string_view parent = FolderPart(folder);
  Descriptor fd;
  const int error = OpenFolderToRead(AT_FDCWD, parent, fd);
  ReadOpenFolder(fd.get(), error, files, [&](std::string_view name, bool) {
    std::string path;
    path.reserve(parent.size() + name.size() + 1);
    path.append(parent).append(name).push_back(PathSeparator());
    subFolders.push_back(std::move(path));
  });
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

// The descriptors that the process may still open: its limit less those open now.
std::size_t FreeDescriptors() {
  constexpr std::size_t kMany = std::size_t{1} << 20;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMany;
  const auto allowed = static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, kMany));
  std::size_t open = 0;
  Descriptor fds;
  const int error = OpenFolderToRead(AT_FDCWD, "/proc/self/fd", fds);
  if (error == EMFILE) return 0;
  if (error == 0) {
    FolderReader reader(fds.get());
    while (reader.Next()) ++open;
    open = open >= 3 ? open - 3 : 0;  // ".", ".." and the folder's own descriptor
  } else {
    for (int fd = 0; static_cast<std::size_t>(fd) < std::min<std::size_t>(allowed, 65536); ++fd) {
      if (::fcntl(fd, F_GETFD) != -1) ++open;
    }
  }
  return allowed > open ? allowed - open : 0;
}

// A walk whose folders are read on worker threads, while the calling thread takes them in the
// order of the sequential walk above. The workers read each folder (by device and inode) once,
// by whichever path reaches it first, and open each sub-folder by its name relative to its open
// parent, which asks the file system for one name instead of a whole path; the calling thread
// then decides, in walk order, which path enters which folder, exactly as Walk does. A folder's
// entries are the same by whatever path it is read, so the result is that of Walk.
//
// The walk keeps within a budget of descriptors taken from what the process may still open when
// it starts: each worker holds at most kPerWorker at a time, the calling thread one, and folders
// are held open for their waiting sub-folders only while the rest of the budget lasts. A
// sub-folder whose folder is no longer open is opened from the nearest folder above it that is,
// or from the start folder's path, one name at a time as it was opened first. With too small a
// budget for one worker, the walk is the sequential one.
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
  // The descriptors a worker holds at most: a folder it opens from, the folder it opens, and one
  // to ask the file system's type (an O_PATH descriptor, or the mount table).
  static constexpr std::size_t kPerWorker = 3;
  // Descriptors left to the rest of the program, at most.
  static constexpr std::size_t kReserve = 16;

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
    // Where it was opened first: from the folder `parent` by the name `name`; neither for the
    // start folder.
    Node* parent = nullptr;
    const std::string* name = nullptr;
    // The folder, held open while sub-folders wait to be opened from it; counted in held_.
    std::shared_ptr<const Descriptor> fd;
    std::size_t waiting = 0;  // sub-folders not opened yet
  };
  // Open `sub` from the folder `parent`, and read it if it is new; with no sub-folder, read the
  // start folder.
  struct Task {
    SubFolder* sub;
    Node* parent;
  };

  // Starts up to `count` workers on the start folder, within `budget` descriptors; false when no
  // thread could be started.
  bool StartWorkers(std::size_t count, std::size_t budget);
  void Work();
  void Open(const Task& task);
  // Opens the folder `node` from what is open above it, into `fd`; returns 0 or the error code.
  // `above` holds a descriptor of a folder above while it is needed.
  int Reopen(Node& node, Descriptor& fd, std::shared_ptr<const Descriptor>& above);
  // Reads the folder open as `fd` (which it closes) into `node`, unless `openError` tells that it
  // could not be opened.
  void Read(Node& node, Descriptor fd, int openError, bool descend);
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
  std::size_t held_ = 0;           // folders held open for their sub-folders
  std::size_t mayHold_ = 0;        // at most
  std::atomic<bool> stop_ = false;
  WorkerThreads threads_{WorkKind::kWaiting};
};

void ParallelWalk::Run() {
  const auto startId = IdOf(start_);
  descendStart_ = !startId || !pseudo_.Contains(start_, startId->device);
  Node& root = nodes_.emplace_back();
  root.id = startId;
  if (startId) byId_.emplace(*startId, &root);
  // About one worker for each processor, as most of a walk is waiting for the file system, and
  // at least four; fewer where the budget would not leave as many descriptors again for the
  // folders held open.
  const std::size_t free = FreeDescriptors();
  const std::size_t budget = free - std::min(free / 16, kReserve);
  const std::size_t workers = std::clamp<std::size_t>(
      budget / (2 * kPerWorker), 1, std::clamp<std::size_t>(ProcessorCount(), 4, 64));
  if (budget < 1 + kPerWorker || !StartWorkers(workers, budget)) {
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
    contents_.push_back(
        FolderContents{path, node.files.names, node.files.regular, node.files.error});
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
    // counted as entered, with the error of opening it by that path, as that walk tries to.
    struct stat st {};
    if (!id || path.size() >= PATH_MAX ||
        (links >= kLinksChecked && ::stat(path.c_str(), &st) != 0)) {
      Announce(path);
      Descriptor fd;
      const int error = OpenFolderToRead(AT_FDCWD, path, fd);
      contents_.push_back(FolderContents{std::move(path), {}, {}, error});
      continue;
    }
    if (!visited.insert(*id).second) continue;
    enter(*sub.node, std::move(path), links);
  }
}

bool ParallelWalk::StartWorkers(std::size_t count, std::size_t budget) {
  const std::size_t started = threads_.Start(count, [this](std::size_t) { Work(); });
  if (started == 0) return false;
  {
    const std::lock_guard lock(mutex_);
    mayHold_ = budget - 1 - std::min(budget - 1, kPerWorker * started);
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
  if (count >= threads_.started()) {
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

int ParallelWalk::Reopen(Node& node, Descriptor& fd, std::shared_ptr<const Descriptor>& above) {
  // The names from the nearest folder held open (or the start folder) down to `node`.
  std::vector<const std::string*> names;
  {
    const std::lock_guard lock(mutex_);
    Node* at = &node;
    for (; !at->fd && at->parent != nullptr; at = at->parent) names.push_back(at->name);
    above = at->fd;
  }
  int error = 0;
  if (!above) error = OpenFolderToRead(AT_FDCWD, FolderPart(start_), fd);
  for (auto name = names.rbegin(); error == 0 && name != names.rend(); ++name) {
    Descriptor next;
    error = OpenFolderToRead(above ? above->get() : fd.get(), **name, next);
    above.reset();
    fd = std::move(next);
  }
  return error;
}

void ParallelWalk::Open(const Task& task) {
  Descriptor fd;
  if (task.sub == nullptr) {
    const int error = OpenFolderToRead(AT_FDCWD, FolderPart(start_), fd);
    Read(nodes_.front(), std::move(fd), error, descendStart_);
    return;
  }
  Descriptor parentFd;
  std::shared_ptr<const Descriptor> above;
  int error = Reopen(*task.parent, parentFd, above);
  const int parent = above ? above->get() : parentFd.get();
  const char* name = task.sub->name.c_str();  // fixed since its folder was read
  std::optional<FolderId> id;
  if (error == 0) error = OpenFolderToRead(parent, name, fd);
  if (parent >= 0 && error == 0) {
    // The device and inode the system holds for an open folder: no round trip to a network
    // file system, whose answer could not change them.
    struct statx sx {};
    if (::statx(fd.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &sx) == 0) {
      id = FolderId{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    }
  } else if (parent >= 0) {
    struct stat st {};
    if (::fstatat(parent, name, &st, 0) == 0) id = FolderId{st.st_dev, st.st_ino};
  }
  const bool pseudo = id && pseudo_.Contains(id->device, [&](struct statfs& fs) {
    if (error == 0) return ::fstatfs(fd.get(), &fs);
    const Descriptor at(::openat(parent, name, O_PATH | O_CLOEXEC));
    return at.get() >= 0 ? ::fstatfs(at.get(), &fs) : -1;
  });
  above.reset();
  parentFd = Descriptor();
  Node* claimed = nullptr;
  bool awaited = false;
  std::shared_ptr<const Descriptor> done;  // the parent's, once no sub-folder waits for it
  {
    const std::lock_guard lock(mutex_);
    if (!pseudo) {
      if (const auto known = id ? byId_.find(*id) : byId_.end(); known != byId_.end()) {
        task.sub->node = known->second;
      } else {
        claimed = &nodes_.emplace_back();
        claimed->id = id;
        claimed->parent = task.parent;
        claimed->name = &task.sub->name;
        if (id) byId_.emplace(*id, claimed);
        task.sub->node = claimed;
      }
    }
    task.sub->opened = true;
    awaited = awaited_ == task.sub;
    if (--task.parent->waiting == 0 && task.parent->fd) {
      done = std::move(task.parent->fd);
      --held_;
    }
  }
  done.reset();
  if (awaited) progress_.notify_one();
  if (claimed != nullptr) Read(*claimed, std::move(fd), error, true);
}

void ParallelWalk::Read(Node& node, Descriptor fd, int openError, bool descend) {
  FolderContents files;
  std::vector<SubFolder> subs;
  ReadOpenFolder(
      fd.get(), openError, &files,
      [&](std::string_view name, bool link) {
        if (descend) subs.push_back({std::string(name), link});
      },
      &stop_);
  std::shared_ptr<const Descriptor> open;
  if (!subs.empty()) open = std::make_shared<const Descriptor>(std::move(fd));
  fd = Descriptor();
  std::size_t count = 0;
  bool awaited = false;
  {
    const std::lock_guard lock(mutex_);
    node.files = std::move(files);
    node.subs = std::move(subs);
    node.ready = true;
    node.waiting = node.subs.size();
    if (open && held_ < mayHold_) {
      node.fd = std::move(open);
      ++held_;
    }
    awaited = awaited_ == &node;
    if (!stop_) {
      count = node.subs.size();
      for (std::size_t i = count; i-- > 0;) tasks_.push_back({&node.subs[i], &node});
    }
  }
  open.reset();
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
  threads_.Join();  // Work lets nothing pass
}

}  // namespace

int OpenFolderToRead(int at, std::string_view name, Descriptor& fd) {
  fd = Descriptor();
  if (name.find('\0') != npos) return ENOENT;
  const std::string text = name.empty() ? std::string(".") : std::string(name);
  fd = Descriptor(::openat(at, text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.get() >= 0 ? 0 : errno;
}

bool FolderReader::Next() {
  if (at_ >= size_) {
    if (error_ != 0 || size_ < 0) return false;
    const ssize_t size = ::getdents64(fd_, buffer_, sizeof buffer_);
    if (size <= 0) {
      if (size < 0) error_ = errno;
      size_ = -1;
      return false;
    }
    size_ = size;
    at_ = 0;
  }
  entry_ = reinterpret_cast<const dirent64*>(buffer_ + at_);
  at_ += entry_->d_reclen;
  return true;
}

EntryType FolderReader::type() const {
  switch (entry_->d_type) {
    case DT_REG:
      return EntryType::kFile;
    case DT_DIR:
      return EntryType::kFolder;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st {};
      if (::fstatat(fd_, entry_->d_name, &st, 0) != 0) return EntryType::kOther;
      if (S_ISREG(st.st_mode)) return EntryType::kFile;
      if (S_ISDIR(st.st_mode)) return EntryType::kFolder;
      return EntryType::kOther;
    }
    default:
      return EntryType::kOther;
  }
}

void ListSubFolders(std::string_view folder, std::vector<std::string>& list) {
  ReadFolder(folder, list, nullptr);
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
