/*
 * Finds the help page for the window's language and shows it in a window of its own. HelpPage
 * gives the page as URL text, the form ShowContents takes; ShowContents turns it back into a file
 * name to see that the page exists before the browser gets it. Each page then comes through
 * HelpBrowser::loadResource, where MenuItemsAsShown rewrites its HTML.
 */
#include "app/help_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "app/byte_text.h"
#include "app/window_frame.h"
#include "app/window_texts.h"
#include "filedrop/exception_handler.h"
#include "util/user_language.h"

namespace quillarno {

QString HelpFileName() {
  const Language language = WindowLanguage();
  if (language == Language::kJapanese) return "QUILLARNO.html";
  return "QUILLARNO." + QStringFromBytes(LanguageCode(language)) + ".html";
}

QString HelpPage() {
  const QString installed =
      QCoreApplication::applicationDirPath() + "/../share/quillarno/help/" + HelpFileName();
  return QFile::exists(installed) ? QUrl::fromLocalFile(installed).toString()
                                  : "qrc:/help/" + HelpFileName();
}

QString MenuItemsAsShown(const QString& html) {
  // Just one character may stand between "&amp;" and the closing bracket: "(&amp;M)" becomes
  // "(M)", while "(&amp;lt;)" stays as it is.
  static const QRegularExpression accessKey(R"(\(&amp;([^&;()\s])\))");
  return QString(html).replace(accessKey, R"((\1))");
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  QVariant resource = QTextBrowser::loadResource(type, name);
  if (type != QTextDocument::HtmlResource || !resource.isValid()) return resource;
  // Bytes are decoded as UTF-8 whatever charset the page names, so a help page, a user's changed
  // copy too, must be saved in UTF-8.
  const QString html = resource.typeId() == QMetaType::QByteArray
                           ? QString::fromUtf8(resource.toByteArray())
                           : resource.toString();
  return MenuItemsAsShown(html);
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle(WindowText(MessageKind::kHelpWindowTitle));
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  }
  browser_ = new HelpBrowser(this);
  browser_->setOpenExternalLinks(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(560, 480);
}

void HelpWindow::ShowContents(const QString& page) {
  const QUrl url(page);
  // QFile knows built-in files by a leading colon: "qrc:/help/QUILLARNO.html" becomes
  // ":/help/QUILLARNO.html".
  const QString file = url.scheme() == "qrc" ? ":" + url.path() : url.toLocalFile();
  if (QFile::exists(file)) {
    browser_->setSource(url);
  } else {
    const QString missing =
        QStringFromBytes(Message(MessageKind::kHelpMissing).Text(WindowLanguage()));
    browser_->setHtml("<h2>" + missing.toHtmlEscaped() + "</h2><p>" + page.toHtmlEscaped() +
                      "</p>");
  }
  // Done before the first showing alone, so that a later call leaves the window where the user put
  // it.
  if (!fitted_) FitIntoScreen(*this, parentWidget());
  fitted_ = true;
  show();
  raise();
  activateWindow();
}

}  // namespace quillarno
