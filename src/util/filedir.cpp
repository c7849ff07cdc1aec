#include "util/filedir.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "util/errors.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

// Links followed from an output name before it counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;

constexpr std::string_view kTemporaryPrefix = ".quillarno-";
constexpr std::string_view kTemporarySuffix = ".tmp";

WriteStepHook& StepHook() {
  static WriteStepHook hook;
  return hook;
}

void Step(WriteStep step, const std::string& fileName) {
  if (const WriteStepHook& hook = StepHook()) hook(step, fileName);
}

// A file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; returns 0 or the error code.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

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

// ".quillarno-PID-XXXXXXXX.tmp": the process id tells a later write whether the run that made it
// is still going.
std::string TemporaryName(std::string_view folder) {
  static std::mt19937 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(folder);
  name += kTemporaryPrefix;
  name += std::to_string(::getpid());
  name += '-';
  for (int i = 0; i < 8; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
  name += kTemporarySuffix;
  return name;
}

// The process that made the temporary file called `name`, or 0 when it is no such file.
pid_t MakerOfTemporary(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return 0;
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == npos || name.size() - dash - 1 != 8) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  return error == std::errc() && end == name.data() + dash ? pid : 0;
}

// Removes the temporary files in `folder` whose maker is no longer running: what a killed run
// left behind.
void RemoveLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t maker = MakerOfTemporary(entry->d_name);
    if (maker <= 0 || maker == ::getpid()) continue;
    // EPERM: running, under another user.
    if (::kill(maker, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// Creates a new temporary file in `folder`; returns its descriptor, or -1 with errno set.
int CreateTemporary(std::string_view folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(folder);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool OnProcFileSystem(const std::string& folder) {
  struct statfs fs {};
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

std::string ReadLink(const std::string& link, const std::string& fileName) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) throw IoError(MessageKind::kCannotCreateFile, fileName, errno);
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// What one name of a write stands for, and how far its write has come.
struct Target {
  const TextFile* file = nullptr;
  std::string path;       // the file replaced: the name, or the file its links lead to
  bool through = false;   // a device, FIFO, socket or descriptor: written as it is
  bool append = false;    // through a descriptor's link: after what it holds
  bool exists = false;    // a regular file stands at `path`
  mode_t mode = 0;        // its permission bits
  bool inPlace = false;   // no temporary could be made: rewritten where it stands
  std::string temporary;  // the temporary file while it exists
};

// Follows the links from the file name to what the write must replace or write through.
Target Resolve(const TextFile& file) {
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
        target.through = target.append = true;
        return target;
      }
      std::string next = ReadLink(path, fileName);
      path = next.starts_with('/') ? std::move(next) : std::string(FolderPart(path)) + next;
      continue;
    }
    if (S_ISDIR(st.st_mode)) throw IoError(MessageKind::kCannotCreateFile, fileName, EISDIR);
    target.path = std::move(path);
    if (S_ISREG(st.st_mode)) {
      target.exists = true;
      target.mode = st.st_mode & 07777;
    } else {
      target.through = true;
    }
    return target;
  }
}

// Removes the temporaries that are left when the write ends.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(std::vector<Target>& targets) : targets_(targets) {}
  ~TemporaryGuard() {
    for (Target& t : targets_) {
      if (!t.temporary.empty()) ::unlink(t.temporary.c_str());
    }
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

 private:
  std::vector<Target>& targets_;
};

// Puts the text into a new temporary file beside the target; `flush` flushes it at once. Where
// the folder allows no new file the target is marked to be rewritten in place, which needs a
// file there and no backup.
void WriteTemporary(Target& target, Backup backup, bool flush) {
  const std::string& fileName = target.file->name;
  const bool makeBackup = backup == Backup::Keep && target.exists;
  // Without a backup the file itself is rewritten, which its access rights must allow; with one
  // it is moved aside first, which only the folder's rights decide.
  if (target.exists && !makeBackup && ::access(target.path.c_str(), W_OK) != 0) {
    throw IoError(MessageKind::kCannotCreateFile, fileName, errno);
  }
  Descriptor fd(CreateTemporary(FolderPart(target.path), target.temporary));
  if (fd.get() < 0) {
    const int error = errno;
    target.temporary.clear();
    if ((error == EACCES || error == EPERM) && target.exists) {
      // A file that is its own backup name has none made.
      if (makeBackup && BackupName(target.path) != target.path) {
        throw IoError(MessageKind::kCannotBackUpFile, fileName,
                      Message(MessageKind::kFolderAllowsNoNewFile));
      }
      target.inPlace = true;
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

// Flushes the temporaries of many files: once per file system, which is far cheaper than once
// per file.
void FlushTemporaries(const std::vector<Target>& targets) {
  std::vector<std::string> folders;
  std::vector<dev_t> flushed;
  for (const Target& t : targets) {
    if (t.temporary.empty()) continue;
    std::string folder = FolderOf(t.path);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
      throw IoError(MessageKind::kCannotWriteFile, t.file->name, errno);
    }
    if (std::find(flushed.begin(), flushed.end(), st.st_dev) == flushed.end()) {
      if (::syncfs(fd.get()) != 0)
        throw IoError(MessageKind::kCannotWriteFile, t.file->name, errno);
      flushed.push_back(st.st_dev);
    }
    folders.push_back(std::move(folder));
  }
}

// Writes the text through a device, FIFO, socket or descriptor, which is opened as it is.
void WriteThrough(const Target& target) {
  const std::string& fileName = target.file->name;
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (target.append ? O_APPEND : 0);
  Descriptor fd(::open(fileName.c_str(), flags));
  if (fd.get() < 0) throw IoError(MessageKind::kCannotOpenFile, fileName, errno);
  int error = WriteAll(fd.get(), target.file->text);
  struct stat st {};
  if (error == 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::fdatasync(fd.get()) != 0) {
    error = errno;
  }
  if (const int closeError = fd.Close(); error == 0) error = closeError;
  if (error != 0) throw IoError(MessageKind::kCannotWriteFile, fileName, error);
}

// Rewrites a file in its place without ever leaving less than was there: the part of the text
// beyond the old end goes first, so that a full disk fails before an old byte is touched; the old
// bytes that the text covers are kept and written back when the rest fails.
void WriteInPlace(const Target& target) {
  const std::string& fileName = target.file->name;
  const std::string_view text = target.file->text;
  Descriptor fd(::open(target.path.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(MessageKind::kCannotOpenFile, fileName, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw IoError(MessageKind::kCannotReadFile, fileName, errno);
  const auto oldSize = static_cast<std::size_t>(st.st_size);
  std::string covered(std::min(oldSize, text.size()), '\0');
  if (const int error = ReadAll(fd.get(), covered, 0)) {
    throw IoError(MessageKind::kCannotReadFile, fileName, error);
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
// instant: the backup is a second name of the old file (a hard link, renamed over the older
// backup) until the temporary is renamed over the name. Without hard links the file is renamed to
// its backup just before, as the only way left.
void Replace(Target& target, Backup backup) {
  const std::string& fileName = target.file->name;
  const std::string backupName = BackupName(target.path);
  bool moved = false;  // the old file went to its backup name by a rename
  if (backup == Backup::Keep && target.exists && backupName != target.path) {
    std::string second;
    bool linked = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
      second = TemporaryName(FolderPart(target.path));
      linked = ::link(target.path.c_str(), second.c_str()) == 0;
      if (linked || errno != EEXIST) break;
    }
    bool made = false;
    if (linked) {
      try {
        Step(WriteStep::BackupLinked, fileName);
      } catch (...) {
        ::unlink(second.c_str());
        throw;
      }
      made = ::rename(second.c_str(), backupName.c_str()) == 0;
      if (!made) ::unlink(second.c_str());
    } else {
      made = moved = ::rename(target.path.c_str(), backupName.c_str()) == 0;
    }
    // A backup that cannot be made leaves the older one; the file is replaced all the same.
    if (made) Step(WriteStep::BackupMade, fileName);
  }
  if (::rename(target.temporary.c_str(), target.path.c_str()) != 0) {
    const int error = errno;
    if (moved) ::rename(backupName.c_str(), target.path.c_str());
    throw IoError(MessageKind::kCannotReplaceFile, fileName, error);
  }
  target.temporary.clear();
}

// Flushes the folders of the replaced files, each once, so that the renames are on disk.
void FlushFolders(const std::vector<Target>& targets) {
  std::vector<std::string> folders;
  for (const Target& t : targets) {
    if (t.through || t.inPlace) continue;
    std::string folder = FolderOf(t.path);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot flush a folder (EINVAL); their renames are as safe as they get.
    if (fd.get() >= 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) {
      throw IoError(MessageKind::kCannotWriteFile, t.file->name, errno);
    }
    folders.push_back(std::move(folder));
  }
  if (!targets.empty()) Step(WriteStep::FoldersFlushed, targets.back().file->name);
}

// How far a write of several files had come when it failed.
Message ReplacedNote(std::size_t replaced, std::size_t total) {
  if (replaced == 0) return Message(MessageKind::kNoneReplaced, {total});
  return Message(MessageKind::kSomeReplaced, {replaced, total});
}

}  // namespace

std::string BackupName(std::string_view fileName, PathSyntax syntax) {
  return ChangeExtension(fileName, ".bak", syntax);
}

std::string ReadWholeFile(const std::string& fileName, FileIdentity* identity,
                          std::uint64_t maxSize) {
  if (fileName.find('\0') != std::string::npos)
    throw IoError(MessageKind::kCannotOpenFile, fileName, ENOENT);
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw IoError(MessageKind::kCannotOpenFile, fileName, errno);
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) throw IoError(MessageKind::kCannotReadFile, fileName, EISDIR);
    throw IoError(MessageKind::kCannotReadFile, fileName, Message(MessageKind::kNotARegularFile));
  }
  if (identity != nullptr) *identity = {st.st_dev, st.st_ino};
  std::string content;
  bool tooLarge = error == 0 && static_cast<std::uint64_t>(st.st_size) > maxSize;
  if (error == 0 && !tooLarge) {
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t filled = 0;
    // Once the size fstat gave is read, a small probe tells whether the file grew since, so
    // that the buffer is not enlarged (and copied) for nothing.
    char probe[4096];
    for (;;) {
      const bool full = filled == content.size();
      const ssize_t n = full ? ::read(fd, probe, sizeof probe)
                             : ::read(fd, content.data() + filled, content.size() - filled);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (n == 0) break;
      if (full) content.append(probe, static_cast<std::size_t>(n));
      filled += static_cast<std::size_t>(n);
      if (filled > maxSize) {
        tooLarge = true;
        break;
      }
    }
    content.resize(filled);
  }
  ::close(fd);
  if (tooLarge) {
    throw IoError(MessageKind::kCannotReadFile, fileName,
                  Message(MessageKind::kFileLargerThan, {maxSize}));
  }
  if (error != 0) throw IoError(MessageKind::kCannotReadFile, fileName, error);
  return content;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) throw IoError(MessageKind::kCannotTellWorkingFolder, ".", errno);
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) throw IoError(MessageKind::kCannotTellProgramFile, "/proc/self/exe", errno);
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

void CreateFolders(const std::string& folder, unsigned mode) {
  if (folder.find('\0') != std::string::npos)
    throw IoError(MessageKind::kCannotCreateFolder, folder, EINVAL);
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw IoError(MessageKind::kCannotCreateFolder, folder, EEXIST);
  }
  std::string_view parent = FolderPart(folder);
  while (parent.size() > 1 && EndsWithSeparator(parent)) parent.remove_suffix(1);
  if (!parent.empty() && parent != folder) CreateFolders(std::string(parent), mode);
  if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    throw IoError(MessageKind::kCannotCreateFolder, folder, errno);
  }
}

void WriteTextFile(const std::string& fileName, std::string_view text, Backup backup) {
  const TextFile file{fileName, text};
  WriteTextFiles({&file, 1}, backup);
}

void WriteTextFiles(std::span<const TextFile> files, Backup backup) {
  std::vector<Target> targets;
  targets.reserve(files.size());
  for (const TextFile& file : files) targets.push_back(Resolve(file));
  std::vector<std::string> folders;
  for (const Target& t : targets) {
    if (t.through) continue;
    std::string folder = FolderOf(t.path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      RemoveLeftovers(folder);
      folders.push_back(std::move(folder));
    }
  }

  TemporaryGuard guard(targets);
  const bool single = targets.size() == 1;
  std::size_t replaced = 0;
  try {
    for (Target& t : targets) {
      if (!t.through) WriteTemporary(t, backup, single);
    }
    if (!single) FlushTemporaries(targets);
    if (!targets.empty()) Step(WriteStep::TemporariesFlushed, targets.back().file->name);

    for (Target& t : targets) {
      if (t.through) {
        WriteThrough(t);
      } else if (t.inPlace) {
        WriteInPlace(t);
      } else {
        Replace(t, backup);
      }
      ++replaced;
      Step(WriteStep::Replaced, t.file->name);
    }
    FlushFolders(targets);
  } catch (const IoError& e) {
    if (single) throw;
    throw IoError(e, ReplacedNote(replaced, targets.size()));
  }
}

void SetWriteStepHook(WriteStepHook hook) { StepHook() = std::move(hook); }

}  // namespace quillarno
