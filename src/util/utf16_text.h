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

// True when the bytes are well-formed UTF-8 throughout (the empty text included).
bool IsValidUtf8(std::string_view bytes);

// The UTF-8 text of UTF-16 code units stored as bytes, little-endian or big-endian (a file that
// begins with FF FE or FE FF, its byte-order mark already removed). A surrogate that is not part
// of a pair becomes U+FFFD; an odd last byte is dropped.
std::string Utf8FromUtf16Bytes(std::string_view bytes, bool bigEndian);

enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

// The byte order of `bytes` when they are UTF-16 text without a byte-order mark, as Windows tools
// may save a playlist: their first 4 KiB hold NUL bytes only at even offsets (big-endian) or only
// at odd offsets (little-endian), one at least on each line there that is not empty (read in
// that order, a line break ending a line), and no CR or LF byte where a high byte stands (as the
// line breaks of a text in another encoding do); and the whole text decodes cleanly (an even
// length, surrogates in pairs, no NUL character). kNone otherwise: a text without a NUL byte, as
// UTF-8 and Shift_JIS are, never is UTF-16, nor is a text with CR LF line ends of one byte each.
Utf16Order UnmarkedUtf16Order(std::string_view bytes);

}  // namespace quillarno
