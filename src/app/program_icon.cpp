#include "app/program_icon.h"

namespace quillarno {

QIcon ProgramIcon() {
  // Qt reads no SVG without its SVG module: a theme that has the icon only as SVG then gives a
  // null icon, and the built-in one is used.
  return QIcon::fromTheme(kIconName, BuiltInIcon());
}

QIcon BuiltInIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QString(":/icons/quillarno-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace quillarno
