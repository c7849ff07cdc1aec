#pragma once
// Drawing the output list from the specified list: shuffled passes, independent random picks or
// list order, optionally filtered by each entry's play rate, until it holds OutputCount lines.

#include <cstddef>
#include <string>
#include <vector>

#include "core/workspace.h"

namespace quillarno {

// The lines of one output run, in order.
using OutputList = std::vector<std::string>;

// The play rate of the entry at `index` as a decimal integer; throws ConversionError naming the
// entry, and the playlist that gave it the rate, when its text is not one.
int EntryPercent(const SpecifiedList& list, std::size_t index);

// Fills `visitOrder` with a random permutation of 0 to its size - 1. Draws Random(n),
// Random(n - 1), ..., Random(1) and stores element r of the pool of remaining indices (kept in
// ascending order) at position n - 1, n - 2, ..., 0; O(n log n).
void ShuffleVisitOrder(std::vector<int>& visitOrder);

// Draws `outputCount` entries of the list in the order mode `order` (Shuffle of the settings), with
// play rates when `usePercent` (UsePercent) says so: their indices, in output order. With play
// rates acting (usePercent, or omRandomize) a visit draws Random(100) and then takes the entry
// when the draw is below its rate. Throws Error when outputCount is above 0 and the list is empty
// or no entry's rate is 1 or more, and ConversionError when a visited entry's rate is not a
// number. No order mode selected (kNoSelection): empty.
std::vector<std::size_t> DrawOutputEntries(const SpecifiedList& list, OrderMode order,
                                           bool usePercent, int outputCount);

// True when the output needs the entries' tags: SpreadArtists or ExtInf is on.
bool NeedsTrackInfo(const Settings& settings);

// Builds the output list from the workspace's list, options, boxes and output count: the drawn
// entries (DrawOutputEntries), each as its line in the path style (EntryText). When the output
// needs tags (NeedsTrackInfo), the tags of the entries are read through readTrackInfo and the list
// is spread and given its #EXTINF lines as AddTrackInfo says.
OutputList BuildOutputList(const Workspace& workspace);

}  // namespace quillarno
