#include "util/write_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "util/errors.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

constexpr std::string_view kOwnPrefix = ".quillarno-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kOutputLockPrefix = "out-";

// Where locks cannot be trusted, what ended runs left is removed only once it is this old: a run
// on another host may hold a lock that this host cannot see.
constexpr std::int64_t kLeftoverSeconds = 5 * 60;

// The length of the random name that tells the files of one run, and of an output lock's hash.
constexpr std::size_t kRunNameLength = 12;
constexpr std::size_t kOutputHashLength = 16;

std::atomic<std::chrono::milliseconds::rep> g_outputLockWait{kOutputLockWait.count()};

std::string FolderOf(std::string_view folderPart) {
  return folderPart.empty() ? std::string(".") : std::string(folderPart);
}

// A name of the program's own files in a folder: ".quillarno-RUN.lock", the lock of the run RUN;
// ".quillarno-RUN-N.tmp", one of its files (earlier versions named a temporary
// ".quillarno-PID-XXXXXXXX.tmp", which reads as a file of the run PID); ".quillarno-out-HASH.lock",
// the lock of an output.
struct OwnName {
  enum Kind { kRunLock, kRunFile, kOutputLock } kind;
  std::string_view run;
};

bool IsRunNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool AllRunNameChars(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsRunNameChar);
}

std::optional<OwnName> ParseOwnName(std::string_view name) {
  if (!name.starts_with(kOwnPrefix)) return std::nullopt;
  name.remove_prefix(kOwnPrefix.size());
  bool lock = false;
  if (name.ends_with(kLockSuffix)) {
    lock = true;
    name.remove_suffix(kLockSuffix.size());
  } else if (name.ends_with(kTemporarySuffix)) {
    name.remove_suffix(kTemporarySuffix.size());
  } else {
    return std::nullopt;
  }
  if (lock && name.starts_with(kOutputLockPrefix)) {
    const std::string_view hash = name.substr(kOutputLockPrefix.size());
    if (hash.size() != kOutputHashLength || !AllRunNameChars(hash)) return std::nullopt;
    return OwnName{OwnName::kOutputLock, {}};
  }
  const std::size_t dash = name.find('-');
  OwnName own{lock ? OwnName::kRunLock : OwnName::kRunFile, name.substr(0, dash)};
  if (own.run.size() > kRunNameLength || !AllRunNameChars(own.run)) return std::nullopt;
  if (lock != (dash == npos)) return std::nullopt;
  if (!lock && !AllRunNameChars(name.substr(dash + 1))) return std::nullopt;
  return own;
}

std::string RunLockName(std::string_view run) {
  return std::string(kOwnPrefix) + std::string(run) + std::string(kLockSuffix);
}

constexpr int kLockOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Opens a lock file for a lock test, never waiting on what stands there: for writing where the
// rights allow it, as NFS grants an exclusive lock only to a descriptor open for writing.
Descriptor OpenLockFile(int dirFd, const char* name, int create = 0) {
  Descriptor fd(::openat(dirFd, name, O_RDWR | kLockOpen | create, 0644));
  if (fd.get() < 0 && errno == EACCES && create == 0) {
    fd = Descriptor(::openat(dirFd, name, O_RDONLY | kLockOpen));
  }
  return fd;
}

// Removes the files that ended runs left in `folder`: at once those of a run whose lock file no
// lock holds, where `locksTrusted`; otherwise, and where a run has no lock file (it is just making
// it, or it came from an earlier version), once the run's newest file is kLeftoverSeconds older
// than `now` (a time of the folder's own file system, so that another host's clock does not
// count). Output locks that no run holds go too.
void RemoveLeftovers(const std::string& folder, std::string_view ownRun, std::int64_t now,
                     bool locksTrusted) {
  const FolderPtr dir = OpenFolder(folder);
  if (!dir) return;
  const int dirFd = ::dirfd(dir.get());
  struct Run {
    bool hasLock = false;
    std::int64_t newest = 0;  // the lock's time when there is one
    std::vector<std::string> files;
  };
  std::map<std::string, Run, std::less<>> runs;
  std::vector<std::pair<std::string, std::int64_t>> outputLocks;
  while (const dirent* entry = ::readdir(dir.get())) {
    const auto own = ParseOwnName(entry->d_name);
    if (!own || (own->kind != OwnName::kOutputLock && own->run == ownRun)) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    const std::int64_t time = st.st_mtim.tv_sec;
    if (own->kind == OwnName::kOutputLock) {
      outputLocks.emplace_back(entry->d_name, time);
      continue;
    }
    Run& run = runs[std::string(own->run)];
    if (own->kind == OwnName::kRunLock) {
      run.hasLock = true;
      run.newest = time;
    } else {
      if (!run.hasLock) run.newest = std::max(run.newest, time);
      run.files.emplace_back(entry->d_name);
    }
  }
  for (const auto& [name, run] : runs) {
    const std::string lockName = RunLockName(name);
    bool dead = false;
    if (run.hasLock) {
      const Descriptor lock = OpenLockFile(dirFd, lockName.c_str());
      // A shared lock needs no right to write the file; it is refused while the run holds its
      // own. Where the file system has no locks, the age alone decides.
      if (lock.get() >= 0) {
        if (::flock(lock.get(), LOCK_SH | LOCK_NB) == 0) {
          dead = locksTrusted;
        } else if (errno == EWOULDBLOCK) {
          continue;
        }
      }
    }
    if (!dead && now - run.newest < kLeftoverSeconds) continue;
    for (const std::string& file : run.files) ::unlinkat(dirFd, file.c_str(), 0);
    if (run.hasLock) ::unlinkat(dirFd, lockName.c_str(), 0);
  }
  for (const auto& [name, time] : outputLocks) {
    if (!locksTrusted && now - time < kLeftoverSeconds) continue;
    // Removed while locked: a run that opened it meanwhile finds, once it has the lock, that
    // the name no longer leads to its file, and makes a new one.
    const Descriptor lock = OpenLockFile(dirFd, name.c_str());
    if (lock.get() >= 0 && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
  }
}

// True when `superOptions` (the comma-separated options of a mount) keep flock to the host.
bool KeepsFlockLocal(std::string_view superOptions) {
  for (std::string_view rest = superOptions; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    const std::string_view option = rest.substr(0, comma);
    if (option == "nolock" || option == "local_lock=flock" || option == "local_lock=all") {
      return true;
    }
    rest = comma == npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

// The options of the mount whose device is `device`, from /proc/self/mountinfo: the field after
// the file system's type and source, which follow the " - " that ends the optional fields.
std::optional<std::string> SuperOptionsOf(dev_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string wanted =
      " " + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + " ";
  for (std::string line; std::getline(mounts, line);) {
    const std::size_t at = line.find(' ');
    if (at == npos || line.compare(line.find(' ', at + 1), wanted.size(), wanted) != 0) continue;
    const std::size_t dash = line.find(" - ");
    if (dash == npos) return std::nullopt;
    const std::size_t type = line.find(' ', dash + 3);
    const std::size_t source = type == npos ? npos : line.find(' ', type + 1);
    if (source == npos) return std::nullopt;
    return line.substr(source + 1);
  }
  return std::nullopt;
}

// An FNV-1a hash of the text, as 16 lower-case hex digits.
std::string HashName(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name(kOutputHashLength, '0');
  for (std::size_t i = kOutputHashLength; i-- > 0; hash >>= 4) name[i] = kDigits[hash & 0xF];
  return name;
}

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

}  // namespace

bool LocksSharedAcrossHosts(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x65735546u:  // FUSE
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
    case 0x517Bu:      // SMB
    case 0x01021997u:  // 9p
    case 0x5346414Fu:  // AFS
    case 0x6B414653u:  // kAFS
    case 0x73757245u:  // Coda
    case 0x564Cu:      // NCP
      return false;
    case NFS_SUPER_MAGIC: {
      struct stat st {};
      if (::fstat(fd, &st) != 0) return false;
      const auto options = SuperOptionsOf(st.st_dev);
      return options && !KeepsFlockLocal(*options);
    }
    default:
      return true;
  }
}

RunLocks::RunLocks() {
  std::random_device random;
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < kRunNameLength; ++i) run_ += kChars[random() % (sizeof kChars - 1)];
}

RunLocks::~RunLocks() {
  for (const Held& held : held_) ::unlink(held.name.c_str());
}

int RunLocks::Hold(std::string_view folder) {
  for (const Held& held : held_) {
    if (held.folder == folder) return 0;
  }
  // Made as a file of the run, locked, and only then given the lock's name, so that no other run
  // ever finds the lock file unlocked while this run lives.
  const std::string made =
      std::string(folder) + std::string(kOwnPrefix) + run_ + "-0" + std::string(kTemporarySuffix);
  Descriptor fd(::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) return errno;
  const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
  std::string name = std::string(folder) + RunLockName(run_);
  if (::rename(made.c_str(), name.c_str()) != 0) {
    const int error = errno;
    ::unlink(made.c_str());
    return error;
  }
  struct stat st {};
  const bool dated = ::fstat(fd.get(), &st) == 0;
  const bool trusted = locked && LocksSharedAcrossHosts(fd.get());
  held_.push_back({std::string(folder), std::move(name), std::move(fd)});
  if (dated) RemoveLeftovers(FolderOf(folder), run_, st.st_mtim.tv_sec, trusted);
  return 0;
}

std::string RunLocks::TemporaryName(std::string_view folder) {
  return std::string(folder) + std::string(kOwnPrefix) + run_ + "-" + std::to_string(++count_) +
         std::string(kTemporarySuffix);
}

OutputKey OutputKeyOf(std::string_view path) {
  std::string base = FileBaseName(path);
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
  return {std::string(FolderPart(path)), base + std::string(ExtensionPart(path))};
}

OutputLocks::~OutputLocks() {
  for (const auto& [key, held] : held_) {
    // Removed while still locked (see RemoveLeftovers); in a folder of other users' files the
    // name may stay, for the next run to lock.
    if (!held.lockFile.empty()) ::unlink(held.lockFile.c_str());
  }
}

void OutputLocks::Hold(const OutputKey& key, const std::string& path, const std::string& fileName) {
  if (Holds(key)) return;
  const std::string lockFile = key.folder + std::string(kOwnPrefix) +
                               std::string(kOutputLockPrefix) + HashName(key.stem) +
                               std::string(kLockSuffix);
  const auto deadline = std::chrono::steady_clock::now() + OutputLockWait();
  std::chrono::milliseconds pause{1};
  // Where no lock can be had, the output counts as held: the write goes on as it can.
  const auto unguarded = [&] { held_.emplace(key, Held{std::string(), Descriptor()}); };
  for (;;) {
    // An existing lock file is opened as it is (in a folder of other users, a file of another
    // user may be opened but not made anew); a missing one is made.
    bool ownFile = true;
    Descriptor fd = OpenLockFile(AT_FDCWD, lockFile.c_str());
    if (fd.get() < 0 && errno == ENOENT) {
      fd = OpenLockFile(AT_FDCWD, lockFile.c_str(), O_CREAT | O_EXCL);
      if (fd.get() < 0 && errno == EEXIST) continue;
    }
    if (fd.get() < 0) {
      if (errno != EACCES && errno != EPERM && errno != EROFS) return unguarded();
      // No file can be made in the folder: the output file itself is locked, which is then
      // rewritten where it stands.
      ownFile = false;
      fd = OpenLockFile(AT_FDCWD, path.c_str());
      if (fd.get() < 0) return unguarded();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return unguarded();
    // Another spelling of a folder already held leads to the same lock file.
    if (std::find(locked_.begin(), locked_.end(), IdentityOf(st)) != locked_.end()) {
      return unguarded();
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      // The run that held the lock may have removed its file before it was locked here.
      struct stat now {};
      if (ownFile && (::stat(lockFile.c_str(), &now) != 0 || IdentityOf(now) != IdentityOf(st))) {
        continue;
      }
      locked_.push_back(IdentityOf(st));
      held_.emplace(key, Held{ownFile ? lockFile : std::string(), std::move(fd)});
      return;
    }
    if (errno != EWOULDBLOCK) return unguarded();  // a file system without locks
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= decltype(left)::zero()) {
      throw IoError(MessageKind::kCannotWriteFile, fileName,
                    Message(MessageKind::kOutputBeingWritten,
                            {std::chrono::ceil<std::chrono::seconds>(OutputLockWait()).count()}));
    }
    fd = Descriptor();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, left));
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
}

std::chrono::milliseconds OutputLockWait() {
  return std::chrono::milliseconds{g_outputLockWait.load()};
}

void SetOutputLockWait(std::chrono::milliseconds wait) { g_outputLockWait = wait.count(); }

}  // namespace quillarno
