#pragma once
// The window program as its main starts it, once the QApplication exists: the program's name,
// icon, the user's language (FollowUserLanguage) with Qt's own texts in it and the font for every
// window, the error box as the one report of failures, and the main window with its play-rate
// dialog. The benchmark of the program's start builds the same.

#include <QTranslator>

#include "app/main_window.h"
#include "app/percent_dialog.h"
#include "app/user_dialogs.h"

namespace quillarno {

class ProgramWindows {
 public:
  ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TFMain& Main() { return FMain; }

 private:
  // Set up before the windows are built: they take the font and the texts as they are made, and
  // what fails while they are built is shown in the error box.
  struct Setup {
    Setup();
    ~Setup();
    QTranslator qtTexts;
    QtUserDialogs dialogs;
  } setup_;
  TFMain FMain;
  TFPercent FPercent;
};

}  // namespace quillarno
