// Saves a picture of the window as the user sees it, in the user's language (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), rendered on the offscreen platform: the
// window as it opens, or with INPUT dropped on its input box (the table then shows the paths
// relative to it) and OUTPUT on its output box. With --extensions the dialog of
// "その他の拡張子(&X)..." stands over the window, flac checked.
//
//   quillarno-screenshot [--extensions] FILE.png [INPUT [OUTPUT]]

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/extensions_dialog.h"
#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "app/window_font.h"
#include "filedrop/exception_handler.h"

namespace {

class NoDialogs : public quillarno::UserDialogs {
 public:
  void ShowError(QWidget*, const std::string& message) override {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
  void ShowMessage(QWidget*, const std::string&) override {}

 protected:
  std::vector<std::string> AskFiles(QWidget*, const quillarno::FileDialogState&) override {
    return {};
  }
};

void Drop(QWidget* receiver, const char* path) {
  QMimeData data;
  data.setData("text/uri-list", "file://" + QByteArray(path).toPercentEncoding("/") + "\r\n");
  QDragEnterEvent enter({4, 4}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &enter);
  QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &drop);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The window with `dialog` over it where it stands, framed by a line, on a plain ground.
QPixmap WithDialog(QWidget& window, QWidget& dialog) {
  const QRect windowRect = window.geometry();
  const QRect dialogRect = dialog.geometry().adjusted(-1, -1, 1, 1);
  const QRect all = windowRect.united(dialogRect);
  QPixmap picture(all.size());
  picture.fill(QColor(0x80, 0x80, 0x80));
  QPainter painter(&picture);
  painter.drawPixmap(windowRect.topLeft() - all.topLeft(), window.grab());
  painter.setPen(QColor(0x40, 0x40, 0x40));
  painter.drawRect(QRect(dialogRect.topLeft() - all.topLeft(), dialogRect.size() - QSize(1, 1)));
  painter.drawPixmap(dialog.geometry().topLeft() - all.topLeft(), dialog.grab());
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  const bool extensions = argc > 1 && std::strcmp(argv[1], "--extensions") == 0;
  const int first = extensions ? 2 : 1;
  if (argc <= first) {
    std::fprintf(stderr, "usage: quillarno-screenshot [--extensions] FILE.png [INPUT [OUTPUT]]\n");
    return 2;
  }
  const char* file = argv[first];
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  quillarno::FollowUserLanguage();
  QApplication::setFont(quillarno::WindowFont());
  NoDialogs dialogs;
  quillarno::TFMain window(dialogs);
  window.show();
  QApplication::processEvents();
  if (argc > first + 1) {
    Drop(window.findChild<QComboBox*>("CBInputFolder")->lineEdit(), argv[first + 1]);
    auto* path = window.findChild<QComboBox*>("CBPath");
    path->setCurrentIndex(1);
    emit path->activated(1);
  }
  if (argc > first + 2) Drop(window.findChild<QLineEdit*>("EOutputFile"), argv[first + 2]);
  QApplication::processEvents();
  QPixmap picture;
  if (extensions) {
    // The dialog waits for the user inside the menu command: it is pictured from there.
    QTimer::singleShot(0, &window, [&] {
      auto* dialog = window.findChild<quillarno::TFExtensions*>("FExtensions");
      dialog->findChild<QCheckBox*>("CBflac")->setChecked(true);
      QApplication::processEvents();
      picture = WithDialog(window, *dialog);
      dialog->reject();
    });
    window.findChild<QAction*>("MSExtOther")->trigger();
  } else {
    picture = window.grab();
  }
  if (!picture.save(file)) {
    std::fprintf(stderr, "cannot save %s\n", file);
    return 1;
  }
  return 0;
}
