/*
 * Drives the output division controls by clicks and typed counts and checks the Japanese sentence
 * that tells how the output is split. A test finds widgets by name, changes a count or the mode,
 * and reads the label straight back. With a fixed list count the sentence gives the number of
 * files; with a fixed file count it gives the entries in each file.
 */
#include <QTest>

#include "app_support.h"

namespace quillarno {
namespace {

using testing::WindowTest;

// The division information as specified, in Japanese.
class OutputPanelTest : public WindowTest {
 protected:
  OutputPanelTest() : WindowTest(testing::JapaneseLocale()) {}
  QString Information() const { return Child<QLabel>("LDivideInformation")->text(); }
  void Counts(const char* output, const char* divide) {
    Child<QLineEdit>("EOutputCount")->setText(output);
    Child<QLineEdit>("EDivideCount")->setText(divide);
  }
  static constexpr const char* kDivisionControls[] = {
      "EDivideCount", "UDDivideCount", "Label5",    "RBFixListCount", "RBFixFileCount", "EFigure",
      "UDFigure",     "Label4",        "EStartNum", "UDStartNum",     "Label6"};
};

TEST_F(OutputPanelTest, TheInformationTellsHowTheOutputIsDivided) {
  auto* division = Child<QCheckBox>("CBOutputDivision");
  division->click();
  for (const char* name : kDivisionControls) EXPECT_TRUE(Child<QWidget>(name)->isEnabled()) << name;
  EXPECT_FALSE(Child<QLabel>("LDivideInformation")->isHidden());

  // With a fixed list count the quotient is rounded up: 250 entries at 100 per file need 3 files,
  // while no entries give 0.
  Counts("250", "100");
  EXPECT_EQ(Information(), "3 ﾌｧｲﾙに分割されます");
  Counts("0", "100");
  EXPECT_EQ(Information(), "0 ﾌｧｲﾙに分割されます");

  Child<QRadioButton>("RBFixFileCount")->click();
  EXPECT_EQ(Child<QLabel>("Label5")->text(), "ﾌｧｲﾙに分割する");
  EXPECT_FALSE(Child<QRadioButton>("RBFixListCount")->isChecked());
  // With a fixed file count the text is the range from the rounded-down to the rounded-up
  // quotient: 100 in 3 files gives 33-34. An exact 99 / 3 collapses to one number, and 2 in 5
  // leaves some files empty.
  Counts("100", "3");
  EXPECT_EQ(Information(), "33-34 ﾘｽﾄに分割されます");
  Counts("99", "3");
  EXPECT_EQ(Information(), "33 ﾘｽﾄに分割されます");
  Counts("2", "5");
  EXPECT_EQ(Information(), "0-1 ﾘｽﾄに分割されます");
  // The label sizes itself to the longer text.
  EXPECT_GE(Child<QLabel>("LDivideInformation")->width(),
            Child<QLabel>("LDivideInformation")->sizeHint().width());

  // Switched off: all eleven controls disabled and the information hidden, but still kept up to
  // date, so that it is right when division is switched on again.
  division->click();
  for (const char* name : kDivisionControls)
    EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(Child<QLabel>("LDivideInformation")->isHidden());
  // The divide count is still 5, so 11 entries give 2-3 per file here and 3 files once the list
  // mode is back.
  Child<QLineEdit>("EOutputCount")->setText("11");
  division->click();
  EXPECT_EQ(Information(), "2-3 ﾘｽﾄに分割されます");

  Child<QRadioButton>("RBFixListCount")->click();
  EXPECT_EQ(Child<QLabel>("Label5")->text(), "ﾘｽﾄで分割する");
  EXPECT_EQ(Information(), "3 ﾌｧｲﾙに分割されます");
}

TEST_F(OutputPanelTest, TheInformationKeepsItsDesignedTextUntilTheFirstEvent) {
  auto* pages = Child<QTabWidget>("PageControl");
  Child<QCheckBox>("CBOutputDivision")->click();
  // Switching division on does not count anything yet, so the text still has no number.
  EXPECT_EQ(Information(), "ﾌｧｲﾙに分割されます");
  // Showing the division page refreshes it.
  QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                    pages->tabBar()->tabRect(pages->indexOf(Child<QWidget>("TSOutput"))).center());
  EXPECT_EQ(pages->currentWidget(), Child<QWidget>("TSOutput"));
  EXPECT_EQ(Information(), "0 ﾌｧｲﾙに分割されます");
}

}  // namespace
}  // namespace quillarno
