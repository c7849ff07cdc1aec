#pragma once
// Byte texts as UTF-16 and back, losing nothing: valid UTF-8 becomes its characters, and each byte
// of an invalid sequence (0x80 to 0xFF) becomes the lone surrogate U+DC00 + byte, U+DC80 to
// U+DCFF (as Python's "surrogateescape" does), which the way back turns into that byte again. So
// BytesFromUtf16(Utf16FromBytes(b)) == b for every byte string b. Overlong forms, encoded
// surrogates (ED A0 80) and values above U+10FFFF are invalid sequences.

#include <string>
#include <string_view>

namespace quillarno {

std::u16string Utf16FromBytes(std::string_view bytes);

// UTF-8, with U+DC80 to U+DCFF standing alone turned back into their bytes; any other lone
// surrogate, which stands for no byte, is written as U+FFFD.
std::string BytesFromUtf16(std::u16string_view text);

}  // namespace quillarno
