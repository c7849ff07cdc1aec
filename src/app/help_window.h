#pragma once
// The help of the program, shown at its contents page in a window of its own.

#include <QTextBrowser>
#include <QWidget>

namespace quillarno {

// The file of the help in the window's language: QUILLARNO.html ("QUILLARNO.HLP" of the program's
// first version) in Japanese, QUILLARNO.<code>.html in any other (QUILLARNO.en.html).
QString HelpFileName();

// The help the program shows, at its contents page: the installed copy of HelpFileName
// (share/quillarno/help beside the program's bin folder) where there is one, which the user may
// change, else the copy built into the program (qrc:/help/).
QString HelpPage();

// A help page's HTML with the menu items as the menus show them: the help names each item by its
// caption with its access key ("m3u出力(&amp;M)"), which a menu shows as "m3u出力(M)".
QString MenuItemsAsShown(const QString& html);

// The help's text: each page loaded with its menu items as the menus show them.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override;
};

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of `owner`, so that it closes with it; Escape and Ctrl+W close it.
  explicit HelpWindow(QWidget* owner);

  // Opens `page` at its contents; a page that cannot be found is reported in the window itself.
  // The first time, the window is fitted into the work area of its screen.
  void ShowContents(const QString& page);

  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
  bool fitted_ = false;
};

}  // namespace quillarno
