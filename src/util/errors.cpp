#include "util/errors.h"

#include <cstring>

namespace quillarno {

IoError::IoError(const std::string& what, const std::string& fileName, int errorCode)
    : Error(what + " \"" + fileName + "\"" +
            (errorCode != 0 ? std::string(": ") + std::strerror(errorCode) : std::string())),
      fileName_(fileName),
      errorCode_(errorCode) {}

IoError::IoError(const std::string& what, const std::string& fileName, const std::string& reason)
    : Error(what + " \"" + fileName + "\": " + reason), fileName_(fileName), errorCode_(0) {}

}  // namespace quillarno
