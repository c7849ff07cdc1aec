#include "app/user_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>

#include "app/busy_cursor.h"
#include "app/byte_text.h"
#include "app/window_frame.h"
#include "filedrop/exception_handler.h"
#include "util/path_parts.h"
#include "util/split_text.h"
#include "util/user_language.h"

namespace quillarno {
namespace {

constexpr const char* kCaption = "Quillarno";

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  ForEachItem(text, separator, [&parts](std::string_view part) { parts.push_back(part); });
  return parts;
}

// A message box sizes itself to its text and buttons: a spacer across its layout makes it wide
// enough for its caption as well.
void WidenForCaption(QMessageBox& box) {
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(MessageBoxWidthForCaption(box), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

// The type column of the file dialogs in Japanese, which neither Qt's Japanese texts (they lack
// "Folder") nor the system's file types (English descriptions such as "Media playlist") give.
// Called on the thread that reads the folder for the dialog.
class JapaneseFileTypes : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    const auto text = [](Message message) {
      return QStringFromBytes(message.Text(Language::kJapanese));
    };
    if (info.isRoot()) return text(MessageKind::kFileTypeDrive);
    if (info.isFile()) {
      const QString extension = info.suffix().toUpper();
      if (extension == "M3U" || extension == "M3U8") return text(MessageKind::kFileTypePlaylist);
      if (extension.isEmpty()) return text(MessageKind::kFileTypeFile);
      return text({MessageKind::kFileTypeOfExtension, {BytesFromQString(extension)}});
    }
    if (info.isDir()) return text(MessageKind::kFileTypeFolder);
    if (info.isSymLink()) return text(MessageKind::kFileTypeLink);
    return text(MessageKind::kFileTypeUnknown);
  }
};

}  // namespace

QStringList QtNameFilters(std::string_view filter) {
  QStringList filters;
  if (filter.empty()) return filters;
  const auto parts = Split(filter, '|');
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string description(parts[i]);
    std::string patterns;
    for (const std::string_view mask : Split(parts[i + 1], ';')) {
      if (mask.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += mask == "*.*" ? std::string_view("*") : mask;
    }
    // Qt reads the patterns from the parentheses at the end of the text.
    std::string shown(1, '(');
    shown.append(parts[i + 1]).push_back(')');
    if (description.ends_with(shown)) {
      description.erase(description.size() - shown.size());
    } else if (!description.empty()) {
      description += ' ';
    }
    filters << QStringFromBytes(description + "(" + patterns + ")");
  }
  return filters;
}

int MessageBoxWidthForCaption(const QWidget& box) {
  // The caption as a title bar shows it (bold), with room for the window's icon and three buttons
  // of the window manager on either side of it, whichever side it puts them on.
  QFont title = box.font();
  title.setBold(true);
  const int button = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  return QFontMetrics(title).horizontalAdvance(box.windowTitle()) + 8 * button;
}

bool InstallQtTexts(QTranslator& translator) {
  // Qt's texts are English as written.
  const Language language = WindowLanguage();
  if (language == Language::kEnglish) return false;
  const std::string_view code = LanguageCode(language);
  if (!translator.load("qtbase_" + QString::fromLatin1(code.data(), qsizetype(code.size())),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}

std::vector<std::string> UserDialogs::RunFileDialog(QWidget* parent, FileDialogState& state) {
  std::vector<std::string> files = AskFiles(parent, state);
  if (files.empty()) return files;
  if (state.kind == FileDialogState::kFolder) {
    state.folder = files.front();
  } else {
    state.folder = std::string(FolderPart(files.front()));
    state.fileName = std::string(FileNamePart(files.front()));
  }
  return files;
}

void QtUserDialogs::ShowError(QWidget* parent, const std::string& message) {
  const UsersTurnCursor cursor;
  QMessageBox box(QMessageBox::Critical, kCaption, QStringFromBytes(message), QMessageBox::Ok,
                  parent);
  WidenForCaption(box);
  box.exec();
}

void QtUserDialogs::ShowMessage(QWidget* parent, const std::string& message) {
  const UsersTurnCursor cursor;
  QMessageBox box(QMessageBox::NoIcon, kCaption, QStringFromBytes(message), QMessageBox::Ok,
                  parent);
  WidenForCaption(box);
  box.exec();
}

std::vector<std::string> QtUserDialogs::AskFiles(QWidget* parent, const FileDialogState& state) {
  JapaneseFileTypes japaneseTypes;  // outlives the dialog
  QFileDialog dialog(parent);
  if (WindowLanguage() == Language::kJapanese) dialog.setIconProvider(&japaneseTypes);
  if (!state.title.empty()) dialog.setWindowTitle(QStringFromBytes(state.title));
  dialog.setNameFilters(QtNameFilters(state.filter));
  dialog.setDefaultSuffix(QStringFromBytes(state.defaultExt));
  if (state.kind == FileDialogState::kSave) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else if (state.kind == FileDialogState::kFolder) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(state.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (!state.folder.empty()) dialog.setDirectory(QStringFromBytes(state.folder));
  if (!state.fileName.empty()) dialog.selectFile(QStringFromBytes(state.fileName));
  FitIntoScreen(dialog, parent);
  const UsersTurnCursor cursor;
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::string> files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(BytesFromQString(file));
  if (!state.multiSelect && files.size() > 1) files.resize(1);
  return files;
}

}  // namespace quillarno
