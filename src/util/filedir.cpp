#include "util/filedir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "util/errors.h"

namespace quillarno {
namespace {

// Writes every byte to `fd`; returns 0 or the error code.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Writes, flushes and closes; returns 0 or the first error code.
int WriteAndClose(int fd, std::string_view text, bool sync) {
  int error = WriteAll(fd, text);
  if (error == 0 && sync && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

std::string TemporaryName(std::string_view folder) {
  static std::mt19937 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(folder);
  name += ".quillarno-";
  for (int i = 0; i < 8; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
  name += ".tmp";
  return name;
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

// The plain way: back up, then create or empty the file itself and write into it.
void WriteInPlace(const std::string& fileName, std::string_view text, bool makeBackup) {
  if (makeBackup) MakeBackupFile(fileName);
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw IoError("cannot create file", fileName, errno);
  if (const int error = WriteAndClose(fd, text, false)) {
    throw IoError("cannot write file", fileName, error);
  }
}

}  // namespace

std::string BackupName(std::string_view fileName, PathSyntax syntax) {
  return ChangeExtension(fileName, ".bak", syntax);
}

void MakeBackupFile(const std::string& fileName) {
  const std::string backup = BackupName(fileName);
  ::unlink(backup.c_str());
  ::rename(fileName.c_str(), backup.c_str());
}

std::string ReadWholeFile(const std::string& fileName, FileIdentity* identity,
                          std::uint64_t maxSize) {
  if (fileName.find('\0') != std::string::npos) throw IoError("cannot open file", fileName, ENOENT);
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw IoError("cannot open file", fileName, errno);
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) throw IoError("cannot read file", fileName, EISDIR);
    throw IoError("cannot read file", fileName, std::string("not a regular file"));
  }
  if (identity != nullptr) *identity = {st.st_dev, st.st_ino};
  std::string content;
  bool tooLarge = error == 0 && static_cast<std::uint64_t>(st.st_size) > maxSize;
  if (error == 0 && !tooLarge) {
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t filled = 0;
    for (;;) {
      // A file that grew since fstat is read to its end, within the bound.
      if (filled == content.size()) content.resize(content.size() + 65536);
      const ssize_t n = ::read(fd, content.data() + filled, content.size() - filled);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (n == 0) break;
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
    throw IoError("cannot read file", fileName,
                  "larger than " + std::to_string(maxSize) + " bytes");
  }
  if (error != 0) throw IoError("cannot read file", fileName, error);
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
    if (errno != ERANGE) throw IoError("cannot tell the working folder", ".", errno);
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) throw IoError("cannot tell the program's file", "/proc/self/exe", errno);
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

void CreateFolders(const std::string& folder, unsigned mode) {
  if (folder.find('\0') != std::string::npos) throw IoError("cannot create folder", folder, EINVAL);
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw IoError("cannot create folder", folder, EEXIST);
  }
  std::string_view parent = FolderPart(folder);
  while (parent.size() > 1 && EndsWithSeparator(parent)) parent.remove_suffix(1);
  if (!parent.empty() && parent != folder) CreateFolders(std::string(parent), mode);
  if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    throw IoError("cannot create folder", folder, errno);
  }
}

void WriteTextFile(const std::string& fileName, std::string_view text, Backup backup) {
  if (FileNamePart(fileName).empty()) {
    throw IoError("cannot create file", fileName, fileName.empty() ? ENOENT : EISDIR);
  }
  struct stat old {};
  const bool exists = ::stat(fileName.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) throw IoError("cannot create file", fileName, EISDIR);
  const bool makeBackup = backup == Backup::Keep && exists;
  // Without a backup the file itself is rewritten, which its access rights must allow; with one
  // it is moved aside first, which only the folder's rights decide.
  if (exists && !makeBackup && ::access(fileName.c_str(), W_OK) != 0) {
    throw IoError("cannot create file", fileName, errno);
  }

  std::string temporary;
  const int fd = CreateTemporary(FolderPart(fileName), temporary);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return WriteInPlace(fileName, text, makeBackup);
    throw IoError("cannot create file", fileName, errno);
  }
  if (exists) ::fchmod(fd, old.st_mode & 07777);
  if (const int error = WriteAndClose(fd, text, true)) {
    ::unlink(temporary.c_str());
    throw IoError("cannot write file", fileName, error);
  }

  const std::string backupName = BackupName(fileName);
  // rename() replaces an older backup in the same step; when it fails the file stays in place
  // and is replaced without a backup, as when its backup could not be deleted.
  const bool movedToBackup =
      makeBackup && backupName != fileName && ::rename(fileName.c_str(), backupName.c_str()) == 0;
  if (::rename(temporary.c_str(), fileName.c_str()) != 0) {
    const int error = errno;
    if (movedToBackup) ::rename(backupName.c_str(), fileName.c_str());
    ::unlink(temporary.c_str());
    throw IoError("cannot replace file", fileName, error);
  }
}

}  // namespace quillarno
