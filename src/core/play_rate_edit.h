#pragma once
// Changing a play rate with the arrow keys: Left lowers it, Right raises it, by one or, with
// Shift, by the page size; the result always lies within 0 to 100.

#include <string_view>

namespace quillarno {

enum class RateKey { Left, Right };

// The play rate after the key: the text converted as a decimal integer, moved by the key, and
// clamped to 0 to 100. Throws ConversionError when the text is no decimal integer.
int PercentAfterKey(std::string_view percent, RateKey key, bool shift, int pageSize);

}  // namespace quillarno
