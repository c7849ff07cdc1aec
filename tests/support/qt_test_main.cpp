// The main of every widget test program: the tests run inside one QApplication on the offscreen
// platform. It is set here rather than in the test's environment, because CTest's test discovery
// runs the program without that environment.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Messages in English whatever the locale of the machine; a test may choose another.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
