#include "util/stru3.h"

#include <utility>
#include <vector>

#include "util/errors.h"

namespace quillarno {
namespace {

constexpr std::string_view kBlanks = " \t";

void AppendEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// Calls `piece` with the display text of each character of `text`, in order.
template <typename PieceFn>
void ForEachShownCharacter(std::string_view text, PieceFn&& piece) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = Utf8CharEnd(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool c1 = end - i == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (lead < 0x20 || lead == 0x7F || c1) {
      escaped.clear();
      for (std::size_t k = i; k < end; ++k) {
        AppendEscape(escaped, static_cast<unsigned char>(text[k]));
      }
      piece(std::string_view(escaped), end - i == 1 ? 4 : 8);
    } else {
      piece(text.substr(i, end - i), 1);
    }
    i = end;
  }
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
  const auto length = static_cast<long long>(sign.size() + digits.size());
  if (length < width) digits.insert(0, static_cast<std::size_t>(width - length), '0');
  return sign + digits;
}

std::string FileBaseName(std::string_view path, PathSyntax syntax) {
  const auto name = FileNamePart(path, syntax);
  const auto extension = ExtensionPart(path, syntax);
  return std::string(name.substr(0, name.size() - extension.size()));
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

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
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int>(value);
}

int StrToInt(std::string_view text) {
  if (const auto value = ParseInteger(text)) return *value;
  throw ConversionError(Message(MessageKind::kNotAnInteger, {text}));
}

std::string EscapeControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  ForEachShownCharacter(text, [&](std::string_view piece, std::size_t) { shown += piece; });
  return shown;
}

std::string NameForMessage(std::string_view name) {
  constexpr std::size_t kMaxCharacters = 300;
  constexpr std::size_t kHead = kMaxCharacters / 2, kTail = kMaxCharacters - kHead - 1;
  std::string shown;
  std::vector<std::pair<std::size_t, std::size_t>> pieces;  // end in `shown`, characters shown
  std::size_t total = 0;
  ForEachShownCharacter(name, [&](std::string_view piece, std::size_t characters) {
    shown += piece;
    pieces.emplace_back(shown.size(), characters);
    total += characters;
  });
  if (total <= kMaxCharacters) return shown;
  // An escape is never cut: the head and the tail end at whole pieces.
  std::size_t head = 0, used = 0;
  while (used + pieces[head].second <= kHead) used += pieces[head++].second;
  std::size_t tail = pieces.size();
  used = 0;
  while (tail > head && used + pieces[tail - 1].second <= kTail) used += pieces[--tail].second;
  const std::size_t headEnd = head > 0 ? pieces[head - 1].first : 0;
  const std::size_t tailStart = pieces[tail - 1].first;
  return shown.substr(0, headEnd) + "…" + shown.substr(tailStart);
}

}  // namespace quillarno
