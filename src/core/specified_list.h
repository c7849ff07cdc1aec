#pragma once
// The table of specified files from which every output playlist is made, with its duplicate
// guard and the extension filter that the input side applies to candidate files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "util/path_parts.h"

namespace quillarno {

// One row of the table: a full path and its play rate as text ("100" unless a playlist said
// otherwise; converted to a number only where it is used).
struct SpecifiedEntry {
  std::string Path;
  std::string Percent;
};

// The set of paths added, compared as the file system of the path syntax tells files apart (see
// SamePath). It holds no texts of its own: each path registered is that of an entry of the list,
// kept as the entry's index in an open hash table with the path's hash beside it (collisions are
// told apart by the entries' texts). Inserting a path that is already present changes nothing.
class RegisteredPaths {
 public:
  explicit RegisteredPaths(PathSyntax syntax = kHostSyntax) : syntax_(syntax) {}

  // True when a path of `entries` registered here is the same file as `path`.
  bool Contains(std::string_view path, const std::vector<SpecifiedEntry>& entries) const;
  // The index of the entry of `entries` registered here as the same file as `path`, if any.
  std::optional<std::size_t> IndexOf(std::string_view path,
                                     const std::vector<SpecifiedEntry>& entries) const;
  // Registers `path` as the path of entries[index] (which may be about to be added); returns
  // false, registering nothing, when the same file is registered already.
  bool Insert(std::string_view path, std::size_t index, const std::vector<SpecifiedEntry>& entries);
  // The same, with the path's hash (HashOf) known.
  bool Insert(std::string_view path, std::uint32_t hash, std::size_t index,
              const std::vector<SpecifiedEntry>& entries);
  // The hash of a path's identity, as the table keeps it.
  std::uint32_t HashOf(std::string_view path) const;
  // Asks the processor to fetch the part of the table where a path of hash `hash` goes, so that
  // an insertion a little later does not wait for memory.
  void Prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  void Clear();
  // Forgets the paths of the entries from `first` on.
  void ForgetFrom(std::size_t first);
  // Makes room for `count` paths in all.
  void Reserve(std::size_t count);
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::uint32_t entry;  // the entry's index + 1; 0 for an empty slot
    std::uint32_t hash;   // of the path's identity
  };
  // The slot of the same file, or the empty slot where it would go.
  std::size_t Find(std::string_view path, std::uint32_t hash,
                   const std::vector<SpecifiedEntry>& entries) const;
  void Grow(std::size_t capacity);

  PathSyntax syntax_;
  std::vector<Slot> slots_;  // a power of two of them, at most 7/10 used
  std::size_t count_ = 0;
};

// Whether the file of an entry was seen on disk when the entry was added: a file the folder
// search found, or a playlist line that named an existing file.
enum class OnDisk : bool { kNotKnown, kFound };

// The entries in the order they were added. The list only grows at its end, has play rates
// changed, is cut back to an earlier length (a gathering that was stopped), or is emptied as a
// whole. It reads NoDuplication from the settings at each addition.
class SpecifiedList {
 public:
  explicit SpecifiedList(const Settings& settings, PathSyntax syntax = kHostSyntax)
      : settings_(settings), registered_(syntax) {}
  SpecifiedList(const SpecifiedList&) = delete;
  SpecifiedList& operator=(const SpecifiedList&) = delete;

  // Appends an entry, unless NoDuplication is on and the path is already registered, or the path
  // holds a line break (it could not be one playlist line, and is counted by LineBreakRefusals);
  // neither refusal throws. The path is registered whatever NoDuplication says.
  void AddEntry(std::string path, std::string percent = "100", OnDisk onDisk = OnDisk::kNotKnown);
  // As AddEntry for each of `paths` in turn (moved from), all with the play rate `percent`; for
  // many paths at once, as a gathering adds them.
  void AddEntries(std::span<std::string> paths, const std::string& percent,
                  OnDisk onDisk = OnDisk::kNotKnown);

  std::size_t EntryCount() const { return entries_.size(); }

  // The paths refused so far because they hold a line break; it never goes down.
  std::size_t LineBreakRefusals() const { return lineBreakRefusals_; }

  // Makes room for `count` entries in all, so that adding that many moves nothing. Growth stays
  // geometric, so that many small reservations cost no more than the additions alone.
  void Reserve(std::size_t count) {
    if (count <= entries_.capacity()) return;
    count = std::max(count, 2 * entries_.capacity());
    entries_.reserve(count);
    onDisk_.reserve(count);
    registered_.Reserve(count);
  }

  // The entry at `index`; throws RangeError outside 0 to EntryCount() - 1.
  const SpecifiedEntry& Entry(std::size_t index) const;
  const std::vector<SpecifiedEntry>& Entries() const { return entries_; }

  // True when the file of the entry at `index` was seen on disk (OnDisk::kFound) as it was added.
  bool FoundOnDisk(std::size_t index) const { return index < onDisk_.size() && onDisk_[index]; }
  // The entry registered as the same file as `path`, if any (none once the registered paths are
  // forgotten).
  std::optional<std::size_t> RegisteredEntry(std::string_view path) const {
    return registered_.IndexOf(path, entries_);
  }

  // Replaces the play rate of the entry at `index`; throws RangeError outside the list.
  void SetPercent(std::size_t index, std::string percent);

  // Removes every entry and forgets every registered path.
  void ClearList();

  // Removes the entries from `count` on and forgets their paths, as though they had never been
  // added (what was refused meanwhile stays counted).
  void TruncateTo(std::size_t count);

  // Registers the path of every entry (NoDuplication switched on); entries stay as they are.
  void RegisterAllPaths();

  // Forgets every registered path (NoDuplication switched off).
  void ForgetRegisteredPaths() { registered_.Clear(); }

  const RegisteredPaths& Registered() const { return registered_; }

  // Notes that the entries added from now on have the play rate `percent` from a play-rate line
  // of the playlist `playlist` ("" for none worth naming), so that a failure to convert it can
  // name that playlist.
  void SetRateOrigin(std::string playlist, std::string percent);

  // The playlist whose play-rate line gave the entry at `index` the play rate it still has, or
  // "" when none is known.
  std::string_view RateOrigin(std::size_t index) const;

 private:
  // Rate origins in the order of the entries: each holds from its first entry to the next one's.
  struct RateOriginRun {
    std::size_t first;
    std::string playlist, percent;
  };

  const Settings& settings_;
  std::vector<SpecifiedEntry> entries_;
  std::vector<bool> onDisk_;  // beside entries_
  RegisteredPaths registered_;
  std::vector<RateOriginRun> origins_;
  std::size_t lineBreakRefusals_ = 0;
};

// True when the path's extension (ASCII letters folded) is ".m3u" or ".m3u8", ".mp3" or ".mp4" and
// the matching option Extm3u, Extmp3 or Extmp4 is on, or one of ExtOther.
bool AcceptsExtension(std::string_view path, const Settings& settings,
                      PathSyntax syntax = kHostSyntax);

}  // namespace quillarno
