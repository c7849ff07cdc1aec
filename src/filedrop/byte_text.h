#pragma once
// Texts of the program are bytes (file names above all, which need not be UTF-8); a widget shows a
// QString. These two functions are the one crossing between them, and they lose nothing: valid
// UTF-8 becomes its characters, and each byte of an invalid sequence becomes the lone surrogate
// U+DC80 + byte (as Python's "surrogateescape" does), which the way back turns into that byte
// again. So BytesFromQString(QStringFromBytes(b)) == b for every byte string b.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace quillarno {

QString QStringFromBytes(std::string_view bytes);
std::string BytesFromQString(QStringView text);

}  // namespace quillarno
