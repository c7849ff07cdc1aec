#include "util/sorted_paths.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "util/errors.h"
#include "util/parallel.h"

namespace quillarno {
namespace {

// Sorts `order` by `before`: its parts each on a thread of their own, then merged in pairs, the
// pairs of each round side by side; `forEachPart` runs the parts (ForEachPart's arguments).
template <typename Before, typename ForEach>
void SortInParts(std::vector<std::uint32_t>& order, std::size_t parts, const Before& before,
                 const ForEach& forEachPart) {
  const std::size_t count = order.size();
  forEachPart(count, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
              order.begin() + static_cast<std::ptrdiff_t>(end), before);
  });
  std::vector<std::size_t> bounds(parts + 1);
  for (std::size_t p = 0; p <= parts; ++p) bounds[p] = count * p / parts;
  std::vector<std::uint32_t> merged(parts > 1 ? count : 0);
  while (bounds.size() > 2) {
    const std::size_t runs = bounds.size() - 1;
    forEachPart(runs / 2 + runs % 2, runs / 2 + runs % 2,
                [&](std::size_t pair, std::size_t, std::size_t) {
                  const auto at = [&](std::size_t b) {
                    return static_cast<std::ptrdiff_t>(bounds[std::min(b, runs)]);
                  };
                  const std::size_t first = 2 * pair;
                  std::merge(order.begin() + at(first), order.begin() + at(first + 1),
                             order.begin() + at(first + 1), order.begin() + at(first + 2),
                             merged.begin() + at(first), before);
                });
    order.swap(merged);
    std::vector<std::size_t> next;
    for (std::size_t b = 0; b < bounds.size(); b += 2) next.push_back(bounds[b]);
    if (next.back() != count) next.push_back(count);
    bounds = std::move(next);
  }
}

}  // namespace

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

void FoundFiles::Sort(const std::function<void()>& whileWaiting) {
  const std::size_t count = files_.size();
  // With whileWaiting every part runs on a worker, and one told to stop ends at once: its keys
  // loop looks at `stopping`, and its comparisons throw.
  struct Stopped {};
  std::atomic<bool> stopping{false};
  const bool watched = static_cast<bool>(whileWaiting);
  const auto forEachPart = [&](std::size_t n, std::size_t parts, const auto& work) {
    if (watched) {
      ForEachPartWhileWaiting(n, parts, work, whileWaiting, &stopping);
    } else {
      ForEachPart(n, parts, work);
    }
  };
  const auto stopped = [&] { return watched && stopping.load(std::memory_order_relaxed); };
  // The keys are made and sorted on every processor: each part's keys lie one after another in a
  // buffer of its own.
  const std::size_t parts = std::min(ProcessorCount(), std::max<std::size_t>(1, count / 4096));
  std::vector<std::string> keys(parts);
  std::vector<std::string_view> keyOf(count);
  // Asked first, on this thread: the collator is opened on its first use.
  const bool whole = CollationReadsSecondaryBackwards();
  // A key takes about as many bytes as its text: room for all of them is made at once, as a
  // buffer that doubles would for a while hold two copies of up to twice the keys. It is made
  // here, not on the threads that fill it: memory that a thread's own heap held would not be
  // reused once freed.
  std::vector<std::vector<std::size_t>> keyAt(parts);
  for (std::size_t part = 0; part < parts; ++part) {
    const std::size_t begin = count * part / parts, end = count * (part + 1) / parts;
    std::size_t texts = 0;
    for (std::size_t i = begin; i < end; ++i) {
      texts += (whole ? base_.size() : 0) + folders_[files_[i].folder].size() + files_[i].length;
    }
    keys[part].reserve(texts + texts / 2 + 8 * (end - begin) + 4096);
    keyAt[part].resize(end - begin + 1);
  }
  forEachPart(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
    std::string& buffer = keys[part];
    std::vector<std::size_t>& at = keyAt[part];
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
      if ((i & 255) == 0 && stopped()) return;
      text.assign(whole ? base_ : std::string());
      AppendRelative(files_[i], text);
      at[i - begin] = buffer.size();
      AppendPathCollationKey(text, buffer);
    }
    at[end - begin] = buffer.size();
    // The buffer is complete: views into it stay valid.
    for (std::size_t i = begin; i < end; ++i) {
      keyOf[i] = std::string_view(buffer).substr(at[i - begin], at[i - begin + 1] - at[i - begin]);
    }
  });
  std::vector<std::vector<std::size_t>>().swap(keyAt);
  const auto key = [&keyOf](std::uint32_t i) { return keyOf[i]; };
  // Ties of the keys (letter case) go by the bytes of the paths.
  const auto compareRelative = [this](const File& a, const File& b) {
    std::string x, y;
    AppendRelative(a, x);
    AppendRelative(b, y);
    return x.compare(y);
  };
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    if (stopped()) throw Stopped{};
    const int byKey = key(a).compare(key(b));
    return byKey != 0 ? byKey < 0 : compareRelative(files_[a], files_[b]) < 0;
  };
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  SortInParts(order, parts, before, forEachPart);

  std::vector<File> sorted;
  sorted.reserve(count);
  std::uint32_t previous = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (watched && (k & 16383) == 0) whileWaiting();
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
