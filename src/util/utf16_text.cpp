#include "util/utf16_text.h"

#include <cstddef>

namespace quillarno {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // an invalid byte b becomes U+DC00 + b (b >= 0x80)
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence that starts bytes[at], with its code point in
// `code`; 0 when none starts there. Overlong forms, surrogates and values above U+10FFFF are
// not well-formed.
std::size_t DecodeOne(std::string_view bytes, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const std::size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrowed for some leads
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // U+D800..U+DFFF
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (left < length || byte(1) < low || byte(1) > high) return 0;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  code = value;
  return length;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::u16string Utf16FromBytes(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    char32_t code = 0;
    const std::size_t length = DecodeOne(bytes, at, code);
    if (length == 0) {
      text += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]));
      ++at;
      continue;
    }
    if (code >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(code);
    }
    at += length;
  }
  return text;
}

std::string BytesFromUtf16(std::u16string_view text) {
  const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHigh(unit) && i + 1 < text.size() && isLow(text[i + 1])) {
      AppendUtf8(bytes, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(unit - kEscapeBase);
    } else if (isHigh(unit) || isLow(unit)) {
      // A lone surrogate that stands for no byte has no UTF-8 form.
      AppendUtf8(bytes, kReplacement);
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = DecodeOne(bytes, at, code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Utf8FromUtf16Bytes(std::string_view bytes, bool bigEndian) {
  const auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  const std::size_t units = bytes.size() / 2;
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char16_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(text, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : char32_t{unit});
  }
  return text;
}

Utf16Order UnmarkedUtf16Order(std::string_view bytes) {
  constexpr std::size_t kWindow = 4096;
  if (bytes.size() % 2 != 0) return Utf16Order::kNone;
  const std::string_view window = bytes.substr(0, kWindow);
  bool atEven = false;
  bool atOdd = false;
  for (std::size_t i = 0; i < window.size(); ++i) {
    if (window[i] == '\0') (i % 2 == 0 ? atEven : atOdd) = true;
  }
  if (atEven == atOdd) return Utf16Order::kNone;
  const bool bigEndian = atEven;
  // A CR or LF byte where a unit's high byte stands is the line break of a text in another
  // encoding (CR LF always puts one there): in UTF-16 it would begin a character of Gurmukhi or
  // Malayalam.
  for (std::size_t i = bigEndian ? 0 : 1; i < window.size(); i += 2) {
    if (window[i] == '\r' || window[i] == '\n') return Utf16Order::kNone;
  }
  const auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  // Each line of the window that is not empty holds a NUL byte; the last is judged only where the
  // window holds the whole text, as the window's end may cut it.
  const std::size_t windowUnits = window.size() / 2;
  bool inLine = false;
  bool lineHasNul = false;
  for (std::size_t i = 0; i < windowUnits; ++i) {
    const char16_t unit = unitAt(i);
    if (unit == u'\n' || unit == u'\r') {
      if (inLine && !lineHasNul) return Utf16Order::kNone;
      inLine = lineHasNul = false;
      continue;
    }
    inLine = true;
    lineHasNul = lineHasNul || (unit & 0xFF00) == 0 || (unit & 0x00FF) == 0;
  }
  if (inLine && !lineHasNul && window.size() == bytes.size()) return Utf16Order::kNone;
  // The whole text decodes cleanly.
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = unitAt(i);
    if (unit == 0) return Utf16Order::kNone;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return Utf16Order::kNone;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == units) return Utf16Order::kNone;
      const char16_t low = unitAt(++i);
      if (low < 0xDC00 || low > 0xDFFF) return Utf16Order::kNone;
    }
  }
  return bigEndian ? Utf16Order::kBigEndian : Utf16Order::kLittleEndian;
}

}  // namespace quillarno
