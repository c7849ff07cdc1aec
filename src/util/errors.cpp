#include "util/errors.h"

#include <cstring>

#include "util/stru3.h"

namespace quillarno {

IoError::IoError(const std::string& what, const std::string& fileName, int errorCode)
    : Error(what + " \"" + NameForMessage(fileName) + "\"" +
            (errorCode != 0 ? std::string(": ") + std::strerror(errorCode) : std::string())),
      fileName_(fileName),
      errorCode_(errorCode) {}

IoError::IoError(const std::string& what, const std::string& fileName, const std::string& reason)
    : Error(what + " \"" + NameForMessage(fileName) + "\": " + reason),
      fileName_(fileName),
      errorCode_(0) {}

IoError::IoError(const IoError& cause, const std::string& note)
    : Error(cause.what() + note), fileName_(cause.fileName_), errorCode_(cause.errorCode_) {}

}  // namespace quillarno
