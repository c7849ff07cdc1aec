/*
 * Sets up one fixed-size dialog in the constructor and reuses it for every question. Ask fills the
 * labels and the slider, blocks in exec() and returns the text of LPercent. That label holds the
 * answer: TBPercentChange rewrites it as the slider moves, and the slider's own value is not read
 * back.
 */
#include "app/percent_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/busy_cursor.h"
#include "app/byte_text.h"
#include "app/window_font.h"
#include "app/window_texts.h"

namespace quillarno {

TFPercent::TFPercent(QWidget* parent) : QDialog(parent) {
  setObjectName("FPercent");
  setWindowTitle(WindowText(MessageKind::kPercentDialogTitle));
  setFont(WindowFont());
  setFixedSize(335, 95);

  Label1 = new QLabel(WindowText(MessageKind::kPercentDialogTitleCaption), this);
  Label1->setObjectName("Label1");
  Label1->move(8, 8);
  Label1->adjustSize();
  LTitle = new QLabel(this);
  LTitle->setObjectName("LTitle");
  LTitle->setGeometry(40, 8, 289, 12);
  LPercent = new QLabel(this);
  LPercent->setObjectName("LPercent");
  LPercent->setGeometry(8, 32, 25, 12);

  TBPercent = new QSlider(Qt::Horizontal, this);
  TBPercent->setObjectName("TBPercent");
  TBPercent->setGeometry(32, 24, 297, 33);
  TBPercent->setRange(0, 100);
  TBPercent->setValue(0);
  TBPercent->setPageStep(5);
  TBPercent->setSingleStep(1);
  TBPercent->setTickInterval(10);
  TBPercent->setTickPosition(QSlider::TicksBelow);

  BOK = new QPushButton(WindowText(MessageKind::kButtonOk), this);
  BOK->setObjectName("BOK");
  BOK->setGeometry(176, 64, 75, 25);
  BCancel = new QPushButton(WindowText(MessageKind::kButtonCancel), this);
  BCancel->setObjectName("BCancel");
  BCancel->setGeometry(256, 64, 75, 25);
  // QDialog makes its push buttons auto-default, so Enter would press one of them; both flags are
  // cleared to prevent that.
  for (QPushButton* button : {BOK, BCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // Tab goes from the slider to Cancel and then OK, not in the order the buttons were created.
  setTabOrder(TBPercent, BCancel);
  setTabOrder(BCancel, BOK);

  connect(TBPercent, &QSlider::valueChanged, this, &TFPercent::TBPercentChange);
  connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<std::string> TFPercent::Ask(std::string_view fileName, std::string_view percent,
                                          int position, int pageSize) {
  LTitle->setText(QStringFromBytes(fileName));
  LPercent->setText(QStringFromBytes(percent));
  // A position that differs from the slider's last one fires TBPercentChange at once, which
  // replaces the text just set with that number; at an equal position the given text stays. Values
  // outside 0 to 100 are clamped.
  TBPercent->setValue(position);
  TBPercent->setPageStep(pageSize);
  TBPercent->setFocus();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // move() places the frame's corner, so the frame rectangle is centred, not the client area.
    // Without a screen the dialog stays where it was.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
  const UsersTurnCursor cursor;
  if (exec() != QDialog::Accepted) return std::nullopt;
  return BytesFromQString(LPercent->text());
}

// The base class would reject the dialog on Escape. Accepting the event also keeps it from
// travelling on to the parent widget.
void TFPercent::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TFPercent::TBPercentChange(int position) { LPercent->setText(QString::number(position)); }

}  // namespace quillarno
