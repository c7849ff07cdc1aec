/*
 * Drives the main window through its controls, menus, drops and dialogs, and checks both what the
 * widgets show and what the workspace behind them holds. Tests on the window reach controls by
 * object name with Child(), commands with Choose() and Enabled(), and the data with ws(). The
 * dialogs object takes queued answers and records the errors, messages and file dialogs that the
 * window raises. Drop tests add a temporary folder tree of music files and a playlist. The tests
 * at the end do without the window: two are tables for text conversions, and one opens Qt's file
 * dialog and inspects it from a timer.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <filesystem>
#include <map>

#include "app/help_window.h"
#include "app/window_frame.h"
#include "app_support.h"
#include "support/temp_dir.h"

namespace quillarno {
namespace {

using testing::DropFiles;
using testing::ReadFile;
using testing::TempDir;
using testing::WindowTest;
using testing::WriteFile;
using Texts = std::vector<std::string>;

// Every value is read before the test touches a control, so this is the state the user meets
// first; a changed default has to be changed here too.
TEST_F(WindowTest, StartsAsDesigned) {
  EXPECT_EQ(window->windowTitle(), "Quillarno");
  EXPECT_EQ(Child<QTabWidget>("PageControl")->currentWidget(),
            Child<QWidget>("TSShuffleRandomize"));
  EXPECT_EQ(Child<QComboBox>("SBShuffle")->currentText(), "Shuffle");
  EXPECT_EQ(Child<QComboBox>("CBPath")->currentText(), "Names only");
  struct {
    const char* name;
    bool checked;
  } boxes[] = {{"CBMakeBackup", true},
               {"CBUsePercent", false},
               {"CBCursorPercent", false},
               {"CBSearchSubFolder", true},
               {"CBm3u", false},
               {"CBmp3", true},
               {"CBmp4", true},
               {"CBNoDuplication", true},
               {"CBOutputDivision", false},
               {"RBFixListCount", true},
               {"RBFixFileCount", false}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    EXPECT_EQ(Child<QAbstractButton>(box.name)->isChecked(), box.checked);
  }
  // Disabled edits keep their texts all the same: EDivideCount, EFigure and EStartNum are in this
  // list and still read 100, 1 and 1 below.
  for (const char* name :
       {"EDivideCount", "UDDivideCount", "RBFixListCount", "RBFixFileCount", "Label5", "EFigure",
        "UDFigure", "Label4", "EStartNum", "UDStartNum", "Label6", "HeaderControl"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Child<QWidget>(name)->isEnabled());
  }
  // isHidden() asks for the label's own flag. isVisible() would also be false for a label that is
  // merely on a page not shown, and so would prove nothing.
  EXPECT_TRUE(Child<QLabel>("LDivideInformation")->isHidden());
  EXPECT_EQ(Child<QLabel>("LDivideInformation")->text(), "Divided into files");
  struct {
    const char* name;
    const char* text;
  } edits[] = {{"EOutputCount", "0"},
               {"EDivideCount", "100"},
               {"EFigure", "1"},
               {"EStartNum", "1"},
               {"EOutputFile", ""}};
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.name);
    EXPECT_EQ(Child<QLineEdit>(edit.name)->text(), edit.text);
  }
  EXPECT_EQ(Status(), "");
  // The list has no entries yet, so the one row is the empty last row, and it is already the
  // current one.
  EXPECT_EQ(Child<QTableView>("SGm3u")->model()->rowCount(), 1);
  EXPECT_EQ(Child<QTableView>("SGm3u")->currentIndex().row(), 0);
  EXPECT_EQ(ws().list.Registered().size(), 0u);
  // QApplication::focusWidget() is null while the window is not active; the window's own
  // focusWidget() then names the control that gets the focus on activation.
  EXPECT_EQ(
      QApplication::focusWidget() == nullptr ? window->focusWidget() : QApplication::focusWidget(),
      Child<QLineEdit>("EOutputFile"));
}

// geometry() is relative to the parent, which is why controls in different containers share small
// coordinates. The numbers fit together: PageControl ends at 56 + 90 = 146, where Panel1 starts,
// and HeaderControl ends at 1 + 17 = 18, where SGm3u starts.
TEST_F(WindowTest, ControlsStandWhereTheyWereDesigned) {
  struct {
    const char* name;
    QRect bounds;
  } designed[] = {
      {"CBInputFolder", {56, 8, 280, 20}}, {"BInputFolder", {335, 8, 16, 20}},
      {"EOutputFile", {56, 32, 280, 20}},  {"BOutputFile", {335, 32, 16, 20}},
      {"PageControl", {0, 56, 353, 90}},   {"Panel1", {0, 146, 353, 151}},
      {"HeaderControl", {1, 1, 351, 17}},  {"SGm3u", {1, 18, 351, 132}},
      {"SBShuffle", {8, 0, 185, 20}},      {"CBPath", {8, 22, 185, 20}},
      {"GroupBox1", {0, 22, 345, 40}},
  };
  for (const auto& d : designed) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(Child<QWidget>(d.name)->geometry(), d.bounds);
  }
  // Number edits keep their designed place, may grow to the right, and take their up-down along.
  struct {
    const char* edit;
    const char* upDown;
    QPoint topLeft;
    int width;
  } numbers[] = {{"EOutputCount", "UDOutputCount", {280, 22}, 33},
                 {"EDivideCount", "UDDivideCount", {176, 20}, 41},
                 {"EFigure", "UDFigure", {8, 8}, 25},
                 {"EStartNum", "UDStartNum", {8, 38}, 41}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.edit);
    const QRect edit = Child<QWidget>(n.edit)->geometry();
    EXPECT_EQ(edit.topLeft(), n.topLeft);
    EXPECT_GE(edit.width(), n.width);
    // QRect::right() is left + width - 1, so right() + 1 is the first pixel beside the edit. An
    // EFigure 25 wide at x 8 has right() 32, and its up-down starts at 33, without gap or overlap.
    EXPECT_EQ(Child<QWidget>(n.upDown)->geometry(), QRect(edit.right() + 1, edit.top(), 15, 20));
  }
  auto* grid = Child<QTableView>("SGm3u");
  // The header's sections fill its 351 pixels exactly (291 + 60), while the grid's columns add up
  // to 355, 4 more than the grid is wide.
  EXPECT_EQ(grid->columnWidth(0), 291);
  EXPECT_EQ(grid->columnWidth(1), 64);
  EXPECT_EQ(grid->rowHeight(0), 16);
  EXPECT_EQ(Child<QHeaderView>("HeaderControl")->sectionSize(0), 291);
  EXPECT_EQ(Child<QHeaderView>("HeaderControl")->sectionSize(1), 60);
  EXPECT_EQ(Child<QStatusBar>("StatusBar")->height(), 19);
}

TEST_F(WindowTest, TheLayoutFollowsTheWindowsSize) {
  const QSize designed = window->size();
  window->resize(designed.width() + 100, designed.height() + 40);
  QApplication::processEvents();
  // The extra 100 pixels move the buttons (335 to 435) and widen the edits (280 to 380), the pages
  // and the panel (353 to 453) and the first column (291 to 391). The rate column and SBShuffle
  // keep their sizes, and the extra 40 of height goes to Panel1 (151 to 191).
  EXPECT_EQ(Child<QWidget>("BInputFolder")->x(), 435);
  EXPECT_EQ(Child<QWidget>("BOutputFile")->x(), 435);
  for (const char* name : {"CBInputFolder", "EOutputFile"}) {
    EXPECT_EQ(Child<QWidget>(name)->width(), 380) << name;
  }
  EXPECT_EQ(Child<QWidget>("PageControl")->width(), 453);
  EXPECT_EQ(Child<QWidget>("Panel1")->size(), QSize(453, 191));
  EXPECT_EQ(Child<QTableView>("SGm3u")->columnWidth(0), 391);
  EXPECT_EQ(Child<QTableView>("SGm3u")->columnWidth(1), 64);
  EXPECT_EQ(Child<QWidget>("SBShuffle")->geometry(), QRect(8, 0, 185, 20));

  window->resize(40, 60);  // smaller than the rule can serve
  QApplication::processEvents();
  // Shrinking by the same rule as above would go below zero: from PageControl's 353 to 40 is 313
  // less, and the first column would come to 291 - 313 = -22. Sizes have to stop at 0 instead.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    EXPECT_GE(w->width(), 0);
    EXPECT_GE(w->height(), 0);
  }
  EXPECT_GE(Child<QTableView>("SGm3u")->columnWidth(0), 0);
}

TEST_F(WindowTest, MenuItemsAreEnabledWhenTheirMenuOpens) {
  EXPECT_FALSE(Enabled("MFile", "MFMakem3u"));
  EXPECT_FALSE(Enabled("MEdit", "MEChangePercent"));  // only the empty row
  EXPECT_FALSE(Enabled("MEdit", "MEOpenOutputFile"));
  for (const char* item : {"MFInputFolder", "MEOutputFile", "MFSave", "MFExit", "MEClear",
                           "MEFitFileCount", "MWResize", "MWRemove", "MSaveWindowPos", "MSEditor",
                           "MSSaveSetting", "MHContents", "MHAbout"}) {
    EXPECT_TRUE(Child<QAction>(item)->isEnabled()) << item;
  }

  ASSERT_TRUE(DropFiles(Table(), {"/m/a.mp3", "/m/b.mp3"}));
  EXPECT_FALSE(Enabled("MFile", "MFMakem3u"));  // entries, but no output file
  // One blank is enough of a file name to enable the commands below, so the text is not trimmed
  // before it is tested for being empty.
  QTest::keyClick(Child<QLineEdit>("EOutputFile"), Qt::Key_Space);
  // Nothing but the opening of its menu changes an item.
  EXPECT_FALSE(Child<QAction>("MFMakem3u")->isEnabled());
  EXPECT_TRUE(Enabled("MFile", "MFMakem3u"));
  EXPECT_TRUE(Enabled("MEdit", "MEOpenOutputFile"));

  // Two entries make three rows: 0 and 1 hold the files and 2 is the empty last row, which has no
  // rate to change.
  auto* grid = Child<QTableView>("SGm3u");
  grid->setCurrentIndex(grid->model()->index(1, 0));
  EXPECT_TRUE(Enabled("MEdit", "MEChangePercent"));
  grid->setCurrentIndex(grid->model()->index(2, 0));  // the empty row
  EXPECT_FALSE(Enabled("MEdit", "MEChangePercent"));

  // Divided output goes to numbered files such as mix1.m3u, so the name in the box is no longer
  // that of one file to open, even though it is still filled in.
  Child<QCheckBox>("CBOutputDivision")->click();
  EXPECT_FALSE(Enabled("MEdit", "MEOpenOutputFile"));
}

TEST_F(WindowTest, KeyboardFocusAndTheExitCommand) {
  window->activateWindow();
  // The loop reads QApplication::focusWidget(), which stays null until the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Tab goes through the controls in the designed order, into the shown page.
  std::vector<std::string> visited;
  // The control is noted before Tab is pressed, so the first name is where the focus starts and
  // the tenth is where nine presses lead.
  for (int i = 0; i < 10; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The line edit of the input box and the tab bar of the pages stand for their controls.
    const bool part = focus->objectName().isEmpty() || focus->objectName().startsWith("qt_");
    // Qt leaves the line edit inside an editable combo box unnamed and gives the tab bar of a
    // QTabWidget a name starting with qt_. In both cases the parent carries the designed name.
    QWidget* control = part ? focus->parentWidget() : focus;
    visited.push_back(control->objectName().toStdString());
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  EXPECT_EQ(visited, (Texts{"EOutputFile", "BOutputFile", "SGm3u", "CBInputFolder", "BInputFolder",
                            "PageControl", "SBShuffle", "CBPath", "CBMakeBackup", "CBUsePercent"}));

  // Enter in the input box adds no history item; a letter typed in the table selects no row.
  QTest::keyClicks(InputBox(), "/m/");
  QTest::keyClick(InputBox(), Qt::Key_Return);
  // By default an editable QComboBox inserts its text as a new item on Return, which would make
  // the count 1.
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->count(), 0);
  ASSERT_TRUE(DropFiles(Table(), {"/m/a.mp3", "/m/b.mp3"}));
  auto* grid = Child<QTableView>("SGm3u");
  // Item views search for typed letters by default. The current row is 0 and b.mp3 is row 1, so a
  // search left on would move the selection there.
  QTest::keyClick(grid, Qt::Key_B);
  EXPECT_EQ(grid->currentIndex().row(), 0);

  Choose("MFile", "MFExit");
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, TheWorkspaceFollowsTheControls) {
  struct {
    const char* name;
    bool Settings::*field;
  } boxes[] = {
      {"CBMakeBackup", &Settings::MakeBackup},
      {"CBUsePercent", &Settings::UsePercent},
      {"CBCursorPercent", &Settings::CursorPercent},
      {"CBSearchSubFolder", &Settings::AddSubFolder},
      {"CBm3u", &Settings::Extm3u},
      {"CBmp3", &Settings::Extmp3},
      {"CBmp4", &Settings::Extmp4},
      {"CBNoDuplication", &Settings::NoDuplication},
      {"CBOutputDivision", &Settings::DividePlaylist},
  };
  // Each pair is compared before and after the click. The first comparison could hold by chance
  // with a wrongly paired field of the same default; after the click such a field would stay
  // behind.
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    auto* control = Child<QCheckBox>(box.name);
    EXPECT_EQ(ws().settings.*box.field, control->isChecked());
    control->click();
    EXPECT_EQ(ws().settings.*box.field, control->isChecked());
  }
  // The two radio buttons share one field, so choosing this one clears FixListCount.
  // RBFixFileCount starts disabled, and click() does nothing on a disabled button: the step relies
  // on the loop above having clicked the boxes, CBOutputDivision among them.
  Child<QRadioButton>("RBFixFileCount")->click();
  EXPECT_FALSE(ws().settings.FixListCount);

  Child<QComboBox>("SBShuffle")->setCurrentIndex(2);
  EXPECT_EQ(ws().settings.Shuffle, omInOrder);
  // Index -1 is a combo box with nothing selected, and the setting has a value of its own for it.
  Child<QComboBox>("CBPath")->setCurrentIndex(-1);
  EXPECT_EQ(ws().settings.Path, kNoSelection);

  // setText() emits textChanged but not textEdited, so the workspace has to follow the former to
  // see texts set by the program as well as typed ones.
  Child<QLineEdit>("EDivideCount")->setText("7");
  Child<QLineEdit>("EFigure")->setText("3");
  Child<QLineEdit>("EStartNum")->setText("0");
  Child<QLineEdit>("EOutputCount")->setText("12");
  EXPECT_EQ(ws().settings.DivideCount, 7);
  EXPECT_EQ(ws().settings.FigureCount, 3);
  EXPECT_EQ(ws().settings.StartNumber, 0);
  EXPECT_EQ(ws().OutputCount, 12);
  // The up-downs step within their ranges, without wrapping around.
  auto* figure = Child<QLineEdit>("EFigure");
  // 10 is the top of the range: Up leaves it there, where wrapping would jump to the bottom, and
  // Down gives 9.
  figure->setText("10");
  QTest::keyClick(figure, Qt::Key_Up);
  EXPECT_EQ(figure->text(), "10");
  QTest::keyClick(figure, Qt::Key_Down);
  EXPECT_EQ(ws().settings.FigureCount, 9);

  QTest::keyClicks(Child<QLineEdit>("EOutputFile"), "/l/mix.m3u");
  EXPECT_EQ(ws().OutputFileName, "/l/mix.m3u");
  QTest::keyClicks(InputBox(), "/m/");
  EXPECT_EQ(ws().InputFolder, "/m/");
}

// Adds a folder tree to the window: Music with two files and a subfolder, Other with one file, and
// a playlist in Lists that refers to Other.
class DropTest : public WindowTest {
 protected:
  DropTest() {
    for (const char* name : {"Music/b.mp3", "Music/A.mp3", "Music/Live/c.mp4", "Other/x.mp3"}) {
      WriteFile(dir.file(name), "");
    }
    // The line is relative to Lists and carries a rate, so the entry it makes must come out as
    // Other/x.mp3 with its ".." resolved and with 40 as its rate.
    WriteFile(dir.file("Lists/list.m3u"), "#play%=40\r\n../Other/x.mp3\r\n");
  }
  // Returns the paths in list order, so a comparison checks the order as well as the content.
  Texts Paths() const {
    Texts paths;
    for (const auto& e : ws().list.Entries()) paths.push_back(e.Path);
    return paths;
  }
  TempDir dir;
};

TEST_F(DropTest, OnTheInputBox) {
  // CBSearchSubFolder is on from the start, so the file in Live is gathered too. That makes three
  // entries, an output count of 3, and four rows with the empty last one.
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Music")}));
  EXPECT_EQ(Paths(), (Texts{dir.file("Music/A.mp3"), dir.file("Music/b.mp3"),
                            dir.file("Music/Live/c.mp4")}));
  auto* box = Child<QComboBox>("CBInputFolder");
  EXPECT_EQ(box->currentText().toStdString(), dir.file("Music") + "/");
  EXPECT_EQ(box->count(), 1);
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "3");
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Child<QTableView>("SGm3u")->model()->rowCount(), 4);

  // A playlist and a music file: the playlist is read and its folder remembered.
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Lists/list.m3u"), dir.file("Other/x.mp3")}));
  // x.mp3 is both named in the playlist and dropped itself, yet the list grows by one entry only,
  // from 3 to 4, and that entry has the playlist's rate of 40.
  EXPECT_EQ(ws().list.Entries().back().Path, dir.file("Other/x.mp3"));
  EXPECT_EQ(ws().list.Entries().back().Percent, "40");
  EXPECT_EQ(box->currentText().toStdString(), dir.file("Lists") + "/");
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "4");

  // The root is no folder to gather; the count is set all the same.
  Child<QLineEdit>("EOutputCount")->setText("1");
  // The count was set to 1 just before so that the drop's effect on it can be seen: it goes back
  // to 4, the length of the unchanged list.
  ASSERT_TRUE(DropFiles(InputBox(), {"/"}));
  EXPECT_EQ(ws().list.EntryCount(), 4u);
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "4");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(DropTest, NamesWithALineBreakAreCountedInTheStatusBar) {
  // A playlist holds one path per line, so such a name cannot be written to one. Music now has
  // four files: three become entries and one is counted as left out.
  WriteFile(dir.file("Music/two\nlines.mp3"), "");
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Music")}));
  EXPECT_EQ(ws().list.EntryCount(), 3u);
  EXPECT_EQ(Status(), "1 file(s) left out: line breaks in their names");
}

TEST_F(DropTest, OnTheOutputBox) {
  // The drop itself is accepted; the refusal shows only in the status bar, and the output box
  // keeps its empty text.
  ASSERT_TRUE(DropFiles(OutputBox(), {dir.file("Music/A.mp3")}));
  EXPECT_EQ(Status(), "The output file A.mp3 has no m3u extension");
  EXPECT_EQ(Child<QLineEdit>("EOutputFile")->text(), "");
  // The folder, dropped first, decides, and the playlist after it is passed over. A folder gives a
  // file named after it and placed inside it, while a dropped playlist is taken as it is.
  ASSERT_TRUE(DropFiles(OutputBox(), {dir.file("Music"), dir.file("Lists/list.m3u")}));
  EXPECT_EQ(Child<QLineEdit>("EOutputFile")->text().toStdString(), dir.file("Music/Music.m3u"));
  ASSERT_TRUE(DropFiles(OutputBox(), {dir.file("Lists/list.m3u")}));
  EXPECT_EQ(ws().OutputFileName, dir.file("Lists/list.m3u"));
}

TEST_F(DropTest, OnTheTable) {
  // Unlike the input box, the table takes music files only: the playlist and the folder are passed
  // over, so four dropped items give two entries.
  ASSERT_TRUE(DropFiles(Table(), {dir.file("Music/b.mp3"), dir.file("Lists/list.m3u"),
                                  dir.file("Music"), dir.file("Music/Live/c.mp4")}));
  EXPECT_EQ(Paths(), (Texts{dir.file("Music/b.mp3"), dir.file("Music/Live/c.mp4")}));
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "2");
  // With CBUsePercent on, a drop still adds its file, here the third, but leaves the output count
  // at 2.
  Child<QCheckBox>("CBUsePercent")->click();
  ASSERT_TRUE(DropFiles(Table(), {dir.file("Music/A.mp3")}));
  EXPECT_EQ(ws().list.EntryCount(), 3u);
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "2");
}

TEST_F(DropTest, AFailureInsideADropIsReportedAndTheProgramGoesOn) {
  WriteFile(dir.file("Lists/broken.m3u"), "#include=missing.m3u\r\n");
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Music/A.mp3")}));
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Lists/broken.m3u")}));
  // One error after two drops shows that the music file raised none and that the missing include
  // is reported once. Neither drop leaves a folder in the input box's history.
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_NE(dialogs.errors[0].find("missing.m3u"), std::string::npos) << dialogs.errors[0];
  EXPECT_EQ(ws().list.EntryCount(), 0u);
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->count(), 0);

  // The same box has to work after the failure: the folder is gathered in full and the number of
  // errors stays at 1.
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Music")}));
  EXPECT_EQ(ws().list.EntryCount(), 3u);
  EXPECT_EQ(dialogs.errors.size(), 1u);
}

// The error box and Qt's own texts speak the user's language, one language per message.
TEST_F(DropTest, FailuresAreWordedInTheUsersLanguage) {
  WriteFile(dir.file("Lists/broken.m3u"), "#include=missing.m3u\r\n");
  // The included name is relative to the playlist, so the message gives the full path beside
  // broken.m3u.
  const std::string missing = "\"" + dir.file("Lists/missing.m3u") + "\"";
  // The program has no German texts, so the German row expects English throughout. Qt's Cancel
  // must fall back with it, or one message box would mix two languages.
  struct {
    QLocale locale;
    std::string opening, range, cancel;
  } rows[] = {
      {QLocale(QLocale::English, QLocale::UnitedKingdom),
       "cannot open file " + missing + ": No such file or directory",
       "Added 32768 file(s), and the list holds 32768: more than Entries can be (at most "
       "32767); quillarno-cli writes lists of any length",
       "Cancel"},
      {QLocale(QLocale::German, QLocale::Germany),
       "cannot open file " + missing + ": No such file or directory",
       "Added 32768 file(s), and the list holds 32768: more than Entries can be (at most "
       "32767); quillarno-cli writes lists of any length",
       "Cancel"},
      {QLocale(QLocale::Japanese, QLocale::Japan),
       "ﾌｧｲﾙ " + missing + " を開けません: そのようなﾌｧｲﾙやﾌｫﾙﾀﾞはありません",
       "32768 件のﾌｧｲﾙを追加し、ﾘｽﾄは 32768 件になりました。出力ﾘｽﾄ数 は 32767 までです "
       "(quillarno-cli は件数の制限なく出力できます)",
       "キャンセル"},
  };
  Texts many;
  // 32768 is one more than the 32767 the output count can hold. The entries are added before the
  // count fails, which is why the message says that the list holds them.
  for (int i = 0; i < 32768; ++i) many.push_back("/m/" + std::to_string(i) + ".mp3");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale.name().toStdString());
    // The locale has to be set before InstallQtTexts(), which is given only the translator to
    // fill.
    const testing::ScopedLocale locale(row.locale);
    QTranslator qtTexts;
    InstallQtTexts(qtTexts);
    dialogs.errors.clear();
    // Duplicates are left out, so entries remaining from the previous row would make this row add
    // none; "Added 32768" needs an empty list.
    Choose("MEdit", "MEClear");
    ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Lists/broken.m3u")}));
    ASSERT_TRUE(DropFiles(Table(), many));
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[0], row.opening);
    EXPECT_EQ(dialogs.errors[1], row.range);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), row.cancel);
    QCoreApplication::removeTranslator(&qtTexts);
  }
}

TEST_F(DropTest, TheOutputCommandWritesTheFiles) {
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Music")}));
  Child<QComboBox>("SBShuffle")->setCurrentIndex(omInOrder);
  Child<QComboBox>("CBPath")->setCurrentIndex(psRelativeToOutput);
  Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(dir.file("Lists/mix.m3u")));
  // One more than the three entries: in order, the output starts over, so A.mp3 is also the fourth
  // line.
  Child<QLineEdit>("EOutputCount")->setText("4");
  Choose("MFile", "MFMakem3u");
  EXPECT_EQ(ReadFile(dir.file("Lists/mix.m3u")),
            "# \r\n../Music/A.mp3\r\n../Music/b.mp3\r\n../Music/Live/c.mp4\r\n../Music/A.mp3\r\n");
  EXPECT_EQ(Status(), "");

  // Bare names beside a playlist in another folder: no player finds them, and the status says so.
  Child<QComboBox>("CBPath")->setCurrentIndex(psNoPath);
  Choose("MFile", "MFMakem3u");
  EXPECT_EQ(ReadFile(dir.file("Lists/mix.m3u")), "# \r\nA.mp3\r\nb.mp3\r\nc.mp4\r\nA.mp3\r\n");
  // Lines are counted, not files: A.mp3 is written twice and counts twice, which makes 4.
  EXPECT_EQ(Status(), "4 of 4 lines not found from the output (path style?)");
  {
    // The status is worded when the command runs, so the new language shows without reopening the
    // window. The block ends the Japanese part before the English status text expected further
    // down.
    const testing::ScopedLocale japanese(testing::JapaneseLocale());
    Choose("MFile", "MFMakem3u");
    EXPECT_EQ(Status(), "4 件中 4 件は出力先から見つかりません (ﾊﾟｽ指定?)");

    // Behind a linked folder the system and players that fold ".." by name read the relative
    // lines two ways; full paths serve both.
    std::filesystem::create_directories(dir.file("Elsewhere/deep/real"));
    // The link's target is relative to the folder holding the link. The system follows Linked to
    // real, and three steps up from there reach the temporary folder; folding ".." by name would
    // start at Linked and end two folders too high.
    std::filesystem::create_symlink("Elsewhere/deep/real", dir.file("Linked"));
    Child<QComboBox>("CBPath")->setCurrentIndex(psRelativeToOutput);
    Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(dir.file("Linked/mix.m3u")));
    Choose("MFile", "MFMakem3u");
    // 26 characters are the comment line and the first entry: 4 for "# " with its line end, 20 for
    // the path and 2 for the line end after it.
    EXPECT_EQ(ReadFile(dir.file("Linked/mix.m3u")).substr(0, 26), "# \r\n../../../Music/A.mp3\r\n");
    EXPECT_EQ(Status(), "4 件中 4 件はﾘﾝｸで読み方が変わる (絶対ﾊﾟｽ推奨)");
    Child<QComboBox>("CBPath")->setCurrentIndex(psAbsolute);
    Choose("MFile", "MFMakem3u");
    EXPECT_EQ(Status(), "");
    Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(dir.file("Lists/mix.m3u")));
  }
  Child<QComboBox>("CBPath")->setCurrentIndex(psRelativeToOutput);

  // Divided into files of one entry, with one digit: the fourth number is 4, the tenth would not
  // fit; nothing is written then.
  Child<QCheckBox>("CBOutputDivision")->click();
  // Four output lines at one per file make four files, numbered before the extension: mix1.m3u to
  // mix4.m3u.
  Child<QLineEdit>("EDivideCount")->setText("1");
  Choose("MFile", "MFMakem3u");
  for (int n = 1; n <= 4; ++n) {
    EXPECT_TRUE(testing::Exists(dir.file("Lists/mix" + std::to_string(n) + ".m3u"))) << n;
  }
  Child<QLineEdit>("EOutputCount")->setText("10");
  Choose("MFile", "MFMakem3u");
  EXPECT_EQ(Status(), "The file numbers do not fit their digits");
  EXPECT_FALSE(testing::Exists(dir.file("Lists/mix10.m3u")));
  // Number 5 would have fitted one digit, so its absence shows that the numbers are checked before
  // the first file is written. mix1 to mix4 prove nothing here, as the run before left them.
  EXPECT_FALSE(testing::Exists(dir.file("Lists/mix5.m3u")));
}

TEST_F(DropTest, ClosingTheWindowDuringASearchStopsIt) {
  // Thirty folders give the search enough steps to be interrupted in the middle.
  for (int i = 0; i < 30; ++i) WriteFile(dir.file("Deep/" + std::to_string(i) + "/x.mp3"), "");
  // The window closes at the search's first event pump.
  QTimer::singleShot(0, window.get(), &QWidget::close);
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Deep")}));
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(dialogs.errors.empty());
  // An interrupted search adds nothing, not even files it had already found, remembers no folder
  // and is not reported as an error.
  EXPECT_EQ(ws().list.EntryCount(), 0u);
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->count(), 0);
}

TEST_F(WindowTest, TheFileDialogs) {
  TempDir dir;
  WriteFile(dir.file("one.m3u"), "a.mp3\r\n");
  WriteFile(dir.file("a.mp3"), "");
  WriteFile(dir.file("two.m3u"), "#play%=70\r\na.mp3\r\n");

  // With no answer queued, the dialog counts as cancelled; it is still recorded in dialogs.shown.
  Child<QPushButton>("BInputFolder")->click();  // cancelled: nothing changes
  ASSERT_EQ(dialogs.shown.size(), 1u);
  const FileDialogState& input = dialogs.shown[0];
  EXPECT_EQ(input.title, "Choose input files");
  EXPECT_EQ(input.fileName, "Dummy");
  EXPECT_TRUE(input.multiSelect && input.mustExist);
  EXPECT_EQ(ws().list.EntryCount(), 0u);

  // Both playlists name the same a.mp3, so the second entry would be left out with this switch on.
  // The entries follow the order of the answer: two.m3u gives 70, and one.m3u, which has no rate
  // line, gives the default of 100.
  Child<QCheckBox>("CBNoDuplication")->click();
  dialogs.answers.push_back({dir.file("two.m3u"), dir.file("one.m3u")});
  Choose("MFile", "MFInputFolder");
  ASSERT_EQ(ws().list.EntryCount(), 2u);
  EXPECT_EQ(ws().list.Entry(0).Percent, "70");
  EXPECT_EQ(ws().list.Entry(1).Percent, "100");
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->currentText().toStdString(), dir.file(""));
  EXPECT_EQ(window->OpenDialog.fileName, "two.m3u");
  EXPECT_EQ(window->OpenDialog.folder, dir.file(""));

  // The output dialog opens in the folder of the output file, and its choice becomes the file.
  Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(dir.file("old/x.m3u")));
  dialogs.answers.push_back({dir.file("mix.m3u")});
  Choose("MFile", "MEOutputFile");
  EXPECT_EQ(dialogs.shown.back().title, "Choose the output file");
  // The folder is cut from the text of the box alone: nothing in this test creates old.
  EXPECT_EQ(dialogs.shown.back().folder, dir.file("old"));
  EXPECT_EQ(dialogs.shown.back().kind, FileDialogState::kSave);
  EXPECT_EQ(Child<QLineEdit>("EOutputFile")->text().toStdString(), dir.file("mix.m3u"));

  // The list saved as an original playlist.
  dialogs.answers.push_back({dir.file("saved.m3u")});
  Choose("MFile", "MFSave");
  EXPECT_EQ(dialogs.shown.back().title, "Save the list as a playlist");
  // Each entry is a blank line, a rate line and the full path. The rate is written even when it is
  // the default of 100.
  EXPECT_EQ(ReadFile(dir.file("saved.m3u")), "\r\n#Play%=70\r\n" + dir.file("a.mp3") +
                                                 "\r\n\r\n#Play%=100\r\n" + dir.file("a.mp3") +
                                                 "\r\n");
  EXPECT_EQ(Status(), "");
}

// A dialog is kept inside the work area of its owner's screen, its frame included: one larger
// than the area is shrunk, a small one stays its size over the owner's centre.
TEST_F(WindowTest, DialogsAreFittedIntoTheScreen) {
  const QRect area = window->screen()->availableGeometry();
  QDialog large(window.get());
  // resize() cannot go below a widget's minimum size, so fitting this dialog means lowering its
  // minimum as well as its size.
  large.setMinimumSize(area.width() * 2, area.height() * 2);
  FitIntoScreen(large, window.get());
  // The dialogs are never shown and have no frame to measure, so the owner's frame serves for
  // them. pos() includes the frame and size() does not, hence the grownBy() below.
  const QMargins margins = window->windowHandle()->frameMargins();
  EXPECT_TRUE(area.contains(QRect(large.pos(), large.size().grownBy(margins))))
      << large.pos().x() << "," << large.pos().y() << " " << large.width() << "x" << large.height();

  QDialog small(window.get());
  small.resize(200, 100);
  FitIntoScreen(small, window.get());
  EXPECT_EQ(small.size(), QSize(200, 100));
  // The dialog is centred together with its frame, over the owner's area without the owner's
  // frame.
  EXPECT_EQ(QRect(small.pos(), small.size().grownBy(margins)).center(),
            window->geometry().center());
}

// The About box and the help speak the window's language.
TEST_F(WindowTest, AboutAndHelp) {
  struct {
    QLocale locale;
    std::string about;
    QString title, contents, item;
  } rows[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates),
       "Quillarno Version " QUILLARNO_SHORT_VERSION "\x0A\x0Dm3u playlist maker", "Quillarno Help",
       "Quillarno Help: Contents", "\"Write m3u(M)\""},
      {testing::JapaneseLocale(),
       "Quillarno Version " QUILLARNO_SHORT_VERSION "\x0A\x0Dm3uﾌﾟﾚｲﾘｽﾄ作成ﾂｰﾙ", "Quillarno ﾍﾙﾌﾟ",
       "Quillarno ﾍﾙﾌﾟ 目次", "「m3u出力(M)」"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale.name().toStdString());
    const testing::ScopedLocale locale(row.locale);
    // The window takes its menu texts when it is made, so it has to be opened again under the
    // row's locale.
    Reopen();
    dialogs.messages.clear();
    Choose("MHelp", "MHAbout");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], row.about);

    Choose("MHelp", "MHContents");
    auto* help = window->findChild<QWidget*>("HelpWindow");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), row.title);
    const QString text = help->findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(text.contains(row.contents)) << text.left(80).toStdString();
    // The keyword is part of the playlist format and stays the same in both languages.
    EXPECT_TRUE(text.contains("#include="));
    // The menu items as the menus show them.
    EXPECT_TRUE(text.contains(row.item)) << text.toStdString();
    EXPECT_FALSE(text.contains("(&")) << text.toStdString();

    // Escape and Ctrl+W close it, as a keyboard user expects of such a window.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
      SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
      // The help pointer was found once and is used in both rounds, so closing must only hide the
      // window, and the command must show the same one again.
      Choose("MHelp", "MHContents");
      help->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(help));
      // The key goes to the text browser, the child that has the content, and must close the
      // window from there.
      QTest::keyClick(help->findChild<QTextBrowser*>(), keys.key(), keys.keyboardModifiers());
      EXPECT_FALSE(help->isVisible());
    }
  }
}

// Only "(&amp;X)" with a single letter is a menu mnemonic and loses its ampersand: "(&amp;M)"
// becomes "(M)". The last row must stay as it is: a plain ampersand, empty parentheses, an escaped
// entity and two letters are all ordinary text.
TEST(MenuItemsAsShown, Table) {
  struct {
    const char* html;
    const char* shown;
  } cases[] = {
      {"「m3u出力(&amp;M)」", "「m3u出力(M)」"},
      {"「入力ﾌｫﾙﾀﾞ指定(&amp;D)...」と「設定(&amp;S)」", "「入力ﾌｫﾙﾀﾞ指定(D)...」と「設定(S)」"},
      {"a &amp; b (&amp;) (&amp;lt;) (&amp;AB)", "a &amp; b (&amp;) (&amp;lt;) (&amp;AB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(MenuItemsAsShown(QString::fromUtf8(c.html)).toStdString(), c.shown);
  }
}

// Under a Japanese locale the file dialogs' type column is Japanese as well, where Qt's Japanese
// texts lack "Folder" and the system's file types are described in English.
TEST(QtUserDialogs, TheTypeColumnOfTheFileDialogsIsJapanese) {
  TempDir dir;
  // The names cover a folder, two known kinds, an extension in capitals, which is shown as
  // written, and a name without one. Live exists only through the file inside it.
  for (const char* name : {"Live/a.mp3", "list.m3u", "b.mp3", "cover.JPG", "notes"}) {
    WriteFile(dir.file(name), "");
  }
  // The default locale belongs to the whole process. The destructor puts it back however the test
  // ends, so that the tests after this one are not affected.
  const struct Restore {
    QLocale locale;
    ~Restore() { QLocale::setDefault(locale); }
  } restore{QLocale()};
  struct {
    QLocale locale;
    std::map<QString, QString> types;  // of some of the names
  } rows[] = {
      {QLocale(QLocale::Japanese, QLocale::Japan),
       {{"Live", "ﾌｫﾙﾀﾞ"},
        {"list.m3u", "ﾌﾟﾚｲﾘｽﾄ"},
        {"b.mp3", "MP3 ﾌｧｲﾙ"},
        {"cover.JPG", "JPG ﾌｧｲﾙ"},
        {"notes", "ﾌｧｲﾙ"}}},
      {QLocale(QLocale::English, QLocale::UnitedStates), {{"Live", "Folder"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale.name().toStdString());
    QLocale::setDefault(row.locale);
    QTranslator qtTexts;
    InstallQtTexts(qtTexts);
    std::map<QString, QString> shown;
    // RunFileDialog() blocks until the dialog closes, so the check is queued first and runs inside
    // the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* model = dialog->findChild<QFileSystemModel*>();
      ASSERT_NE(model, nullptr);
      const QModelIndex folder = model->index(QString::fromStdString(dir.file("")));
      // The dialog's model reads the folder, and each file's type, on a thread of its own.
      QElapsedTimer clock;
      clock.start();
      // Waits until all five names have a type, or for ten seconds at most. The map is built anew
      // on each pass because types arrive late and may change.
      while (clock.elapsed() < 10000 && shown.size() < 5) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        shown.clear();
        for (int r = 0; r < model->rowCount(folder); ++r) {
          // In a QFileSystemModel column 0 is the name and column 2 the type; a type still empty
          // is not counted yet.
          const QString type = model->index(r, 2, folder).data().toString();
          if (!type.isEmpty()) shown[model->index(r, 0, folder).data().toString()] = type;
        }
      }
      dialog->reject();
    });
    FileDialogState state;
    // The name notes has no dot, so it is listed only because *.* is turned into * for Qt.
    state.filter = "All|*.*";
    state.folder = dir.file("");
    QtUserDialogs().RunFileDialog(nullptr, state);
    // Indexing the map gives an empty text for a name that never appeared, so a missing file fails
    // as a wrong type.
    for (const auto& [name, type] : row.types) EXPECT_EQ(shown[name], type) << name.toStdString();
    QCoreApplication::removeTranslator(&qtTexts);
  }
}

// The input alternates labels and patterns, separated by bars. A label that already ends in its
// pattern is not given it twice, "Music" gets "(*.mp3 *.MP4)" with blanks for the semicolons, and
// *.* becomes *, also inside a label. An empty filter gives an empty list.
TEST(QtNameFilters, Table) {
  struct {
    const char* filter;
    QStringList expect;
  } cases[] = {
      {"ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ　(*.*)|*.*",
       {"ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)", "全てのﾌｧｲﾙ　(*)"}},
      {"ｴﾃﾞｨﾀﾌｧｲﾙ (*.exe)|*.exe", {"ｴﾃﾞｨﾀﾌｧｲﾙ (*.exe)"}},
      {"Music|*.mp3;*.MP4", {"Music (*.mp3 *.MP4)"}},
      {"All|*.*", {"All (*)"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(QtNameFilters(c.filter), c.expect);
  }
}

}  // namespace
}  // namespace quillarno
