#pragma once
// Files and folders as the rest of the program uses them: whole-file reading, existence tests,
// links, folders made on demand, the working directory and the program's own path, and a file
// descriptor and an open folder that close themselves. Replacing files safely is
// util/safe_write.h.

#include <dirent.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quillarno {

// A file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  // Closes now; returns 0 or the error code.
  int Close();

 private:
  void Reset();
  int fd_;
};

// A folder open for reading its entries, closed when it goes.
struct FolderCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using FolderPtr = std::unique_ptr<DIR, FolderCloser>;

// The folder that `folder` names, open for reading ("" is the current folder); null when it
// cannot be read.
FolderPtr OpenFolder(std::string_view folder);

// The device and inode numbers of a file.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The whole content of a regular file, bytes unchanged. Throws IoError naming the file when it
// cannot be opened or read, or is no regular file (a folder, a pipe, a device: a pipe is never
// waited on). When `identity` is given it receives the file's device and inode numbers. A file
// larger than `maxSize` bytes is refused before anything is read.
std::string ReadWholeFile(const std::string& fileName, FileIdentity* identity = nullptr,
                          std::uint64_t maxSize = UINT64_MAX);

// True when a file that is not a folder exists at `path` (links followed).
bool FileExists(const std::string& path);

// True when the path names an existing folder, or a link to one. False for a path that ends in
// "/" (the root "/" too) and for one that holds a NUL byte.
bool IsFolder(std::string_view path);

// Reads the symbolic link `link` into `target`, whatever its length; returns 0 or the error
// code (EINVAL when `link` is no link).
int ReadLink(const std::string& link, std::string& target);

// The process's current working directory. Throws IoError when it cannot be told.
std::string CurrentFolder();

// The full path of the running program's executable file. Throws IoError when it cannot be told.
std::string ExecutablePath();

// Creates the folder and any missing folders above it, each with the access rights `mode` (less
// the umask). Throws IoError naming the folder that cannot be made.
void CreateFolders(const std::string& folder, unsigned mode = 0777);

}  // namespace quillarno
