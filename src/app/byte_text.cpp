/*
 * Both conversions pass UTF-16 with an explicit length, so a NUL inside a text does not cut it
 * short.
 */
#include "app/byte_text.h"

#include "util/utf16_text.h"

namespace quillarno {

QString QStringFromBytes(std::string_view bytes) {
  const std::u16string text = Utf16FromBytes(bytes);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::string BytesFromQString(QStringView text) {
  return BytesFromUtf16(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

}  // namespace quillarno
