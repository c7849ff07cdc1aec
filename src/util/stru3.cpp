/*
 * Works on bytes without asking the locale. The trimmers return views into the caller's text,
 * while ZeroPad edits a copy of what they leave. EscapeControls walks a text with ShowCharacter,
 * which gets each character's extent from Utf8CharEnd; one scratch string, owned by the caller,
 * carries the escapes from character to character.
 */
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr std::string_view kBlanks = " \t";

// The byte is unsigned so that the shift gives an index of 0 to 15 for bytes from 0x80 up as well.
void AppendEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

std::string_view TrimBlanksLeft(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view TrimBlanksRight(std::string_view s) {
  const auto last = s.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view s) { return TrimBlanksRight(TrimBlanksLeft(s)); }

std::string ZeroPad(std::string_view s, int width) {
  std::string digits(TrimBlanks(s));
  std::string sign;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    sign = digits.substr(0, 1);
    digits.erase(0, 1);
  }
  // The sign counts towards the width: "-5" at width 3 has length 2 and gains one zero. The signed
  // type lets a negative width compare as smaller, so nothing is inserted.
  const auto length = static_cast<long long>(sign.size() + digits.size());
  if (length < width) digits.insert(0, static_cast<std::size_t>(width - length), '0');
  return sign + digits;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// `i` must lie inside the text. The result is at least i + 1, so a loop that steps by it ends even
// on malformed bytes.
std::size_t Utf8CharEnd(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int trail = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  std::size_t end = i + 1;
  while (trail-- > 0 && end < text.size() &&
         (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    ++end;
  }
  return end;
}

std::optional<int> ParseInteger(std::string_view text) {
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) {
    digits.remove_prefix(1);
  }
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so that a long row of digits cannot overflow `value`. The limit is
    // one above the largest int because -2147483648 is valid; the same digits without a minus are
    // refused below.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int>(value);
}

bool HasLineBreak(std::string_view text) {
  // Two scans with memchr: find_first_of asks memchr of the two characters for every byte, which
  // made this a third of the time of adding a path to the list.
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

ShownCharacter ShowCharacter(std::string_view text, std::size_t i, std::string& escapes) {
  const std::size_t end = Utf8CharEnd(text, i);
  const auto lead = static_cast<unsigned char>(text[i]);
  // U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F. A lone byte in that range is no
  // such sequence and is shown as it is.
  const bool c1 = end - i == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
  if (lead >= 0x20 && lead != 0x7F && !c1) return {text.substr(i, end - i), 1, end};
  escapes.clear();
  for (std::size_t k = i; k < end; ++k) AppendEscape(escapes, static_cast<unsigned char>(text[k]));
  return {escapes, end - i == 1 ? 4u : 8u, end};
}

std::string EscapeControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  std::string escapes;
  for (std::size_t i = 0; i < text.size();) {
    // `c.text` may view `escapes`, so it is appended before the next call overwrites that string.
    const ShownCharacter c = ShowCharacter(text, i, escapes);
    shown += c.text;
    i = c.end;
  }
  return shown;
}

}  // namespace quillarno
