#pragma once
// Exceptions raised by the program. Every failure carries a message a user can act on, kept as
// its kind and values (util/messages.h): the window shows it in its error box in the user's
// language, the command line prints what(), the English text.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/messages.h"

namespace quillarno {

// Base of all of the program's own failures.
class Error : public std::runtime_error {
 public:
  explicit Error(Message message);

  const Message& message() const noexcept { return message_; }
  // The whole message in `language`; what() is the English one.
  virtual std::string Text(Language language) const { return message_.Text(language); }

 protected:
  Error(Message message, const std::string& english);

 private:
  Message message_;
};

// A file could not be read, created, written or replaced: `what` (a kind that takes the file's
// name as its value, such as MessageKind::kCannotCreateFile), then the reason, the system's or the
// program's own, then a note in parentheses.
class IoError : public Error {
 public:
  // errorCode 0: no reason.
  IoError(MessageKind what, const std::string& fileName, int errorCode);
  IoError(MessageKind what, const std::string& fileName, Message reason);
  // With a `what` of more values than the file's name (the backup of a file, an extension);
  // errorCode 0 and no reason: none.
  IoError(Message what, const std::string& fileName, int errorCode,
          std::optional<Message> reason = std::nullopt);
  // The same failure, with `note` added to its message.
  IoError(const IoError& cause, Message note);

  const std::string& fileName() const noexcept { return fileName_; }
  int errorCode() const noexcept { return errorCode_; }
  const std::optional<Message>& reason() const noexcept { return reason_; }
  const std::optional<Message>& note() const noexcept { return note_; }
  std::string Text(Language language) const override;

 private:
  IoError(Message what, const std::string& fileName, int errorCode, std::optional<Message> reason,
          std::optional<Message> note);
  static std::string Compose(const Message& what, int errorCode,
                             const std::optional<Message>& reason,
                             const std::optional<Message>& note, Language language);

  std::string fileName_;
  int errorCode_;
  std::optional<Message> reason_;
  std::optional<Message> note_;
};

// A text that had to be a decimal integer was not one.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A value outside the range its control allows.
class RangeError : public Error {
 public:
  using Error::Error;
};

// The text as ParseInteger (stru3.h) reads it; throws ConversionError quoting a text that is no
// 32-bit decimal integer.
int StrToInt(std::string_view text);

}  // namespace quillarno
