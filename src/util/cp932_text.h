#pragma once
// Texts in Microsoft's Shift_JIS (code page 932), as older Windows tools wrote playlists, made
// UTF-8 for a system whose file names are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace quillarno {

// The UTF-8 form of a CP932 text, with Microsoft's mapping (0x5C is "\", 0x8160 is U+FF5E, the
// NEC and IBM extensions included); nothing when the bytes are no CP932 text (a lead byte without
// its second byte, a code that CP932 does not define).
std::optional<std::string> Utf8FromCp932(std::string_view bytes);

}  // namespace quillarno
