#include "app/program_icon.h"

namespace quillarno {

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QString(":/icons/quillarno-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace quillarno
