#pragma once
// Replacing files safely, optionally keeping the replaced file as a ".bak" backup: temporary
// files, backups, batches that are written all or nothing, the in-place rewrite where a folder
// takes no new file, the leftovers of killed runs and the locks that protect a live run's files,
// devices and FIFOs written through. Every file the program writes goes through WriteTextFile.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/messages.h"
#include "util/path_parts.h"

namespace quillarno {

enum class Backup {
  Keep,  // the file that is replaced becomes its ".bak" backup
  None,  // the file that is replaced is gone
};

// The backup name of a file: its extension replaced by ".bak", or ".bak" appended.
std::string BackupName(std::string_view fileName, PathSyntax syntax = kHostSyntax);

// What a write did besides what was asked.
struct WriteReport {
  // The files rewritten where they stand, because their folder takes no new file: a crash or a
  // kill while such a file is rewritten leaves it damaged.
  std::vector<std::string> rewrittenInPlace;
  // What the write could not keep of the files it replaced (kOwnerNotKept, kOwnersNotKept), for
  // the front ends to tell.
  std::vector<Message> warnings;
};

// Writes `text` (bytes, unchanged) as the whole content of `fileName`.
//
// What stands at the name decides how:
// - a regular file, or nothing: the bytes go to a temporary file beside it, which replaces the
//   file only once it is complete and flushed, so that a failed write never damages what was
//   there and the name names a whole file at every instant, also when the program is killed.
//   With Backup::Keep the file replaced becomes its backup (a hard link made before the
//   replacement; where no hard link can be made, the file is renamed to its backup just before).
//   A backup that cannot be made (its name is a folder or immutable, the rename fails) fails the
//   write before the file is replaced; a file that is its own backup name is simply replaced.
//   The temporary is open to its owner alone until it holds the whole text; before it takes the
//   name it gets the replaced file's permission bits, owner and group (owner and group where the
//   system allows it: the report's warnings tell where not, and a group that is not kept gets no
//   more rights than others), or, for a new file, 0666 less the umask. Without a backup, a file
//   the user may not write is refused, and so is an immutable or append-only file.
// - a symbolic link: the file it leads to is replaced in the same way, beside that file (and its
//   backup made there); the link stays. As the kernel's protected_symlinks rule has it, a link in
//   a sticky folder that every user may write to (/tmp) is followed only when it belongs to the
//   user or to the folder's owner; another is refused, and so is a dangling one (kLinkNotFollowed).
// - a device, a FIFO, a socket, or a descriptor's link such as /dev/stdout: it is opened for
//   writing as it is (which a socket refuses; a FIFO that no program reads fails at once) and the
//   text written through it; nothing is renamed and no backup is made.
// - a folder: refused.
// Where no temporary file can be made in the folder for lack of rights, the file is rewritten in
// place: with a backup asked for, that is refused and nothing changes; without one, the old
// bytes come back when the new text cannot be wholly written, but a kill during the rewrite
// leaves the file damaged (the report names it). A write is the one writer of its output
// (OutputLocks: a division and the file it is divided from are one output): it waits for another
// run's write of it up to OutputLockWait() and then fails (kOutputBeingWritten). It holds a lock
// of its run in each folder where it makes temporary files (RunLocks), and removes what killed
// runs left there. Throws IoError naming the file when it cannot be created or written; the
// existing file and its backup are then as they were. A folder that cannot be flushed once the
// file is in place is an IoError of the kind kWrittenFolderNotFlushed.
WriteReport WriteTextFile(const std::string& fileName, std::string_view text,
                          Backup backup = Backup::Keep);

// One file for WriteTextFiles; `text` must outlive the call.
struct TextFile {
  std::string name;
  std::string_view text;
};

// Writes several files as WriteTextFile writes one, all or nothing, with far fewer flushes: every
// text goes to its temporary file first, the temporaries are flushed together, and only then do
// they replace their files, after which each folder is flushed once. Until the last file is in
// place each replaced file can be put back (its old content kept by a hard link, or as its
// backup): a failure at any step puts every file and every backup back as it was, and the
// IoError's note says that nothing was changed (kNothingChanged). Devices and FIFOs, whose
// writing cannot be undone, are opened before anything is written and written after every other
// file is in place; a failure there leaves the other files replaced, and says so
// (kPartlyWritten).
// Two names that lead to one file (the same device and inode, or the same folder and name for a
// file still to be made; devices and FIFOs aside) are refused before anything is written
// (kSameFileInOneRun).
WriteReport WriteTextFiles(std::span<const TextFile> files, Backup backup = Backup::Keep);

// Refuses, as WriteTextFiles does, names of which two lead to one file, for a caller that writes
// them in several writes: throws IoError (kSameFileInOneRun) naming the later one; and any
// failure that following the names meets (a link that is not followed, a folder).
void RefuseOneFileTwice(std::span<const std::string> fileNames);

// The steps of a replacement, for tests that stop or fail a write between two of them.
enum class WriteStep {
  TemporaryWritten,    // a temporary file holds the whole text, not yet flushed
  TemporariesFlushed,  // every temporary of the write is on disk
  OldFileLinked,       // a second name of the old file stands beside it, to become the backup or
                       // to put the file back
  BackupMade,          // the backup name holds the old file
  Replaced,            // the name holds the new file
  FoldersFlushed,      // the renames are on disk (a failure here is one of the folder's flush)
};
using WriteStepHook = std::function<void(WriteStep, const std::string& fileName)>;

// Installs a function called after each step of every write (none: the default). It may throw,
// which fails the write at that point, or end the process. For tests only.
void SetWriteStepHook(WriteStepHook hook);

}  // namespace quillarno
