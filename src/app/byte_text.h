#pragma once
// Texts of the program are bytes (file names above all, which need not be UTF-8); a widget shows a
// QString. These two functions are the one crossing between them, and they lose nothing: the
// bytes are taken as UTF-8 with each byte of an invalid sequence as a lone surrogate of its own
// (util/utf16_text.h), so BytesFromQString(QStringFromBytes(b)) == b for every byte string b.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace quillarno {

// The text a widget shows for `bytes`.
QString QStringFromBytes(std::string_view bytes);

// The bytes of a widget's text: UTF-8, with U+DC80 to U+DCFF standing alone turned back into their
// bytes; any other lone surrogate, which stands for no byte, is written as U+FFFD.
std::string BytesFromQString(QStringView text);

}  // namespace quillarno
