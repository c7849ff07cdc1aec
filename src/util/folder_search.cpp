#include "util/folder_search.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <span>
#include <utility>

#include "util/path_compare.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

// A file is read-only when nobody may write it (no write bit in its mode), whoever asks: what
// the search lists must not depend on the user who runs it.
bool HasWriteBit(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The attributes of an entry, all but kAttrReadOnly, which only a file can have.
std::uint32_t AttributesOf(EntryType type, std::string_view name) {
  const bool hidden = name.starts_with('.');
  const std::uint32_t attr = hidden ? kAttrHidden : 0;
  switch (type) {
    case EntryType::kFolder:
      return attr | kAttrDirectory;
    case EntryType::kOther:
      return attr | kAttrSystem;
    case EntryType::kFile:
      break;
  }
  return hidden ? attr : attr | kAttrArchive;
}

// True when `options` accept an entry of `type` named `name`. Whether the file has a write bit
// is asked of `writable` only when the answer decides.
template <typename WritableFn>
bool Accepts(SearchAttr options, EntryType type, std::string_view name, WritableFn&& writable) {
  const std::uint32_t attr = AttributesOf(type, name);
  const bool asWritable = MatchAttributes(options, attr);
  if (type != EntryType::kFile) return asWritable;
  const bool asReadOnly = MatchAttributes(options, attr | kAttrReadOnly);
  if (asWritable == asReadOnly) return asWritable;
  return writable() ? asWritable : asReadOnly;
}

bool MatchesAny(std::string_view name, std::span<const std::string_view> patterns) {
  return std::any_of(patterns.begin(), patterns.end(), [name](std::string_view pattern) {
    return MatchesNamePattern(name, pattern);
  });
}

void AddPath(SortedPaths& list, std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + name.size());
  path.append(folder).append(name);
  list.Add(std::move(path));
}

// Adds the entries of `folder` whose names match one of `patterns` and whose attributes
// `options` accept, and tells `onEntry` of each name that matches.
void SearchFolder(std::string_view folder, std::span<const std::string_view> patterns,
                  SearchAttr options, SortedPaths& list, const EntryCallback& onEntry) {
  Descriptor fd;
  if (OpenFolderToRead(AT_FDCWD, folder, fd) != 0) return;
  FolderReader reader(fd.get());
  while (reader.Next()) {
    const std::string_view name(reader.name());
    if (!MatchesAny(name, patterns)) continue;
    const auto writable = [&] {
      struct stat st {};
      return ::fstatat(fd.get(), reader.name(), &st, 0) == 0 && HasWriteBit(st);
    };
    if (Accepts(options, reader.type(), name, writable)) AddPath(list, folder, name);
    if (onEntry) onEntry(std::string(name));
  }
}

struct Keyed {
  std::string key;  // the collation key
  std::string path;
};

bool Before(const std::string& keyA, const std::string& a, const std::string& keyB,
            const std::string& b) {
  const int order = keyA.compare(keyB);
  return order != 0 ? order < 0 : a < b;
}

}  // namespace

bool MatchAttributes(SearchAttr options, std::uint32_t attr) {
  if ((attr & (kAttrDirectory | kAttrVolume)) != 0) return false;
  return ((options & saReadOnly) != 0 && (attr & kAttrReadOnly) != 0) ||
         ((options & saHidden) != 0 && (attr & kAttrHidden) != 0) ||
         ((options & saSysFile) != 0 && (attr & kAttrSystem) != 0) ||
         ((options & saArchive) != 0 && (attr & kAttrArchive) != 0) ||
         ((options & saNormal) != 0 && attr == 0);
}

bool MatchesNamePattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") return true;
  // Greedy: a "*" first takes nothing; on a mismatch the last "*" takes one more character and
  // the rest of the pattern starts over behind it.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t afterStar = npos;  // pattern position behind the last "*"
  std::size_t starEnd = 0;       // name position where what the last "*" took ends
  while (n < name.size()) {
    if (p < pattern.size()) {
      if (pattern[p] == '*') {
        afterStar = ++p;
        starEnd = n;
        continue;
      }
      if (pattern[p] == '?') {
        n = Utf8CharEnd(name, n);
        ++p;
        continue;
      }
      if (AsciiLower(pattern[p]) == AsciiLower(name[n])) {
        ++n;
        ++p;
        continue;
      }
    }
    if (afterStar == npos) return false;
    starEnd = Utf8CharEnd(name, starEnd);
    n = starEnd;
    p = afterStar;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void ListFiles(std::string_view mask, SearchAttr options, SortedPaths& list,
               const EntryCallback& onEntry) {
  const std::string_view pattern = FileNamePart(mask);
  SearchFolder(FolderPart(mask), {&pattern, 1}, options, list, onEntry);
}

NamePatterns::NamePatterns(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (pattern == "*" || pattern == "*.*") {
      all_ = true;
    } else if (pattern.size() > 1 && pattern[0] == '*' &&
               pattern.find_first_of("*?", 1) == std::string::npos &&
               (static_cast<unsigned char>(pattern[1]) & 0xC0) != 0x80) {
      // "*" takes whole UTF-8 characters; a text that starts with no continuation byte starts a
      // character wherever it stands.
      std::string suffix = pattern.substr(1);
      for (char& c : suffix) c = AsciiLower(c);
      suffixes_.push_back(std::move(suffix));
    } else {
      others_.push_back(pattern);
    }
  }
}

bool NamePatterns::Matches(std::string_view name) const {
  if (all_) return true;
  for (const std::string& suffix : suffixes_) {
    if (name.size() < suffix.size()) continue;
    const char* end = name.data() + name.size() - suffix.size();
    std::size_t i = 0;
    while (i < suffix.size() && AsciiLower(end[i]) == suffix[i]) ++i;
    if (i == suffix.size()) return true;
  }
  return std::any_of(others_.begin(), others_.end(), [name](const std::string& pattern) {
    return MatchesNamePattern(name, pattern);
  });
}

void MatchFolderFiles(const FolderContents& contents, const NamePatterns& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile) {
  MatchFolderFiles(contents, patterns, options, onFile, {}, {});
}

void MatchFolderFiles(const FolderContents& contents, const NamePatterns& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile,
                      const std::function<bool(std::string_view)>& isOther,
                      const std::function<void(std::string_view)>& onOther) {
  if (patterns.empty() && !isOther) return;
  std::string_view rest = contents.names;
  for (std::size_t i = 0; !rest.empty(); ++i) {
    const std::string_view name(rest.data());  // each name ends in a NUL byte
    rest.remove_prefix(name.size() + 1);
    const bool matches = patterns.Matches(name);
    if (!matches && !(isOther && isOther(name))) continue;
    const auto writable = [&] {
      struct stat st {};
      const std::string path = contents.folder + std::string(name);
      return ::stat(path.c_str(), &st) == 0 && HasWriteBit(st);
    };
    const EntryType type = contents.regular[i] ? EntryType::kFile : EntryType::kOther;
    if (Accepts(options, type, name, writable)) (matches ? onFile : onOther)(name);
  }
}

void MatchFolderFiles(const FolderContents& contents, const std::vector<std::string>& patterns,
                      SearchAttr options, const std::function<void(std::string_view)>& onFile) {
  MatchFolderFiles(contents, NamePatterns(patterns), options, onFile);
}
void SortedPaths::Clear() {
  paths_.clear();
  keys_.clear();
  pending_.clear();
}

bool SortedPaths::Holds(const std::string& key, const std::string& path) const {
  std::size_t low = 0, high = paths_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (Before(keys_[middle], paths_[middle], key, path)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < paths_.size() && paths_[low] == path;
}

void SortedPaths::Settle() const {
  if (pending_.empty()) return;
  std::vector<Keyed> added;
  added.reserve(pending_.size());
  for (auto& path : pending_) {
    std::string key = PathCollationKey(path);
    added.push_back({std::move(key), std::move(path)});
  }
  pending_.clear();
  std::sort(added.begin(), added.end(),
            [](const Keyed& a, const Keyed& b) { return Before(a.key, a.path, b.key, b.path); });

  // Keep one of each run of equal new paths, and only where the list does not hold it yet.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (kept > 0 && added[kept - 1].path == added[i].path) continue;
    if (Holds(added[i].key, added[i].path)) continue;
    if (kept != i) added[kept] = std::move(added[i]);
    ++kept;
  }

  // Merge from the back into the grown vectors: the sorted paths in front of the first new one
  // stay where they are, and nothing is copied into fresh storage.
  std::size_t old = paths_.size();
  std::size_t fresh = kept;
  std::size_t to = old + kept;
  paths_.resize(to);
  keys_.resize(to);
  while (fresh > 0) {
    --to;
    if (old > 0 &&
        Before(added[fresh - 1].key, added[fresh - 1].path, keys_[old - 1], paths_[old - 1])) {
      --old;
      keys_[to] = std::move(keys_[old]);
      paths_[to] = std::move(paths_[old]);
    } else {
      --fresh;
      keys_[to] = std::move(added[fresh].key);
      paths_[to] = std::move(added[fresh].path);
    }
  }
}

}  // namespace quillarno
