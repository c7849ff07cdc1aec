#pragma once
// Walking a folder tree: the one reader of a folder's entries, the sequential walk that the
// folder search's operations are defined by, and the same walk with the folders read on worker
// threads, which the program's gathering takes. File systems that the kernel makes up from its
// own state (proc, sysfs, devtmpfs and their like) are never walked into.
//
// A folder that cannot be opened or read is no hole in a walk: it is listed like any other, with
// the error that kept it from being read (FolderContents::error), for the caller to count.

#include <dirent.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/filedir.h"

namespace quillarno {

// What a folder entry is, links followed: a regular file, a folder, or anything else (a pipe, a
// socket, a device, a broken link).
enum class EntryType { kFile, kFolder, kOther };

// Opens `name`, relative to the folder open as `at` (AT_FDCWD: the working folder; "" is that
// folder itself), as a folder to read. Returns 0, or the error code (ENOENT for a name that holds
// a NUL byte), leaving `fd` closed.
int OpenFolderToRead(int at, std::string_view name, Descriptor& fd);

// Reads the entries of the folder open as `fd` (which it does not close), one at a time, in the
// order the folder gives them, "." and ".." included. Every folder reading of the search and the
// walks goes through it.
class FolderReader {
 public:
  explicit FolderReader(int fd) : fd_(fd) {}
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // Steps to the next entry; false at the folder's end, or when reading failed (see error()).
  bool Next();
  // The current entry's name; valid until the next step.
  const char* name() const { return entry_->d_name; }
  // The current entry's type, links followed: the folder's own record usually tells; a link or
  // an entry of unknown type costs a stat.
  EntryType type() const;
  // True when the current entry is a symbolic link.
  bool link() const { return entry_->d_type == DT_LNK; }
  // 0, or the error code that ended the reading before the folder's end.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  ssize_t size_ = 0;  // bytes of `buffer_` filled
  ssize_t at_ = 0;    // where the next entry starts
  const dirent64* entry_ = nullptr;
  alignas(dirent64) char buffer_[32 * 1024];
};

// What a walk read of one folder besides its sub-folders, so that its files can be listed
// without reading the folder again; held compactly, as a walk of a large library keeps them all.
struct FolderContents {
  std::string folder;  // ends in "/"
  // The entries that are no folders, in the order the folder gives them: each name followed by a
  // NUL byte, and whether it is a regular file (links followed); otherwise a pipe, socket, device
  // or broken link.
  std::string names;
  std::vector<bool> regular;
  // 0 when the folder was read to its end; otherwise the error code (errno) of its opening or
  // reading. The entries read before a reading error stay.
  int error = 0;

  void Add(std::string_view name, bool isRegular) {
    names.append(name).push_back('\0');
    regular.push_back(isRegular);
  }
};

using EntryCallback = std::function<void(const std::string&)>;

// The entries of `folder` (which ends in "/"; anything after its last "/" is ignored) that are
// no folders, as a walk records them.
FolderContents ReadFolderContents(std::string_view folder);

// Appends to `list` each sub-folder of `folder` (which ends in "/"; anything after its last "/"
// is ignored), and each link to a folder, as `folder` followed by the name and "/", in the order
// the folder gives them. Hidden entries (".git") are left out, and so are "." and "..".
void ListSubFolders(std::string_view folder, std::vector<std::string>& list);

// Appends `folder` (which ends in "/") and every folder below it to `list`, each before its
// sub-folders, walking the sub-folders of each in the order ListSubFolders gives them; tells
// `onFolder` of each just before it is appended. The start folder always comes first, even when
// it does not exist. Each folder (by device and inode) is walked once, by the first path that
// reaches it: a link to a folder the walk has entered already, above it or anywhere else, is not
// followed. Folders below the start on a pseudo file system (proc, sysfs, devtmpfs and their
// like) are neither appended nor walked: the start folder /proc gives /proc alone.
void WalkFolders(std::string_view folder, std::vector<std::string>& list,
                 const EntryCallback& onFolder = {});

// As WalkFolders, giving each folder with its entries that are no folders, in walk order, and
// the error of each that could not be read.
void WalkFolders(std::string_view folder, std::vector<FolderContents>& contents,
                 const EntryCallback& onFolder = {});

// As the WalkFolders above, with the folders read on worker threads (one for each processor, and
// more, up to 64, while they wait on a slow file system such as a network share): the same
// folders with the same contents and errors in the same order, each folder entered once by the
// first path in walk order that reaches it, however few descriptors the process may still open
// (with fewer than four, it is the sequential walk). `onFolder` is called on the calling thread
// only, for each folder in walk order just before it is appended, and again for the folder the walk
// waits for after each 100 ms of waiting, so that a caller that lets events run there stays
// responsive on a slow file system. What `onFolder` throws stops the workers, and passes on once
// they have stopped.
void WalkFoldersInParallel(std::string_view folder, std::vector<FolderContents>& contents,
                           const EntryCallback& onFolder = {});

}  // namespace quillarno
