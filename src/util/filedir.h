#pragma once
// Replacing files safely, optionally keeping the replaced file as a ".bak" backup. Every file the
// program writes goes through WriteTextFile.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/path_parts.h"

namespace quillarno {

enum class Backup {
  Keep,  // the file that is replaced becomes its ".bak" backup
  None,  // the file that is replaced is gone
};

// The backup name of a file: its extension replaced by ".bak", or ".bak" appended.
std::string BackupName(std::string_view fileName, PathSyntax syntax = kHostSyntax);

// Turns an existing file into its backup: deletes the backup name, then renames the file to it.
// Failures are not reported: a file that cannot be moved stays where it is.
void MakeBackupFile(const std::string& fileName);

// The whole content of a regular file, bytes unchanged. Throws IoError naming the file when it
// cannot be opened or read, or is no regular file (a folder, a pipe, a device: a pipe is never
// waited on).
// When `identity` is given it receives the file's device and inode numbers.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// A file larger than `maxSize` bytes is refused before anything is read.
std::string ReadWholeFile(const std::string& fileName, FileIdentity* identity = nullptr,
                          std::uint64_t maxSize = UINT64_MAX);

// True when a file that is not a folder exists at `path` (links followed).
bool FileExists(const std::string& path);

// The process's current working directory. Throws IoError when it cannot be told.
std::string CurrentFolder();

// The full path of the running program's executable file. Throws IoError when it cannot be told.
std::string ExecutablePath();

// Creates the folder and any missing folders above it, each with the access rights `mode` (less
// the umask). Throws IoError naming the folder that cannot be made.
void CreateFolders(const std::string& folder, unsigned mode = 0777);

// Writes `text` (bytes, unchanged) as the whole content of `fileName`.
//
// The bytes go to a temporary file beside it, which replaces the file only once it is complete,
// so a failed write never damages what was there. With Backup::Keep the file replaced becomes its
// backup at that moment (a file whose own backup name it is simply is replaced). The replaced
// file's permission bits carry over; without a backup, a file the user may not write is refused.
// Where no temporary file can be made in the folder, the file is rewritten in place. Throws IoError
// naming the file when it cannot be created or written; the existing file and its backup are then
// as they were.
void WriteTextFile(const std::string& fileName, std::string_view text,
                   Backup backup = Backup::Keep);

}  // namespace quillarno
