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
#include <array>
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
  // Gathered here and copied once, as a walk keeps the entries of every folder.
  thread_local FolderContents read;
  read.names.clear();
  read.regular.clear();
  if (error == 0) {
    FolderReader reader(fd);
    while ((stop == nullptr || !*stop) && reader.Next()) {
      const std::string_view name(reader.name());
      // "." and ".." are hidden names too; a folder is never a system entry.
      if (files == nullptr && name.starts_with('.')) continue;
      const EntryType type = reader.type();
      if (type != EntryType::kFolder) {
        if (files != nullptr) read.Add(name, type == EntryType::kFile);
      } else if (!name.starts_with('.')) {
        onSubFolder(name, reader.link());
      }
    }
    error = reader.error();
  }
  if (files != nullptr) {
    files->names.append(read.names);
    files->regular.insert(files->regular.end(), read.regular.begin(), read.regular.end());
    files->error = error;
  }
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
// Each worker keeps the sub-folders it has found on a stack of its own and takes the last first,
// so that it goes depth first; a worker without work takes the oldest of another's, and sleeps
// only when there is none. Folders are claimed by their identity in a table split into parts,
// each with its own lock; the calling thread finds what it waits for already read in the usual
// case, and takes a lock only when it must wait.
//
// The walk starts one worker for each processor, and twice as many, up to kMostWorkers, each
// time that the calling thread, about to wait, finds work waiting for a worker while most folders
// took longer than kSlowFolder: then the workers wait on the file system (a network share), and
// more of them wait side by side; reading folders in memory, they compute, and would take turns.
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
  // How often a waiting calling thread asks whether more workers would help, and how long a
  // folder takes a worker that waits on the file system: a folder in memory takes some
  // microseconds, one on a network share a round trip or two.
  static constexpr auto kLookEvery = std::chrono::milliseconds(10);
  static constexpr auto kSlowFolder = std::chrono::microseconds(500);
  // On one processor, how long the calling thread lets the workers read before it looks again.
  static constexpr auto kAloneWait = std::chrono::milliseconds(1);
  // The descriptors a worker holds at most: a folder it opens from, the folder it opens, and one
  // to ask the file system's type (an O_PATH descriptor, or the mount table).
  static constexpr std::size_t kPerWorker = 3;
  // Descriptors left to the rest of the program, at most.
  static constexpr std::size_t kReserve = 16;
  static constexpr std::size_t kMostWorkers = 64;
  static constexpr std::size_t kShards = 64;

  // A folder held open for its sub-folders, counted in `held` while it is.
  struct Held {
    Held(Descriptor open, std::atomic<std::size_t>& count) : fd(std::move(open)), held(count) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { --held; }
    Descriptor fd;
    std::atomic<std::size_t>& held;
  };
  struct Node;
  struct SubFolder {
    const char* name = nullptr;       // in its folder's node
    bool link = false;                // the entry is a symbolic link
    std::atomic<bool> opened{false};  // `node` is known
    Node* node = nullptr;             // the folder it leads to; none on a pseudo file system
  };
  struct Node {
    std::optional<FolderId> id;      // none when it could not be told
    std::atomic<bool> ready{false};  // read, or found unreadable
    FolderContents files;            // its folder text stays empty: the walk order gives the path
    // Set once, when the folder is read: the sub-folders, and their names one after another,
    // each followed by a NUL byte.
    std::unique_ptr<SubFolder[]> subs;
    std::size_t subCount = 0;
    std::string subNames;
    // Where it was opened first: from the folder `parent` by the name `name`; neither for the
    // start folder.
    Node* parent = nullptr;
    const char* name = nullptr;
    bool entered = false;  // by the calling thread's walk
    // The folder while it is held open for its sub-folders; set before they are handed out.
    std::weak_ptr<const Held> fd;
  };
  // Open `sub` from the folder `parent` (held open as `parentFd`, unless that is empty), and
  // read it if it is new; with no sub-folder, read the start folder.
  struct Task {
    SubFolder* sub = nullptr;
    Node* parent = nullptr;
    std::shared_ptr<const Held> parentFd;
  };
  struct Worker {
    std::size_t index = 0;  // in workers_
    std::mutex mutex;
    std::deque<Task> tasks;  // taken from the back by this worker, from the front by others
    std::deque<Node> nodes;  // never moved: tasks and sub-folders point into it
    // The device seen last, and whether it is a pseudo file system.
    dev_t device = 0;
    bool known = false, pseudo = false;
    // Room kept for reading one folder after another.
    std::vector<bool> links;
    std::vector<Task> tasksFound;
  };
  // A part of the table of folders by their identity: an open table of slots, each a folder's
  // identity and its node (none in an empty slot), found from the identity's hash.
  struct Shard {
    std::mutex mutex;
    std::vector<std::pair<FolderId, Node*>> slots;  // a power of two of them, at most 7/10 used
    std::size_t used = 0;

    // The node slot of `id` (the identity's hash `hash`), and whether it was added just now.
    std::pair<Node**, bool> Find(const FolderId& id, std::size_t hash) {
      if ((used + 1) * 10 > slots.size() * 7) Grow();
      const std::size_t mask = slots.size() - 1;
      for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        auto& [slotId, node] = slots[at];
        if (node == nullptr) {
          slotId = id;
          ++used;
          return {&node, true};
        }
        if (slotId == id) return {&node, false};
      }
    }
    void Grow() {
      std::vector<std::pair<FolderId, Node*>> old(std::max<std::size_t>(64, 2 * slots.size()));
      old.swap(slots);
      const std::size_t mask = slots.size() - 1;
      for (const auto& [id, node] : old) {
        if (node == nullptr) continue;
        std::size_t at = (FolderIdHash()(id) / kShards) & mask;
        while (slots[at].second != nullptr) at = (at + 1) & mask;
        slots[at] = {id, node};
      }
    }
  };
  // Claims the node of `id` for `node` and returns nullptr, or returns the node that has it.
  Node* Claim(const FolderId& id, Node* node);

  // Starts up to `count` more workers; returns how many started.
  std::size_t StartWorkers(std::size_t count);
  void Work(Worker& self);
  bool Take(Worker& self, Task& task);
  void Push(Worker& self, std::vector<Task>& tasks);
  void Open(Worker& self, Task& task);
  // Opens the folder `node` from what is open above it, into `fd`; returns 0 or the error code.
  // `above` holds a descriptor of a folder above while it is needed.
  int Reopen(Node& node, Descriptor& fd, std::shared_ptr<const Held>& above);
  // Reads the folder open as `fd` (which it closes) into `node`, unless `openError` tells that it
  // could not be opened.
  void Read(Worker& self, Node& node, Descriptor fd, int openError, bool descend);
  bool IsPseudo(Worker& self, const FolderId& id, int fd, int parent, const char* name,
                int openError);
  // Tells the calling thread that `item` is done, if it waits for it.
  void Done(const void* item);
  // Waits until `done()` holds for `item`, the node or sub-folder that the workers wake this
  // thread for, telling onFolder of `folder` after every kAnnounceEvery of waiting.
  template <typename DoneFn>
  void WaitFor(const void* item, DoneFn&& done, const std::string& folder);
  // Starts more workers when the ones there seem to wait on the file system.
  void MaybeGrow();
  void Announce(const std::string& folder) {
    if (onFolder_) onFolder_(folder);
  }
  void Stop();

  const std::string start_;
  std::vector<FolderContents>& contents_;
  const EntryCallback& onFolder_;
  PseudoFileSystems pseudo_;
  bool descendStart_ = true;
  std::optional<FolderId> startId_;

  std::deque<Worker> workers_;  // the first kMostWorkers made at the start, never moved
  std::atomic<std::size_t> started_ = 0;
  std::size_t mostWorkers_ = 1;
  std::array<Shard, kShards> shards_;
  std::atomic<std::size_t> queued_ = 0;  // tasks in all workers' stacks
  std::atomic<std::size_t> held_ = 0;    // folders held open for their sub-folders
  std::size_t mayHold_ = 0;              // at most

  std::mutex sleepMutex_;
  std::condition_variable wake_;  // a task came, or the walk stops
  std::atomic<std::size_t> sleepers_ = 0;

  std::mutex waitMutex_;
  std::condition_variable progress_;  // what the calling thread waits for was done
  std::atomic<const void*> awaited_ = nullptr;
  std::exception_ptr failure_;  // under waitMutex_

  // Folders opened and read, and those of them that took longer than kSlowFolder.
  std::atomic<std::size_t> done_ = 0, slow_ = 0;
  // What MaybeGrow saw last.
  std::chrono::steady_clock::time_point lookedAt_;
  std::size_t doneAt_ = 0, slowAt_ = 0;

  // One processor: the calling thread, which would take it from a worker at each folder it
  // waits for, is not woken; it looks again after kAloneWait, when the workers have read more.
  const bool alone_ = ProcessorCount() == 1;
  std::atomic<bool> stop_ = false;
  WorkerThreads threads_{WorkKind::kWaiting};
};

void ParallelWalk::Run() {
  startId_ = IdOf(start_);
  descendStart_ = !startId_ || !pseudo_.Contains(start_, startId_->device);
  const std::size_t free = FreeDescriptors();
  const std::size_t budget = free - std::min(free / 16, kReserve);
  if (budget < 1 + kPerWorker) {
    std::vector<std::string> list;
    StartWalk(start_, list, &contents_, onFolder_);
    return;
  }
  // At most as many workers as would leave as many descriptors again for the folders held open.
  mostWorkers_ = std::clamp<std::size_t>((budget - 1) / (2 * kPerWorker), 1, kMostWorkers);
  mayHold_ = budget - 1 - kPerWorker * mostWorkers_;
  for (std::size_t i = 0; i < mostWorkers_; ++i) workers_.emplace_back().index = i;
  Node& root = workers_.front().nodes.emplace_back();
  root.id = startId_;
  if (startId_) Claim(*startId_, &root);
  workers_.front().tasks.push_back({});  // the start folder
  queued_ = 1;
  lookedAt_ = std::chrono::steady_clock::now();
  if (StartWorkers(std::min(mostWorkers_, ProcessorCount())) == 0) {
    std::vector<std::string> list;
    StartWalk(start_, list, &contents_, onFolder_);
    return;
  }

  // Each folder (by its identity) has one node: the calling thread enters a folder once by
  // marking its node.
  root.entered = true;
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
        &node, [&node] { return node.ready.load(); }, path);
    node.files.folder = path;
    contents_.push_back(std::move(node.files));
    frames.push_back({&node, 0, std::move(path), links});
  };
  enter(root, start_, 0);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    // Read by now, so its sub-folders stay as they are.
    if (frame.next == frame.node->subCount) {
      frames.pop_back();
      continue;
    }
    SubFolder& sub = frame.node->subs[frame.next++];
    WaitFor(
        &sub, [&sub] { return sub.opened.load(); }, frame.path);
    if (sub.node == nullptr) continue;  // on a pseudo file system
    const std::string_view parent = FolderPart(frame.path);
    const std::string_view name(sub.name);
    std::string path;
    path.reserve(parent.size() + name.size() + 1);
    path.append(parent).append(name).push_back(PathSeparator());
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
    if (std::exchange(sub.node->entered, true)) continue;
    enter(*sub.node, std::move(path), links);
  }
}

std::size_t ParallelWalk::StartWorkers(std::size_t count) {
  const std::size_t first = started_.load();
  count = std::min(count, mostWorkers_ - first);
  // WorkerThreads counts its threads from 0 on, as workers_ does.
  const std::size_t started =
      threads_.Start(count, [this](std::size_t index) { Work(workers_[index]); });
  started_ = first + started;
  return started;
}

void ParallelWalk::MaybeGrow() {
  const std::size_t started = started_.load();
  if (started >= mostWorkers_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lookedAt_ < kLookEvery) return;
  lookedAt_ = now;
  const std::size_t done = done_.load(), slow = slow_.load();
  const std::size_t doneSince = done - doneAt_, slowSince = slow - slowAt_;
  doneAt_ = done;
  slowAt_ = slow;
  // Work waits for a worker, and most folders took the workers long: they wait on the file
  // system, and more of them would wait side by side.
  if (queued_.load() > 0 && doneSince > 0 && 2 * slowSince > doneSince) StartWorkers(started);
}

template <typename DoneFn>
void ParallelWalk::WaitFor(const void* item, DoneFn&& done, const std::string& folder) {
  if (done()) return;
  MaybeGrow();
  std::unique_lock lock(waitMutex_);
  auto announceAt = std::chrono::steady_clock::now() + kAnnounceEvery;
  awaited_ = item;
  while (!done()) {
    if (failure_) {
      awaited_ = nullptr;
      std::rethrow_exception(failure_);
    }
    progress_.wait_for(lock, alone_ ? kAloneWait : kLookEvery);
    if (done()) break;
    lock.unlock();
    MaybeGrow();
    if (std::chrono::steady_clock::now() >= announceAt) {
      Announce(folder);
      announceAt = std::chrono::steady_clock::now() + kAnnounceEvery;
    }
    lock.lock();
  }
  awaited_ = nullptr;
}

void ParallelWalk::Done(const void* item) {
  if (alone_ || awaited_.load() != item) return;
  { const std::lock_guard lock(waitMutex_); }
  progress_.notify_one();
}

bool ParallelWalk::Take(Worker& self, Task& task) {
  {
    const std::lock_guard lock(self.mutex);
    if (!self.tasks.empty()) {
      task = std::move(self.tasks.back());
      self.tasks.pop_back();
      --queued_;
      return true;
    }
  }
  // The oldest task of another: the largest piece of work, and the nearest to the walk order.
  const std::size_t count = started_.load();
  for (std::size_t k = 1; k < count; ++k) {
    Worker& other = workers_[(self.index + k) % count];
    const std::lock_guard lock(other.mutex);
    if (other.tasks.empty()) continue;
    task = std::move(other.tasks.front());
    other.tasks.pop_front();
    --queued_;
    return true;
  }
  return false;
}

void ParallelWalk::Push(Worker& self, std::vector<Task>& tasks) {
  if (tasks.empty()) return;
  {
    // Counted with the stack locked, as taken: the count never says more than the stacks hold.
    const std::lock_guard lock(self.mutex);
    // The first sub-folder last, so that it is taken first.
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
      self.tasks.push_back(std::move(*task));
    }
    queued_ += tasks.size();
  }
  // This worker takes the first task itself: the others are for sleeping workers.
  if (const std::size_t sleeping = sleepers_.load(); sleeping > 0 && tasks.size() > 1) {
    { const std::lock_guard lock(sleepMutex_); }
    for (std::size_t i = std::min(sleeping, tasks.size() - 1); i > 0; --i) wake_.notify_one();
  }
  tasks.clear();
}

void ParallelWalk::Work(Worker& self) {
  try {
    Task task;
    while (!stop_) {
      if (Take(self, task)) {
        const auto start = std::chrono::steady_clock::now();
        Open(self, task);
        task = Task();
        if (std::chrono::steady_clock::now() - start > kSlowFolder) ++slow_;
        ++done_;
        continue;
      }
      std::unique_lock lock(sleepMutex_);
      ++sleepers_;
      wake_.wait(lock, [this] { return stop_ || queued_.load() > 0; });
      --sleepers_;
    }
  } catch (...) {
    {
      const std::lock_guard lock(waitMutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    progress_.notify_all();
  }
}

int ParallelWalk::Reopen(Node& node, Descriptor& fd, std::shared_ptr<const Held>& above) {
  // The names from the nearest folder held open (or the start folder) down to `node`.
  std::vector<const char*> names;
  Node* at = &node;
  for (; !(above = at->fd.lock()) && at->parent != nullptr; at = at->parent) {
    names.push_back(at->name);
  }
  int error = 0;
  if (!above) error = OpenFolderToRead(AT_FDCWD, FolderPart(start_), fd);
  for (auto name = names.rbegin(); error == 0 && name != names.rend(); ++name) {
    Descriptor next;
    error = OpenFolderToRead(above ? above->fd.get() : fd.get(), *name, next);
    above.reset();
    fd = std::move(next);
  }
  return error;
}

bool ParallelWalk::IsPseudo(Worker& self, const FolderId& id, int fd, int parent, const char* name,
                            int openError) {
  if (self.known && self.device == id.device) return self.pseudo;
  const bool pseudo = pseudo_.Contains(id.device, [&](struct statfs& fs) {
    if (openError == 0) return ::fstatfs(fd, &fs);
    const Descriptor at(::openat(parent, name, O_PATH | O_CLOEXEC));
    return at.get() >= 0 ? ::fstatfs(at.get(), &fs) : -1;
  });
  self.known = true;
  self.device = id.device;
  self.pseudo = pseudo;
  return pseudo;
}

void ParallelWalk::Open(Worker& self, Task& task) {
  Descriptor fd;
  if (task.sub == nullptr) {
    const int error = OpenFolderToRead(AT_FDCWD, FolderPart(start_), fd);
    Read(self, workers_.front().nodes.front(), std::move(fd), error, descendStart_);
    return;
  }
  Descriptor parentFd;
  std::shared_ptr<const Held> above = std::move(task.parentFd);
  int error = above ? 0 : Reopen(*task.parent, parentFd, above);
  const int parent = above ? above->fd.get() : parentFd.get();
  const char* name = task.sub->name;  // fixed since its folder was read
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
  const bool pseudo = id && IsPseudo(self, *id, fd.get(), parent, name, error);
  above.reset();
  parentFd = Descriptor();
  Node* claimed = nullptr;
  if (!pseudo) {
    Node* known = nullptr;
    // Made whole before another worker can find it.
    Node& node = self.nodes.emplace_back();
    node.id = id;
    node.parent = task.parent;
    node.name = task.sub->name;
    if (id) known = Claim(*id, &node);
    if (known != nullptr) {
      self.nodes.pop_back();  // the folder has a node
    } else {
      known = claimed = &node;
    }
    task.sub->node = known;
  }
  task.sub->opened = true;
  Done(task.sub);
  if (claimed != nullptr) Read(self, *claimed, std::move(fd), error, true);
}

void ParallelWalk::Read(Worker& self, Node& node, Descriptor fd, int openError, bool descend) {
  std::vector<bool>& links = self.links;
  links.clear();
  ReadOpenFolder(
      fd.get(), openError, &node.files,
      [&](std::string_view name, bool link) {
        if (!descend) return;
        node.subNames.append(name).push_back('\0');
        links.push_back(link);
      },
      &stop_);
  std::shared_ptr<const Held> open;
  if (!links.empty()) {
    // Held open for the sub-folders while the budget lasts.
    if (held_.fetch_add(1) < mayHold_) {
      open = std::make_shared<const Held>(std::move(fd), held_);
      node.fd = open;
    } else {
      --held_;
    }
  }
  fd = Descriptor();
  std::vector<Task>& tasks = self.tasksFound;
  tasks.clear();
  if (!links.empty()) {
    node.subs = std::make_unique<SubFolder[]>(links.size());
    node.subCount = links.size();
    tasks.reserve(links.size());
    const char* name = node.subNames.c_str();
    for (std::size_t i = 0; i < links.size(); ++i) {
      node.subs[i].name = name;
      node.subs[i].link = links[i];
      name += std::char_traits<char>::length(name) + 1;
      tasks.push_back({&node.subs[i], &node, open});
    }
  }
  open.reset();
  node.ready = true;
  Done(&node);
  if (!stop_) Push(self, tasks);
}

ParallelWalk::Node* ParallelWalk::Claim(const FolderId& id, Node* node) {
  const std::size_t hash = FolderIdHash()(id);
  Shard& shard = shards_[hash % kShards];
  const std::lock_guard lock(shard.mutex);
  const auto [slot, added] = shard.Find(id, hash / kShards);
  if (added) *slot = node;
  return added ? nullptr : *slot;
}

void ParallelWalk::Stop() {
  stop_ = true;
  { const std::lock_guard lock(sleepMutex_); }
  wake_.notify_all();
  threads_.Join();  // Work lets nothing pass
  // The tasks left hold descriptors whose release counts in held_.
  for (Worker& worker : workers_) {
    worker.tasks.clear();
    worker.tasksFound.clear();
  }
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
}

}  // namespace quillarno
