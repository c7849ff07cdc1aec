// Saves a picture of the window as the user sees it, rendered on the offscreen platform: the
// window as it opens, or with INPUT dropped on its input box (the table then shows the paths
// relative to it) and OUTPUT on its output box.
//
//   quillarno-screenshot FILE.png [INPUT [OUTPUT]]

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "app/window_font.h"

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
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillarno-screenshot FILE.png [INPUT [OUTPUT]]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(quillarno::WindowFont());
  NoDialogs dialogs;
  quillarno::TFMain window(dialogs);
  window.show();
  QApplication::processEvents();
  if (argc > 2) {
    Drop(window.findChild<QComboBox*>("CBInputFolder")->lineEdit(), argv[2]);
    auto* path = window.findChild<QComboBox*>("CBPath");
    path->setCurrentIndex(1);
    emit path->activated(1);
  }
  if (argc > 3) Drop(window.findChild<QLineEdit*>("EOutputFile"), argv[3]);
  QApplication::processEvents();
  if (!window.grab().save(argv[1])) {
    std::fprintf(stderr, "cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
