#include "util/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "util/errors.h"
#include "util/filedir.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

// Links followed from an output name before it counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;

constexpr std::string_view kTemporaryPrefix = ".quillarno-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kLockSuffix = ".lock";

// What runs that ended without removing their files left is removed only once it is this old,
// even when no lock holds it: a run on another host may hold a lock that this host cannot see,
// and a run that has just made its lock file may not have locked it yet.
constexpr std::int64_t kLeftoverSeconds = 5 * 60;

// The length of the random name that tells the files of one run.
constexpr std::size_t kRunNameLength = 12;

WriteStepHook& StepHook() {
  static WriteStepHook hook;
  return hook;
}

void Step(WriteStep step, const std::string& fileName) {
  if (const WriteStepHook& hook = StepHook()) hook(step, fileName);
}

// Writes every byte to `fd`, at `offset` or, when it is negative, where the file stands; returns
// 0 or the error code.
int WriteAll(int fd, std::string_view text, off_t offset = -1) {
  while (!text.empty()) {
    const ssize_t n = offset < 0 ? ::write(fd, text.data(), text.size())
                                 : ::pwrite(fd, text.data(), text.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
    if (offset >= 0) offset += n;
  }
  return 0;
}

// Fills `buffer` from `offset` on; returns 0 or the error code (EIO when the file is shorter).
int ReadAll(int fd, std::string& buffer, off_t offset) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t n = ::pread(fd, buffer.data() + filled, buffer.size() - filled,
                              offset + static_cast<off_t>(filled));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    filled += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string FolderOf(std::string_view path) {
  const std::string_view folder = FolderPart(path);
  return folder.empty() ? std::string(".") : std::string(folder);
}

// A name of the program's own files in a folder: ".quillarno-RUN.lock", the lock of the run RUN,
// or ".quillarno-RUN-N.tmp", one of its temporary files (earlier versions named a temporary
// ".quillarno-PID-XXXXXXXX.tmp", which reads as a temporary of the run PID).
struct OwnName {
  std::string_view run;
  bool lock = false;
};

bool IsRunNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool AllRunNameChars(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsRunNameChar);
}

std::optional<OwnName> ParseOwnName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
  name.remove_prefix(kTemporaryPrefix.size());
  OwnName own;
  if (name.ends_with(kLockSuffix)) {
    own.lock = true;
    name.remove_suffix(kLockSuffix.size());
  } else if (name.ends_with(kTemporarySuffix)) {
    name.remove_suffix(kTemporarySuffix.size());
  } else {
    return std::nullopt;
  }
  const std::size_t dash = name.find('-');
  own.run = name.substr(0, dash);
  if (own.run.size() > kRunNameLength || !AllRunNameChars(own.run)) return std::nullopt;
  if (own.lock != (dash == npos)) return std::nullopt;
  if (!own.lock && !AllRunNameChars(name.substr(dash + 1))) return std::nullopt;
  return own;
}

// Removes the files that ended runs left in `folder`: those of a run whose lock file no lock
// holds, or that has none, once the newest of them is kLeftoverSeconds older than `now` (a time
// of the folder's own file system, so that another host's clock does not count).
void RemoveLeftovers(const std::string& folder, std::string_view ownRun, std::int64_t now) {
  const FolderPtr dir = OpenFolder(folder);
  if (!dir) return;
  const int dirFd = ::dirfd(dir.get());
  struct Run {
    bool hasLock = false;
    std::int64_t newest = 0;  // the lock's time when there is one
    std::vector<std::string> temporaries;
  };
  std::map<std::string, Run, std::less<>> runs;
  while (const dirent* entry = ::readdir(dir.get())) {
    const auto own = ParseOwnName(entry->d_name);
    if (!own || own->run == ownRun) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    Run& run = runs[std::string(own->run)];
    const std::int64_t time = st.st_mtim.tv_sec;
    if (own->lock) {
      run.hasLock = true;
      run.newest = time;
    } else {
      if (!run.hasLock) run.newest = std::max(run.newest, time);
      run.temporaries.emplace_back(entry->d_name);
    }
  }
  for (const auto& [name, run] : runs) {
    if (now - run.newest < kLeftoverSeconds) continue;
    Descriptor lock;
    const std::string lockName = std::string(kTemporaryPrefix) + name + std::string(kLockSuffix);
    if (run.hasLock) {
      lock = Descriptor(::openat(dirFd, lockName.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
      // A shared lock needs no right to write the file; it is refused while the run holds its
      // own. Where the file system has no locks, the age alone has decided.
      if (lock.get() >= 0 && ::flock(lock.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        continue;
      }
    }
    for (const std::string& temporary : run.temporaries) {
      ::unlinkat(dirFd, temporary.c_str(), 0);
    }
    if (run.hasLock) ::unlinkat(dirFd, lockName.c_str(), 0);
  }
}

// The locks of one write, one in each folder where it makes files of its own: while a lock file
// of the run is locked, no other run removes the run's files, whatever process or host it runs
// on. The lock files go when the write ends.
class RunLocks {
 public:
  RunLocks() {
    std::random_device random;
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t i = 0; i < kRunNameLength; ++i) run_ += kChars[random() % (sizeof kChars - 1)];
  }
  ~RunLocks() {
    for (const Held& held : held_) ::unlink(held.name.c_str());
  }
  RunLocks(const RunLocks&) = delete;
  RunLocks& operator=(const RunLocks&) = delete;

  // Makes sure that the run holds its lock in `folder` (a folder part: "" or ending in the
  // separator); the first time, what ended runs left there is removed. Returns 0 or the error
  // code of the lock file that cannot be made.
  int Hold(std::string_view folder) {
    for (const Held& held : held_) {
      if (held.folder == folder) return 0;
    }
    std::string name =
        std::string(folder) + std::string(kTemporaryPrefix) + run_ + std::string(kLockSuffix);
    Descriptor fd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) return errno;
    // Where the file system has no locks, the age of the files protects them.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    struct stat st {};
    const bool dated = ::fstat(fd.get(), &st) == 0;
    held_.push_back({std::string(folder), std::move(name), std::move(fd)});
    if (dated) RemoveLeftovers(FolderOf(folder), run_, st.st_mtim.tv_sec);
    return 0;
  }

  // A name for a new file of the run in `folder`, which the run holds.
  std::string TemporaryName(std::string_view folder) {
    return std::string(folder) + std::string(kTemporaryPrefix) + run_ + "-" +
           std::to_string(++count_) + std::string(kTemporarySuffix);
  }

 private:
  struct Held {
    std::string folder, name;
    Descriptor fd;
  };
  std::string run_;
  std::uint64_t count_ = 0;
  std::vector<Held> held_;
};

// Creates a new temporary file of the run in `folder`; returns its descriptor, or -1 with errno
// set.
int CreateTemporary(RunLocks& locks, std::string_view folder, std::string& name) {
  if (const int error = locks.Hold(folder)) {
    errno = error;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = locks.TemporaryName(folder);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the file `path` a second name, a temporary of the run beside it; returns 0 or the error
// code.
int LinkTemporary(RunLocks& locks, const std::string& path, std::string& name) {
  const std::string_view folder = FolderPart(path);
  if (const int error = locks.Hold(folder)) return error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = locks.TemporaryName(folder);
    if (::link(path.c_str(), name.c_str()) == 0) return 0;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  return error;
}

// True when the file is marked immutable or append-only, which no rename may replace.
bool IsImmutable(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  int flags = 0;
  return fd.get() >= 0 && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool OnProcFileSystem(const std::string& folder) {
  struct statfs fs {};
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The backup of a file cannot be made: the system's reason `error`, or `reason`.
IoError BackupNotMade(const std::string& fileName, const std::string& backup, int error,
                      std::optional<Message> reason = std::nullopt) {
  return IoError(Message(MessageKind::kCannotBackUpFile,
                         {MessageValue::File(fileName), MessageValue::File(backup)}),
                 fileName, error, std::move(reason));
}

// How a name of a write is written.
enum class Way : std::uint8_t {
  kReplace,  // a temporary file takes the name
  kInPlace,  // the file is rewritten where it stands: its folder takes no new file
  kThrough,  // a device, FIFO or descriptor: written through as it is
};

// What one name of a write stands for, and how far its write has come.
struct Target {
  const TextFile* file = nullptr;
  std::string path;  // the file replaced: the name, or the file its links lead to
  Way way = Way::kReplace;
  bool append = false;        // through a descriptor's link: after what it holds
  bool exists = false;        // a regular file stands at `path`
  mode_t mode = 0;            // its permission bits
  std::string backup;         // the backup to be made of it: empty for none
  bool olderBackup = false;   // a file stands at `backup`
  bool backupIsFile = false;  // ... and it is the file itself, under a second name
  Descriptor through;         // kThrough: opened before anything is written

  std::string temporary;    // the new text, until it takes the name
  std::string keep;         // a second name of the old file, to put it back
  std::string olderKept;    // a second name of the older backup, to put it back
  bool olderMoved = false;  // ... which was renamed there: `backup` is free
  std::string oldText;      // kInPlace: the old content, to put it back

  bool backupMade = false;  // `backup` names the old file
  bool moved = false;       // ... by a rename: `path` named nothing until it was replaced
  bool replaced = false;    // `path` holds the new text
  bool lost = false;        // replaced with no way back
  bool stranded = false;    // could not be put back: what is kept for it stays
};

// Follows the links from the file name to what the write must replace or write through, and
// refuses a backup that cannot be made before anything is written.
Target Resolve(const TextFile& file, Backup backup) {
  const std::string& fileName = file.name;
  if (FileNamePart(fileName).empty()) {
    throw IoError(MessageKind::kCannotCreateFile, fileName, fileName.empty() ? ENOENT : EISDIR);
  }
  if (fileName.find('\0') != npos) throw IoError(MessageKind::kCannotCreateFile, fileName, EINVAL);
  Target target;
  target.file = &file;
  std::string path = fileName;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) throw IoError(MessageKind::kCannotCreateFile, fileName, errno);
      target.path = std::move(path);  // a new file; its folder may be missing
      return target;
    }
    if (S_ISLNK(st.st_mode)) {
      if (links == kMaxLinks) throw IoError(MessageKind::kCannotCreateFile, fileName, ELOOP);
      // /dev/stdout and the like: the link names an open file of a process, whatever it is.
      if (OnProcFileSystem(FolderOf(path))) {
        target.path = fileName;
        target.way = Way::kThrough;
        target.append = true;
        return target;
      }
      std::string next;
      if (const int error = ReadLink(path, next)) {
        throw IoError(MessageKind::kCannotCreateFile, fileName, error);
      }
      path = next.starts_with('/') ? std::move(next) : std::string(FolderPart(path)) + next;
      continue;
    }
    if (S_ISDIR(st.st_mode)) throw IoError(MessageKind::kCannotCreateFile, fileName, EISDIR);
    target.path = std::move(path);
    if (!S_ISREG(st.st_mode)) {
      target.way = Way::kThrough;
      return target;
    }
    target.exists = true;
    target.mode = st.st_mode & 07777;
    std::string backupName = BackupName(target.path);
    // A file that is its own backup name is simply replaced.
    if (backup == Backup::Keep && backupName != target.path) {
      struct stat older {};
      if (::lstat(backupName.c_str(), &older) == 0) {
        if (S_ISDIR(older.st_mode)) {
          throw BackupNotMade(fileName, backupName, EISDIR);
        }
        target.olderBackup = true;
        target.backupIsFile = older.st_dev == st.st_dev && older.st_ino == st.st_ino;
      } else if (errno != ENOENT) {
        throw BackupNotMade(fileName, backupName, errno);
      }
      target.backup = std::move(backupName);
    }
    return target;
  }
}

// Opens a device, FIFO or descriptor for writing. A FIFO is opened without waiting: with no
// program reading it, the write fails at once instead of waiting for one.
void OpenThrough(Target& target) {
  const std::string& fileName = target.file->name;
  const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (target.append ? O_APPEND : 0);
  target.through = Descriptor(::open(fileName.c_str(), flags));
  if (target.through.get() < 0) {
    const int error = errno;
    struct stat st {};
    if (error == ENXIO && ::stat(fileName.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
      throw IoError(MessageKind::kCannotWriteFile, fileName, Message(MessageKind::kNoReaderOfFifo));
    }
    throw IoError(MessageKind::kCannotOpenFile, fileName, error);
  }
  // Once open, it is written as it reads: a slow reader is waited for.
  const int status = ::fcntl(target.through.get(), F_GETFL);
  if (status >= 0) ::fcntl(target.through.get(), F_SETFL, status & ~O_NONBLOCK);
}

// Gives the old file, and the older backup, second names of the run, so that both can be put
// back until the write is done. Where no hard link can be made, the renames that replace the
// file keep them instead. A file that no rename may replace is refused here.
void KeepOldFile(Target& target, RunLocks& locks) {
  const std::string& fileName = target.file->name;
  if (LinkTemporary(locks, target.path, target.keep) == EPERM && IsImmutable(target.path)) {
    throw IoError(MessageKind::kCannotReplaceFile, fileName, Message(MessageKind::kFileImmutable));
  }
  if (target.olderBackup && !target.backupIsFile) {
    if (const int error = LinkTemporary(locks, target.backup, target.olderKept)) {
      if (error == EPERM && IsImmutable(target.backup)) {
        throw BackupNotMade(fileName, target.backup, 0, Message(MessageKind::kFileImmutable));
      }
    }
  }
  if (!target.keep.empty()) Step(WriteStep::OldFileLinked, fileName);
}

// Puts the text into a new temporary file beside the target; `flush` flushes it at once. Where
// the folder allows no new file the target is marked to be rewritten in place, which needs a
// file there and no backup.
void WriteTemporary(Target& target, RunLocks& locks, bool flush) {
  const std::string& fileName = target.file->name;
  // Without a backup the file itself is rewritten, which its access rights must allow; with one
  // it is moved aside first, which only the folder's rights decide.
  if (target.exists && target.backup.empty() && ::access(target.path.c_str(), W_OK) != 0) {
    const int error = errno;
    if (error == EPERM && IsImmutable(target.path))
      throw IoError(MessageKind::kCannotReplaceFile, fileName,
                    Message(MessageKind::kFileImmutable));
    throw IoError(MessageKind::kCannotCreateFile, fileName, error);
  }
  Descriptor fd(CreateTemporary(locks, FolderPart(target.path), target.temporary));
  if (fd.get() < 0) {
    const int error = errno;
    target.temporary.clear();
    if ((error == EACCES || error == EPERM) && target.exists) {
      if (!target.backup.empty()) {
        throw BackupNotMade(fileName, target.backup, 0,
                            Message(MessageKind::kFolderAllowsNoNewFile));
      }
      target.way = Way::kInPlace;
      return;
    }
    throw IoError(MessageKind::kCannotCreateFile, fileName, error);
  }
  if (target.exists) ::fchmod(fd.get(), target.mode);
  int error = WriteAll(fd.get(), target.file->text);
  if (error == 0 && flush) {
    Step(WriteStep::TemporaryWritten, fileName);
    if (::fdatasync(fd.get()) != 0) error = errno;
  }
  if (const int closeError = fd.Close(); error == 0) error = closeError;
  if (error != 0) throw IoError(MessageKind::kCannotWriteFile, fileName, error);
  if (!flush) Step(WriteStep::TemporaryWritten, fileName);
}

// A folder of a batch, and the first file of the batch that lies in it (which its errors name).
struct BatchFolder {
  std::string folder;
  const std::string* fileName;
};

// The folders of the targets that `picked` chooses, each once, in the order of the targets.
template <typename Pick>
std::vector<BatchFolder> FoldersOf(const std::vector<Target>& targets, Pick picked) {
  std::vector<BatchFolder> folders;
  for (const Target& t : targets) {
    if (!picked(t)) continue;
    std::string folder = FolderOf(t.path);
    const auto same = [&folder](const BatchFolder& f) { return f.folder == folder; };
    if (std::none_of(folders.begin(), folders.end(), same)) {
      folders.push_back({std::move(folder), &t.file->name});
    }
  }
  return folders;
}

// Flushes the temporaries of many files: once per file system, which is far cheaper than once
// per file.
void FlushTemporaries(const std::vector<Target>& targets) {
  std::vector<dev_t> flushed;
  for (const BatchFolder& f :
       FoldersOf(targets, [](const Target& t) { return !t.temporary.empty(); })) {
    Descriptor fd(::open(f.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
      throw IoError(MessageKind::kCannotWriteFile, *f.fileName, errno);
    }
    if (std::find(flushed.begin(), flushed.end(), st.st_dev) == flushed.end()) {
      if (::syncfs(fd.get()) != 0) throw IoError(MessageKind::kCannotWriteFile, *f.fileName, errno);
      flushed.push_back(st.st_dev);
    }
  }
}

// Writes the text through the device, FIFO or descriptor opened for it. A reader that goes away
// fails the write with EPIPE instead of ending the program with SIGPIPE.
void WriteThrough(Target& target) {
  const std::string& fileName = target.file->name;
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  int error = WriteAll(target.through.get(), target.file->text);
  if (error == EPIPE && !wasPending) {
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  struct stat st {};
  if (error == 0 && ::fstat(target.through.get(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::fdatasync(target.through.get()) != 0) {
    error = errno;
  }
  if (const int closeError = target.through.Close(); error == 0) error = closeError;
  if (error != 0) throw IoError(MessageKind::kCannotWriteFile, fileName, error);
}

// Rewrites a file in its place without ever leaving less than was there: the part of the text
// beyond the old end goes first, so that a full disk fails before an old byte is touched; the old
// bytes that the text covers are kept and written back when the rest fails. When `old` is given
// it receives the whole old content.
void WriteInPlace(const Target& target, std::string_view text, std::string* old) {
  const std::string& fileName = target.file->name;
  Descriptor fd(::open(target.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(MessageKind::kCannotOpenFile, fileName, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw IoError(MessageKind::kCannotReadFile, fileName, errno);
  if (!S_ISREG(st.st_mode)) throw IoError(MessageKind::kCannotWriteFile, fileName, ESPIPE);
  const auto oldSize = static_cast<std::size_t>(st.st_size);
  std::string covered(old != nullptr ? oldSize : std::min(oldSize, text.size()), '\0');
  if (const int error = ReadAll(fd.get(), covered, 0)) {
    throw IoError(MessageKind::kCannotReadFile, fileName, error);
  }
  if (old != nullptr) {
    *old = covered;
    covered.resize(std::min(oldSize, text.size()));
  }
  int error = 0;
  if (text.size() > oldSize) {
    error = WriteAll(fd.get(), text.substr(oldSize), static_cast<off_t>(oldSize));
    if (error != 0) {
      ::ftruncate(fd.get(), static_cast<off_t>(oldSize));
      throw IoError(MessageKind::kCannotWriteFile, fileName, error);
    }
  }
  error = WriteAll(fd.get(), text.substr(0, covered.size()), 0);
  if (error == 0 && text.size() < oldSize &&
      ::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0) {
    error = errno;
  }
  if (error == 0 && ::fdatasync(fd.get()) != 0) error = errno;
  if (error != 0) {
    WriteAll(fd.get(), covered, 0);
    ::ftruncate(fd.get(), static_cast<off_t>(oldSize));
    ::fdatasync(fd.get());
    throw IoError(MessageKind::kCannotWriteFile, fileName, error);
  }
  if (const int closeError = fd.Close())
    throw IoError(MessageKind::kCannotWriteFile, fileName, closeError);
}

// Makes the backup and puts the temporary in the file's place. The file's name exists at every
// instant: the backup is the second name of the old file, renamed over the older backup, until
// the temporary is renamed over the name. Without hard links the file is renamed to its backup
// just before, as the only way left.
void Replace(Target& target, RunLocks& locks) {
  const std::string& fileName = target.file->name;
  if (!target.backup.empty() && !target.backupIsFile) {
    if (target.olderBackup && target.olderKept.empty()) {
      // No second name of the older backup: it is moved aside, to come back on a failure.
      target.olderKept = locks.TemporaryName(FolderPart(target.backup));
      if (::rename(target.backup.c_str(), target.olderKept.c_str()) != 0) {
        const int error = errno;
        target.olderKept.clear();
        throw BackupNotMade(fileName, target.backup, error);
      }
      target.olderMoved = true;
    }
    const std::string& from = target.keep.empty() ? target.path : target.keep;
    if (::rename(from.c_str(), target.backup.c_str()) != 0) {
      throw BackupNotMade(fileName, target.backup, errno);
    }
    target.backupMade = true;
    target.moved = target.keep.empty();
    Step(WriteStep::BackupMade, fileName);
  }
  if (target.keep.empty() && !target.moved && target.exists) {
    // No second name of the old file and no backup: the exchange leaves the old file under the
    // temporary's name. A file system that cannot exchange two names gets a plain rename.
    if (::renameat2(AT_FDCWD, target.temporary.c_str(), AT_FDCWD, target.path.c_str(),
                    RENAME_EXCHANGE) == 0) {
      target.keep = std::exchange(target.temporary, {});
      target.replaced = true;
      return;
    }
    if (errno != EINVAL && errno != ENOSYS)
      throw IoError(MessageKind::kCannotReplaceFile, fileName, errno);
    target.lost = true;
  }
  if (::rename(target.temporary.c_str(), target.path.c_str()) != 0) {
    throw IoError(MessageKind::kCannotReplaceFile, fileName, errno);
  }
  target.temporary.clear();
  target.replaced = true;
}

// Puts the file, and its backup, back as they were before Replace or WriteInPlace; true when
// that worked. What is kept for it stays where it cannot be put back.
bool PutBack(Target& target) {
  if (target.way == Way::kInPlace) {
    if (!target.replaced) return true;
    try {
      WriteInPlace(target, target.oldText, nullptr);
      return true;
    } catch (const IoError&) {
      return false;
    }
  }
  if (!target.exists) return !target.replaced || ::unlink(target.path.c_str()) == 0;
  bool ok = true;
  const bool backupFree = target.backupMade && (target.replaced || target.moved);
  if (target.replaced || target.moved) {
    if (target.lost) return false;
    const std::string& from = target.backupMade ? target.backup : target.keep;
    if (::rename(from.c_str(), target.path.c_str()) != 0) return false;
  }
  if (target.olderKept.empty()) {
    // No older backup: the backup is a second name of the old file, or gone already.
    if (target.backupMade && !backupFree) ::unlink(target.backup.c_str());
  } else if (target.backupMade || target.olderMoved) {
    ok = ::rename(target.olderKept.c_str(), target.backup.c_str()) == 0;
    if (ok) target.olderKept.clear();
  }
  return ok;
}

// Flushes the folders of the replaced files, each once, so that the renames are on disk.
void FlushFolders(const std::vector<Target>& targets) {
  for (const BatchFolder& f :
       FoldersOf(targets, [](const Target& t) { return t.way == Way::kReplace; })) {
    Descriptor fd(::open(f.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot flush a folder (EINVAL); their renames are as safe as they get.
    if (fd.get() >= 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) {
      throw IoError(MessageKind::kWrittenFolderNotFlushed, *f.fileName, errno);
    }
  }
}

// Removes, when the write ends, the temporaries and second names that are left, except those
// that hold an old file that could not be put back.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(std::vector<Target>& targets) : targets_(targets) {}
  ~TemporaryGuard() {
    for (Target& t : targets_) {
      if (!t.stranded) RemoveTemporaries(t);
    }
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

  static void RemoveTemporaries(Target& t) {
    for (std::string* name : {&t.temporary, &t.keep, &t.olderKept}) {
      if (!name->empty()) ::unlink(name->c_str());
      name->clear();
    }
  }

 private:
  std::vector<Target>& targets_;
};

}  // namespace

std::string BackupName(std::string_view fileName, PathSyntax syntax) {
  return ChangeExtension(fileName, ".bak", syntax);
}

WriteReport WriteTextFile(const std::string& fileName, std::string_view text, Backup backup) {
  const TextFile file{fileName, text};
  return WriteTextFiles({&file, 1}, backup);
}

WriteReport WriteTextFiles(std::span<const TextFile> files, Backup backup) {
  const bool single = files.size() == 1;
  // A failure of several files says how the write ended; one file's says it all.
  const auto failure = [&](const IoError& e, Message note) {
    return single ? e : IoError(e, std::move(note));
  };
  const auto nothingChanged = [&] { return Message(MessageKind::kNothingChanged, {files.size()}); };
  std::vector<Target> targets;
  targets.reserve(files.size());
  // Declared first, so that the locks go last, once the run's files are gone.
  RunLocks locks;
  TemporaryGuard guard(targets);
  try {
    for (const TextFile& file : files) targets.push_back(Resolve(file, backup));
    for (Target& t : targets) {
      if (t.way == Way::kThrough) OpenThrough(t);
    }
    for (Target& t : targets) {
      if (t.way == Way::kReplace) WriteTemporary(t, locks, single);
    }
    if (!single) FlushTemporaries(targets);
    if (!targets.empty()) Step(WriteStep::TemporariesFlushed, targets.back().file->name);
    for (Target& t : targets) {
      if (t.way == Way::kReplace && t.exists) KeepOldFile(t, locks);
    }
  } catch (const IoError& e) {
    throw failure(e, nothingChanged());
  }

  // The files that can be put back go first, those rewritten in place next; what is written
  // through cannot be undone and goes last.
  std::vector<Target*> regular, through;
  for (Target& t : targets) (t.way == Way::kThrough ? through : regular).push_back(&t);
  std::stable_partition(regular.begin(), regular.end(),
                        [](const Target* t) { return t->way == Way::kReplace; });
  WriteReport report;
  try {
    for (Target* t : regular) {
      if (t->way == Way::kReplace) {
        Replace(*t, locks);
      } else {
        WriteInPlace(*t, t->file->text, &t->oldText);
        t->replaced = true;
        report.rewrittenInPlace.push_back(t->file->name);
      }
      Step(WriteStep::Replaced, t->file->name);
    }
  } catch (const IoError& e) {
    std::size_t notPutBack = 0;
    for (auto t = regular.rbegin(); t != regular.rend(); ++t) {
      if (!PutBack(**t)) {
        (*t)->stranded = true;
        ++notPutBack;
      }
    }
    try {
      FlushFolders(targets);
    } catch (const IoError&) {
      // What was put back is in place; the failure that made it so is the one to tell.
    }
    if (notPutBack > 0) {
      throw IoError(e, Message(MessageKind::kNotPutBack, {notPutBack, targets.size()}));
    }
    throw failure(e, nothingChanged());
  }

  for (Target* t : regular) TemporaryGuard::RemoveTemporaries(*t);
  std::optional<IoError> notFlushed;
  try {
    FlushFolders(targets);
    if (!targets.empty()) Step(WriteStep::FoldersFlushed, targets.back().file->name);
  } catch (const IoError& e) {
    notFlushed = e.message().kind() == MessageKind::kWrittenFolderNotFlushed
                     ? e
                     : IoError(MessageKind::kWrittenFolderNotFlushed, e.fileName(), e.errorCode());
  }
  for (Target* t : through) {
    try {
      WriteThrough(*t);
    } catch (const IoError& e) {
      if (regular.empty()) throw;
      throw IoError(e, Message(MessageKind::kPartlyWritten, {regular.size(), targets.size()}));
    }
    Step(WriteStep::Replaced, t->file->name);
  }
  if (notFlushed) throw failure(*notFlushed, Message(MessageKind::kAllWritten, {targets.size()}));
  return report;
}

void SetWriteStepHook(WriteStepHook hook) { StepHook() = std::move(hook); }

}  // namespace quillarno
