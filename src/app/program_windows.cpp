/*
 * Prepares the application-wide state first, then builds the windows on it and hands the play-rate
 * dialog to the main window.
 */
#include "app/program_windows.h"

#include <QApplication>

#include "app/program_icon.h"
#include "app/window_font.h"
#include "filedrop/exception_handler.h"

namespace quillarno {

ProgramWindows::Setup::Setup() {
  QApplication::setApplicationName("Quillarno");
  QGuiApplication::setDesktopFileName(kIconName);
  QApplication::setWindowIcon(ProgramIcon());
  FollowUserLanguage();
  InstallQtTexts(qtTexts);
  QApplication::setFont(WindowFont());
  SetExceptionReporter([this](QObject*, const std::string& message) {
    dialogs.ShowError(QApplication::activeWindow(), message);
  });
}

// The reporter captures this object, so it is removed before `dialogs` is destroyed.
ProgramWindows::Setup::~Setup() { SetExceptionReporter({}); }

ProgramWindows::ProgramWindows() : FMain(setup_.dialogs) { FMain.SetPercentDialog(&FPercent); }

}  // namespace quillarno
