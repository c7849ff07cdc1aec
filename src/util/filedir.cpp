/*
 * Wraps the POSIX calls for files and folders, turning their errno values into IoError exceptions,
 * returned codes or plain false and null results. Names holding a NUL byte are turned away in
 * several functions, because the system would see only the part before it. Where the length of a
 * result is not known beforehand, as in ReadLink and CurrentFolder, the buffer doubles until the
 * result fits.
 */
#include "util/filedir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/errors.h"
#include "util/path_parts.h"

namespace quillarno {

int Descriptor::Close() {
  // The member is set to -1 before closing, so the destructor cannot close the number again after
  // the system has given it to another file.
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 ? 0 : errno;
}

void Descriptor::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// Appends `bytes` to `content`, whose room grows twice as large each time it is full, as a
// string's does, but never beyond `maxSize` bytes: a file that has no size to tell (/proc) or
// grows while it is read takes no more memory than the bound before it is refused.
void Append(std::string& content, std::string_view bytes, std::uint64_t maxSize) {
  const std::size_t size = content.size() + bytes.size();
  if (size > content.capacity()) {
    // A fresh string takes the room asked for; one that grows would take at least twice its own.
    std::string larger;
    // With 10000 bytes full, 4096 more to add and a maxSize of 15000, doubling would ask for 20000
    // and the bound makes it 15000. The caller has already checked that the new size is within
    // maxSize.
    larger.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(maxSize, std::max<std::uint64_t>(size, 2 * content.capacity()))));
    larger.append(content);
    content.swap(larger);
  }
  content.append(bytes);
}

}  // namespace

std::string ReadWholeFile(const std::string& fileName, FileIdentity* identity,
                          std::uint64_t maxSize) {
  if (fileName.find('\0') != std::string::npos)
    throw IoError(MessageKind::kCannotOpenFile, fileName, ENOENT);
  // O_NONBLOCK lets the open of a pipe without a writer return at once; the S_ISREG test then
  // refuses it.
  const Descriptor fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(MessageKind::kCannotOpenFile, fileName, errno);
  struct stat st {};
  int error = ::fstat(fd.get(), &st) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) throw IoError(MessageKind::kCannotReadFile, fileName, EISDIR);
    throw IoError(MessageKind::kCannotReadFile, fileName, Message(MessageKind::kNotARegularFile));
  }
  // The numbers come from the open descriptor, so they belong to the file being read even if its
  // name is given to another file meanwhile.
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
      // A file that reports size 0 starts out full and goes straight to the probe. Append keeps
      // content.size() equal to `filled`, so later rounds use the probe too.
      const bool full = filled == content.size();
      const ssize_t n = full ? ::read(fd.get(), probe, sizeof probe)
                             : ::read(fd.get(), content.data() + filled, content.size() - filled);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (n == 0) break;
      // With maxSize 100 and a file that grew from 100 to 101 bytes, the probe reads one byte and
      // 101 > 100 refuses the file.
      if (filled + static_cast<std::size_t>(n) > maxSize) {
        tooLarge = true;
        break;
      }
      if (full) Append(content, {probe, static_cast<std::size_t>(n)}, maxSize);
      filled += static_cast<std::size_t>(n);
    }
    // A file that shrank after fstat leaves unread zero bytes at the end, which are cut off here.
    content.resize(filled);
  }
  if (tooLarge) {
    throw IoError(MessageKind::kCannotReadFile, fileName,
                  Message(MessageKind::kFileLargerThan, {maxSize}));
  }
  if (error != 0) throw IoError(MessageKind::kCannotReadFile, fileName, error);
  return content;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link whose target is missing counts as no file.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

bool IsFolder(std::string_view path) {
  if (path.empty() || path.back() == PathSeparator() || path.find('\0') != std::string_view::npos) {
    return false;
  }
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FolderPtr OpenFolder(std::string_view folder) {
  if (folder.find('\0') != std::string_view::npos) return nullptr;
  const std::string name = folder.empty() ? std::string(".") : std::string(folder);
  return FolderPtr(::opendir(name.c_str()));
}

int ReadLink(const std::string& link, std::string& target) {
  target.assign(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) {
      const int error = errno;
      target.clear();
      return error;
    }
    // readlink cuts a long target without an error, so a result that fills the buffer may be
    // incomplete: 256 bytes in a buffer of 256 mean another try with 512.
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return 0;
    }
    target.resize(target.size() * 2);
  }
}

std::string CurrentFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    // ERANGE only means that the buffer is too small; any other error is final.
    if (errno != ERANGE) throw IoError(MessageKind::kCannotTellWorkingFolder, ".", errno);
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutablePath() {
  constexpr const char* kOwnProgram = "/proc/self/exe";
  std::string path;
  if (const int error = ReadLink(kOwnProgram, path)) {
    throw IoError(MessageKind::kCannotTellProgramFile, kOwnProgram, error);
  }
  return path;
}

// Works upwards by recursion until it meets a folder that exists, then creates the missing ones on
// the way back, the topmost first.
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
  // An empty parent, or one equal to the folder itself, ends the recursion, which would otherwise
  // never stop at "/".
  if (!parent.empty() && parent != folder) CreateFolders(std::string(parent), mode);
  // Another process may create the same folder between the stat above and this call, so EEXIST is
  // not treated as a failure.
  if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    throw IoError(MessageKind::kCannotCreateFolder, folder, errno);
  }
}

}  // namespace quillarno
