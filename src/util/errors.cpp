/*
 * Builds the exceptions' texts from messages that can be rendered in more than one language. The
 * public IoError constructors for a new failure all end in the private one with five parameters,
 * which has Compose make the English text for what(). The parts are stored as well, so that Text
 * can compose the same message again in another language.
 */
#include "util/errors.h"

#include "util/stru3.h"

namespace quillarno {

// The message is passed on as a copy: moving it here could empty it before Text is called, as the
// order in which arguments are evaluated is not fixed.
Error::Error(Message message) : Error(message, message.Text(Language::kEnglish)) {}

Error::Error(Message message, const std::string& english)
    : std::runtime_error(english), message_(std::move(message)) {}

IoError::IoError(MessageKind what, const std::string& fileName, int errorCode)
    : IoError(Message(what, {MessageValue::File(fileName)}), fileName, errorCode, std::nullopt,
              std::nullopt) {}

IoError::IoError(MessageKind what, const std::string& fileName, Message reason)
    : IoError(Message(what, {MessageValue::File(fileName)}), fileName, 0, std::move(reason),
              std::nullopt) {}

IoError::IoError(Message what, const std::string& fileName, int errorCode,
                 std::optional<Message> reason)
    : IoError(std::move(what), fileName, errorCode, std::move(reason), std::nullopt) {}

IoError::IoError(const IoError& cause, Message note)
    : Error(cause.message(),
            Compose(cause.message(), cause.errorCode_, cause.reason_, note, Language::kEnglish)),
      fileName_(cause.fileName_),
      errorCode_(cause.errorCode_),
      reason_(cause.reason_),
      note_(std::move(note)) {}

// The base is initialised before the members, so Compose reads `reason` and `note` before they are
// moved from. Compose is static because no member exists yet at that point.
IoError::IoError(Message what, const std::string& fileName, int errorCode,
                 std::optional<Message> reason, std::optional<Message> note)
    : Error(what, Compose(what, errorCode, reason, note, Language::kEnglish)),
      fileName_(fileName),
      errorCode_(errorCode),
      reason_(std::move(reason)),
      note_(std::move(note)) {}

std::string IoError::Text(Language language) const {
  return Compose(message(), errorCode_, reason_, note_, language);
}

// Gives "what: reason (note)", leaving out the parts that are absent. A nonzero errorCode takes
// precedence over `reason`.
std::string IoError::Compose(const Message& what, int errorCode,
                             const std::optional<Message>& reason,
                             const std::optional<Message>& note, Language language) {
  std::string text = what.Text(language);
  if (errorCode != 0) {
    text += ": " + SystemErrorText(errorCode, language);
  } else if (reason) {
    text += ": " + reason->Text(language);
  }
  if (note) text += " (" + note->Text(language) + ")";
  return text;
}

int StrToInt(std::string_view text) {
  if (const auto value = ParseInteger(text)) return *value;
  throw ConversionError(Message(MessageKind::kNotAnInteger, {text}));
}

}  // namespace quillarno
