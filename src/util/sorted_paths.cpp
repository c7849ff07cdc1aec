#include "util/sorted_paths.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "util/errors.h"
#include "util/parallel.h"

namespace quillarno {
namespace {

// The eight bytes of `key` from `depth` on as a number, the first the highest; zero bytes
// after its end.
std::uint64_t ChunkOf(std::string_view key, std::size_t depth) {
  unsigned char bytes[8] = {};
  if (depth < key.size())
    std::memcpy(bytes, key.data() + depth, std::min<std::size_t>(8, key.size() - depth));
  std::uint64_t chunk = 0;
  for (const unsigned char byte : bytes) chunk = chunk << 8 | byte;
  return chunk;
}

// Sorts the indices [first, last) by their keys in `keyOf` (bytes compared as unsigned, a key
// before the longer ones it begins), equal keys by `tie`: by eight bytes of the keys at a time,
// each run of equal bytes again by the next eight. A sort key holds no zero byte, so that a run
// of equal bytes either holds keys that all go on or keys that all ended there, and are equal.
// Each round sorts numbers that lie side by side; comparing whole keys, most of whose bytes are
// the same folders', would fetch both from far apart in memory each time.
template <typename Tie, typename StopFn>
void SortByKeys(std::uint32_t* first, std::uint32_t* last,
                const std::vector<std::string_view>& keyOf, const Tie& tie, const StopFn& stop) {
  struct Item {
    std::uint64_t chunk;
    std::uint32_t index;
  };
  std::vector<Item> items;
  items.reserve(static_cast<std::size_t>(last - first));
  for (const std::uint32_t* i = first; i != last; ++i) items.push_back({0, *i});
  struct Range {
    std::size_t begin, end, depth;
  };
  std::vector<Range> ranges = {{0, items.size(), 0}};
  while (!ranges.empty()) {
    stop();
    const Range range = ranges.back();
    ranges.pop_back();
    for (std::size_t i = range.begin; i < range.end; ++i) {
      items[i].chunk = ChunkOf(keyOf[items[i].index], range.depth);
    }
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(range.begin),
              items.begin() + static_cast<std::ptrdiff_t>(range.end),
              [](const Item& a, const Item& b) { return a.chunk < b.chunk; });
    for (std::size_t run = range.begin; run < range.end;) {
      std::size_t end = run + 1;
      while (end < range.end && items[end].chunk == items[run].chunk) ++end;
      if (end - run > 1) {
        if (keyOf[items[run].index].size() <= range.depth + 8) {
          std::sort(items.begin() + static_cast<std::ptrdiff_t>(run),
                    items.begin() + static_cast<std::ptrdiff_t>(end),
                    [&tie](const Item& a, const Item& b) { return tie(a.index, b.index); });
        } else {
          ranges.push_back({run, end, range.depth + 8});
        }
      }
      run = end;
    }
  }
  for (std::size_t i = 0; i < items.size(); ++i) first[i] = items[i].index;
}

// Sorts `order` by its keys and `tie` on `parts` threads: splitters taken from a regular sample
// of it cut it into `parts` buckets, each element into the bucket after the last splitter it does
// not come before, and each bucket is sorted on a thread of its own, so that no step of the sort
// runs on one thread alone. `forEachPart` runs the parts (ForEachPart's arguments); `stop()`,
// asked now and then, throws to end the sort.
template <typename Tie, typename ForEach, typename StopFn>
void SortInParts(std::vector<std::uint32_t>& order, std::size_t parts,
                 const std::vector<std::string_view>& keyOf, const Tie& tie,
                 const ForEach& forEachPart, const StopFn& stop) {
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    const int byKey = keyOf[a].compare(keyOf[b]);
    return byKey != 0 ? byKey < 0 : tie(a, b);
  };
  const std::size_t count = order.size();
  constexpr std::size_t kSamplesPerPart = 64;
  parts = std::min<std::size_t>(parts, 255);  // a bucket's number takes a byte
  if (parts <= 1 || count < parts * kSamplesPerPart) {
    SortByKeys(order.data(), order.data() + count, keyOf, tie, stop);
    return;
  }
  std::vector<std::uint32_t> sample;
  sample.reserve(parts * kSamplesPerPart);
  for (std::size_t k = 0; k < parts * kSamplesPerPart; ++k) {
    sample.push_back(order[k * count / (parts * kSamplesPerPart)]);
  }
  std::sort(sample.begin(), sample.end(), before);
  std::vector<std::uint32_t> splitters;
  for (std::size_t b = 1; b < parts; ++b) splitters.push_back(sample[b * kSamplesPerPart]);
  // Each part of the input counts its elements of each bucket, then puts them in their places.
  std::vector<std::uint8_t> bucketOf(count);
  std::vector<std::vector<std::size_t>> counts(parts, std::vector<std::size_t>(parts, 0));
  forEachPart(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if ((i & 4095) == 0) stop();
      const auto bucket = static_cast<std::uint8_t>(
          std::upper_bound(splitters.begin(), splitters.end(), order[i], before) -
          splitters.begin());
      bucketOf[i] = bucket;
      ++counts[part][bucket];
    }
  });
  std::vector<std::size_t> bucketStart(parts + 1, 0);
  std::vector<std::vector<std::size_t>> at(parts, std::vector<std::size_t>(parts, 0));
  std::size_t next = 0;
  for (std::size_t bucket = 0; bucket < parts; ++bucket) {
    bucketStart[bucket] = next;
    for (std::size_t part = 0; part < parts; ++part) {
      at[part][bucket] = next;
      next += counts[part][bucket];
    }
  }
  bucketStart[parts] = count;
  std::vector<std::uint32_t> placed(count);
  forEachPart(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) placed[at[part][bucketOf[i]]++] = order[i];
  });
  std::vector<std::uint8_t>().swap(bucketOf);
  forEachPart(parts, parts, [&](std::size_t bucket, std::size_t, std::size_t) {
    SortByKeys(placed.data() + bucketStart[bucket], placed.data() + bucketStart[bucket + 1], keyOf,
               tie, stop);
  });
  order.swap(placed);
}

}  // namespace

void FoundFiles::BeginFolder(std::string_view folder) {
  if (!folders_.empty()) folders_.back().names.shrink_to_fit();
  folders_.push_back({std::string(folder), {}, 0});
}

void FoundFiles::AddName(std::string_view name) {
  if (folders_.empty()) folders_.emplace_back();
  Folder& folder = folders_.back();
  if (folder.names.size() + name.size() > UINT32_MAX || files_.size() >= UINT32_MAX) {
    throw Error(Message(MessageKind::kTooManyFiles));
  }
  files_.push_back({static_cast<std::uint32_t>(folders_.size() - 1),
                    static_cast<std::uint32_t>(folder.names.size()),
                    static_cast<std::uint32_t>(name.size())});
  folder.names.append(name);
  ++folder.files;
}

void FoundFiles::AppendRelative(const File& file, std::string& out) const {
  const Folder& folder = folders_[file.folder];
  out += folder.text;
  out.append(folder.names, file.name, file.length);
}

std::string FoundFiles::Path(std::size_t index) const {
  const File& file = files_[index];
  const Folder& folder = folders_[file.folder];
  std::string path;
  path.reserve(base_.size() + folder.text.size() + file.length);
  path += base_;
  AppendRelative(file, path);
  return path;
}

void FoundFiles::TakePaths(const std::function<void(std::vector<std::string>& paths)>& onPaths) {
  constexpr std::size_t kBatch = 2048;
  std::vector<std::string> paths;
  for (std::size_t begin = 0; begin < files_.size(); begin += kBatch) {
    const std::size_t end = std::min(files_.size(), begin + kBatch);
    paths.clear();
    paths.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      paths.push_back(Path(i));
      Folder& folder = folders_[files_[i].folder];
      if (--folder.files == 0) std::string().swap(folder.names);
    }
    onPaths(paths);
  }
  std::vector<File>().swap(files_);
  std::vector<Folder>().swap(folders_);
}

void FoundFiles::Sort(const std::function<void()>& whileWaiting) {
  const std::size_t count = files_.size();
  // With whileWaiting every part runs on a worker, and one told to stop ends at once: the keys
  // and the sort look at `stopping`.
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
  const auto stop = [&] {
    if (watched && stopping.load(std::memory_order_relaxed)) throw Stopped{};
  };
  // Asked first, on this thread: the collator is opened on its first use.
  const bool whole = CollationReadsSecondaryBackwards();
  // The keys are made on every processor, in blocks taken in turn, as some paths cost the
  // collator far more than others; each block's keys lie one after another in a buffer of its
  // own. A key takes about as many bytes as its text: room for the keys of a block is made at
  // once, here and not on the threads that fill it, as memory that a thread's own heap held would
  // not be reused once freed; the blocks are small enough to come from the heap, whose memory
  // the paths taken afterwards use again.
  constexpr std::size_t kBlock = 512;
  const std::size_t blocks = (count + kBlock - 1) / kBlock;
  std::vector<std::string> keys(blocks);
  std::vector<std::vector<std::uint32_t>> keyAt(blocks);
  for (std::size_t block = 0; block < blocks; ++block) {
    const std::size_t begin = block * kBlock, end = std::min(count, begin + kBlock);
    std::size_t texts = 0;
    for (std::size_t i = begin; i < end; ++i) {
      texts +=
          (whole ? base_.size() : 0) + folders_[files_[i].folder].text.size() + files_[i].length;
    }
    keys[block].reserve(texts + texts / 2 + 8 * (end - begin) + 256);
    keyAt[block].resize(end - begin + 1);
  }
  std::vector<std::string_view> keyOf(count);
  std::atomic<std::size_t> nextBlock = 0;
  const std::size_t parts = std::min(ProcessorCount(), blocks);
  forEachPart(parts, parts, [&](std::size_t, std::size_t, std::size_t) {
    std::string text;
    PathKeys pathKeys;
    const Folder* begun = nullptr;  // the folder whose text the keys begin with
    for (std::size_t block; (block = nextBlock++) < blocks;) {
      stop();
      const std::size_t begin = block * kBlock, end = std::min(count, begin + kBlock);
      std::string& buffer = keys[block];
      std::vector<std::uint32_t>& at = keyAt[block];
      for (std::size_t i = begin; i < end; ++i) {
        at[i - begin] = static_cast<std::uint32_t>(buffer.size());
        const File& file = files_[i];
        const Folder& folder = folders_[file.folder];
        const std::string_view name = std::string_view(folder.names).substr(file.name, file.length);
        // A folder's files come one after another: its text is read once for all.
        if (&folder != begun) {
          text.assign(whole ? base_ : std::string()).append(folder.text);
          pathKeys.Begin(text);
          begun = &folder;
        }
        pathKeys.Append(name, buffer);
      }
      at[end - begin] = static_cast<std::uint32_t>(buffer.size());
      // The buffer is complete: views into it stay valid.
      for (std::size_t i = begin; i < end; ++i) {
        keyOf[i] =
            std::string_view(buffer).substr(at[i - begin], at[i - begin + 1] - at[i - begin]);
      }
    }
  });
  std::vector<std::vector<std::uint32_t>>().swap(keyAt);
  // Ties of the keys (letter case) go by the bytes of the paths.
  const auto compareRelative = [this](const File& a, const File& b) {
    std::string x, y;
    AppendRelative(a, x);
    AppendRelative(b, y);
    return x.compare(y);
  };
  const auto tie = [&](std::uint32_t a, std::uint32_t b) {
    return compareRelative(files_[a], files_[b]) < 0;
  };
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  SortInParts(order, std::min(ProcessorCount(), std::max<std::size_t>(1, count / 4096)), keyOf, tie,
              forEachPart, stop);

  std::vector<File> sorted;
  sorted.reserve(count);
  std::uint32_t previous = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (watched && (k & 16383) == 0) whileWaiting();
    const std::uint32_t i = order[k];
    if (k > 0 && keyOf[i] == keyOf[previous] && compareRelative(files_[i], files_[previous]) == 0) {
      --folders_[files_[i].folder].files;  // the same path twice
      continue;
    }
    sorted.push_back(files_[i]);
    previous = i;
  }
  files_ = std::move(sorted);
}

}  // namespace quillarno
