#pragma once
// The program's icon, carried by every window and dialog of the program once it is the
// application's icon: the icon theme's "quillarno" where the program is installed (the one the
// desktop entry names, so that the window and the menu show the same), otherwise the program's
// own copy (desktop/quillarno.svg drawn at the sizes a desktop asks for).

#include <QIcon>

namespace quillarno {

// The name of the icon in the theme, and of the desktop entry.
inline constexpr const char* kIconName = "quillarno";

QIcon ProgramIcon();

// The program's own copy.
QIcon BuiltInIcon();

}  // namespace quillarno
