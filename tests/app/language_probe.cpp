// Starts as the window program does, under the environment it is given, and prints the language
// the window then speaks and Qt's own word for "Cancel": "ja キャンセル".

#include <QApplication>
#include <QTranslator>
#include <cstdio>

#include "app/user_dialogs.h"
#include "filedrop/exception_handler.h"
#include "util/user_language.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  quillarno::FollowUserLanguage();
  QTranslator qtTexts;
  quillarno::InstallQtTexts(qtTexts);
  const std::string_view language = quillarno::LanguageCode(quillarno::WindowLanguage());
  std::printf("%.*s %s\n", static_cast<int>(language.size()), language.data(),
              QCoreApplication::translate("QPlatformTheme", "Cancel").toUtf8().constData());
  return 0;
}
