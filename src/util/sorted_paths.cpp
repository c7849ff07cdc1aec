#include "util/sorted_paths.h"

#include <algorithm>
#include <utility>

#include "util/errors.h"

namespace quillarno {
namespace {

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
  std::sort(added.begin(), added.end(), [](const Keyed& a, const Keyed& b) {
    return Before(a.key, a.path, b.key, b.path);
  });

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

void FoundFiles::BeginFolder(std::string_view folder) { folders_.emplace_back(folder); }

void FoundFiles::AddName(std::string_view name) {
  if (folders_.empty()) folders_.emplace_back();
  if (names_.size() + name.size() > UINT32_MAX || files_.size() >= UINT32_MAX) {
    throw Error(Message(MessageKind::kTooManyFiles));
  }
  files_.push_back({static_cast<std::uint32_t>(folders_.size() - 1),
                    static_cast<std::uint32_t>(names_.size()),
                    static_cast<std::uint32_t>(name.size())});
  names_.append(name);
}

void FoundFiles::AppendRelative(const File& file, std::string& out) const {
  out += folders_[file.folder];
  out.append(names_, file.name, file.length);
}

std::string FoundFiles::Path(std::size_t index) const {
  const File& file = files_[index];
  std::string path;
  path.reserve(base_.size() + folders_[file.folder].size() + file.length);
  path += base_;
  AppendRelative(file, path);
  return path;
}

void FoundFiles::Sort() {
  const std::size_t count = files_.size();
  // Keys one after another in one buffer, each at its offset.
  std::string keys;
  std::vector<std::size_t> keyAt(count + 1);
  {
    const bool whole = CollationReadsSecondaryBackwards();
    // A key takes about as many bytes as its text: room for all of them is made at once, as a
    // buffer that doubles would for a while hold two copies of up to twice the keys.
    std::size_t texts = 0;
    for (const File& file : files_) {
      texts += (whole ? base_.size() : 0) + folders_[file.folder].size() + file.length;
    }
    keys.reserve(texts + texts / 2 + 8 * count + 4096);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text.assign(whole ? base_ : std::string());
      AppendRelative(files_[i], text);
      keyAt[i] = keys.size();
      AppendPathCollationKey(text, keys);
    }
    keyAt[count] = keys.size();
  }
  const auto key = [&](std::uint32_t i) {
    return std::string_view(keys).substr(keyAt[i], keyAt[i + 1] - keyAt[i]);
  };
  // Ties of the keys (letter case) go by the bytes of the paths.
  const auto compareRelative = [this](const File& a, const File& b) {
    std::string x, y;
    AppendRelative(a, x);
    AppendRelative(b, y);
    return x.compare(y);
  };
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int byKey = key(a).compare(key(b));
    return byKey != 0 ? byKey < 0 : compareRelative(files_[a], files_[b]) < 0;
  });

  std::vector<File> sorted;
  sorted.reserve(count);
  std::uint32_t previous = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t i = order[k];
    if (k > 0 && key(i) == key(previous) && compareRelative(files_[i], files_[previous]) == 0) {
      continue;  // the same path twice
    }
    sorted.push_back(files_[i]);
    previous = i;
  }
  files_ = std::move(sorted);
}

}  // namespace quillarno
