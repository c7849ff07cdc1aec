#include "util/messages.h"

#include "util/stru3.h"

namespace quillarno {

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
      if (index < values_.size()) text += values_[index].Text(language);
      i += 2;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace quillarno
