#pragma once
// Work spread over the processors, for the few loops whose rounds need nothing of each other.

#include <cstddef>
#include <functional>

namespace quillarno {

// The processors this process may run on (its affinity mask), at least 1.
std::size_t ProcessorCount();

// Splits [0, count) into at most `parts` consecutive ranges of nearly equal size and calls
// work(part, begin, end) for each, every range on a thread of its own, the first on the calling
// thread; returns when all have returned. Where a thread cannot be started its range runs on the
// calling thread. The first exception a range throws is passed on once all have ended.
void ForEachPart(
    std::size_t count, std::size_t parts,
    const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work);

}  // namespace quillarno
