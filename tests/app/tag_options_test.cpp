// The options that read the files' tags: their menu items, their settings keys and the output
// command with them.

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app_support.h"
#include "support/temp_dir.h"

namespace quillarno {
namespace {

using testing::DropFiles;
using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WhenShown;
using testing::WindowTest;

// Their place in the "設定(&S)" menu: library_test.cpp.
TEST_F(WindowTest, TheTagOptionsAreCheckableItemsOfTheSettingsMenu) {
  // Both options have to start unchecked, because Choose toggles an item: the two Choose calls
  // further down turn them on only from that state.
  for (const char* name : {"MSSpreadArtists", "MSExtInf"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Child<QAction>(name)->isCheckable());
    EXPECT_FALSE(Child<QAction>(name)->isChecked());
    EXPECT_TRUE(Enabled("MSetting", name));
  }

  Choose("MSetting", "MSSpreadArtists");
  Choose("MSetting", "MSExtInf");
  EXPECT_TRUE(ws().settings.SpreadArtists);
  EXPECT_TRUE(ws().settings.ExtInf);
  Choose("MSetting", "MSSaveSetting");
  // The searched texts include the line end, so the value must be exactly 1; a longer value that
  // merely begins with 1 would not match.
  const std::string saved = ReadFile(settingsFile);
  EXPECT_NE(saved.find("SpreadArtists=1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ExtInf=1\r\n"), std::string::npos) << saved;

  Reopen();
  EXPECT_TRUE(Child<QAction>("MSSpreadArtists")->isChecked());
  EXPECT_TRUE(Child<QAction>("MSExtInf")->isChecked());
  EXPECT_TRUE(ws().settings.SpreadArtists);
  // The item is checked after the reopening, so this single Choose turns it off, which shows that
  // the restored state and the toggle agree.
  Choose("MSetting", "MSExtInf");
  EXPECT_FALSE(ws().settings.ExtInf);
}

// Puts two tagged files in a folder, drops that folder on the input box and turns #EXTINF on. The
// base class is built first, so its window is there when this constructor uses it; `dir` is
// declared before `output` because the initializer of `output` calls it.
class TagOptionsTest : public WindowTest {
 protected:
  TagOptionsTest() {
    std::filesystem::create_directories(dir.file("Music"));
    for (const char* name : {"id3v24.mp3", "atoms.mp4"}) {
      std::filesystem::copy_file(std::string(QUILLARNO_TEST_DATA "/tags/") + name,
                                 dir.file("Music/") + name);
    }
    EXPECT_TRUE(DropFiles(InputBox(), {dir.file("Music")}));
    // In-order output makes the expected text exact: atoms.mp4 comes before id3v24.mp3.
    // MSSpreadArtists is left off for the same reason, as it could move entries.
    Child<QComboBox>("SBShuffle")->setCurrentIndex(omInOrder);
    Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(output));
    Choose("MSetting", "MSExtInf");
  }
  TempDir dir;
  std::string output = dir.file("Music/mix.m3u");  // beside the files its bare names name
};

TEST_F(TagOptionsTest, TheOutputCommandWritesTheTagsBeforeTheEntries) {
  Choose("MFile", "MFMakem3u");
  EXPECT_EQ(ReadFile(output),
            "#EXTM3U\r\n# \r\n#EXTINF:2,Mori - 森の歌\r\natoms.mp4\r\n"
            "#EXTINF:2,山田 太郎 - 夜明けの歌\r\nid3v24.mp3\r\n");
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(TagOptionsTest, ClosingTheWindowWhileTheTagsAreReadStopsTheOutput) {
  // The window closes at the first event pump, while the tags are read.
  QTimer::singleShot(0, window.get(), &QWidget::close);
  // The timer has no delay but can fire only when events are processed. Choose has not returned to
  // the test's own loop by then, so the close arrives in the middle of the command.
  Choose("MFile", "MFMakem3u");
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(Exists(output));
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(TagOptionsTest, EscapeWhileTheTagsAreReadStopsTheOutput) {
  window->activateWindow();
  // The key press below is meant for the active window, so the test stops here if the window never
  // becomes active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* stop = Child<QLabel>("LCancel");
  {
    // Declared before `user`, whose callback writes to it by reference, so it outlives the
    // watcher. The text is copied inside the callback, while the label is on show.
    QString offered;
    const WhenShown user(stop, [&] {
      offered = stop->text();
      QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    Choose("MFile", "MFMakem3u");
    EXPECT_TRUE(offered.contains("Stop output")) << offered.toStdString();
  }
  EXPECT_FALSE(Exists(output));
  // Unlike closing the window, Escape leaves the program running, so the stop is reported in the
  // status bar; the next complete output clears that text again.
  EXPECT_EQ(Status(), "The m3u output was stopped");
  EXPECT_FALSE(stop->isVisible());
  // The tags read until then are kept; the next output runs to its end.
  Choose("MFile", "MFMakem3u");
  EXPECT_TRUE(Exists(output));
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(dialogs.errors.empty());
}

}  // namespace
}  // namespace quillarno
