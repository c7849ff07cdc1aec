#pragma once
// The font of every window of the program: "ＭＳ Ｐゴシック" 12 pixels high where it exists,
// otherwise a Japanese proportional Gothic with the same metrics (IPAPGothic on Debian).

#include <QFont>
#include <QWidget>

namespace quillarno {

QFont WindowFont();

// The width a control needs to show its whole caption (check boxes and radio buttons with their
// indicator). A push button's size hint holds a minimum width of the style's; its caption needs
// only the text and the button's frame.
int CaptionWidth(const QWidget& control);

}  // namespace quillarno
