#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app_support.h"
#include "support/temp_dir.h"

namespace quillarno {
namespace {

using testing::DropFiles;
using testing::TempDir;
using testing::WindowTest;
using testing::WriteFile;
using Texts = std::vector<std::string>;

class ListViewTest : public WindowTest {
 protected:
  ListViewTest() {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) WriteFile(dir.file(name), "");
    WriteFile(dir.file("rates.m3u"),
              "#play%=150\r\na.mp3\r\n#play%=57\r\nb.mp3\r\n#play%=abc\r\nc.mp3\r\n"
              "#play%=80\r\nd.mp3\r\n");
    grid = Child<QTableView>("SGm3u");
  }
  void ReadRates() { ASSERT_TRUE(DropFiles(InputBox(), {dir.file("rates.m3u")})); }
  Texts Rates() const {
    Texts rates;
    for (const auto& e : ws().list.Entries()) rates.push_back(e.Percent);
    return rates;
  }
  int Row() const { return grid->currentIndex().row(); }
  void Select(int row) { grid->setCurrentIndex(grid->model()->index(row, 0)); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(grid, key, modifiers);
  }

  TempDir dir;
  QTableView* grid;
};

// The fixture's model checker (fatal mode) watches every step.
TEST_F(ListViewTest, TheModelAdaptsTheListAsItGrowsAndClears) {
  auto* model = grid->model();
  Select(0);
  ReadRates();
  EXPECT_EQ(model->rowCount(), 5);
  EXPECT_EQ(model->index(0, 0).data().toString(), "a.mp3");  // no path: the file name
  EXPECT_EQ(model->index(1, 1).data().toString(), "57");
  EXPECT_EQ(model->index(4, 0).data().toString(), "");  // the empty last row
  EXPECT_EQ(Row(), 0);  // the current row keeps its place as the list grows
  Select(4);
  ASSERT_TRUE(DropFiles(Table(), {"/m/e.mp3"}));
  EXPECT_EQ(model->rowCount(), 6);
  EXPECT_EQ(model->index(4, 0).data().toString(), "e.mp3");
  EXPECT_EQ(Row(), 4);
  Choose("MEdit", "MEClear");
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(Row(), 0);
}

// The path column shows the path in the chosen style; a change of the style or of the output
// file tells the view through the model.
TEST_F(ListViewTest, ThePathColumnShowsThePathStyle) {
  ReadRates();
  auto* model = grid->model();
  QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
  auto* path = Child<QComboBox>("CBPath");
  const QString folder = QString::fromStdString(dir.file(""));
  struct {
    PathStyle style;
    QString output, shown;
  } rows[] = {
      {psAbsolute, "", folder + "a.mp3"},
      {psNoPath, "", "a.mp3"},
      {psRelativeToInput, "", "a.mp3"},  // the playlist's folder became the input folder
      {psRelativeToOutput, "", folder + "a.mp3"},
      {psRelativeToOutput, folder + "lists/mix.m3u", "../a.mp3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.style);
    changes.clear();
    path->setCurrentIndex(row.style);
    Child<QLineEdit>("EOutputFile")->setText(row.output);
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(model->index(0, 0).data().toString(), row.shown);
    EXPECT_EQ(model->index(0, 1).data().toString(), "150");
  }
}

TEST_F(ListViewTest, ArrowKeysChangeThePlayRateOfTheSelectedRow) {
  ReadRates();
  Select(1);
  Key(Qt::Key_Right);  // off: the keys go to the grid and the rates stay
  Key(Qt::Key_Left);
  EXPECT_EQ(Rates(), (Texts{"150", "57", "abc", "80"}));

  Child<QCheckBox>("CBCursorPercent")->click();
  Select(0);
  Key(Qt::Key_Down);  // only Left and Right touch a rate: 150 stays
  EXPECT_EQ(Rates()[0], "150");
  EXPECT_EQ(Row(), 1);
  Key(Qt::Key_Right);
  EXPECT_EQ(Rates()[1], "58");
  EXPECT_EQ(Row(), 1);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Rates()[1], "53");
  EXPECT_TRUE(dialogs.errors.empty());

  Key(Qt::Key_Down);  // onto "abc": Right fails there and goes no further
  EXPECT_EQ(Row(), 2);
  Key(Qt::Key_Right);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0], "'abc' is not a valid integer value");
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(Rates()[2], "abc");
  Key(Qt::Key_Down);  // any other key passes over it
  EXPECT_EQ(Row(), 3);
  EXPECT_EQ(dialogs.errors.size(), 1u);
  Select(0);
  Key(Qt::Key_Right);  // 151, clamped
  EXPECT_EQ(Rates()[0], "100");

  Select(3);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Rates()[3], "100");
  EXPECT_EQ(grid->model()->index(3, 1).data().toString(), "100");
}

// With the rate keys on, the empty last row (the current row after the start and after ｸﾘｱ) is no
// trap: Left and Right do nothing there, and every other key works as with the option off.
TEST_F(ListViewTest, TheRateKeysTrapNoKeyOnTheEmptyRow) {
  Child<QCheckBox>("CBCursorPercent")->click();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const auto leaveAndComeBack = [&] {
    grid->setFocus();
    ASSERT_EQ(Row(), 0);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                              Qt::Key_PageDown, Qt::Key_Space}) {
      Key(key);
    }
    EXPECT_EQ(Row(), 0);
    EXPECT_TRUE(grid->hasFocus());
    Key(Qt::Key_Alt);  // the menu bar takes the keyboard, and Escape gives it back
    EXPECT_TRUE(window->menuBar()->hasFocus());
    QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    EXPECT_TRUE(grid->hasFocus());
    Key(Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(grid->hasFocus());
  };
  leaveAndComeBack();
  ReadRates();
  Select(4);
  Key(Qt::Key_Up);  // onto the last entry, then back down to the empty row
  EXPECT_EQ(Row(), 3);
  Key(Qt::Key_Down);
  EXPECT_EQ(Row(), 4);
  Key(Qt::Key_Left);
  EXPECT_EQ(Rates(), (Texts{"150", "57", "abc", "80"}));
  Choose("MEdit", "MEClear");
  leaveAndComeBack();
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(ListViewTest, ThePlayRateDialog) {
  ReadRates();
  Select(3);
  QString title, shown;
  int position = -1;
  QTimer::singleShot(0, &percent, [&] {
    title = percent.findChild<QLabel*>("LTitle")->text();
    shown = percent.findChild<QLabel*>("LPercent")->text();
    auto* bar = percent.findChild<QSlider*>("TBPercent");
    position = bar->value();
    bar->setValue(35);
    QTest::keyClick(&percent, Qt::Key_Escape);  // neither Esc nor Enter closes it
    QTest::keyClick(&percent, Qt::Key_Return);
    QTest::mouseClick(percent.findChild<QPushButton*>("BOK"), Qt::LeftButton);
  });
  Choose("MEdit", "MEChangePercent");
  EXPECT_EQ(title, "d.mp3");
  EXPECT_EQ(shown, "80");
  EXPECT_EQ(position, 80);
  EXPECT_EQ(Rates()[3], "35");

  QTimer::singleShot(0, &percent, [&] {
    percent.findChild<QSlider*>("TBPercent")->setValue(5);
    QTest::mouseClick(percent.findChild<QPushButton*>("BCancel"), Qt::LeftButton);
  });
  Choose("MEdit", "MEChangePercent");
  EXPECT_EQ(Rates()[3], "35");
  EXPECT_EQ(percent.windowTitle(), "Change the play rate");
  EXPECT_EQ(percent.size(), QSize(335, 95));

  // A rate that is no number is reported, and the dialog does not open.
  Select(2);
  bool opened = false;
  QTimer::singleShot(0, &percent, [&] {
    opened = percent.isVisible();
    percent.reject();
  });
  Choose("MEdit", "MEChangePercent");
  QApplication::processEvents();
  EXPECT_FALSE(opened);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_NE(dialogs.errors[0].find("abc"), std::string::npos);
}

TEST_F(ListViewTest, ClearFitAndTheNoDuplicationSwitch) {
  ReadRates();
  Child<QLineEdit>("EOutputFile")->setText("/l/mix.m3u");
  Child<QLineEdit>("EOutputCount")->setText("1");
  Choose("MEdit", "MEFitFileCount");
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "4");

  auto* noDuplication = Child<QCheckBox>("CBNoDuplication");
  noDuplication->click();
  EXPECT_EQ(ws().list.Registered().size(), 0u);
  noDuplication->click();
  EXPECT_EQ(ws().list.Registered().size(), 4u);

  Choose("MEdit", "MEClear");
  EXPECT_EQ(ws().list.EntryCount(), 0u);
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->count(), 0);
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->currentText(), "");
  EXPECT_EQ(Child<QLineEdit>("EOutputFile")->text(), "");
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "0");
  ReadRates();  // the same paths come back
  EXPECT_EQ(ws().list.EntryCount(), 4u);
  Choose("MEdit", "MEClear");
  Choose("MEdit", "MEFitFileCount");
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "0");
}

TEST_F(ListViewTest, FittingMoreEntriesThanTheCountCanHoldIsARangeError) {
  Child<QCheckBox>("CBUsePercent")->click();  // the drop leaves the count alone then
  Texts files;
  for (int i = 0; i < 32768; ++i) files.push_back("/m/" + std::to_string(i) + ".mp3");
  ASSERT_TRUE(DropFiles(Table(), files));
  EXPECT_EQ(ws().list.EntryCount(), 32768u);
  Child<QLineEdit>("EOutputCount")->setText("7");
  Choose("MEdit", "MEFitFileCount");
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_NE(dialogs.errors[0].find("32768"), std::string::npos);
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "7");
}

// Only the vertical scroll bar moves the cells: with it shown, no key or click scrolls sideways,
// and the cells stay under their titles.
TEST_F(ListViewTest, TheGridNeverScrollsSideways) {
  Texts files;
  for (int i = 0; i < 40; ++i) files.push_back("/m/" + std::to_string(i) + ".mp3");
  ASSERT_TRUE(DropFiles(Table(), files));
  QApplication::processEvents();
  ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
  grid->setFocus();
  const auto atTheLeft = [&] {
    return grid->horizontalScrollBar()->value() == 0 &&
           grid->visualRect(grid->model()->index(Row(), 0)).left() == 0;
  };
  Select(3);
  Key(Qt::Key_End);
  EXPECT_TRUE(atTheLeft());
  Key(Qt::Key_Right);  // the rate keys are off: the grid takes it
  EXPECT_TRUE(atTheLeft());
  const QRect rate = grid->visualRect(grid->model()->index(Row(), 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rate.center());
  EXPECT_TRUE(atTheLeft());
  grid->horizontalScrollBar()->setValue(18);
  EXPECT_TRUE(atTheLeft());
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(ListViewTest, ThePathStyleAndTheOutputBoxRepaintTheTable) {
  ReadRates();
  QApplication::processEvents();
  PaintCounter counter(Table());
  auto* path = Child<QComboBox>("CBPath");
  path->setCurrentIndex(psAbsolute);
  emit path->activated(psAbsolute);
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);
  QTest::keyClicks(InputBox(), "/x/");
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);
  QTest::keyClicks(Child<QLineEdit>("EOutputFile"), "m");
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 2);
}

}  // namespace
}  // namespace quillarno
