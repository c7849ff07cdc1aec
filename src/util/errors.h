#pragma once
// Exceptions raised by the program. Every failure carries a message a user can act on; the
// window shows it in its error box and the command line prints it.

#include <stdexcept>
#include <string>

namespace quillarno {

// Base of all of the program's own failures.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be read, created, written or replaced. Names the file (as NameForMessage
// shows it) and the system's reason.
class IoError : public Error {
 public:
  IoError(const std::string& what, const std::string& fileName, int errorCode);
  // With a reason of the program's own instead of the system's.
  IoError(const std::string& what, const std::string& fileName, const std::string& reason);
  // The same failure, with `note` added to its message.
  IoError(const IoError& cause, const std::string& note);
  const std::string& fileName() const noexcept { return fileName_; }
  int errorCode() const noexcept { return errorCode_; }

 private:
  std::string fileName_;
  int errorCode_;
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

}  // namespace quillarno
