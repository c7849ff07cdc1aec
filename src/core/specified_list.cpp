/*
 * Keeps an ordered list of paths with their play rates, and beside it an open-addressed hash table
 * that tells whether a path is already listed. The table stores no paths, only the hash and the
 * entry's index plus one, with 0 for a free slot, so its lookups need the very entry vector the
 * indices refer to. Additions register the path first and then append to the entries and the
 * parallel onDisk_ flags; truncation and clearing must change all of these together. Runs of
 * entries remember the playlist their rate came from.
 */
#include "core/specified_list.h"

#include "util/errors.h"
#include "util/path_compare.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

// Valid indices end at count - 1, so an empty list refuses every index.
void CheckIndex(std::size_t index, std::size_t count) {
  if (index >= count) {
    throw RangeError(Message(MessageKind::kListIndexOutOfBounds, {index}));
  }
}

}  // namespace

// Paths that SamePath holds equal must hash alike, or Find would miss them: outside Posix syntax
// the identity key is hashed instead of the path's own text.
std::uint32_t RegisteredPaths::HashOf(std::string_view path) const {
  const std::size_t hash = syntax_ == PathSyntax::Posix
                               ? std::hash<std::string_view>()(path)
                               : std::hash<std::string>()(PathIdentityKey(path, syntax_));
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// Linear probing: gives the slot of the path, or the free slot where it belongs. The table must
// not be empty, since the mask of size 0 would be useless; the load limit in Insert leaves free
// slots, which end the loop.
std::size_t RegisteredPaths::Find(std::string_view path, std::uint32_t hash,
                                  const std::vector<SpecifiedEntry>& entries) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == 0) return at;
    // The stored hash is compared first, so that the path text is read only for likely matches.
    if (slot.hash == hash && SamePath(entries[slot.entry - 1].Path, path, syntax_)) return at;
  }
}

bool RegisteredPaths::Contains(std::string_view path,
                               const std::vector<SpecifiedEntry>& entries) const {
  return count_ > 0 && slots_[Find(path, HashOf(path), entries)].entry != 0;
}

std::optional<std::size_t> RegisteredPaths::IndexOf(
    std::string_view path, const std::vector<SpecifiedEntry>& entries) const {
  // After ClearList there are no slots to probe, so the count is tested before Find.
  if (count_ == 0) return std::nullopt;
  const Slot& slot = slots_[Find(path, HashOf(path), entries)];
  if (slot.entry == 0) return std::nullopt;
  return slot.entry - 1;
}

bool RegisteredPaths::Insert(std::string_view path, std::size_t index,
                             const std::vector<SpecifiedEntry>& entries) {
  return Insert(path, HashOf(path), index, entries);
}

bool RegisteredPaths::Insert(std::string_view path, std::uint32_t hash, std::size_t index,
                             const std::vector<SpecifiedEntry>& entries) {
  // The index is stored plus one in 32 bits; UINT32_MAX itself would wrap to 0, the mark of a free
  // slot.
  if (index >= UINT32_MAX) {
    throw RangeError(Message(MessageKind::kListIndexOutOfBounds, {index}));
  }
  // At most 70% of the slots are filled: with 16 slots, the 12th path (120 > 112) doubles them
  // first. Growing moves slots, so it has to come before Find.
  if ((count_ + 1) * 10 > slots_.size() * 7) Grow(std::max<std::size_t>(16, slots_.size() * 2));
  Slot& slot = slots_[Find(path, hash, entries)];
  // A duplicate leaves the slot with the index of the path's first entry.
  if (slot.entry != 0) return false;
  slot = {static_cast<std::uint32_t>(index + 1), hash};
  ++count_;
  return true;
}

void RegisteredPaths::Clear() {
  slots_.clear();
  count_ = 0;
}

// Keeps the indices below `first`: with 3, the stored values 1 to 3 stay and 4 upwards are freed.
void RegisteredPaths::ForgetFrom(std::size_t first) {
  std::size_t kept = 0;
  for (Slot& slot : slots_) {
    if (slot.entry > first) {  // entry is the index + 1
      slot = Slot{0, 0};
    } else if (slot.entry != 0) {
      ++kept;
    }
  }
  count_ = kept;
  if (!slots_.empty()) Grow(slots_.size());  // the probe runs anew, without the holes made
}

void RegisteredPaths::Reserve(std::size_t count) {
  // Capacities stay powers of two, as the masks require. For 1000 paths, 1024 slots are too few
  // (7168 < 10000), so 2048 are taken.
  std::size_t capacity = 16;
  while (capacity * 7 < count * 10) capacity *= 2;
  if (capacity > slots_.size()) Grow(capacity);
}

// Places the slots anew from their stored hashes, without reading a path; no comparison is needed
// because the registered paths already differ.
void RegisteredPaths::Grow(std::size_t capacity) {
  std::vector<Slot> old(capacity, Slot{0, 0});
  old.swap(slots_);
  const std::size_t mask = capacity - 1;
  for (const Slot& slot : old) {
    if (slot.entry == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].entry != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void SpecifiedList::AddEntry(std::string path, std::string percent, OnDisk onDisk) {
  if (HasLineBreak(path)) {
    ++lineBreakRefusals_;
    return;
  }
  // One lookup and one insertion: the insertion itself tells whether the path was there. The
  // path is registered as that of the entry about to be added, so the room for that entry is
  // made first: the registered index must never outlive a failed addition.
  if (entries_.size() == entries_.capacity()) {
    entries_.reserve(std::max<std::size_t>(16, 2 * entries_.capacity()));
  }
  // Room for the flag is made before the insertion too, for the same reason.
  if (onDisk_.size() == onDisk_.capacity()) onDisk_.reserve(entries_.capacity());
  const bool isNew = registered_.Insert(path, entries_.size(), entries_);
  // With NoDuplication off the duplicate is listed as well, while the table keeps pointing to the
  // first one.
  if (!isNew && settings_.NoDuplication) return;
  onDisk_.push_back(onDisk == OnDisk::kFound);
  entries_.push_back({std::move(path), std::move(percent)});
}

void SpecifiedList::AddEntries(std::span<std::string> paths, const std::string& percent,
                               OnDisk onDisk) {
  Reserve(entries_.size() + paths.size());
  // The table's memory for each path is asked for some paths ahead: each insertion falls on a
  // place of its own in a table of millions.
  constexpr std::size_t kAhead = 16;
  std::vector<std::uint32_t> hashes(paths.size());
  // Hashes are taken before the loop below moves paths out; a refused path keeps its text in the
  // caller's span.
  for (std::size_t i = 0; i < paths.size(); ++i) hashes[i] = registered_.HashOf(paths[i]);
  for (std::size_t i = 0; i < std::min(kAhead, paths.size()); ++i) registered_.Prefetch(hashes[i]);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i + kAhead < paths.size()) registered_.Prefetch(hashes[i + kAhead]);
    std::string& path = paths[i];
    if (HasLineBreak(path)) {
      ++lineBreakRefusals_;
      continue;
    }
    const bool isNew = registered_.Insert(path, hashes[i], entries_.size(), entries_);
    if (!isNew && settings_.NoDuplication) continue;
    onDisk_.push_back(onDisk == OnDisk::kFound);
    entries_.push_back({std::move(path), percent});
  }
}

const SpecifiedEntry& SpecifiedList::Entry(std::size_t index) const {
  CheckIndex(index, entries_.size());
  return entries_[index];
}

void SpecifiedList::SetPercent(std::size_t index, std::string percent) {
  CheckIndex(index, entries_.size());
  entries_[index].Percent = std::move(percent);
}

void SpecifiedList::ClearList() {
  entries_.clear();
  onDisk_.clear();
  registered_.Clear();
  origins_.clear();
}

void SpecifiedList::TruncateTo(std::size_t count) {
  if (count >= entries_.size()) return;
  registered_.ForgetFrom(count);
  entries_.resize(count);
  onDisk_.resize(count);
  while (!origins_.empty() && origins_.back().first >= count) origins_.pop_back();
  // Ends the surviving run at the cut, so that entries added later do not inherit its playlist.
  SetRateOrigin({}, {});
}

// Applies to entries added from now on. A run starts at the current entry count and lasts until
// the next one starts, so the starts stay ascending for the search in RateOrigin.
void SpecifiedList::SetRateOrigin(std::string playlist, std::string percent) {
  if (origins_.empty() && playlist.empty()) return;
  if (!origins_.empty()) {
    RateOriginRun& last = origins_.back();
    if (last.playlist == playlist && last.percent == percent) return;
    if (last.first == entries_.size()) {  // no entry came under the last one
      last.playlist = std::move(playlist);
      last.percent = std::move(percent);
      return;
    }
  }
  origins_.push_back({entries_.size(), std::move(playlist), std::move(percent)});
}

std::string_view SpecifiedList::RateOrigin(std::size_t index) const {
  // Finds the first run starting after `index`; the one before it covers the entry. With runs at
  // 0, 5 and 9, index 7 belongs to the run at 5.
  const auto after =
      std::upper_bound(origins_.begin(), origins_.end(), index,
                       [](std::size_t i, const RateOriginRun& run) { return i < run.first; });
  if (after == origins_.begin() || index >= entries_.size()) return {};
  const RateOriginRun& run = *(after - 1);
  // A rate changed since is no longer the playlist's.
  return entries_[index].Percent == run.percent ? std::string_view(run.playlist)
                                                : std::string_view();
}

void SpecifiedList::RegisterAllPaths() {
  registered_.Reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Going upwards registers the lowest index of a path listed twice.
    registered_.Insert(entries_[i].Path, i, entries_);
  }
}

bool AcceptsExtension(std::string_view path, const Settings& settings, PathSyntax syntax) {
  const auto extension = ExtensionPart(path, syntax);
  if ((EqualsAsciiNoCase(extension, ".m3u") || EqualsAsciiNoCase(extension, ".m3u8")) &&
      settings.Extm3u) {
    return true;
  }
  if (EqualsAsciiNoCase(extension, ".mp3") && settings.Extmp3) return true;
  if (EqualsAsciiNoCase(extension, ".mp4") && settings.Extmp4) return true;
  // The extension carries its ".", the items of ExtOther do not; the size test keeps substr(1)
  // from an empty text and a lone "." from matching.
  if (extension.size() > 1) {
    for (const std::string& other : settings.ExtOther) {
      if (EqualsAsciiNoCase(extension.substr(1), other)) return true;
    }
  }
  return false;
}

}  // namespace quillarno
