#pragma once
// The dialog of "その他の拡張子(&X)...": the extensions that the folder search and drops on the
// table take besides m3u, mp3 and mp4 (Settings::ExtOther). A check box for each common audio
// format, and a box for more, separated by commas or blanks; what the box holds that the dialog
// does not add (m3u, m3u8, mp3 and mp4, which the search options' own boxes choose, and names
// that are no file extension: CheckExtensions) is said below it as it is typed, and left out.
// Shown modally over the main window.

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/extension_choice.h"

namespace quillarno {

class TFExtensions : public QDialog {
  Q_OBJECT

 public:
  // The formats that have a check box, in their order.
  static constexpr std::array<const char*, 7> kCommon = {"flac", "ogg", "opus", "m4a",
                                                         "aac",  "wav", "wma"};

  explicit TFExtensions(QWidget* parent = nullptr);

  // Shows `extensions` (the common ones checked, the others in the box) and waits for the user:
  // on OK the extensions chosen, the checked ones in the boxes' order, then the others of those
  // typed (lower case, each once); nothing on Cancel or the close box.
  std::optional<std::vector<std::string>> Ask(const std::vector<std::string>& extensions);

  std::array<QCheckBox*, kCommon.size()> CBCommon;  // objectName "CB" + the extension
  QLineEdit* EMore;
  QLabel* LLeftOut;  // what the box holds that is not added; hidden when that is nothing
  QDialogButtonBox* Buttons;
  // The buttons of the play-rate dialog, "OK" and "Cancel", in the platform's order.
  QPushButton* BOK;
  QPushButton* BCancel;

 private:
  ExtensionChoice Typed() const;
  void ShowLeftOut();
  std::vector<std::string> Chosen() const;
};

}  // namespace quillarno
