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
