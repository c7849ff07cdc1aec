#pragma once
// Spreading the output list so that one artist's tracks do not follow one another: a random
// rearrangement that keeps every item, and so how often each entry is taken.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillarno {

// A new order of items that belong to groups (artists): groups[i] is the group of item i. The
// result holds each position 0 to groups.size() - 1 once, so that no two neighbours share a group
// wherever the counts allow it. Each group's items keep their order among themselves.
//
// While no group holds more than half of the items (its count at most the others' count + 1),
// every next group is drawn at random, with a chance in proportion to its items still to place,
// from the groups other than the one just placed; when the largest group would run out of places
// otherwise, it takes every other place from there on. A group with more items than that fills
// the places before, between and after the others' items in runs whose lengths differ by one at
// most, the longer runs drawn at random: this gives the fewest neighbours with one group there
// are (FewestSameGroupNeighbours). Draws from Random; O(n) for n items.
std::vector<std::uint32_t> SpreadOrder(std::span<const std::uint32_t> groups);

// The neighbours that share a group.
std::size_t SameGroupNeighbours(std::span<const std::uint32_t> groups);

// The fewest neighbours sharing a group that any order of these items has: with m items in the
// largest group of n, 2m - n - 1 when m is more than n - m + 1, otherwise 0.
std::size_t FewestSameGroupNeighbours(std::span<const std::uint32_t> groups);

}  // namespace quillarno
