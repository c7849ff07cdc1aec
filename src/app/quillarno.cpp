// Quillarno: the window program. `quillarno [FILE...]` opens the files (folders and playlists) as
// one drop on the input box once the window is shown; --help and --version print and exit, with
// no display needed. It ends with exit code 0 when its main window has been closed, 2 after a
// command line it cannot read.

#include <sys/stat.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/program_arguments.h"
#include "app/program_windows.h"
#include "util/errors.h"
#include "util/filedir.h"

int main(int argc, char* argv[]) {
  using namespace quillarno;
  const ProgramArguments arguments = ParseProgramArguments({argv + 1, argv + argc});
  switch (arguments.action) {
    case ProgramArguments::kHelp:
      std::fputs(ProgramUsage().c_str(), stdout);
      return 0;
    case ProgramArguments::kVersion:
      std::printf("quillarno %s\n", QUILLARNO_VERSION);
      return 0;
    case ProgramArguments::kError:
      std::fprintf(stderr, "quillarno: %s\n%s\n", arguments.error.c_str(),
                   Message(MessageKind::kTryHelp, {"quillarno"}).Text(Language::kEnglish).c_str());
      return 2;
    case ProgramArguments::kRun:
      break;
  }
  std::string workingFolder;
  try {
    workingFolder = CurrentFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillarno: %s\n", e.what());
  }
  const std::vector<std::string> files = FullPaths(arguments.files, workingFolder);
  // Taken all the same, as a drop takes them; a mistyped name is told of here.
  for (const std::string& file : files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
      std::fprintf(stderr, "quillarno: %s\n",
                   IoError(MessageKind::kCannotOpenInput, file, errno).what());
    }
  }

  // Qt sees the program's name alone, the arguments being the program's, and the platform where
  // the program chooses it; the environment stays as it was for the programs it starts.
  std::string platform = QtPlatformFor(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                       std::getenv("QT_QPA_PLATFORM"));
  char platformOption[] = "-platform";
  int qtArgc = platform.empty() ? 1 : 3;
  char* qtArgv[] = {argv[0], platformOption, platform.data(), nullptr};
  QApplication app(qtArgc, qtArgv);
  ProgramWindows windows;
  windows.Main().show();
  windows.Main().OpenArguments(files);
  QApplication::exec();
  return 0;
}
