/*
 * Keeps a number edit and two arrow buttons on one clamped position. Button clicks and arrow keys
 * go through Step to SetPosition, which also rewrites the edit; typed text goes through
 * BuddyTextChanged, which moves the position but leaves the text as typed. Both paths announce a
 * change just when the clamped position differs from the stored one.
 */
#include "app/up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

#include "util/stru3.h"

namespace quillarno {

TUpDown::TUpDown(QLineEdit* buddy, int min, int max, int position, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)),
      min_(min),
      max_(max),
      position_(std::clamp(position, min, max)) {
  for (QToolButton* button : {up_, down_}) {
    // Clicking an arrow leaves the focus where it is, so typing in the buddy can go on.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  buddy_->setText(QString::number(position_));
  connect(buddy_, &QLineEdit::textChanged, this, &TUpDown::BuddyTextChanged);
  buddy_->installEventFilter(this);
}

void TUpDown::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  const QString text = QString::number(position);
  const bool moved = position != position_;
  // Stored before setText, whose signal runs BuddyTextChanged at once: with the old position still
  // there, one step would be announced twice.
  position_ = position;
  if (buddy_->text() != text) buddy_->setText(text);  // BuddyTextChanged sees no move
  if (moved) emit PositionChanged(position_);
}

void TUpDown::BuddyTextChanged(const QString& text) {
  const auto number = ParseInteger(text.toStdString());
  if (!number) return;  // the position stays where it was until the text is a number again
  // In a range of 1 to 10, typing 25 gives position 10.
  const int position = std::clamp(*number, min_, max_);
  if (position == position_) return;
  position_ = position;
  emit PositionChanged(position_);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace quillarno
