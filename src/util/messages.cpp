/*
 * Turns a message, which is a kind and its values, into the text a user reads. Message::Text walks
 * the format from MessageFormat once and asks each value it meets for its own text; a system error
 * is worded only then, in the language asked for. File names are escaped and shortened earlier,
 * when MessageValue::File builds the value, so they read the same in both languages.
 */
#include "util/messages.h"

#include <utility>

#include "util/stru3.h"

namespace quillarno {

std::string NameForMessage(std::string_view name) {
  constexpr std::size_t kMaxCharacters = 300;
  // 150 for the head and 149 for the tail leave one character for the ellipsis: 150 + 1 + 149 =
  // 300.
  constexpr std::size_t kHead = kMaxCharacters / 2, kTail = kMaxCharacters - kHead - 1;
  std::string shown;
  std::vector<std::pair<std::size_t, std::size_t>> pieces;  // end in `shown`, characters shown
  std::size_t total = 0;
  std::string escapes;
  for (std::size_t i = 0; i < name.size();) {
    const ShownCharacter c = ShowCharacter(name, i, escapes);
    shown += c.text;
    pieces.emplace_back(shown.size(), c.width);
    total += c.width;
    i = c.end;
  }
  if (total <= kMaxCharacters) return shown;
  // An escape is never cut: the head and the tail end at whole pieces.
  std::size_t head = 0, used = 0;
  while (used + pieces[head].second <= kHead) used += pieces[head++].second;
  std::size_t tail = pieces.size();
  used = 0;
  while (tail > head && used + pieces[tail - 1].second <= kTail) used += pieces[--tail].second;
  const std::size_t headEnd = head > 0 ? pieces[head - 1].first : 0;
  // Pieces record only their ends, so the tail starts where the piece before it ends.
  const std::size_t tailStart = pieces[tail - 1].first;
  return shown.substr(0, headEnd) + "…" + shown.substr(tailStart);
}

MessageValue MessageValue::File(std::string_view name) {
  return MessageValue(NameForMessage(name));
}

MessageValue MessageValue::SystemError(int code) { return MessageValue(Type::kSystemError, code); }

std::string MessageValue::Text(Language language) const {
  switch (type_) {
    case Type::kText:
      return text_;
    case Type::kNumber:
      return std::to_string(number_);
    case Type::kSystemError:
      return SystemErrorText(static_cast<int>(number_), language);
  }
  return text_;
}

std::string Message::Text(Language language) const {
  const std::string_view format = MessageFormat(kind_, language);
  std::string text;
  text.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    // "{N}" with one digit puts in value N; any other brace is a brace.
    if (format[i] == '{' && i + 2 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9' &&
        format[i + 2] == '}') {
      const auto index = static_cast<std::size_t>(format[i + 1] - '0');
      // The value's text is appended and not scanned again, so a file name that holds "{0}" stays
      // as it is.
      if (index < values_.size()) text += values_[index].Text(language);
      i += 2;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace quillarno
