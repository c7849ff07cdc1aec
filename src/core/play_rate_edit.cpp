/*
 * Works out one arrow-key step of a play rate, from its text to a clamped number.
 */
#include "core/play_rate_edit.h"

#include <algorithm>
#include <cstdint>

#include "util/errors.h"

namespace quillarno {

int PercentAfterKey(std::string_view percent, RateKey key, bool shift, int pageSize) {
  std::int64_t value = StrToInt(percent);
  const std::int64_t step = shift ? pageSize : 1;
  if (key == RateKey::Right) value += step;
  if (key == RateKey::Left) value -= step;
  // Text "150" with Left becomes 149, then 100.
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, 100));
}

}  // namespace quillarno
