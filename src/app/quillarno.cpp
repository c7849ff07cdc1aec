// Quillarno: the window program. It reads no command line; it ends with exit code 0 when its main
// window has been closed.

#include <QApplication>
#include <QTranslator>

#include "app/main_window.h"
#include "app/percent_dialog.h"
#include "app/program_icon.h"
#include "app/user_dialogs.h"
#include "app/window_font.h"
#include "filedrop/exception_handler.h"

int main(int argc, char* argv[]) {
  using namespace quillarno;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillarno");
  QApplication::setWindowIcon(ProgramIcon());
  QTranslator qtTexts;
  InstallQtTexts(qtTexts);
  QApplication::setFont(WindowFont());

  QtUserDialogs dialogs;
  SetExceptionReporter([&dialogs](QObject*, const std::string& message) {
    dialogs.ShowError(QApplication::activeWindow(), message);
  });
  TFMain FMain(dialogs);
  TFPercent FPercent;
  FMain.SetPercentDialog(&FPercent);
  FMain.show();
  QApplication::exec();
  return 0;
}
