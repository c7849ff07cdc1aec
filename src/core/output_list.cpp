#include "core/output_list.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/entry_path.h"
#include "core/random.h"
#include "core/track_lines.h"
#include "util/errors.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

// The indices still in the pool: one bit each, in words of 64, under a tree of counts with 16
// children per node, so that finding and removing the r-th remaining index costs a few scans of
// one cache line each (O(log n)). For a million indices the whole takes about 200 KB and stays in
// the processor's cache; the scans are branch-free (a random walk would mispredict half its
// branches) and vectorise.
class IndexPool {
 public:
  explicit IndexPool(std::size_t n) : words_((n + 63) / 64, ~std::uint64_t{0}) {
    if (n % 64 != 0) words_.back() = (std::uint64_t{1} << (n % 64)) - 1;
    std::vector<std::int32_t> counts(RoundUp(words_.size()));
    for (std::size_t i = 0; i < words_.size(); ++i) counts[i] = std::popcount(words_[i]);
    for (;;) {
      std::vector<std::int32_t> up(RoundUp(counts.size() / kFanOut));
      for (std::size_t g = 0; g < counts.size(); g += kFanOut) {
        for (std::size_t j = 1; j < kFanOut; ++j) counts[g + j] += counts[g + j - 1];
        up[g / kFanOut] = counts[g + kFanOut - 1];
      }
      levels_.push_back(std::move(counts));
      if (levels_.back().size() <= kFanOut) break;
      counts = std::move(up);
    }
  }

  // Removes and returns the element at position `r` (0-based) of the remaining indices.
  std::size_t Take(int r) {
    std::int32_t rank = r;
    std::size_t node = 0;  // on each level, the group of children to look through
    for (std::size_t level = levels_.size(); level-- > 0;) {
      std::int32_t* group = levels_[level].data() + node * kFanOut;
      Lanes sums[kVectors];
      std::memcpy(sums, group, sizeof sums);
      // The running sums rise: the children passed are those whose sum is at most the rank.
      const Lanes ranks = Lanes{} + rank;
      Lanes beyond{};
#pragma GCC unroll 8
      for (std::size_t v = 0; v < kVectors; ++v) beyond += sums[v] > ranks;  // -1 per child
      const std::int32_t child =
          static_cast<std::int32_t>(kFanOut) + beyond[0] + beyond[1] + beyond[2] + beyond[3];
      if (child > 0) rank -= group[child - 1];
      // Every running sum from that child on loses one.
      const Lanes lastPassed = Lanes{} + (child - 1);
#pragma GCC unroll 8
      for (std::size_t v = 0; v < kVectors; ++v) sums[v] += kLaneIndex[v] > lastPassed;
      std::memcpy(group, sums, sizeof sums);
      node = node * kFanOut + static_cast<std::size_t>(child);
    }
    std::uint64_t& word = words_[node];
    const unsigned bit = SelectBit(word, static_cast<std::uint32_t>(rank));
    word &= ~(std::uint64_t{1} << bit);
    return node * 64 + bit;
  }

 private:
  // Four counts at a time; a comparison gives -1 in each lane where it holds.
  using Lanes __attribute__((vector_size(16))) = std::int32_t;
  static constexpr std::size_t kFanOut = 16;
  static constexpr std::size_t kVectors = kFanOut / 4;
  // kLaneIndex[v]: the child numbers of the lanes of vector v.
  static constexpr auto kLaneIndex = [] {
    std::array<Lanes, kVectors> index{};
    for (std::size_t v = 0; v < kVectors; ++v) {
      index[v] = Lanes{0, 1, 2, 3} + static_cast<std::int32_t>(4 * v);
    }
    return index;
  }();

  static std::size_t RoundUp(std::size_t n) { return (n + kFanOut - 1) / kFanOut * kFanOut; }

  // The set bits of each byte of x, one count per byte.
  static std::uint64_t ByteCounts(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  }

  // The position of the k-th (0-based) set bit of x; x has more than k set bits.
  static unsigned SelectBit(std::uint64_t x, std::uint32_t k) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const std::uint64_t sums = ByteCounts(x) * kOnes;  // byte i: set bits in bytes 0 to i
    // A byte's high bit marks a running sum above k; the bytes before the first such are passed.
    const std::uint64_t above = ((sums | kHighs) - (k + 1) * kOnes) & kHighs;
    const auto byte = static_cast<unsigned>(8 - (((above >> 7) * kOnes) >> 56));
    k -= static_cast<std::uint32_t>(((sums << 8) >> (8 * byte)) & 0xFF);
    return 8 * byte + kSelectInByte[(x >> (8 * byte)) & 0xFF][k];
  }

  // kSelectInByte[b][k]: the position of the k-th set bit of the byte b.
  static constexpr auto kSelectInByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
      unsigned k = 0;
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((b >> bit) & 1) table[b][k++] = static_cast<std::uint8_t>(bit);
      }
    }
    return table;
  }();

  std::vector<std::uint64_t> words_;
  // levels_[0] counts the set bits of each word, levels_[k] the indices under each group of
  // levels_[k - 1]; every group of kFanOut holds the running sums of its children's counts.
  std::vector<std::vector<std::int32_t>> levels_;
};

// True when rates are converted and every one is 0 or below, so no visit can ever take an entry.
// A rate that is not a number leaves it to the visit to fail.
bool NoEntryCanBeTaken(const SpecifiedList& list) {
  for (const auto& entry : list.Entries()) {
    const auto rate = ParseInteger(entry.Percent);
    if (!rate || *rate >= 1) return false;
  }
  return true;
}

}  // namespace

int EntryPercent(const SpecifiedList& list, std::size_t index) {
  const SpecifiedEntry& entry = list.Entry(index);
  if (const auto rate = ParseInteger(entry.Percent)) return *rate;
  std::vector<MessageValue> values = {EscapeControls(entry.Percent),
                                      MessageValue::File(entry.Path)};
  if (const std::string_view playlist = list.RateOrigin(index); !playlist.empty()) {
    values.push_back(MessageValue::File(playlist));
    throw ConversionError(Message(MessageKind::kPlayRateNotAnIntegerFromPlaylist, values));
  }
  throw ConversionError(Message(MessageKind::kPlayRateNotAnInteger, values));
}

void ShuffleVisitOrder(std::vector<int>& visitOrder) {
  IndexPool pool(visitOrder.size());
  for (std::size_t k = visitOrder.size(); k >= 1; --k) {
    visitOrder[k - 1] = static_cast<int>(pool.Take(Random(static_cast<int>(k))));
  }
}

std::vector<std::size_t> DrawOutputEntries(const SpecifiedList& list, OrderMode order,
                                           bool usePercent, int outputCount) {
  const int mode = order;
  const std::size_t count = outputCount > 0 ? outputCount : 0;
  const std::size_t entries = list.EntryCount();

  std::vector<std::size_t> output;
  if (mode != omShuffle && mode != omRandomize && mode != omInOrder) return output;
  const bool ratesAct = mode == omRandomize || usePercent;
  if (count > 0 && entries == 0) throw Error(Message(MessageKind::kNoEntries));
  if (count > 0 && ratesAct && NoEntryCanBeTaken(list)) {
    throw Error(Message(MessageKind::kNoEntryCanBeTaken));
  }
  output.reserve(count);

  const auto visit = [&](std::size_t e) {
    if (usePercent) {
      const int r = Random(100);  // drawn before the rate is read
      if (r >= EntryPercent(list, e)) return;
    }
    output.push_back(e);
  };

  switch (mode) {
    case omShuffle: {
      std::vector<int> visitOrder(entries, 0);
      ShuffleVisitOrder(visitOrder);
      for (std::size_t i = 0; output.size() < count;) {
        visit(static_cast<std::size_t>(visitOrder[i]));
        if (++i == entries) {
          ShuffleVisitOrder(visitOrder);
          i = 0;
        }
      }
      break;
    }
    case omRandomize:
      while (output.size() < count) {
        const auto e = static_cast<std::size_t>(Random(static_cast<int>(entries)));
        const int r = Random(100);
        if (r < EntryPercent(list, e)) output.push_back(e);
      }
      break;
    case omInOrder:
      for (std::size_t i = 0; output.size() < count;) {
        visit(i);
        if (++i == entries) i = 0;
      }
      break;
  }
  return output;
}

bool NeedsTrackInfo(const Settings& settings) { return settings.SpreadArtists || settings.ExtInf; }

OutputList BuildOutputList(const Workspace& workspace) {
  const Settings& settings = workspace.settings;
  const SpecifiedList& list = workspace.list;
  const std::vector<std::size_t> drawn =
      DrawOutputEntries(list, settings.Shuffle, settings.UsePercent, workspace.OutputCount);
  const EntryPathContext paths = workspace.EntryPaths();
  OutputList output;
  output.reserve(drawn.size());
  RelativeWays ways;
  for (const std::size_t e : drawn) output.push_back(EntryText(paths, list.Entry(e).Path, &ways));
  if (!NeedsTrackInfo(settings)) return output;
  return AddTrackInfo(list, drawn, std::move(output), workspace.readTrackInfo, settings,
                      workspace.syntax);
}

}  // namespace quillarno
