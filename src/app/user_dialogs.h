#pragma once
// The window's dialogs with the user: message boxes and file dialogs go through UserDialogs, so
// that tests answer them without a person. The program uses QtUserDialogs, Qt's own dialogs.

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

namespace quillarno {

// A filter of file dialogs as the program writes it ("description|mask|description|mask", masks
// separated by ";") turned into Qt's name filters ("description (patterns)"). A description that
// already ends in "(mask)" has the patterns there; "*.*" becomes "*", since Qt's "*.*" would hide
// names without a dot.
QStringList QtNameFilters(std::string_view filter);

// The width a message box needs so that a window manager's title bar shows its whole caption.
int MessageBoxWidthForCaption(const QWidget& box);

// Qt's own texts (the standard buttons, the file dialogs) in the window's language: loads Qt's
// texts of that language (qtbase_ja.qm of Debian's qt6-translations-l10n) into `translator` and
// installs it; English needs none. True when it was installed.
bool InstallQtTexts(QTranslator& translator);

// What a file dialog shows, and what it keeps between two openings.
struct FileDialogState {
  enum Kind { kOpen, kSave, kFolder };  // kFolder chooses one existing folder
  Kind kind = kOpen;
  std::string title;       // empty: the platform's own title
  std::string filter;      // "description|mask|..."
  std::string defaultExt;  // appended (with ".") to a name given without an extension
  bool multiSelect = false;
  bool mustExist = false;  // open: the folder and the file must exist
  std::string folder;      // where it opens; after OK the folder of the first file chosen (kFolder:
                           // the folder chosen)
  std::string fileName;    // the name it shows; after OK the name of the first file chosen
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // Shows the dialog; on OK gives the chosen full paths (one unless multiSelect) and keeps the
  // folder and name of the first in `state` (kFolder: the folder chosen, as the folder); on cancel
  // gives nothing and `state` stays. A dialog shows the normal cursor while a command's busy
  // cursor is set.
  std::vector<std::string> RunFileDialog(QWidget* parent, FileDialogState& state);

  // The standard error box: the caption "Quillarno", the message, an OK button.
  virtual void ShowError(QWidget* parent, const std::string& message) = 0;
  // A message box with the caption "Quillarno" and an OK button.
  virtual void ShowMessage(QWidget* parent, const std::string& message) = 0;

 protected:
  virtual std::vector<std::string> AskFiles(QWidget* parent, const FileDialogState& state) = 0;
};

class QtUserDialogs : public UserDialogs {
 public:
  void ShowError(QWidget* parent, const std::string& message) override;
  void ShowMessage(QWidget* parent, const std::string& message) override;

 protected:
  std::vector<std::string> AskFiles(QWidget* parent, const FileDialogState& state) override;
};

}  // namespace quillarno
