/*
 * Checks how settings and the window position travel between an ini file, the controls and the
 * window, and how an external editor is started with the output file. Most tests write or save the
 * file, reopen the window so that it is read afresh, and compare the controls, the frame rectangle
 * or the file text. Failures are expected in the status line, with no error dialog. The editor
 * tests start a real shell script that records its arguments, then wait for that record.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>

#include "app_support.h"
#include "support/temp_dir.h"

namespace quillarno {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WindowTest;
using testing::WriteFile;

// Settings are read when the window starts, so a change to the file or its path shows up after
// Reopen(). StartWith() does both steps.
class SettingsTest : public WindowTest {
 protected:
  // The frame rectangle includes the window's decorations, unlike size() and setGeometry(), which
  // deal with the client area. Stored positions are compared with this outer rectangle.
  QRect Outer() const { return window->frameGeometry(); }
  void StartWith(const std::string& settings) {
    WriteFile(settingsFile, settings);
    Reopen();
  }
  bool Checked(const char* name) const { return Child<QAbstractButton>(name)->isChecked(); }
  QString Text(const char* name) const { return Child<QLineEdit>(name)->text(); }
};

TEST_F(SettingsTest, StoredOptionsReachTheirControlsWithTheirEffects) {
  // Names in lower case, values the controls limit or cannot read.
  StartWith(
      "[program]\r\nshuffle=-1\r\nusepercent=2\r\npath=3\r\neditor=/usr/bin/my editor\r\n"
      "makebackup=0\r\ncursorpercent=1\r\n"
      "[searchoption]\r\naddsubfolder=0\r\nnoduplication=0\r\nextm3u=1\r\nextmp3=0\r\n"
      "extmp4=yes\r\nextother=flac,*,opus,mp3\r\n"
      "[outputoption]\r\ndivideplaylist=1\r\nfixlistcount=0\r\ndividecount=0\r\n"
      "figurecount=50\r\nstartnumber=7\r\nlineend=lf\r\n"
      "[other]\r\ncomment=made here\r\npagesize=10\r\ndefaultname=list.m3u\r\n"
      "defaultdir=/music\r\n");
  EXPECT_EQ(Child<QComboBox>("SBShuffle")->currentIndex(), -1);
  EXPECT_EQ(ws().settings.Shuffle, kNoSelection);
  EXPECT_EQ(Child<QComboBox>("CBPath")->currentIndex(), psAbsolute);
  // Any nonzero number such as usepercent=2 ends up checked, and so does CBmp4, whose value "yes"
  // is not a number. A fixlistcount of 0 selects the other radio button of the pair.
  struct {
    const char* name;
    bool checked;
  } boxes[] = {{"CBUsePercent", true},     {"CBMakeBackup", false},
               {"CBCursorPercent", true},  {"CBSearchSubFolder", false},
               {"CBNoDuplication", false}, {"CBm3u", true},
               {"CBmp3", false},           {"CBmp4", true},
               {"CBOutputDivision", true}, {"RBFixListCount", false},
               {"RBFixFileCount", true}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    EXPECT_EQ(Checked(box.name), box.checked);
  }
  EXPECT_EQ(ws().list.Registered().size(), 0u);
  // Values outside a control's range are pulled to its nearest limit, in the control and in the
  // settings alike: a divide count of 0 becomes 1 and a figure count of 50 becomes 10.
  EXPECT_EQ(Text("EDivideCount"), "1");
  EXPECT_EQ(Text("EFigure"), "10");
  EXPECT_EQ(Text("EStartNum"), "7");
  EXPECT_EQ(ws().settings.DivideCount, 1);
  EXPECT_EQ(ws().settings.FigureCount, 10);
  // The division switch and the fixed file count took effect.
  EXPECT_TRUE(Child<QWidget>("EFigure")->isEnabled());
  EXPECT_FALSE(Child<QLabel>("LDivideInformation")->isHidden());
  EXPECT_EQ(Child<QLabel>("Label5")->text(), "files");
  EXPECT_EQ(Child<QLabel>("LDivideInformation")->text(), "0 entries per file");
  EXPECT_EQ(ws().settings.Editor, "/usr/bin/my editor");
  // The wildcard and mp3 are dropped from the stored list; mp3 has its own check box, which
  // extmp3=0 leaves unchecked.
  EXPECT_EQ(ws().settings.ExtOther, (std::vector<std::string>{"flac", "opus"}));
  EXPECT_EQ(ws().settings.LineEnd, leLf);
  EXPECT_EQ(ws().settings.Comment, "made here");
  EXPECT_EQ(ws().settings.PageSize, 10);
  EXPECT_EQ(ws().settings.DefaultName, "list.m3u");
  // The default folder goes to the three playlist dialogs, whereas the editor dialog starts in the
  // folder of the stored editor.
  EXPECT_EQ(window->OpenDialog.folder, "/music");
  EXPECT_EQ(window->SDOutputDialog.folder, "/music");
  EXPECT_EQ(window->SDSaveOriginal.folder, "/music");
  EXPECT_EQ(window->ODEditor.folder, "/usr/bin");
  EXPECT_EQ(Child<QTabWidget>("PageControl")->currentWidget(),
            Child<QWidget>("TSShuffleRandomize"));
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(SettingsTest, AFileThatCannotBeReadStartsWithTheDefaults) {
  // A directory at the path of the settings file exists but cannot be read as a file, which forces
  // the read error.
  std::filesystem::create_directory(settingsFile);
  Reopen();
  EXPECT_NE(Status().toStdString().find(settingsFile), std::string::npos);
  EXPECT_TRUE(Checked("CBNoDuplication"));
  EXPECT_EQ(Child<QComboBox>("SBShuffle")->currentIndex(), 0);
  EXPECT_EQ(Text("EDivideCount"), "100");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(SettingsTest, SavedOptionsComeBackAtTheNextStart) {
  WriteFile(settingsFile, "; kept\r\n[Position]\r\nTop=10\r\n[Other]\r\nComment=mine\r\n");
  Reopen();
  Child<QComboBox>("SBShuffle")->setCurrentIndex(-1);
  Child<QComboBox>("CBPath")->setCurrentIndex(psRelativeToOutput);
  // Each click toggles the default, so CBNoDuplication goes off and the others go on.
  // CBOutputDivision has to come before RBFixFileCount: the radio button is disabled while
  // division is off, and click() does nothing on a disabled button.
  for (const char* name :
       {"CBNoDuplication", "CBUsePercent", "CBm3u", "CBOutputDivision", "RBFixFileCount"}) {
    Child<QAbstractButton>(name)->click();
  }
  Child<QLineEdit>("EDivideCount")->setText("7");
  Child<QLineEdit>("EStartNum")->setText("0");
  Choose("MSetting", "MSSaveSetting");
  EXPECT_EQ(Status(), "");
  const std::string saved = ReadFile(settingsFile);
  // Saving options edits the existing file: the comment line and the position section must survive
  // unchanged and in place.
  EXPECT_TRUE(saved.starts_with("; kept\r\n[Position]\r\nTop=10\r\n")) << saved;
  EXPECT_NE(saved.find("Shuffle=-1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Comment=mine\r\n"), std::string::npos) << saved;

  Reopen();
  EXPECT_EQ(Child<QComboBox>("SBShuffle")->currentIndex(), -1);
  EXPECT_EQ(Child<QComboBox>("CBPath")->currentIndex(), psRelativeToOutput);
  EXPECT_FALSE(Checked("CBNoDuplication"));
  EXPECT_TRUE(Checked("CBUsePercent"));
  EXPECT_TRUE(Checked("CBm3u"));
  EXPECT_TRUE(Checked("CBOutputDivision"));
  EXPECT_TRUE(Checked("RBFixFileCount"));
  EXPECT_EQ(Text("EDivideCount"), "7");
  EXPECT_EQ(Text("EStartNum"), "0");
  EXPECT_EQ(ws().settings.Comment, "mine");
}

TEST_F(SettingsTest, ASaveThatCannotWriteSaysSoAndKeepsTheFile) {
  WriteFile(home.file("plain"), "");
  // A path below a regular file can be neither opened nor created, so both save commands fail,
  // even for a user whom permissions would not stop.
  settingsFile = home.file("plain/quillarno.ini");  // its folder is a file
  Reopen();
  Choose("MSetting", "MSSaveSetting");
  EXPECT_NE(Status().toStdString().find(settingsFile), std::string::npos) << Status().toStdString();
  Choose("MWindow", "MSaveWindowPos");
  EXPECT_NE(Status().toStdString().find(settingsFile), std::string::npos) << Status().toStdString();
  EXPECT_EQ(ReadFile(home.file("plain")), "");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(SettingsTest, TheStoredPositionIsAppliedAtStartUp) {
  // No stored position: the window keeps the size it was made with, inside the work area.
  EXPECT_TRUE(QRect(0, 0, 1024, 738).contains(Outer()));
  EXPECT_EQ(window->size().width(), 353);

  // Oversized windows are cut to the work area and the rest are moved inside it. In the third case
  // 600 + 359 passes the bottom at 738, so the top becomes 738 - 359 = 379. The last case reads
  // Outer() while the array is built, that is, from the window opened without a stored position.
  struct {
    const char* name;
    const char* stored;
    QRect outer;
  } cases[] = {
      {"the bounds of a maximised window",
       "Left=-4\r\nTop=-4\r\nWidth=1032\r\nHeight=746\r\n",
       {0, 0, 1024, 738}},
      {"inside the work area: exactly",
       "Left=300\r\nTop=200\r\nWidth=400\r\nHeight=380\r\n",
       {300, 200, 400, 380}},
      {"over the bar: moved up",
       "Left=100\r\nTop=600\r\nWidth=361\r\nHeight=359\r\n",
       {100, 379, 361, 359}},
      {"size only", "Width=500\r\nHeight=400\r\n", {Outer().topLeft(), QSize(500, 400)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith(std::string("[Position]\r\n") + c.stored);
    EXPECT_EQ(Outer(), c.outer);
  }

  // A top bar and a left dock: a window stored at the screen's corner opens clear of both.
  screens = {{{0, 0, 1024, 768}, {64, 32, 1024, 768}}};
  // Each screen is given as its full area and its work area, both by left, top, right and bottom
  // edges, so the work area here starts at 64, 32.
  StartWith("[Position]\r\nLeft=0\r\nTop=0\r\nWidth=361\r\nHeight=359\r\n");
  EXPECT_EQ(Outer(), QRect(64, 32, 361, 359));
}

TEST_F(SettingsTest, ASavedPositionComesBackWithoutDrift) {
  window->setGeometry(222, 111, 420, 380);
  const QRect outer = Outer();
  // Saving the frame rectangle but restoring it as client geometry, or the reverse, would shift or
  // grow the window by its borders at each start. Repeating the round trip makes such an error add
  // up.
  for (int start = 0; start < 3; ++start) {
    Choose("MWindow", "MSaveWindowPos");
    Reopen();
    EXPECT_EQ(Outer(), outer) << "start " << start;
  }
  const std::string saved = ReadFile(settingsFile);
  EXPECT_EQ(saved, "[Position]\r\nTop=" + std::to_string(outer.top()) + "\r\nLeft=" +
                       std::to_string(outer.left()) + "\r\nWidth=" + std::to_string(outer.width()) +
                       "\r\nHeight=" + std::to_string(outer.height()) + "\r\n");
}

TEST_F(SettingsTest, TheFitCommands) {
  // The right part beyond the screen's right edge.
  const auto beyondTheRight = [this] {
    // The client area ends at 902 + 361 = 1263, well past the screen's edge at 1024.
    window->setGeometry(902, 102, 361, 300);
    return Outer();
  };
  QRect before = beyondTheRight();
  Choose("MWindow", "MWResize");
  EXPECT_EQ(Outer().left(), before.left());
  // MWResize keeps the left edge and gives up width; MWRemove below keeps the size and gives up
  // the left edge. The sum is used because QRect::right() is one less than left plus width.
  EXPECT_EQ(Outer().left() + Outer().width(), 1024);
  EXPECT_EQ(Outer().height(), before.height());

  before = beyondTheRight();
  Choose("MWindow", "MWRemove");
  EXPECT_EQ(Outer().size(), before.size());
  EXPECT_EQ(Outer().left() + Outer().width(), 1024);
  EXPECT_EQ(Outer().top(), before.top());

  // A second screen to the right: a window on it is fitted there, below its top bar.
  screens.push_back({{1024, 0, 2944, 1080}, {1024, 32, 2944, 1080}});
  window->setGeometry(1502, 12, 361, 300);
  Choose("MWindow", "MWRemove");
  // The frame begins two pixels left of the client area, so 1502 gives 1500. Just the top changes,
  // to the lower edge of the second screen's bar.
  EXPECT_EQ(Outer().topLeft(), QPoint(1500, 32));
}

// On Wayland the compositor places the window: the window keeps and saves its size alone, and a
// stored position stays as it was, never overwritten by a position the window does not know.
TEST_F(SettingsTest, WhereTheCompositorPlacesTheWindowItsSizeAloneIsKept) {
  placer = Placer::kCompositor;
  // The size comes once the window is shown and the frame of its decorations known.
  const auto startWith = [this](const std::string& settings) {
    StartWith(settings);
    QApplication::processEvents();
  };
  startWith("[Position]\r\nTop=100\r\nLeft=120\r\nWidth=400\r\nHeight=380\r\n");
  EXPECT_EQ(Outer().size(), QSize(400, 380));
  // The decorations keep their size, so the same change applies to the outer size: 400 x 380
  // becomes 500 x 300. The save must replace these two values and leave Top and Left alone.
  window->resize(window->size() + QSize(100, -80));
  Choose("MWindow", "MSaveWindowPos");
  EXPECT_EQ(ReadFile(settingsFile),
            "[Position]\r\nTop=100\r\nLeft=120\r\nWidth=500\r\nHeight=300\r\n");
  EXPECT_EQ(Status(), "Size saved; the compositor places the window (Wayland)");
  Reopen();
  QApplication::processEvents();
  EXPECT_EQ(Outer().size(), QSize(500, 300));

  // Without a stored position none is written; a stored size larger than the work area shrinks.
  startWith("[Position]\r\nWidth=2000\r\nHeight=300\r\n");
  EXPECT_EQ(Outer().size(), QSize(1024, 300));
  Choose("MWindow", "MSaveWindowPos");
  EXPECT_EQ(ReadFile(settingsFile), "[Position]\r\nWidth=1024\r\nHeight=300\r\n");

  // The fit commands: the size fits the work area; the window is not moved.
  window->resize(window->size() + QSize(0, 600));
  // The height is now 300 + 600 = 900, more than the 738 available, so MWResize has something to
  // shrink.
  const QPoint at = window->pos();
  Choose("MWindow", "MWResize");
  EXPECT_EQ(Outer().size(), QSize(1024, 738));
  EXPECT_EQ(window->pos(), at);
  EXPECT_EQ(Status(), "Size fitted; the compositor places the window (Wayland)");
  Choose("MWindow", "MWRemove");
  EXPECT_EQ(window->pos(), at);
  EXPECT_EQ(Status(), "Not moved: the compositor places the window (Wayland)");
}

// A program that writes the number of its arguments and each argument on a line of `record`.
std::string FakeEditor(const TempDir& dir, const std::string& name, const std::string& record) {
  const std::string path = dir.file(name);
  // The script writes to a ".part" file and then renames it, so a reader that sees the record sees
  // it complete. The record path stands in single quotes in the script and so must not contain one
  // itself.
  WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + ".part'\nmv '" + record +
                      ".part' '" + record + "'\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// What the fake editor recorded, once it has run (at most 10 s).
std::string Recorded(const std::string& record) {
  // The editor runs as a separate process, so its record has to be polled for. A record left from
  // an earlier run would be returned at once, which is why tests remove it before starting the
  // editor again.
  QElapsedTimer clock;
  clock.start();
  while (!testing::Exists(record) && clock.elapsed() < 10000) QThread::msleep(10);
  // The placeholder makes a timeout show up as a readable mismatch in the comparison.
  return testing::Exists(record) ? ReadFile(record) : "(nothing)";
}

TEST_F(SettingsTest, TheEditorGetsTheOutputFileAsOneArgument) {
  const std::string record = home.file("args");
  const std::string editor = FakeEditor(home, "my editor", record);
  Choose("MSetting", "MSEditor");  // cancelled: nothing changes
  EXPECT_EQ(ws().settings.Editor, "");
  EXPECT_EQ(dialogs.shown.back().filter, "");  // programs here have no ".exe"
  EXPECT_EQ(dialogs.shown.back().defaultExt, "");
  // A queued answer is what the next dialog returns; with none queued, as above, the dialog counts
  // as cancelled.
  dialogs.answers.push_back({editor});
  Choose("MSetting", "MSEditor");
  EXPECT_EQ(ws().settings.Editor, editor);

  // A shell would split this name at the spaces, end the command at the semicolon and run the
  // substitution. The recorded count of 1 and the unchanged name show that no shell takes part.
  const std::string name = home.file("my mix; rm -rf x $(echo 1).m3u");
  Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(name));
  Choose("MEdit", "MEOpenOutputFile");
  EXPECT_EQ(Recorded(record), "1\n" + name + "\n");
  EXPECT_EQ(Status(), "");

  // A typed relative name reaches the editor as a full path, never as an option.
  std::filesystem::remove(record);
  Child<QLineEdit>("EOutputFile")->setText("-a.m3u");
  Choose("MEdit", "MEOpenOutputFile");
  EXPECT_EQ(Recorded(record), "1\n" + std::filesystem::current_path().string() + "/-a.m3u\n");
  Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(name));

  // A missing program is accepted when chosen; the failure appears when it is started, and the
  // status names its path.
  dialogs.answers.push_back({home.file("no such editor")});
  Choose("MSetting", "MSEditor");
  Choose("MEdit", "MEOpenOutputFile");
  EXPECT_NE(Status().toStdString().find(home.file("no such editor")), std::string::npos);

  // The next start that succeeds clears the failure.
  std::filesystem::remove(record);
  dialogs.answers.push_back({editor});
  Choose("MSetting", "MSEditor");
  Choose("MEdit", "MEOpenOutputFile");
  EXPECT_EQ(Recorded(record), "1\n" + name + "\n");
  EXPECT_EQ(Status(), "");
}

// Sets environment variables for its lifetime.
class Environment {
 public:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // An empty optional marks a variable that was not set, which differs from one set to an empty
    // string. The name is kept as a pointer, so it must outlive this object; string literals do.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    // Restoring in reverse order matters when a name is set twice: going from A to B to C saves A,
    // then B, and undoing B first ends at A.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first, it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SettingsTest, WithoutAnEditorTheDesktopsDefaultForTextIsStarted) {
  const std::string record = home.file("args");
  // The variables point the desktop lookup at folders of this test, so the machine's own defaults
  // do not decide the result. They are put back when this object goes out of scope, even if an
  // assertion returns early.
  Environment env;
  env.Set("XDG_CONFIG_HOME", home.file("config"));
  env.Set("XDG_CONFIG_DIRS", home.file("etc"));
  env.Set("XDG_DATA_HOME", home.file("data"));
  env.Set("XDG_DATA_DIRS", home.file("share"));
  // The test's own folder comes first, so a program placed there wins over an installed one of the
  // same name. The system folders stay because the script needs mv.
  env.Set("PATH", home.file("bin") + ":/usr/bin:/bin");
  // The playlist's own audio type is mapped to a player, which must not be chosen: the file is to
  // be opened as text.
  WriteFile(home.file("config/mimeapps.list"),
            "[Default Applications]\naudio/x-mpegurl=player.desktop\ntext/plain=fake.desktop\n");
  WriteFile(home.file("data/applications/fake.desktop"),
            "[Desktop Entry]\nType=Application\nExec=" + FakeEditor(home, "fake", record) +
                " --new %F\n");
  const std::string name = home.file("mix list.m3u");
  Child<QLineEdit>("EOutputFile")->setText(QString::fromStdString(name));
  Choose("MEdit", "MEOpenOutputFile");
  // The entry's own option is kept and %F is replaced by the file, still one argument despite its
  // space, which makes two.
  EXPECT_EQ(Recorded(record), "2\n--new\n" + name + "\n");

  // No desktop default: a common editor found on the PATH (the first one looked for).
  std::filesystem::remove(home.file("config/mimeapps.list"));
  std::filesystem::remove(record);
  std::filesystem::create_directories(home.file("bin"));
  // The script can be moved after it is written, since the path of its record is fixed in its
  // text. The record was removed first, so the result must come from this second start.
  std::filesystem::rename(FakeEditor(home, "editor", record), home.file("bin/gnome-text-editor"));
  Choose("MEdit", "MEOpenOutputFile");
  EXPECT_EQ(Recorded(record), "1\n" + name + "\n");
}

}  // namespace
}  // namespace quillarno
