#pragma once
// Replacing files safely, optionally keeping the replaced file as a ".bak" backup. Every file the
// program writes goes through WriteTextFile.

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
