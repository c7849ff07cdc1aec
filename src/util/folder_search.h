#pragma once
// Searching folders for files and sub-folders. Entries carry the file attributes of the system
// the program was first written for; on this host they are derived from the file type, the name
// and the access rights (see ListFiles). Nothing here reports an error: a folder that does not
// exist or cannot be read simply yields nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/sorted_paths.h"

namespace quillarno {

// What a file search accepts. The flags do not map bit for bit onto the attribute bits below:
// saArchive stands for kAttrArchive (0x20), saNormal for an entry without any attribute.
enum SearchAttrFlag : std::uint8_t {
  saReadOnly = 0x01,
  saHidden = 0x02,
  saSysFile = 0x04,
  saArchive = 0x08,
  saNormal = 0x10,
};
using SearchAttr = std::uint8_t;

// The options the program lists music files with.
inline constexpr SearchAttr kMusicFileAttr = saReadOnly | saArchive | saNormal;

// Attribute bits of a folder entry.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrSystem = 0x04;
inline constexpr std::uint32_t kAttrVolume = 0x08;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;

// True when a search with `options` accepts an entry with the attribute bits `attr`: never a
// folder or a volume label; otherwise when one of the options finds its bit in `attr`
// (saNormal: `attr` is 0).
bool MatchAttributes(SearchAttr options, std::uint32_t attr);

// True when the file name matches the pattern: "*" stands for any run of characters, "?" for
// one character (a UTF-8 sequence counts as one), ASCII letters match either case, every other
// byte only itself. "*.*" matches every name, also one without a dot.
bool MatchesNamePattern(std::string_view name, std::string_view pattern);

// True when the path names an existing folder, or a link to one. False for a path that ends in
// "/" (the root "/" too) and for one that holds a NUL byte.
bool IsFolder(std::string_view path);

using EntryCallback = std::function<void(const std::string&)>;

// Adds to `list` the files of the folder part of `mask` (the current folder when it has none)
// whose names match its file name part and whose attributes `options` accept, each as the
// folder part followed by the name. `onEntry` is told the name of every entry that matches,
// accepted or not, folders and "." and ".." included, in the order the folder gives them.
//
// Attributes on this host: a folder, or a link to one, has kAttrDirectory; a name that starts
// with "." kAttrHidden; any other regular file kAttrArchive; a regular file whose mode has no
// write bit kAttrReadOnly; anything else (FIFOs, sockets, devices, broken links) kAttrSystem, so
// that the music options never list it. No file is opened.
void ListFiles(std::string_view mask, SearchAttr options, SortedPaths& list,
               const EntryCallback& onEntry = {});

// As ListFiles for every pattern at once, reading the folder once: adds the files of `folder`
// (which ends in "/"; anything after its last "/" is ignored) whose names match any of the
// patterns.
void ListFolderFiles(std::string_view folder, const std::vector<std::string>& patterns,
                     SearchAttr options, SortedPaths& list);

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

// What a walk read of one folder besides its sub-folders, so that its files can be listed
// without reading the folder again; held compactly, as a walk of a large library keeps them all.
struct FolderContents {
  std::string folder;  // ends in "/"
  // The entries that are no folders, in the order the folder gives them: each name followed by a
  // NUL byte, and whether it is a regular file (links followed); otherwise a pipe, socket, device
  // or broken link.
  std::string names;
  std::vector<bool> regular;

  void Add(std::string_view name, bool isRegular) {
    names.append(name).push_back('\0');
    regular.push_back(isRegular);
  }
};

// The entries of `folder` (which ends in "/"; anything after its last "/" is ignored) that are
// no folders, as a walk records them.
FolderContents ReadFolderContents(std::string_view folder);

// As WalkFolders, giving each folder with its entries that are no folders, in walk order.
void WalkFolders(std::string_view folder, std::vector<FolderContents>& contents,
                 const EntryCallback& onFolder = {});

// As the WalkFolders above, with the folders read on worker threads (at least four, about one
// for each processor, as most of a walk is waiting for the file system): the same folders with
// the same contents in the same order, each folder entered once by the first path in walk order
// that reaches it. `onFolder` is called on the calling thread only, for each folder in walk order
// just before it is appended, and again for the folder the walk waits for after each 100 ms of
// waiting, so that a caller that lets events run there stays responsive on a slow file system.
// What `onFolder` throws stops the workers, and passes on once they have stopped.
void WalkFoldersInParallel(std::string_view folder, std::vector<FolderContents>& contents,
                           const EntryCallback& onFolder = {});

// As ListFolderFiles, over what a walk read.
void ListFolderFiles(const FolderContents& contents, const std::vector<std::string>& patterns,
                     SearchAttr options, SortedPaths& list);

// Tells `onFile` the name of each file of `contents` that ListFolderFiles would add, in the
// order the folder gives them.
void MatchFolderFiles(const FolderContents& contents, const std::vector<std::string>& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile);

}  // namespace quillarno
