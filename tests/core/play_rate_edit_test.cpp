/*
 * Checks how an arrow key changes a play rate held as text: parse, step by 1 or by the given Shift
 * step, then clamp to 0 to 100.
 */
#include "core/play_rate_edit.h"

#include <gtest/gtest.h>

#include "util/errors.h"

namespace quillarno {
namespace {

// Clamping follows the step, so "150" with Left is 149, then 100. The largest 32-bit value plus 5
// must also end at 100, not overflow.
TEST(PercentAfterKey, StepsAndClamps) {
  struct {
    const char* percent;
    RateKey key;
    bool shift;
    int expect;
  } cases[] = {
      {"100", RateKey::Right, false, 100}, {"0", RateKey::Left, false, 0},
      {"3", RateKey::Left, true, 0},       {"98", RateKey::Right, true, 100},
      {"57", RateKey::Right, false, 58},   {"57", RateKey::Left, true, 52},
      {"150", RateKey::Left, false, 100},  {"050", RateKey::Right, false, 51},
      {"-7", RateKey::Right, true, 0},     {"2147483647", RateKey::Right, true, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(PercentAfterKey(c.percent, c.key, c.shift, 5), c.expect);
  }
  EXPECT_EQ(PercentAfterKey("50", RateKey::Right, true, 30), 80);
}

TEST(PercentAfterKey, TextThatIsNoNumberFails) {
  for (const char* text : {"abc", "", "5 "}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(PercentAfterKey(text, RateKey::Right, false, 5), ConversionError);
  }
}

}  // namespace
}  // namespace quillarno
