#pragma once
// The command line of the window program: `quillarno [--help | --version] [--] [FILE...]`. It is
// read before Qt starts, so that --help and --version need no display and no argument reaches
// Qt's own option parsing (-style, -platform...), which would take a file for an option or an
// option's value for a file. Plain C++.

#include <string>
#include <vector>

namespace quillarno {

struct ProgramArguments {
  enum Action { kRun, kHelp, kVersion, kError };
  Action action = kRun;
  std::vector<std::string> files;  // as given, in order
  std::string error;               // kError: what is wrong, for standard error
};

// Reads the arguments after the program's name. "-h" and "--help" ask for the help, "--version"
// for the version (the first of them counts); "--" ends the options; any other argument that
// begins with "-" (but "-" alone) is an error; the rest are files.
ProgramArguments ParseProgramArguments(const std::vector<std::string>& args);

// The help text of --help.
std::string ProgramUsage();

// The platform the program asks Qt for (Qt's "-platform"), from the environment's DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM (null or empty where unset). On a desktop that offers an X
// server beside its Wayland compositor (XWayland: both displays set), where the user chose no
// platform, X11, on which the window places itself as it stored, and Wayland should the X server
// not answer: "xcb;wayland". Empty otherwise: Qt's own choice, or the user's.
std::string QtPlatformFor(const char* display, const char* waylandDisplay, const char* qpaPlatform);

// `files` as full paths from the folder `workingFolder` (a full path), without a final separator
// (the root "/" stays), as the drop of a file manager names them. A relative file for which the
// working folder is unknown (empty) is left out.
std::vector<std::string> FullPaths(const std::vector<std::string>& files,
                                   const std::string& workingFolder);

}  // namespace quillarno
