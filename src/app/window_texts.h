#pragma once
// The window's texts, taken from the message catalog in the window's language.

#include <QString>

#include "app/byte_text.h"
#include "filedrop/exception_handler.h"
#include "util/messages.h"

namespace quillarno {

// The wording of `kind`, a text without values (a caption, a menu item, a title).
inline QString WindowText(MessageKind kind) {
  return QStringFromBytes(MessageFormat(kind, WindowLanguage()));
}

// The message with its values put in.
inline QString WindowText(const Message& message) {
  return QStringFromBytes(message.Text(WindowLanguage()));
}

}  // namespace quillarno
