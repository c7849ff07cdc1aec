#pragma once
// The program's icon (desktop/quillarno.svg, drawn at the sizes a desktop asks for), carried by
// every window and dialog of the program once it is the application's icon.

#include <QIcon>

namespace quillarno {

QIcon ProgramIcon();

}  // namespace quillarno
