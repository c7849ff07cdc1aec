#include "core/specified_list.h"

#include "util/errors.h"
#include "util/path_compare.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

void CheckIndex(std::size_t index, std::size_t count) {
  if (index >= count) {
    throw RangeError("list index out of bounds (" + std::to_string(index) + ")");
  }
}

}  // namespace

bool RegisteredPaths::Contains(std::string_view path) const {
  return keys_.contains(PathIdentityKey(path, syntax_));
}

bool RegisteredPaths::Insert(std::string_view path) {
  return keys_.insert(PathIdentityKey(path, syntax_)).second;
}

void SpecifiedList::AddEntry(std::string path, std::string percent) {
  if (HasLineBreak(path)) return;
  // One lookup and one insertion: the insertion itself tells whether the path was there.
  const bool isNew = registered_.Insert(path);
  if (!isNew && settings_.NoDuplication) return;
  entries_.push_back({std::move(path), std::move(percent)});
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
  registered_.Clear();
  origins_.clear();
}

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
  for (const auto& entry : entries_) registered_.Insert(entry.Path);
}

bool AcceptsExtension(std::string_view path, const Settings& settings, PathSyntax syntax) {
  const auto extension = ExtensionPart(path, syntax);
  if ((EqualsAsciiNoCase(extension, ".m3u") || EqualsAsciiNoCase(extension, ".m3u8")) &&
      settings.Extm3u) {
    return true;
  }
  if (EqualsAsciiNoCase(extension, ".mp3") && settings.Extmp3) return true;
  if (EqualsAsciiNoCase(extension, ".mp4") && settings.Extmp4) return true;
  if (extension.size() > 1) {
    for (const std::string& other : settings.ExtOther) {
      if (EqualsAsciiNoCase(extension.substr(1), other)) return true;
    }
  }
  return false;
}

}  // namespace quillarno
