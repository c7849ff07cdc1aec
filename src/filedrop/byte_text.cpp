#include "filedrop/byte_text.h"

namespace quillarno {

QString QStringFromBytes(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));  // to be written
}

std::string BytesFromQString(QStringView text) { return text.toUtf8().toStdString(); }

}  // namespace quillarno
