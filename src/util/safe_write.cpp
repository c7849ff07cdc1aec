#include "util/safe_write.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/errors.h"
#include "util/filedir.h"
#include "util/write_locks.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

// Links followed from an output name before it counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;

// The access rights of every temporary file until its text is in it: none for group and others,
// whatever the file becomes.
constexpr mode_t kPrivateMode = 0600;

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

// The process's file mode creation mask. The kernel tells it in /proc without changing it; only
// where /proc is missing is it read by setting it, for a moment, to what it was.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:"))
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Creates a new temporary file of the run in `folder`, open to its owner alone; returns its
// descriptor, or -1 with errno set.
int CreateTemporary(RunLocks& locks, std::string_view folder, std::string& name) {
  if (const int error = locks.Hold(folder)) {
    errno = error;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = locks.TemporaryName(folder);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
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
  bool append = false;  // through a descriptor's link: after what it holds
  bool exists = false;  // a regular file stands at `path`
  mode_t mode = 0;      // its permission bits
  uid_t owner = 0;      // its owner and group
  gid_t group = 0;
  FileIdentity identity;      // its device and inode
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
  // The owner and group that the new file has where those of the old one could not be kept.
  std::optional<std::pair<uid_t, gid_t>> ownerNotKept;
};

// The kernel's rule for the links in a folder that every user may write to and from which only
// the owners delete (sticky, as /tmp): such a link is followed only when it belongs to the user
// who follows it or to the folder's owner, so that another user's link cannot lead a write to a
// file of that user's choosing. Applied whether or not the system applies it to its own lookups
// (fs.protected_symlinks).
void RefuseForeignLink(const std::string& link, const struct stat& st,
                       const std::string& fileName) {
  if (st.st_uid == ::geteuid()) return;
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) {
    throw IoError(MessageKind::kCannotCreateFile, fileName, errno);
  }
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return;
  if (folder.st_uid == st.st_uid) return;
  throw IoError(MessageKind::kCannotWriteFile, fileName,
                Message(MessageKind::kLinkNotFollowed, {MessageValue::File(link)}));
}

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
      RefuseForeignLink(path, st, fileName);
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
    target.owner = st.st_uid;
    target.group = st.st_gid;
    target.identity = {st.st_dev, st.st_ino};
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

// Gives a temporary that holds its text the owner and group of the file it replaces, where the
// system allows it (root; another user the group, when it is one of the group's members), then
// its final mode: the old file's, or `newFileMode` for a new file. Where the group cannot be kept,
// the group's rights become those of others, as the new group may hold users the old one did
// not. Returns 0 or the error code.
int TakeOver(int fd, Target& target, mode_t createdMode, mode_t newFileMode) {
  if (!target.exists)
    return newFileMode == createdMode || ::fchmod(fd, newFileMode) == 0 ? 0 : errno;
  mode_t mode = target.mode;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if ((st.st_uid != target.owner || st.st_gid != target.group) &&
      ::fchown(fd, target.owner, target.group) != 0) {
    if (st.st_gid != target.group && ::fchown(fd, static_cast<uid_t>(-1), target.group) == 0) {
      st.st_gid = target.group;
    }
    if (st.st_uid != target.owner || st.st_gid != target.group) {
      target.ownerNotKept = {st.st_uid, st.st_gid};
    }
    if (st.st_gid != target.group) mode = (mode & ~S_IRWXG) | ((mode & S_IRWXO) << 3);
  }
  return mode == createdMode || ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// Puts the text into a new temporary file beside the target; `flush` flushes it at once. Where
// the folder allows no new file the target is marked to be rewritten in place, which needs a
// file there and no backup. The temporary is its owner's alone until it holds the whole text, and
// has its final owner and mode before it takes the file's name.
void WriteTemporary(Target& target, RunLocks& locks, bool flush, mode_t umask) {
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
  int error = WriteAll(fd.get(), target.file->text);
  if (error == 0) {
    Step(WriteStep::TemporaryWritten, fileName);
    error = TakeOver(fd.get(), target, kPrivateMode & ~umask, 0666 & ~umask);
  }
  if (error == 0 && flush && ::fdatasync(fd.get()) != 0) error = errno;
  if (const int closeError = fd.Close(); error == 0) error = closeError;
  if (error != 0) throw IoError(MessageKind::kCannotWriteFile, fileName, error);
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
  Descriptor fd(::open(target.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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
    // A second name of the old file that became its backup is gone already.
    if (t.backupMade) t.keep.clear();
    for (std::string* name : {&t.temporary, &t.keep, &t.olderKept}) {
      if (!name->empty()) ::unlink(name->c_str());
      name->clear();
    }
  }

 private:
  std::vector<Target>& targets_;
};

// True when a folder holds files that are replaced by renames, so that a lock file may stand in
// it: not /dev (devtmpfs) nor /proc, which hold devices and descriptors' links, written through.
bool HoldsFiles(const std::string& folder, const struct stat& devices) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev == devices.st_dev) {
    return false;
  }
  struct statfs fs {};
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type != PROC_SUPER_MAGIC;
}

// Holds the outputs of the files by their names, before the write looks at what the names stand
// for (OutputLocks), in the order of their keys so that two runs never wait for each other in a
// circle. Names in /dev and /proc are left to HoldOutputs.
void HoldOutputsByName(std::span<const TextFile> files, OutputLocks& outputs) {
  std::map<OutputKey, const TextFile*> wanted;
  for (const TextFile& file : files) wanted.try_emplace(OutputKeyOf(file.name), &file);
  struct stat devices {};
  if (::stat("/dev", &devices) != 0) devices.st_dev = 0;
  std::map<std::string, bool, std::less<>> folders;
  for (const auto& [key, file] : wanted) {
    const std::string folder = FolderOf(key.folder);
    auto found = folders.find(folder);
    if (found == folders.end()) found = folders.emplace(folder, HoldsFiles(folder, devices)).first;
    if (found->second) outputs.Hold(key, file->name, file->name);
  }
}

// Holds the outputs that the targets written as files lead to where their names did not hold
// them (links to another folder or name, /dev), and resolves those targets again: what another
// run changed until its write ended counts. A link that now leads elsewhere holds that output
// too.
void HoldOutputs(std::vector<Target>& targets, OutputLocks& outputs, Backup backup) {
  for (int round = 0; round <= kMaxLinks; ++round) {
    std::map<OutputKey, std::vector<Target*>> wanted;
    for (Target& t : targets) {
      if (t.way == Way::kThrough) continue;
      OutputKey key = OutputKeyOf(t.path);
      if (!outputs.Holds(key)) wanted[std::move(key)].push_back(&t);
    }
    if (wanted.empty()) return;
    for (const auto& [key, held] : wanted) {
      outputs.Hold(key, held.front()->path, held.front()->file->name);
    }
    for (const auto& [key, held] : wanted) {
      for (Target* t : held) *t = Resolve(*t->file, backup);
    }
  }
}

// What tells one file from another as the writer writes it: the device and inode of a file that
// exists; of one that does not, its folder's and its name (the path itself where the folder is
// missing too).
struct FileKey {
  std::uint64_t device = 0, inode = 0;
  std::string_view name;
  bool operator==(const FileKey&) const = default;
};

struct FileKeyHash {
  std::size_t operator()(const FileKey& key) const {
    return std::hash<std::string_view>()(key.name) ^ (key.inode * 0x9E3779B97F4A7C15u) ^ key.device;
  }
};

// Refuses two targets that are one file, before anything is written: the second write would
// replace the first, and its backup the first's. Devices and FIFOs are written through and left
// out.
void RefuseRepeats(const std::vector<Target>& targets) {
  std::unordered_map<FileKey, const Target*, FileKeyHash> seen;
  seen.reserve(targets.size());
  std::optional<std::string_view> folder;  // the folder of the last new file, and its identity
  std::optional<FileIdentity> folderIdentity;
  for (const Target& t : targets) {
    if (t.way == Way::kThrough) continue;
    FileKey key{t.identity.device, t.identity.inode, {}};
    if (!t.exists) {
      if (FolderPart(t.path) != folder) {
        folder = FolderPart(t.path);
        struct stat st {};
        folderIdentity = ::stat(FolderOf(*folder).c_str(), &st) == 0
                             ? std::optional(FileIdentity{st.st_dev, st.st_ino})
                             : std::nullopt;
      }
      key = folderIdentity
                ? FileKey{folderIdentity->device, folderIdentity->inode, FileNamePart(t.path)}
                : FileKey{0, 0, t.path};
    }
    const auto [first, added] = seen.emplace(key, &t);
    if (!added) {
      const std::string& name = t.file->name;
      throw IoError(
          Message(MessageKind::kSameFileInOneRun,
                  {MessageValue::File(first->second->file->name), MessageValue::File(name)}),
          name, 0);
    }
  }
}

// A user's or a group's name, or its number where it has none.
std::string UserName(uid_t uid) {
  passwd entry{}, *found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  group entry{}, *found = nullptr;
  char buffer[4096];
  if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

// The warnings of the files whose owner and group could not be kept: one for each pair of old
// and new owners, naming the first such file and counting the others.
std::vector<Message> OwnerWarnings(const std::vector<Target>& targets) {
  struct Change {
    const Target* first;
    std::size_t count = 0;
  };
  std::map<std::tuple<uid_t, gid_t, uid_t, gid_t>, Change> changes;
  for (const Target& t : targets) {
    if (!t.ownerNotKept) continue;
    Change& change =
        changes
            .try_emplace({t.owner, t.group, t.ownerNotKept->first, t.ownerNotKept->second},
                         Change{&t})
            .first->second;
    ++change.count;
  }
  std::vector<Message> warnings;
  for (const auto& [owners, change] : changes) {
    const auto& [oldOwner, oldGroup, newOwner, newGroup] = owners;
    std::vector<MessageValue> values = {MessageValue::File(change.first->file->name),
                                        UserName(oldOwner), GroupName(oldGroup), UserName(newOwner),
                                        GroupName(newGroup)};
    if (change.count == 1) {
      warnings.emplace_back(MessageKind::kOwnerNotKept, std::move(values));
    } else {
      values.insert(values.begin(), change.count);
      warnings.emplace_back(MessageKind::kOwnersNotKept, std::move(values));
    }
  }
  return warnings;
}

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
  OutputLocks outputs;
  RunLocks locks;
  TemporaryGuard guard(targets);
  try {
    HoldOutputsByName(files, outputs);
    for (const TextFile& file : files) targets.push_back(Resolve(file, backup));
    HoldOutputs(targets, outputs, backup);
    RefuseRepeats(targets);
    for (Target& t : targets) {
      if (t.way == Way::kThrough) OpenThrough(t);
    }
    const mode_t umask = CurrentUmask();
    for (Target& t : targets) {
      if (t.way == Way::kReplace) WriteTemporary(t, locks, single, umask);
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
    report.warnings = OwnerWarnings(targets);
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

void RefuseOneFileTwice(std::span<const std::string> fileNames) {
  std::vector<TextFile> files;
  files.reserve(fileNames.size());
  for (const std::string& name : fileNames) files.push_back({name, {}});
  std::vector<Target> targets;
  targets.reserve(files.size());
  for (const TextFile& file : files) targets.push_back(Resolve(file, Backup::None));
  RefuseRepeats(targets);
}

void SetWriteStepHook(WriteStepHook hook) { StepHook() = std::move(hook); }

}  // namespace quillarno
