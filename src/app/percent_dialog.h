#pragma once
// The play-rate dialog FPercent: the entry's file name, its play rate as text, and a track bar
// from 0 to 100 that chooses a new one. Shown modally, centred on the screen.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <optional>
#include <string>
#include <string_view>

namespace quillarno {

class TFPercent : public QDialog {
  Q_OBJECT

 public:
  explicit TFPercent(QWidget* parent = nullptr);

  // Shows `fileName` and `percent`, puts the thumb at `position` with the page step `pageSize`
  // and waits for the user: the text of LPercent on OK, nothing on Cancel or the close box.
  std::optional<std::string> Ask(std::string_view fileName, std::string_view percent, int position,
                                 int pageSize);

  QLabel* Label1;
  QLabel* LTitle;
  QLabel* LPercent;
  QSlider* TBPercent;
  QPushButton* BOK;
  QPushButton* BCancel;

 protected:
  // Enter and Esc do nothing: neither button is the default or the cancel button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void TBPercentChange(int position);
};

}  // namespace quillarno
