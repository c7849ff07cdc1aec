#pragma once
// An up-down control: two small arrow buttons beside a number edit, its buddy. The position
// always lies within the range (no wrap-around) and is shown by the buddy; typing a number into
// the buddy moves the position too, and the Up and Down keys in the buddy step it.

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace quillarno {

class TUpDown : public QWidget {
  Q_OBJECT

 public:
  TUpDown(QLineEdit* buddy, int min, int max, int position, QWidget* parent);

  int Position() const { return position_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  // Limits `position` to the range, shows it in the buddy and announces a change.
  void SetPosition(int position);

 signals:
  void PositionChanged(int position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuddyTextChanged(const QString& text);
  void Step(int delta) { SetPosition(position_ + delta); }

  QLineEdit* buddy_;
  QToolButton* up_;
  QToolButton* down_;
  int min_, max_, position_;
};

}  // namespace quillarno
