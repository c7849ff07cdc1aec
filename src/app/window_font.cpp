/*
 * Supplies the windows' font and measures the width that a control's caption takes in the
 * control's current font.
 */
#include "app/window_font.h"

#include <QPushButton>
#include <QStringList>
#include <QStyle>

namespace quillarno {

QFont WindowFont() {
  QFont font;
  font.setFamilies(QStringList() << "ＭＳ Ｐゴシック"
                                 << "MS PGothic"
                                 << "IPAPGothic");
  font.setPixelSize(12);
  return font;
}

int CaptionWidth(const QWidget& control) {
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // One frame width for each side and 2 pixels more: a 40-pixel text with a frame of 2 gives 46.
    return button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame + 2;
  }
  return control.sizeHint().width();
}

}  // namespace quillarno
