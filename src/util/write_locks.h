#pragma once
// The locks of the program's writes, and what killed runs leave behind. A write holds a lock of
// its run in each folder where it makes files (RunLocks): while the lock is held no other run
// touches the run's files, and once it is free, as when the run was killed, the next write into
// the folder removes them at once. And an output has one writer at a time (OutputLocks): a second
// run writing the same output waits for the first, and gives up after a while. Both lock with
// flock, which every process of the host sees, in any container, and which NFS passes on to the
// other hosts (see LocksSharedAcrossHosts).

#include <chrono>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "util/filedir.h"

namespace quillarno {

// The locks of one write's run, one in each folder where it makes files of its own: while a lock
// file of the run is locked, no other run removes the run's files. The lock files go when the
// object goes, which must be after the run's files have gone.
class RunLocks {
 public:
  RunLocks();
  ~RunLocks();
  RunLocks(const RunLocks&) = delete;
  RunLocks& operator=(const RunLocks&) = delete;

  // Makes sure that the run holds its lock in `folder` (a folder part: "" or ending in the
  // separator); the first time, what ended runs left there is removed. Returns 0 or the error
  // code of the lock file that cannot be made.
  int Hold(std::string_view folder);

  // A name for a new file of the run in `folder`, which the run holds.
  std::string TemporaryName(std::string_view folder);

 private:
  struct Held {
    std::string folder, name;
    Descriptor fd;
  };
  std::string run_;
  std::uint64_t count_ = 0;
  std::vector<Held> held_;
};

// The output a file belongs to: its folder and its name without the digits that end its base
// name, so that every file of a division ("mix001.m3u", "mix002.m3u"...) and the file it is
// divided from ("mix.m3u") are one output.
struct OutputKey {
  std::string folder;  // a folder part: "" or ending in the separator
  std::string stem;    // "mix.m3u"
  auto operator<=>(const OutputKey&) const = default;
};
OutputKey OutputKeyOf(std::string_view path);

// The outputs a write holds, so that no other run writes them meanwhile: one lock file in the
// output's folder (".quillarno-out-….lock"), or, where no file can be made there, the output
// file itself. Released when the object goes.
class OutputLocks {
 public:
  OutputLocks() = default;
  ~OutputLocks();
  OutputLocks(const OutputLocks&) = delete;
  OutputLocks& operator=(const OutputLocks&) = delete;

  // Holds the output `key`, of which `path` is a file (written, its links followed) and
  // `fileName` the name the write was given, waiting for another run that holds it up to
  // OutputLockWait(). Throws IoError naming `fileName` when the wait ends first. Where the file
  // system has no locks, or a missing folder makes no lock file, the output is not held (the
  // write then fails or goes on unguarded).
  void Hold(const OutputKey& key, const std::string& path, const std::string& fileName);
  bool Holds(const OutputKey& key) const { return held_.contains(key); }

 private:
  struct Held {
    std::string lockFile;  // empty: the output file itself is locked
    Descriptor fd;
  };
  std::map<OutputKey, Held> held_;
  std::vector<FileIdentity> locked_;  // every file locked, against locking one twice
};

// How long a write waits for another run that writes the same output.
inline constexpr std::chrono::milliseconds kOutputLockWait{10'000};
std::chrono::milliseconds OutputLockWait();
// Sets the wait (kOutputLockWait by default). For tests only.
void SetOutputLockWait(std::chrono::milliseconds wait);

// False where the file system of the open file `fd` may keep a flock to this host, so that a
// lock of a run on another host goes unseen: FUSE (sshfs and most others), SMB/CIFS, 9p, AFS,
// Coda, and NFS mounted with "nolock" or "local_lock=flock|all". Everywhere else (local file
// systems, NFS as mounted by default) every host sees every lock.
bool LocksSharedAcrossHosts(int fd);

}  // namespace quillarno
