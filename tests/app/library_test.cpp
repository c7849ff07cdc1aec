// A music library on a Linux desktop: other formats chosen in the window, the nothing-found text,
// the folder dialog, a search stopped by the user, the program's arguments and its icon.

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <filesystem>

#include "app/extensions_dialog.h"
#include "app/program_arguments.h"
#include "app/program_icon.h"
#include "app_support.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace quillarno {
namespace {

using testing::DropFiles;
using testing::ReadFile;
using testing::TempDir;
using testing::WhenShown;
using testing::WindowTest;
using testing::WriteFile;
using Texts = std::vector<std::string>;

// Lib/ holds FLAC, Ogg and APE files but no mp3 or mp4; Music/ holds A.mp3, b.mp3, Live/c.mp4.
class LibraryTest : public WindowTest {
 protected:
  LibraryTest() {
    for (const char* name : {"Lib/a.flac", "Lib/b.ogg", "Lib/d.ape", "Lib/Sub/c.FLAC",
                             "Music/b.mp3", "Music/A.mp3", "Music/Live/c.mp4"}) {
      WriteFile(dir.file(name), "");
    }
  }
  Texts Paths() const {
    Texts paths;
    for (const auto& e : ws().list.Entries()) paths.push_back(e.Path);
    return paths;
  }
  // Opens "その他の拡張子(&X)..." and lets `answer` work the dialog while it waits.
  void ChooseExtensions(const std::function<void(TFExtensions&)>& answer) {
    bool shown = false;
    QTimer::singleShot(0, window.get(), [&] {
      auto* dialog = window->findChild<TFExtensions*>("FExtensions");
      ASSERT_NE(dialog, nullptr);
      shown = dialog->isVisible();
      // A dialog that waits for the user has the normal cursor, though a command runs.
      const QCursor* cursor = QGuiApplication::overrideCursor();
      EXPECT_TRUE(cursor == nullptr || cursor->shape() == Qt::ArrowCursor);
      answer(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    Choose("MSetting", "MSExtOther");
    EXPECT_TRUE(shown);
  }
  TempDir dir;
  std::string lib = dir.file("Lib");
  std::string music = dir.file("Music");
};

TEST_F(LibraryTest, TheAddedMenuItemsStandAfterTheDesignedOnes) {
  const auto items = [this](const char* menu) {
    QStringList texts;
    for (const QAction* action : Child<QMenu>(menu)->actions()) {
      texts << (action->isSeparator() ? "-" : action->text());
    }
    return texts;
  };
  EXPECT_EQ(items("MFile"),
            (QStringList{"Input files(&I)...", "Input folder(&D)...", "Output file(&O)...", "-",
                         "Write m3u(&M)", "Save(&S)...", "-", "Exit(&E)"}));
  EXPECT_EQ(items("MSetting"),
            (QStringList{"Editor to open files(&E)...", "Save settings(&S)", "-",
                         "No artist twice in a row(&A)", "Write track info (#EXTINF)(&I)", "-",
                         "Other extensions(&X)..."}));
}

TEST_F(LibraryTest, AFolderOfOtherFormatsSaysSoAndTheExtensionsDialogAddsThem) {
  ASSERT_TRUE(DropFiles(InputBox(), {lib}));
  EXPECT_EQ(ws().list.EntryCount(), 0u);
  EXPECT_EQ(Status(), "No mp3, mp4 (2 flac): Settings → Other extensions");
  {
    const testing::ScopedLocale japanese(testing::JapaneseLocale());
    Child<QCheckBox>("CBm3u")->click();
    ASSERT_TRUE(DropFiles(InputBox(), {lib}));
    EXPECT_EQ(Status(), "m3u・mp3・mp4 なし (flac 2 件): 設定→その他の拡張子 で追加");
    for (const char* box : {"CBm3u", "CBmp3", "CBmp4"}) Child<QCheckBox>(box)->click();
    ASSERT_TRUE(DropFiles(InputBox(), {lib}));
    EXPECT_EQ(Status(), "拡張子の指定なし (flac 2 件): 設定→その他の拡張子 で追加");
    for (const char* box : {"CBmp3", "CBmp4"}) Child<QCheckBox>(box)->click();
  }
  // A folder that gives nothing is told of beside one that gives files.
  ASSERT_TRUE(DropFiles(InputBox(), {lib, music}));
  EXPECT_EQ(ws().list.EntryCount(), 3u);
  EXPECT_EQ(Status(), "No mp3, mp4 (2 flac): Settings → Other extensions");
  Choose("MEdit", "MEClear");

  ChooseExtensions([](TFExtensions& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Other extensions");
    for (QCheckBox* box : dialog.CBCommon)
      EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    QTest::mouseClick(dialog.findChild<QCheckBox*>("CBflac"), Qt::LeftButton);
    QTest::keyClicks(dialog.EMore, "*ape, .WV/");  // no wildcards or folders can be typed
    EXPECT_EQ(dialog.EMore->text(), "ape, .WV");
    QTest::mouseClick(dialog.BOK, Qt::LeftButton);
  });
  EXPECT_EQ(ws().settings.ExtOther, (Texts{"flac", "ape", "wv"}));

  // At once for the search and for the table.
  ASSERT_TRUE(DropFiles(InputBox(), {lib}));
  EXPECT_EQ(Paths(),
            (Texts{dir.file("Lib/a.flac"), dir.file("Lib/d.ape"), dir.file("Lib/Sub/c.FLAC")}));
  EXPECT_EQ(Status(), "1 skipped (ogg): Settings → Other extensions");
  ASSERT_TRUE(DropFiles(Table(), {dir.file("Lib/b.ogg"), "/m/e.wv"}));
  EXPECT_EQ(Paths().back(), "/m/e.wv");
  EXPECT_EQ(ws().list.EntryCount(), 4u);

  // Saved with the options and read back at the next start.
  Choose("MSetting", "MSSaveSetting");
  EXPECT_NE(ReadFile(settingsFile).find("\r\nExtOther=flac,ape,wv\r\n"), std::string::npos)
      << ReadFile(settingsFile);
  Reopen();
  EXPECT_EQ(ws().settings.ExtOther, (Texts{"flac", "ape", "wv"}));
  ChooseExtensions([](TFExtensions& dialog) {
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("CBflac")->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("CBogg")->isChecked());
    EXPECT_EQ(dialog.EMore->text(), "ape, wv");
    dialog.findChild<QCheckBox*>("CBogg")->click();
    QTest::mouseClick(dialog.BCancel, Qt::LeftButton);
  });
  EXPECT_EQ(ws().settings.ExtOther, (Texts{"flac", "ape", "wv"}));
}

// The dialog speaks as the specified play-rate dialog does, whatever Qt's own texts say
// ("キャンセル" under a Japanese locale).
TEST_F(LibraryTest, TheExtensionsDialogHasThePlayRateDialogsButtons) {
  const struct Restore {
    QLocale locale;
    ~Restore() { QLocale::setDefault(locale); }
  } restore{QLocale()};
  ChooseExtensions([](TFExtensions&) {});  // made under English
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTranslator qtTexts;
  ASSERT_TRUE(InstallQtTexts(qtTexts));
  for (int opening = 0; opening < 2; ++opening) {
    ChooseExtensions([this](TFExtensions& dialog) {
      EXPECT_EQ(dialog.BOK->text(), percent.findChild<QPushButton*>("BOK")->text());
      EXPECT_EQ(dialog.BCancel->text(), percent.findChild<QPushButton*>("BCancel")->text());
      EXPECT_EQ(dialog.BCancel->text(), "Cancel");
    });
    Reopen();  // made anew under Japanese
  }
  QCoreApplication::removeTranslator(&qtTexts);
}

// m3u, mp3 and mp4 are chosen by their own boxes of the search options, and a name with a dot
// within is no extension: the dialog says so as they are typed, and leaves them out.
TEST_F(LibraryTest, TheExtensionsDialogSaysWhatItLeavesOut) {
  ChooseExtensions([](TFExtensions& dialog) {
    QLabel* leftOut = dialog.findChild<QLabel*>("LLeftOut");
    ASSERT_NE(leftOut, nullptr);
    QTest::keyClicks(dialog.EMore, "ape");
    EXPECT_TRUE(leftOut->isHidden());
    QTest::keyClicks(dialog.EMore, ", MP3 m3u8 tar.gz");
    EXPECT_FALSE(leftOut->isHidden());
    EXPECT_EQ(
        leftOut->text(),
        "mp3, m3u8: chosen by their own boxes (Search → Extensions searched in folders), not here\n"
        "tar.gz: no file extension, left out");
    QTest::mouseClick(dialog.BOK, Qt::LeftButton);
  });
  EXPECT_EQ(ws().settings.ExtOther, Texts{"ape"});
  EXPECT_FALSE(ws().settings.Extm3u);
}

// What a drop leaves out is said in the status bar after it, the gravest first, in the user's
// language; a drop that leaves nothing out empties the status text, as before.
TEST_F(LibraryTest, WhatADropLeftOutIsSaidInTheStatusBar) {
  for (const char* name : {"Mixed/a.mp3", "Mixed/b.flac", "Mixed/c.flac", "Mixed/Sub/d.ogg",
                           "Mixed/e.m4a", "Mixed/f.opus", "Music/Shut/g.mp3"}) {
    WriteFile(dir.file(name), "");
  }
  WriteFile(dir.file("Lists/list.m3u"), "../Music/A.mp3\r\n../Music/gone.mp3\r\n../Lib/a.flac\r\n");
  ASSERT_EQ(::chmod(dir.file("Music/Shut").c_str(), 0), 0);
  const testing::AccessRightsBind bind;
  struct {
    Texts items;
    std::string english, japanese;
    bool unreadable = false;
  } cases[] = {
      {{dir.file("Mixed")},
       "5 skipped (flac, m4a…): Settings → Other extensions",
       "5 件 (flac・m4a…) は対象外: 設定→その他の拡張子"},
      {{dir.file("Lists/list.m3u"), dir.file("Mixed")},
       "1 of 2 playlist entries name no file",
       "ﾌﾟﾚｲﾘｽﾄの 2 件中 1 件はﾌｧｲﾙがありません"},
      {{music, dir.file("Lists/list.m3u")},
       "1 folder(s) could not be read (Shut)",
       "1 個のﾌｫﾙﾀﾞを読めません (Shut)",
       true},
      {{dir.file("Music/Live")}, "", ""},
  };
  const struct Restore {
    QLocale locale;
    ~Restore() { QLocale::setDefault(locale); }
  } restore{QLocale()};
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    if (c.unreadable && !bind.bound()) continue;
    for (const QLocale& locale : {QLocale::c(), japanese}) {
      QLocale::setDefault(locale);
      Choose("MEdit", "MEClear");
      ASSERT_TRUE(DropFiles(InputBox(), c.items));
      EXPECT_EQ(Status().toStdString(), locale == japanese ? c.japanese : c.english);
    }
  }
  // The lines of a playlist left out for their extension, when nothing else was.
  WriteFile(dir.file("Lists/flac.m3u"), "../Lib/a.flac\r\n../Music/A.mp3\r\n");
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Lists/flac.m3u")}));
  EXPECT_EQ(Status(), "ﾌﾟﾚｲﾘｽﾄの 1 行は拡張子が対象外: 設定→その他の拡張子");
  ::chmod(dir.file("Music/Shut").c_str(), 0755);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(LibraryTest, TheFolderDialogDoesWhatADropOfTheFolderDoes) {
  WriteFile(settingsFile, "[Other]\r\nDefaultDir=" + dir.file("") + "\r\n");
  Reopen();
  dialogs.answers.push_back({music});
  Choose("MFile", "MFInputDir");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, FileDialogState::kFolder);
  EXPECT_EQ(dialogs.shown[0].title, "Choose the input folder");
  EXPECT_EQ(dialogs.shown[0].folder, dir.file(""));
  const Texts chosen = Paths();
  const QString box = Child<QComboBox>("CBInputFolder")->currentText();
  EXPECT_EQ(chosen.size(), 3u);
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "3");

  Choose("MEdit", "MEClear");
  ASSERT_TRUE(DropFiles(InputBox(), {music}));
  EXPECT_EQ(Paths(), chosen);
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->currentText(), box);

  // It opens at the folder chosen last; cancelled, it changes nothing. A folder of other formats
  // gets the same text as its drop.
  Choose("MFile", "MFInputDir");
  EXPECT_EQ(dialogs.shown.back().folder, music);
  EXPECT_EQ(Paths(), chosen);
  dialogs.answers.push_back({lib});
  Choose("MFile", "MFInputDir");
  EXPECT_EQ(Status(), "No mp3, mp4 (2 flac): Settings → Other extensions");
  EXPECT_TRUE(dialogs.errors.empty());
}

// Escape, or the status bar's clickable text, stops a search at its next event pump: nothing of
// it is added or remembered, and the status text says so. The busy cursor shows meanwhile.
TEST_F(LibraryTest, TheUserStopsASearch) {
  for (int i = 0; i < 30; ++i) WriteFile(dir.file("Deep/" + std::to_string(i) + "/x.mp3"), "");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* stop = Child<QLabel>("LCancel");
  EXPECT_FALSE(stop->isVisible());
  const std::function<void()> ways[] = {
      [this] { QTest::keyClick(window.get(), Qt::Key_Escape); },
      [stop] { QTest::mouseClick(stop, Qt::LeftButton, {}, stop->contentsRect().center()); },
  };
  for (const auto& way : ways) {
    bool busy = false, offered = false;
    // The user acts once the text is offered, at the search's first event pump.
    const WhenShown user(stop, [&] {
      const QCursor* cursor = QGuiApplication::overrideCursor();
      busy = cursor != nullptr && cursor->shape() == Qt::BusyCursor;
      offered = stop->text().contains("Stop search");
      way();
    });
    ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Deep")}));
    EXPECT_TRUE(busy);
    EXPECT_TRUE(offered);
    EXPECT_EQ(ws().list.EntryCount(), 0u);
    EXPECT_EQ(Child<QComboBox>("CBInputFolder")->count(), 0);
    EXPECT_EQ(Child<QComboBox>("CBInputFolder")->currentText(), "");
    EXPECT_EQ(Status(), "The search was stopped");
    EXPECT_FALSE(stop->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  // The next search runs to its end; Escape meanwhile is the window's own again.
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Deep")}));
  EXPECT_EQ(ws().list.EntryCount(), 30u);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(dialogs.errors.empty());
}

// While the walk runs the window's events, the user's other commands run in the middle of it: a
// clear, another folder's whole search, another search stopped by the user. Each does what it
// does alone, and the first search then goes on and adds its files after whatever is there.
TEST_F(LibraryTest, ACommandRunInTheMiddleOfASearchDoesItsWorkAndTheSearchGoesOn) {
  for (int i = 0; i < 30; ++i) WriteFile(dir.file("Deep/" + std::to_string(i) + "/x.mp3"), "");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const std::string deep = dir.file("Deep") + "/";
  ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Deep")}));  // what the search gives alone
  const Texts deepFiles = Paths();
  ASSERT_EQ(deepFiles.size(), 30u);
  const Texts musicFiles{music + "/A.mp3", music + "/b.mp3", music + "/Live/c.mp4"};
  const auto then = [](Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* name;
    bool musicBefore;  // Music/ was gathered before the search of Deep/
    std::function<void()> meanwhile;
    Texts entries;
    Texts history;
  } cases[] = {
      {"a clear", true, [this] { Choose("MEdit", "MEClear"); }, deepFiles, {deep}},
      {"a search of another folder",
       false,
       [this] { ASSERT_TRUE(DropFiles(InputBox(), {music})); },
       then(musicFiles, deepFiles),
       {music + "/", deep}},
      {"a search of another folder, stopped",
       true,
       [this] {
         // Escape comes at the inner search's first event pump and stops that search alone.
         QTimer::singleShot(0, window.get(),
                            [this] { QTest::keyClick(window.get(), Qt::Key_Escape); });
         ASSERT_TRUE(DropFiles(InputBox(), {lib}));
         EXPECT_EQ(Status(), "The search was stopped");
       },
       then(musicFiles, deepFiles),
       {music + "/", deep}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Choose("MEdit", "MEClear");
    if (c.musicBefore) {
      ASSERT_TRUE(DropFiles(InputBox(), {music}));
    }
    bool ran = false;
    const WhenShown user(Child<QLabel>("LCancel"), [&] {
      ran = true;
      c.meanwhile();
    });
    ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Deep")}));
    EXPECT_TRUE(ran);
    EXPECT_EQ(Paths(), c.entries);
    EXPECT_EQ(Child<QTableView>("SGm3u")->model()->rowCount(),
              static_cast<int>(c.entries.size()) + 1);
    EXPECT_EQ(ws().InputHistory, c.history);
    EXPECT_EQ(Child<QComboBox>("CBInputFolder")->currentText().toStdString(), deep);
    EXPECT_EQ(Status(), "");
    EXPECT_FALSE(Child<QLabel>("LCancel")->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

// While a search adds what it found (thousands of playlists read one by one), the window paints
// and takes the stop, and every other input waits: a key typed and a click on a button come
// once the search has stopped, in their order. Escape stops it, and a click on the stop text
// does; the search adds nothing then. The input comes through the window as the platform
// delivers it.
TEST_F(LibraryTest, WhileASearchAddsOnlyTheStopIsTakenAndOtherInputWaits) {
  for (int i = 0; i < 4000; ++i) {
    WriteFile(dir.file("Lists/" + std::to_string(i) + ".m3u"), "../Music/A.mp3\r\n");
  }
  Child<QCheckBox>("CBm3u")->click();
  Child<QCheckBox>("CBNoDuplication")->click();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QWindow* handle = window->windowHandle();
  const auto at = [this](const char* name) {
    QWidget* w = Child<QWidget>(name);
    return w->mapTo(window.get(), w->rect().center());
  };
  const struct {
    const char* name;
    std::function<void()> press;
  } stops[] = {
      {"Escape", [handle] { QTest::keyClick(handle, Qt::Key_Escape); }},
      {"the stop text", [&] { QTest::mouseClick(handle, Qt::LeftButton, {}, at("LCancel")); }},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    Child<QLineEdit>("EOutputFile")->setFocus();
    Child<QLineEdit>("EOutputFile")->clear();
    dialogs.shown.clear();
    bool acted = false;
    QString typedMeanwhile;
    std::size_t dialogsMeanwhile = 1;
    // Entries are seen while events run only while the search adds them.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (acted || ws().list.EntryCount() == 0) return;
      acted = true;
      QTest::keyClick(handle, Qt::Key_X);
      QTest::mouseClick(handle, Qt::LeftButton, {}, at("BOutputFile"));
      typedMeanwhile = Child<QLineEdit>("EOutputFile")->text();
      dialogsMeanwhile = dialogs.shown.size();
      stop.press();
    });
    user.start(0);
    ASSERT_TRUE(DropFiles(InputBox(), {dir.file("Lists")}));
    user.stop();
    ASSERT_TRUE(acted);
    EXPECT_EQ(typedMeanwhile, "");
    EXPECT_EQ(dialogsMeanwhile, 0u);
    EXPECT_EQ(ws().list.EntryCount(), 0u);
    EXPECT_EQ(Child<QComboBox>("CBInputFolder")->count(), 0);
    EXPECT_EQ(Status(), "The search was stopped");
    QApplication::processEvents();  // then the key, then the click
    EXPECT_EQ(Child<QLineEdit>("EOutputFile")->text(), "x");
    EXPECT_EQ(dialogs.shown.size(), 1u);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(LibraryTest, TheProgramsArgumentsAreOneDropOnTheInputBox) {
  WriteFile(dir.file("Lists/list.m3u"), "#play%=40\r\n../Music/A.mp3\r\n../Lib/a.flac\r\n");
  Child<QCheckBox>("CBNoDuplication")->click();
  window->OpenArguments(FullPaths({"Music/", "Lists/list.m3u", "missing"}, dir.file("")));
  EXPECT_EQ(ws().list.EntryCount(), 0u);  // taken from the event loop
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(Paths(), (Texts{dir.file("Music/A.mp3"), dir.file("Music/b.mp3"),
                            dir.file("Music/Live/c.mp4"), dir.file("Music/A.mp3")}));
  EXPECT_EQ(ws().list.Entries().back().Percent, "40");
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->count(), 2);
  EXPECT_EQ(Child<QComboBox>("CBInputFolder")->currentText().toStdString(), dir.file("Lists/"));
  EXPECT_EQ(Child<QLineEdit>("EOutputCount")->text(), "4");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST(ProgramArguments, Table) {
  using P = ProgramArguments;
  struct {
    Texts args;
    P::Action action;
    Texts files;
  } cases[] = {
      {{}, P::kRun, {}},
      {{"Music", "-", "/m/list.m3u"}, P::kRun, {"Music", "-", "/m/list.m3u"}},
      {{"--help"}, P::kHelp, {}},
      {{"a", "-h"}, P::kHelp, {"a"}},
      {{"--version", "--help"}, P::kVersion, {}},
      {{"--", "--help", "-style"}, P::kRun, {"--help", "-style"}},
      // Qt's own options are no options here.
      {{"-style", "fusion"}, P::kError, {}},
      {{"a", "--platform=offscreen"}, P::kError, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
    const P parsed = ParseProgramArguments(c.args);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.files, c.files);
    EXPECT_EQ(parsed.error.empty(), c.action != P::kError) << parsed.error;
  }
  EXPECT_NE(ParseProgramArguments({"-style"}).error.find("'-style'"), std::string::npos);

  EXPECT_EQ(FullPaths({"Music/", "/m/x.m3u", "../y", "/", ".", "a//b/./c"}, "/home/u"),
            (Texts{"/home/u/Music", "/m/x.m3u", "/home/y", "/", "/home/u", "/home/u/a/b/c"}));
  EXPECT_EQ(FullPaths({"Music", "/m/x.m3u"}, ""), Texts{"/m/x.m3u"});
}

// X11 where the desktop offers it beside Wayland and the user chose no platform.
TEST(QtPlatformFor, Table) {
  struct {
    const char *display, *wayland, *chosen, *platform;
  } cases[] = {
      {":0", "wayland-0", nullptr, "xcb;wayland"},  // XWayland, nothing chosen
      {":0", "wayland-0", "", "xcb;wayland"},
      {":0", "wayland-0", "wayland", ""},  // the user's choice stands
      {":0", "wayland-0", "offscreen", ""},
      {nullptr, "wayland-0", nullptr, ""},  // Wayland alone
      {"", "wayland-0", nullptr, ""},
      {":0", nullptr, nullptr, ""},  // X11 alone
      {":0", "", nullptr, ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-") +
                 " " + (c.chosen ? c.chosen : "-"));
    EXPECT_EQ(QtPlatformFor(c.display, c.wayland, c.chosen), c.platform);
  }
}

// The theme's icon where the program is installed, the built-in one otherwise.
TEST(ProgramIcon, FromTheThemeWhenItHasOne) {
  const QStringList paths = QIcon::themeSearchPaths();
  const QString theme = QIcon::themeName();
  const struct Restore {
    QStringList paths;
    QString theme;
    ~Restore() {
      QIcon::setThemeSearchPaths(paths);
      QIcon::setThemeName(theme);
    }
  } restore{paths, theme};
  TempDir icons;
  WriteFile(icons.file("hicolor/index.theme"),
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n"
            "Type=Fixed\n");
  std::filesystem::create_directories(icons.file("hicolor/48x48/apps"));
  ASSERT_TRUE(BuiltInIcon().pixmap(48, 48).save(
      QString::fromStdString(icons.file("hicolor/48x48/apps/quillarno.png"))));
  QIcon::setThemeName("hicolor");
  QIcon::setThemeSearchPaths({QString::fromStdString(icons.file(""))});
  EXPECT_EQ(ProgramIcon().name(), "quillarno");

  QIcon::setThemeSearchPaths({QString::fromStdString(icons.file("elsewhere"))});
  const QIcon own = ProgramIcon();
  EXPECT_EQ(own.name(), "");
  EXPECT_TRUE(own.availableSizes().contains(QSize(16, 16)));
  EXPECT_TRUE(own.availableSizes().contains(QSize(256, 256)));
}

}  // namespace
}  // namespace quillarno
