#include "app/help_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QVBoxLayout>

#include "app/byte_text.h"
#include "app/window_frame.h"
#include "filedrop/exception_handler.h"

namespace quillarno {

QString HelpPage() {
  const QString installed =
      QCoreApplication::applicationDirPath() + "/../share/quillarno/help/QUILLARNO.html";
  return QFile::exists(installed) ? QUrl::fromLocalFile(installed).toString() : kHelpFile;
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle("Quillarno ﾍﾙﾌﾟ");
  browser_ = new QTextBrowser(this);
  browser_->setOpenExternalLinks(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(560, 480);
}

void HelpWindow::ShowContents(const QString& page) {
  const QUrl url(page);
  const QString file = url.scheme() == "qrc" ? ":" + url.path() : url.toLocalFile();
  if (QFile::exists(file)) {
    browser_->setSource(url);
  } else {
    const QString missing =
        QStringFromBytes(Message(MessageKind::kHelpMissing).Text(WindowLanguage()));
    browser_->setHtml("<h2>" + missing.toHtmlEscaped() + "</h2><p>" + page.toHtmlEscaped() +
                      "</p>");
  }
  if (!fitted_) FitIntoScreen(*this, parentWidget());
  fitted_ = true;
  show();
  raise();
  activateWindow();
}

}  // namespace quillarno
