// The window's texts in both of its languages: the Japanese exactly as designed, the English all
// English with the same access keys, and every caption fitting its control at the designed size.

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <map>

#include "app/extensions_dialog.h"
#include "app/help_window.h"
#include "app/percent_dialog.h"
#include "app_support.h"
#include "support/japanese_text.h"

namespace quillarno {
namespace {

using testing::AccessKeys;
using testing::HoldsJapanese;
using testing::JapaneseLocale;
using testing::ScopedLocale;
using testing::WindowTest;

QLocale EnglishLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }

// Every text a user can read in `root` and its children, by where it stands ("MFile/MFSave",
// "PageControl#2"): captions, titles, pages, items, column titles and menus.
using Texts = std::map<std::string, std::string>;

void Add(Texts& texts, const QString& where, const QString& text) {
  if (!text.isEmpty()) texts.emplace(where.toStdString(), text.toStdString());
}

Texts TextsOf(QWidget& root) {
  Texts texts;
  const QString window = root.objectName();
  Add(texts, window + " title", root.windowTitle());
  for (QWidget* w : root.findChildren<QWidget*>()) {
    const QString name = window + "/" + w->objectName();
    if (w->objectName().isEmpty()) continue;  // Qt's own parts (a menu bar's extension menu)
    if (auto* label = qobject_cast<QLabel*>(w)) {
      Add(texts, name, label->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      Add(texts, name, button->text());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      Add(texts, name, group->title());
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) {
        Add(texts, name + "#" + QString::number(i), tabs->tabText(i));
      }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < combo->count(); ++i) {
        Add(texts, name + "#" + QString::number(i), combo->itemText(i));
      }
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      for (int i = 0; i < header->count(); ++i) {
        Add(texts, name + "#" + QString::number(i),
            header->model()->headerData(i, Qt::Horizontal).toString());
      }
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
      Add(texts, name, menu->title());
      for (const QAction* item : menu->actions()) {
        Add(texts, name + "/" + item->objectName(), item->text());
      }
    }
  }
  return texts;
}

class WindowTextsTest : public WindowTest {
 protected:
  explicit WindowTextsTest(const QLocale& locale = EnglishLocale()) : WindowTest(locale) {}

  // Every text of the window as it opens, of its dialogs and its help window, and the texts that
  // commands show: the division caption of a fixed file count and the About box.
  Texts AllTexts() {
    Texts texts = TextsOf(*window);
    const auto dialog = [&texts](const char* name, const FileDialogState& state) {
      Add(texts, QString(name) + " title", QString::fromStdString(state.title));
      Add(texts, QString(name) + " filter", QString::fromStdString(state.filter));
    };
    dialog("OpenDialog", window->OpenDialog);
    dialog("ODInputFolder", window->ODInputFolder);
    dialog("SDOutputDialog", window->SDOutputDialog);
    dialog("ODEditor", window->ODEditor);
    dialog("SDSaveOriginal", window->SDSaveOriginal);
    TFPercent percentDialog;
    texts.merge(TextsOf(percentDialog));
    TFExtensions extensions(window.get());
    texts.merge(TextsOf(extensions));
    HelpWindow help(window.get());
    Add(texts, "HelpWindow title", help.windowTitle());

    Child<QCheckBox>("CBOutputDivision")->click();
    Child<QRadioButton>("RBFixFileCount")->click();
    Add(texts, "Label5 (file count)", Child<QLabel>("Label5")->text());
    Child<QRadioButton>("RBFixListCount")->click();
    Child<QCheckBox>("CBOutputDivision")->click();
    dialogs.messages.clear();
    Choose("MHelp", "MHAbout");
    if (!dialogs.messages.empty()) Add(texts, "About", QString::fromStdString(dialogs.messages[0]));
    return texts;
  }
};

// Each caption of `root` as the window's font measures it, against the room the style leaves it
// inside its control: beside the indicator of a check box or radio button, inside a button's
// frame, a label's own width; and no captioned control reaches over a neighbour or out of its
// parent.
void ExpectCaptionsFit(QWidget& root) {
  const QFontMetrics font(root.font());
  std::vector<QWidget*> captioned;
  for (QAbstractButton* control : root.findChildren<QAbstractButton*>()) {
    if (control->text().isEmpty() || control->objectName().isEmpty()) continue;
    SCOPED_TRACE(control->objectName().toStdString());
    // The buttons' captions ("...", "OK") are the same in every language; the "..." buttons
    // stand one pixel over their boxes as designed.
    if (qobject_cast<QPushButton*>(control) == nullptr) captioned.push_back(control);
    EXPECT_EQ(control->font(), root.font());
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = control->text();
    const QStyle::SubElement room = qobject_cast<QCheckBox*>(control) ? QStyle::SE_CheckBoxContents
                                    : qobject_cast<QRadioButton*>(control)
                                        ? QStyle::SE_RadioButtonContents
                                        : QStyle::SE_PushButtonContents;
    EXPECT_LE(font.horizontalAdvance(control->text()),
              control->style()->subElementRect(room, &option, control).width());
  }
  for (QLabel* label : root.findChildren<QLabel*>()) {
    if (label->objectName() == "StatusText" || label->text().isEmpty()) continue;
    SCOPED_TRACE(label->objectName().toStdString());
    captioned.push_back(label);
    EXPECT_EQ(label->font(), root.font());
    EXPECT_LE(font.horizontalAdvance(label->text()), label->contentsRect().width());
  }
  for (QWidget* control : captioned) {
    SCOPED_TRACE(control->objectName().toStdString());
    QWidget* parent = control->parentWidget();
    if (parent->layout() != nullptr || qobject_cast<QStatusBar*>(parent) != nullptr) continue;
    EXPECT_TRUE(parent->rect().contains(control->geometry()))
        << control->x() << "+" << control->width() << " in " << parent->width();
    for (QObject* child : parent->children()) {
      auto* other = qobject_cast<QWidget*>(child);
      if (other == nullptr || other == control || other->objectName().isEmpty()) continue;
      EXPECT_FALSE(control->geometry().intersects(other->geometry()))
          << "over " << other->objectName().toStdString();
    }
  }
}

// Each caption fits its control at the designed size, in both languages: the captions, the page
// titles (no scroll buttons), the items of the drop-down lists, the column titles, the group's
// title and the menu bar (no extension button), and the labels of the play-rate dialog.
TEST_F(WindowTextsTest, EveryCaptionFitsItsControlInBothLanguages) {
  for (const QLocale& locale : {EnglishLocale(), JapaneseLocale()}) {
    SCOPED_TRACE(locale.name().toStdString());
    const ScopedLocale language(locale);
    Reopen();
    ExpectCaptionsFit(*window);
    TFPercent percentDialog;
    ExpectCaptionsFit(percentDialog);

    const QFontMetrics font(window->font());
    auto* pages = Child<QTabWidget>("PageControl");
    const QRect lastTab = pages->tabBar()->tabRect(pages->count() - 1);
    EXPECT_LE(lastTab.right(), pages->width()) << "the pages need scroll buttons";
    for (int i = 0; i < pages->count(); ++i) {
      EXPECT_LE(font.horizontalAdvance(pages->tabText(i)), pages->tabBar()->tabRect(i).width());
    }
    for (const char* name : {"SBShuffle", "CBPath"}) {
      auto* list = Child<QComboBox>(name);
      QStyleOptionComboBox option;
      option.initFrom(list);
      const int room =
          list->style()
              ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
              .width();
      for (int i = 0; i < list->count(); ++i) {
        EXPECT_LE(font.horizontalAdvance(list->itemText(i)), room)
            << list->itemText(i).toStdString();
      }
    }
    auto* header = Child<QHeaderView>("HeaderControl");
    for (int i = 0; i < header->count(); ++i) {
      const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
      const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      EXPECT_LE(font.horizontalAdvance(title) + 2 * margin, header->sectionSize(i))
          << title.toStdString();
    }
    auto* group = Child<QGroupBox>("GroupBox1");
    EXPECT_LT(font.horizontalAdvance(group->title()), group->width() / 2);
    EXPECT_LE(window->menuBar()->sizeHint().width(), window->width());
    // The status texts worded for the designed status bar, with values of a common size.
    const Language shown = WindowLanguage();
    for (const Message& status :
         {Message(MessageKind::kNoFilesOfChosenExtensions, {"mp3, mp4", "flac", 120}),
          Message(MessageKind::kNoExtensionChosen, {"flac", 120}),
          Message(MessageKind::kUnfindableLinesWritten, {120, 1200}),
          Message(MessageKind::kNamesWithLineBreak, {12}), Message(MessageKind::kDigitsTooFew)}) {
      const QString text = QString::fromStdString(status.Text(shown));
      EXPECT_LE(font.horizontalAdvance(text), Child<QLabel>("StatusText")->width())
          << text.toStdString();
    }
  }
  // The number boxes show their largest numbers whole.
  struct {
    const char* name;
    const char* widest;
  } numbers[] = {{"EOutputCount", "32767"},
                 {"EDivideCount", "32767"},
                 {"EFigure", "10"},
                 {"EStartNum", "32767"}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.name);
    auto* edit = Child<QLineEdit>(n.name);
    edit->setText(n.widest);
    // Inside the frame, a line edit keeps 2 pixels of its own on either side of the text.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(n.widest), edit->width() - 2 * frame - 4);
  }
}

// The texts that tell what a command left out stand whole in the designed status bar, in either
// language, with counts as large as they come: the lines of an output (at most 32767), and files
// and folders of a large library.
TEST_F(WindowTextsTest, TheTextsOfWhatWasLeftOutFitTheStatusBarInBothLanguages) {
  using K = MessageKind;
  const Message texts[] = {
      {K::kLinesReadTwoWaysWritten, {32767, 32767}},
      {K::kFoldersNotReadShown, {300000, "ｱﾙﾊﾞﾑ Disc 2"}},
      {K::kPlaylistEntriesNoFileShown, {300000, 300000}},
      {K::kPlaylistLinesOtherExtensionsShown, {300000}},
      {K::kUnfindableLinesWritten, {32767, 32767}},
      {K::kNamesWithLineBreak, {300000}},
      {K::kNoExtensionChosen, {"flac", 300000}},
  };
  for (const QLocale& locale : {EnglishLocale(), JapaneseLocale()}) {
    SCOPED_TRACE(locale.name().toStdString());
    const ScopedLocale language(locale);
    Reopen();
    const QFontMetrics font(window->font());
    // The two formats of the most files, with the language's list separator.
    std::string formats;
    for (const char* format : {"flac", "opus"}) {
      if (!formats.empty()) formats += ListSeparator(WindowLanguage());
      formats += format;
    }
    std::vector<Message> all(std::begin(texts), std::end(texts));
    all.push_back({K::kOtherFormatsLeftOutShown, {300000, formats + "…"}});
    for (const Message& text : all) {
      const QString shown = QString::fromStdString(text.Text(WindowLanguage()));
      EXPECT_LE(font.horizontalAdvance(shown), Child<QLabel>("StatusText")->width())
          << shown.toStdString();
    }
  }
}

// Every text of the window under a Japanese locale as it was designed, byte for byte.
Texts DesignedJapaneseTexts() {
  return {
      // clang-format off
      {"About", "Quillarno Version " QUILLARNO_SHORT_VERSION "\n\rm3uﾌﾟﾚｲﾘｽﾄ作成ﾂｰﾙ"},
      {"FExtensions title", "その他の拡張子"},
      {"FExtensions/BCancel", "Cancel"},
      {"FExtensions/BOK", "OK"},
      {"FExtensions/CBaac", "aac"},
      {"FExtensions/CBflac", "flac"},
      {"FExtensions/CBm4a", "m4a"},
      {"FExtensions/CBogg", "ogg"},
      {"FExtensions/CBopus", "opus"},
      {"FExtensions/CBwav", "wav"},
      {"FExtensions/CBwma", "wma"},
      {"FExtensions/LCaption", "ﾌｫﾙﾀﾞ検索と表へのﾄﾞﾛｯﾌﾟで m3u・mp3・mp4 のほかに加える拡張子:"},
      {"FExtensions/LMore", "そのほか (ｶﾝﾏ区切り):"},
      {"FMain title", "Quillarno"},
      {"FMain/BInputFolder", "..."},
      {"FMain/BOutputFile", "..."},
      {"FMain/CBCursorPercent", "左右矢印で再生率を変更する"},
      {"FMain/CBMakeBackup", "ﾊﾞｯｸｱｯﾌﾟを作成する"},
      {"FMain/CBNoDuplication", "重複ﾌｧｲﾙはﾘｽﾄｱｯﾌﾟしない"},
      {"FMain/CBOutputDivision", "出力ﾌｧｲﾙを分割する"},
      {"FMain/CBPath#0", "ﾊﾟｽ名を含めない"},
      {"FMain/CBPath#1", "入力ﾌｫﾙﾀﾞからの相対ﾊﾟｽ"},
      {"FMain/CBPath#2", "出力ﾌｧｲﾙからの相対ﾊﾟｽ"},
      {"FMain/CBPath#3", "絶対ﾊﾟｽ"},
      {"FMain/CBSearchSubFolder", "ｻﾌﾞﾌｫﾙﾀﾞも検索する"},
      {"FMain/CBUsePercent", "再生率を考慮する"},
      {"FMain/CBm3u", "m3u"},
      {"FMain/CBmp3", "mp3"},
      {"FMain/CBmp4", "mp4"},
      {"FMain/GroupBox1", "ﾌｫﾙﾀﾞ検索対象拡張子"},
      {"FMain/HeaderControl#0", "指定ﾌｧｲﾙ"},
      {"FMain/HeaderControl#1", "再生率"},
      {"FMain/LDivideInformation", "ﾌｧｲﾙに分割されます"},
      {"FMain/Label1", "入力ﾌｫﾙﾀﾞ"},
      {"FMain/Label2", "出力ﾌｧｲﾙ"},
      {"FMain/Label3", "出力ﾘｽﾄ数"},
      {"FMain/Label4", "桁の連番を付加する"},
      {"FMain/Label5", "ﾘｽﾄで分割する"},
      {"FMain/Label6", "番から開始する"},
      {"FMain/MEdit", "編集(&E)"},
      {"FMain/MEdit/MEChangePercent", "再生率変更(&P)..."},
      {"FMain/MEdit/MEClear", "ｸﾘｱ(&C)"},
      {"FMain/MEdit/MEFitFileCount", "出力ﾌｧｲﾙ数を指定ﾌｧｲﾙ数に合わせる(&S)"},
      {"FMain/MEdit/MEOpenOutputFile", "出力ﾌｧｲﾙをｴﾃﾞｨﾀで開く(&O)"},
      {"FMain/MFile", "ﾌｧｲﾙ(&F)"},
      {"FMain/MFile/MEOutputFile", "出力ﾌｧｲﾙ指定(&O)..."},
      {"FMain/MFile/MFExit", "終了(&E)"},
      {"FMain/MFile/MFInputDir", "入力ﾌｫﾙﾀﾞ指定(&D)..."},
      {"FMain/MFile/MFInputFolder", "入力ﾌｧｲﾙ指定(&I)..."},
      {"FMain/MFile/MFMakem3u", "m3u出力(&M)"},
      {"FMain/MFile/MFSave", "保存(&S)..."},
      {"FMain/MHelp", "ﾍﾙﾌﾟ(&H)"},
      {"FMain/MHelp/MHAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)"},
      {"FMain/MHelp/MHContents", "目次(&C)"},
      {"FMain/MSetting", "設定(&S)"},
      {"FMain/MSetting/MSEditor", "ﾌｧｲﾙを開くｴﾃﾞｨﾀ(&E)..."},
      {"FMain/MSetting/MSExtInf", "曲情報を出力する(#EXTINF)(&I)"},
      {"FMain/MSetting/MSExtOther", "その他の拡張子(&X)..."},
      {"FMain/MSetting/MSSaveSetting", "設定保存(&S)"},
      {"FMain/MSetting/MSSpreadArtists", "同じｱｰﾃｨｽﾄを続けない(&A)"},
      {"FMain/MWindow", "ｳｨﾝﾄﾞｳ(&W)"},
      {"FMain/MWindow/MSaveWindowPos", "位置保存(&P)"},
      {"FMain/MWindow/MWRemove", "ﾘﾑｰﾌﾞでﾌｨｯﾄ(&M)"},
      {"FMain/MWindow/MWResize", "ﾘｻｲｽﾞでﾌｨｯﾄ(&S)"},
      {"FMain/PageControl#0", "ｼｬｯﾌﾙ・ﾗﾝﾀﾞﾏｲｽﾞ"},
      {"FMain/PageControl#1", "検索ｵﾌﾟｼｮﾝ"},
      {"FMain/PageControl#2", "出力分割"},
      {"FMain/PageControl#3", "連番規則"},
      {"FMain/RBFixFileCount", "出力ﾌｧｲﾙ数一定"},
      {"FMain/RBFixListCount", "出力ﾘｽﾄ数一定"},
      {"FMain/SBShuffle#0", "ｼｬｯﾌﾙする"},
      {"FMain/SBShuffle#1", "ﾗﾝﾀﾞﾏｲｽﾞする"},
      {"FMain/SBShuffle#2", "順序通り"},
      {"FPercent title", "再生率変更ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
      {"FPercent/BCancel", "Cancel"},
      {"FPercent/BOK", "OK"},
      {"FPercent/Label1", "ﾀｲﾄﾙ: "},
      {"HelpWindow title", "Quillarno ﾍﾙﾌﾟ"},
      {"Label5 (file count)", "ﾌｧｲﾙに分割する"},
      {"ODInputFolder title", "入力ﾌｫﾙﾀﾞ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
      {"OpenDialog filter", "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ　(*.*)|*.*"},
      {"OpenDialog title", "入力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
      {"SDOutputDialog filter", "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u"},
      {"SDOutputDialog title", "出力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾎﾞｯｸｽ"},
      {"SDSaveOriginal filter", "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ (*.*)|*.*"},
      {"SDSaveOriginal title", "ｵﾘｼﾞﾅﾙﾌﾟﾚｲﾘｽﾄ保存ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
      // clang-format on
  };
}

TEST_F(WindowTextsTest, UnderAJapaneseLocaleEveryTextIsAsDesigned) {
  const ScopedLocale japanese(JapaneseLocale());
  Reopen();
  EXPECT_EQ(AllTexts(), DesignedJapaneseTexts());
}

// Under any other locale every text is English, none left out, and each keeps the access key of
// its Japanese wording.
TEST_F(WindowTextsTest, UnderAnyOtherLocaleEveryTextIsEnglish) {
  const Texts japanese = DesignedJapaneseTexts();
  for (const QLocale& locale : {EnglishLocale(), QLocale(QLocale::German, QLocale::Germany),
                                QLocale(QLocale::Chinese, QLocale::China), QLocale::c()}) {
    SCOPED_TRACE(locale.name().toStdString());
    const ScopedLocale other(locale);
    Reopen();
    const Texts english = AllTexts();
    for (const auto& [where, text] : english) {
      SCOPED_TRACE(where);
      EXPECT_FALSE(HoldsJapanese(text)) << text;
      ASSERT_TRUE(japanese.contains(where));
      EXPECT_EQ(AccessKeys(text), AccessKeys(japanese.at(where))) << text;
    }
    EXPECT_EQ(english.size(), japanese.size());
  }
}

// The output of the language probe (the program's start) under exactly `environment`.
std::string Probe(const std::vector<std::string>& environment) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    std::vector<char*> variables;
    for (const std::string& v : environment) variables.push_back(const_cast<char*>(v.c_str()));
    variables.push_back(nullptr);
    char* argv[] = {const_cast<char*>(QUILLARNO_LANGUAGE_PROBE), nullptr};
    ::execve(argv[0], argv, variables.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return text;
}

// The program's start under each environment: Japanese where the user's languages put Japanese
// first, else English; under the C or POSIX locale English whatever LANGUAGE says, as gettext
// does (Qt alone would read LANGUAGE there). Qt's own texts follow the same choice.
TEST(WindowLanguage, TheProgramFollowsTheUsersLanguagesAsGettextDoes) {
  struct {
    std::vector<std::string> environment;
    std::string shown;
  } cases[] = {
      {{"LANG=ja_JP.UTF-8"}, "ja キャンセル\n"},
      {{"LANG=en_US.UTF-8"}, "en Cancel\n"},
      {{"LANG=de_DE.UTF-8"}, "en Cancel\n"},
      {{"LANG=en_US.UTF-8", "LANGUAGE=ja:en"}, "ja キャンセル\n"},
      {{"LANG=ja_JP.UTF-8", "LANGUAGE=en"}, "en Cancel\n"},
      {{"LANG=de_DE.UTF-8", "LANGUAGE=fr:ja"}, "ja キャンセル\n"},
      {{"LANG=C", "LANGUAGE=ja"}, "en Cancel\n"},
      {{"LANG=POSIX", "LANGUAGE=ja"}, "en Cancel\n"},
      {{"LANGUAGE=ja"}, "en Cancel\n"},
      {{"LANG=C.UTF-8", "LANGUAGE=ja"}, "ja キャンセル\n"},
      {{"LANG=ja_JP.UTF-8", "LC_ALL=C"}, "en Cancel\n"},
      {{"LANG=ja_JP.UTF-8", "LC_MESSAGES=POSIX", "LANGUAGE=ja"}, "en Cancel\n"},
      {{"LANG=C", "LC_MESSAGES=ja_JP.UTF-8"}, "ja キャンセル\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.back());
    std::vector<std::string> environment = c.environment;
    environment.push_back("HOME=" + QDir::tempPath().toStdString());
    EXPECT_EQ(Probe(environment), c.shown);
  }
}

}  // namespace
}  // namespace quillarno
