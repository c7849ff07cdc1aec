/*
 * Tests how the program's settings are read from an INI file and written back. The helpers turn a
 * record into text through the same key table the tests loop over, so two records are compared as
 * strings and a new key in the table is covered without a new test. One group loads text or files
 * and compares the result with the defaults plus a named change; the other saves into a temporary
 * folder and checks the exact bytes, then often loads them again. Options and window position are
 * saved by separate calls that share one file, so several tests check that one call leaves the
 * other's lines alone.
 */
#include "core/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <type_traits>

#include "support/io_error.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "util/errors.h"

namespace quillarno {
namespace {

using namespace std::string_literals;
using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// In the order Top, Left, Width, Height. The four numbers all differ, so two fields swapped on the
// way to or from the file show up.
const WindowBounds kWindow{120, 80, 361, 359};

// Every field, one per line, so that a failure shows what differs.
std::string Fields(const Settings& s) {
  // Goes through the key table, so a field without an entry there is not compared by any test that
  // uses this text.
  std::string fields;
  for (const SettingKey& key : SettingKeys()) {
    fields += std::string(key.key) + "=" + SettingText(s, key) + "\n";
  }
  return fields;
}

// What a load with kWindow gives when the file holds nothing: the record's own initial values,
// with the position taken from the window.
Settings Defaults() {
  Settings s;
  s.Top = kWindow.Top;
  s.Left = kWindow.Left;
  s.Width = kWindow.Width;
  s.Height = kWindow.Height;
  return s;
}

// The record with the field of `key` changed from its default to another value the file holds.
Settings Changed(const SettingKey& key) {
  Settings s = Defaults();
  std::visit(
      [&](auto member) {
        // Through a member pointer decltype gives a reference type, so the reference has to come
        // off before is_same can match.
        auto& field = s.*member;
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
          field = !field;
        } else if constexpr (std::is_same_v<T, std::string>) {
          field = "a value";
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          // These must be extensions that the load keeps. It drops m3u, mp3 and mp4 from this
          // list, and the round trip would then fail.
          field = {"flac", "ogg"};
        } else if constexpr (std::is_same_v<T, LineEndStyle>) {
          field = leLf;
        } else if constexpr (std::is_same_v<T, int>) {
          // With a range the new value is one of its ends, as a load pulls values outside it back
          // in: FigureCount=50 comes back as 10. The low end is used when the field already stands
          // at the high one, so the value does change.
          field = !key.ranges                        ? field + 7
                  : field == key.ranges->window.high ? key.ranges->window.low
                                                     : key.ranges->window.high;
        } else {
          // Another item of the window's list.
          ASSERT_GE(key.choices.size(), 2u) << "a list key needs its items";
          // An ASSERT may only stand in a function returning void, which this lambda is. It leaves
          // just the lambda, so Changed would still return, with the field as it was; the caller's
          // ASSERT_NE then stops the test.
          const auto& first = key.choices.front();
          field = static_cast<T>(field == first.value ? key.choices[1].value : first.value);
        }
      },
      key.field);
  return s;
}

// For every key: change one field, save it by the call responsible for that key, then check both
// the raw text in the file and the whole loaded record. Comparing the whole record also shows a
// key that is tied to the wrong field or disturbs another one.
TEST(SettingKeys, EachKeyComesBackFromItsPlaceInTheFile) {
  std::set<std::pair<std::string, std::string>> names;
  for (const SettingKey& key : SettingKeys()) {
    SCOPED_TRACE(key.key);
    EXPECT_TRUE(names.emplace(key.section, key.key).second) << "twice in the table";
    const Settings changed = Changed(key);
    // If the changed value equalled the default, the checks below could pass for a key that is
    // never read.
    ASSERT_NE(Fields(changed), Fields(Defaults()));
    // A new folder for each key, so no line from an earlier round can supply the value.
    TempDir dir;
    const std::string file = dir.file("quillarno.ini");
    switch (key.saved) {
      case SettingKey::kPosition:
        SavePosition(file, {changed.Top, changed.Left, changed.Width, changed.Height});
        break;
      case SettingKey::kNever:
        // Written by hand, and kept by a save.
        WriteFile(file, "[" + std::string(key.section) + "]\r\n" + key.key + "=" +
                            SettingText(changed, key) + "\r\n");
        // Saves the defaults, not the changed record: a save that did write this key would put the
        // default back and fail the check below.
        SaveSettings(file, Defaults());
        break;
      default:
        SaveSettings(file, changed);
    }
    EXPECT_EQ(IniFile::Open(file).Value(key.section, key.key), SettingText(changed, key));
    EXPECT_EQ(Fields(LoadSettings(file, kWindow)), Fields(changed));
  }
}

// Each case gives a file's text and what it changes from the defaults. Bad values end in three
// ways: unreadable ones keep the default (Shuffle=one), numbers outside a list clear the selection
// (Shuffle=3), and numbers outside a range move to its nearest end (DivideCount=0 gives 1). A
// switch is on for any number but 0, even -1. In the far edge case Left 2147483000 plus Width 1000
// is 2147484000, above the limit of 2147483647, so both fall back; Top 5 plus Height 2147483647
// passes it too.
TEST(LoadSettings, ReadsEachKeyWithItsDefault) {
  struct {
    // A std::string, since the last case has NUL bytes inside. Its s suffix keeps them; a plain
    // literal would end at the first one.
    std::string text;
    std::function<void(Settings&)> change;  // from Defaults() to the expected record
  } cases[] = {
      {"", [](Settings&) {}},
      {"[Position]\nTop=10\nLeft=-20\nWidth=300\nHeight=200\n",
       [](Settings& s) { s.Top = 10, s.Left = -20, s.Width = 300, s.Height = 200; }},
      {"[Position]\nWidth=500\n", [](Settings& s) { s.Width = 500; }},
      // A pair whose far edge leaves the 32-bit range counts as missing; so does a value beyond it.
      {"[Position]\nTop=5\nLeft=2147483000\nWidth=1000\nHeight=2147483647\n", [](Settings&) {}},
      {"[Position]\nTop=9999999999\nLeft=x\n", [](Settings&) {}},
      {"[Program]\nShuffle=2\nPath=3\n",
       [](Settings& s) { s.Shuffle = omInOrder, s.Path = psAbsolute; }},
      {"[Program]\nShuffle=3\nPath=4\n",
       [](Settings& s) { s.Shuffle = OrderMode(kNoSelection), s.Path = PathStyle(kNoSelection); }},
      // A number beyond 32 bits counts as missing.
      {"[Program]\nShuffle=-1\nPath=-99999999999999999999\n",
       [](Settings& s) { s.Shuffle = OrderMode(kNoSelection); }},
      {"[Program]\nShuffle=2147483648\nPath=-2147483648\n",
       [](Settings& s) { s.Path = PathStyle(kNoSelection); }},
      {"[Program]\nShuffle=one\nPath=\n", [](Settings&) {}},
      {"[Program]\nUsePercent=yes\n", [](Settings&) {}},
      {"[Program]\nUsePercent=2\n", [](Settings& s) { s.UsePercent = true; }},
      {"[Program]\nUsePercent=-1\nMakeBackup=0\nCursorPercent='1'\n",
       [](Settings& s) { s.UsePercent = true, s.MakeBackup = false, s.CursorPercent = true; }},
      {"[Program]\nUsePercent=99999999999999999999999\nMakeBackup=+0\n",
       [](Settings& s) { s.MakeBackup = false; }},
      {"[Program]\nUsePercent=-2147483648\nMakeBackup=2147483648\n",
       [](Settings& s) { s.UsePercent = true; }},
      {"[Program]\nEditor= \"/usr/bin/my editor\" \n",
       [](Settings& s) { s.Editor = "/usr/bin/my editor"; }},
      {"[SearchOption]\nExtOther= .FLAC, ogg,,flac,m4a \n",
       [](Settings& s) {
         // The leading dot and the blanks go, letters become lower case, and the empty item is
         // skipped. That makes .FLAC and flac the same entry, which stays once, at its first
         // place.
         s.ExtOther = {"flac", "ogg", "m4a"};
       }},
      // Only extensions of other formats: a wildcard would gather every file, and the boxes
      // choose m3u, mp3 and mp4.
      {"[SearchOption]\nExtOther=*\n", [](Settings&) {}},
      {"[SearchOption]\nExtOther=m3u\n", [](Settings&) {}},
      {"[SearchOption]\nExtOther=*.*,mp3,a/b,ape,M3U8\n",
       [](Settings& s) { s.ExtOther = {"ape"}; }},
      {"[SearchOption]\nAddSubFolder=0\nNoDuplication=0\nExtm3u=1\nExtmp3=0\nExtmp4=0\n",
       [](Settings& s) {
         s.AddSubFolder = s.NoDuplication = s.Extmp3 = s.Extmp4 = false, s.Extm3u = true;
       }},
      {"[OutputOption]\nDividePlaylist=1\nFixListCount=0\nDivideCount=7\nFigureCount=3\n"
       "StartNumber=0\n",
       [](Settings& s) {
         s.DividePlaylist = true, s.FixListCount = false, s.DivideCount = 7, s.FigureCount = 3,
         s.StartNumber = 0;
       }},
      // The up-down controls' ranges hold; beyond 16 bits a value counts as missing.
      {"[OutputOption]\nDivideCount=0\nFigureCount=50\nStartNumber=-5\n",
       [](Settings& s) { s.DivideCount = 1, s.FigureCount = 10, s.StartNumber = 0; }},
      {"[OutputOption]\nDivideCount=-32768\nFigureCount=32767\nStartNumber=32767\n",
       [](Settings& s) { s.DivideCount = 1, s.FigureCount = 10, s.StartNumber = 32767; }},
      {"[OutputOption]\nDivideCount=40000\nFigureCount=-32769\nStartNumber=1e3\n",
       [](Settings&) {}},
      {"[Program]\nSpreadArtists=1\n[OutputOption]\nExtInf=-1\n",
       [](Settings& s) { s.SpreadArtists = s.ExtInf = true; }},
      {"[Program]\nSpreadArtists=on\n[OutputOption]\nExtInf=0\n", [](Settings&) {}},
      {"[OutputOption]\nLineEnd=LF\n", [](Settings& s) { s.LineEnd = leLf; }},
      {"[outputoption]\nlineend= 'lf' \n", [](Settings& s) { s.LineEnd = leLf; }},
      {"[OutputOption]\nLineEnd=CRLF\n", [](Settings&) {}},
      {"[OutputOption]\nLineEnd=CR\n", [](Settings&) {}},
      // Written by hand, in lower case.
      {"[other]\r\ncomment=made by hand\r\npagesize=9\r\ndefaultname=mix.m3u\r\n"
       "defaultdir=/home/u/Music\r\n",
       [](Settings& s) {
         // The section and key names are in lower case here and still match, while the values keep
         // their case.
         s.Comment = "made by hand", s.PageSize = 9, s.DefaultName = "mix.m3u",
         s.DefaultDir = "/home/u/Music";
       }},
      {"[Other]\rComment=cr only\rPageSize=x\r", [](Settings& s) { s.Comment = "cr only"; }},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR[Program]=1\nShuffle=2"s, [](Settings&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Settings expect = Defaults();
    // Only the fields named by the case move away from the defaults, so the comparison also proves
    // that the others stayed.
    c.change(expect);
    EXPECT_EQ(Fields(LoadSettings(IniFile(c.text), kWindow)), Fields(expect));
  }
}

TEST(LoadSettings, FromFiles) {
  TempDir dir;
  EXPECT_EQ(Fields(LoadSettings(dir.file("missing.ini"), kWindow)), Fields(Defaults()));
  EXPECT_FALSE(Exists(dir.file("missing.ini")));
  // A folder exists but cannot be read as a file. Unlike a missing file, that is an error and does
  // not yield defaults.
  EXPECT_THROW(LoadSettings(dir.path().string(), kWindow), IoError);
}

// Each test gets its own fixture object, and so an empty folder in which the file does not exist
// yet.
class SaveSettingsTest : public ::testing::Test {
 protected:
  // Must stay above file: members are initialised in the order of declaration, and file calls dir.
  TempDir dir;
  std::string file = dir.file("quillarno.ini");
};

TEST_F(SaveSettingsTest, WritesTheOptionKeysAfterThePosition) {
  SavePosition(file, kWindow);
  Settings s = Defaults();
  // No choice in the list is written as -1, which a load turns back into no selection.
  s.Shuffle = OrderMode(kNoSelection);
  s.Editor = "/usr/bin/mousepad";
  s.NoDuplication = false;
  s.DividePlaylist = true;
  s.DivideCount = 25;
  s.Comment = "never written";
  SaveSettings(file, s);
  EXPECT_EQ(ReadFile(file),
            "[Position]\r\nTop=120\r\nLeft=80\r\nWidth=361\r\nHeight=359\r\n"
            "\r\n"
            "[Program]\r\nShuffle=-1\r\nUsePercent=0\r\nPath=0\r\nEditor=/usr/bin/mousepad\r\n"
            "MakeBackup=1\r\nCursorPercent=0\r\n"
            "\r\n"
            "[SearchOption]\r\nAddSubFolder=1\r\nNoDuplication=0\r\nExtm3u=0\r\nExtmp3=1\r\n"
            "Extmp4=1\r\n"
            "\r\n"
            "[OutputOption]\r\nDividePlaylist=1\r\nFixListCount=1\r\nDivideCount=25\r\n"
            "FigureCount=1\r\nStartNumber=1\r\n");
  // MakeBackup is 1 in this record, yet rewriting the settings file leaves no .bak beside it.
  EXPECT_FALSE(Exists(dir.file("quillarno.bak")));
}

TEST_F(SaveSettingsTest, ASaveThenALoadGivesTheSameRecord) {
  Settings s;
  s.Top = -30, s.Left = 1900, s.Width = 800, s.Height = 600;
  s.Shuffle = omRandomize, s.UsePercent = true, s.Path = PathStyle(kNoSelection);
  // Blanks at both ends and quotes inside. A load strips blanks around a bare value, so the save
  // has to write this one in a form that brings them back.
  s.Editor = " 'quoted' editor ";
  s.MakeBackup = false, s.CursorPercent = true;
  s.AddSubFolder = false, s.NoDuplication = false, s.Extm3u = true, s.Extmp3 = false;
  s.Extmp4 = false, s.DividePlaylist = true, s.FixListCount = false;
  // Values at the ends of their ranges, which must come back without being moved.
  s.DivideCount = 32767, s.FigureCount = 10, s.StartNumber = 0;
  s.SpreadArtists = s.ExtInf = true;
  s.ExtOther = {"flac", "m4a"};
  SaveSettings(file, s);
  SavePosition(file, {s.Top, s.Left, s.Width, s.Height});
  // [Other] is only read: it keeps what the loading window had.
  EXPECT_EQ(Fields(LoadSettings(file, kWindow)), Fields(s));

  SaveSettings(file, s);
  const std::string once = ReadFile(file);
  // Saving what was just loaded must not alter a byte; otherwise the file would drift with each
  // run of the program.
  SaveSettings(file, LoadSettings(file, kWindow));
  EXPECT_EQ(ReadFile(file), once);
}

TEST_F(SaveSettingsTest, KeepsEveryLineItDoesNotWrite) {
  const std::string handWritten =
      "; my settings\r\n"
      "[other]\r\ncomment=made by hand\r\npagesize=9\r\n"
      "[program]\r\nshuffle = 2\r\nFutureKey=kept\r\n\r\n"
      "[Position]\r\nTop=5\r\n";
  WriteFile(file, handWritten);
  Settings s = LoadSettings(file, kWindow);
  EXPECT_EQ(s.Comment, "made by hand");
  EXPECT_EQ(s.Shuffle, omInOrder);
  s.Shuffle = omShuffle;
  SaveSettings(file, s);
  // An existing key is rewritten where it stands, under its own spelling: "shuffle = 2" becomes
  // "shuffle=0". Missing keys go after the last line of their section, before the blank line, and
  // missing sections go to the end. [Position] still has Top alone, because SaveSettings does not
  // fill it up.
  EXPECT_EQ(ReadFile(file),
            "; my settings\r\n"
            "[other]\r\ncomment=made by hand\r\npagesize=9\r\n"
            "[program]\r\nshuffle=0\r\nFutureKey=kept\r\nUsePercent=0\r\nPath=0\r\nEditor=\r\n"
            "MakeBackup=1\r\nCursorPercent=0\r\n\r\n"
            "[Position]\r\nTop=5\r\n"
            "\r\n"
            "[SearchOption]\r\nAddSubFolder=1\r\nNoDuplication=1\r\nExtm3u=0\r\nExtmp3=1\r\n"
            "Extmp4=1\r\n"
            "\r\n"
            "[OutputOption]\r\nDividePlaylist=0\r\nFixListCount=1\r\nDivideCount=100\r\n"
            "FigureCount=1\r\nStartNumber=1\r\n");
  SavePosition(file, {1, 2, 3, 4});
  EXPECT_EQ(LoadSettings(file, kWindow).Comment, "made by hand");
  EXPECT_EQ(LoadSettings(file, kWindow).Width, 3);
}

// Where the compositor places the window, the size alone is saved: a stored position stays as it
// was, and none is made up.
TEST_F(SaveSettingsTest, ASizeAloneKeepsTheStoredPosition) {
  WriteFile(file, "[Position]\r\nTop=100\r\nLeft=120\r\nWidth=400\r\nHeight=380\r\n");
  SaveSize(file, 500, 300);
  EXPECT_EQ(ReadFile(file), "[Position]\r\nTop=100\r\nLeft=120\r\nWidth=500\r\nHeight=300\r\n");
  WriteFile(file, "[Program]\r\nShuffle=2\r\n");
  // With no stored position, only the two size lines are added. Writing Top and Left here would
  // pin the window to a place nobody chose.
  SaveSize(file, 500, 300);
  EXPECT_EQ(ReadFile(file),
            "[Program]\r\nShuffle=2\r\n\r\n[Position]\r\nWidth=500\r\nHeight=300\r\n");
}

TEST_F(SaveSettingsTest, TheAddedOptionsAreWrittenWhenOnOrAlreadyInTheFile) {
  // Off and not in the file: the file is as a save made before them (see above).
  Settings s = Defaults();
  SaveSettings(file, s);
  const std::string off = ReadFile(file);
  EXPECT_EQ(off.find("SpreadArtists"), std::string::npos);
  EXPECT_EQ(off.find("ExtInf"), std::string::npos);
  EXPECT_EQ(off.find("ExtOther"), std::string::npos);

  s.SpreadArtists = s.ExtInf = true;
  s.ExtOther = {"flac", "ogg"};
  SaveSettings(file, s);
  const std::string on = ReadFile(file);
  // Each added key goes to the end of its own section, so the lines before it keep their order.
  EXPECT_NE(on.find("CursorPercent=0\r\nSpreadArtists=1\r\n"), std::string::npos) << on;
  EXPECT_NE(on.find("Extmp4=1\r\nExtOther=flac,ogg\r\n"), std::string::npos) << on;
  EXPECT_TRUE(on.ends_with("StartNumber=1\r\nExtInf=1\r\n")) << on;

  // Once there, they are written off (empty) as well.
  s.SpreadArtists = s.ExtInf = false;
  s.ExtOther.clear();
  SaveSettings(file, s);
  const std::string offAgain = ReadFile(file);
  EXPECT_NE(offAgain.find("CursorPercent=0\r\nSpreadArtists=0\r\n"), std::string::npos);
  EXPECT_NE(offAgain.find("Extmp4=1\r\nExtOther=\r\n"), std::string::npos) << offAgain;
  EXPECT_TRUE(offAgain.ends_with("StartNumber=1\r\nExtInf=0\r\n")) << offAgain;
  EXPECT_TRUE(LoadSettings(file, kWindow).ExtOther.empty());
}

TEST_F(SaveSettingsTest, LineEndIsSetByHandAndKeptBySaves) {
  WriteFile(file, "[OutputOption]\r\nLineEnd=LF\r\n");
  Settings s = LoadSettings(file, kWindow);
  ASSERT_EQ(s.LineEnd, leLf);
  s.LineEnd = leCrLf;  // the window has no control for it, and the save never writes it
  SaveSettings(file, s);
  // The handwritten line stays first in its section, and the keys the save adds follow it.
  EXPECT_NE(ReadFile(file).find("[OutputOption]\r\nLineEnd=LF\r\nDividePlaylist=0\r\n"),
            std::string::npos)
      << ReadFile(file);
  EXPECT_EQ(LoadSettings(file, kWindow).LineEnd, leLf);
}

TEST_F(SaveSettingsTest, AFailedSaveNamesTheFileAndChangesNothing) {
  Settings s;
  // Written as it is, the text after the line break would be read as a new section header. The
  // save must refuse the record before it touches the file.
  s.Editor = "/bin/ed\n[Program]";
  WriteFile(file, "[Other]\r\nComment=x\r\n");
  EXPECT_THROW(SaveSettings(file, s), Error);
  EXPECT_EQ(ReadFile(file), "[Other]\r\nComment=x\r\n");

  // A file that cannot be read is never replaced.
  const std::string folder = dir.file("a folder.ini");
  ::mkdir(folder.c_str(), 0700);
  // A folder in the file's place is something that exists but cannot be read.
  EXPECT_IO_ERROR_NAMING(SavePosition(folder, kWindow), folder);

  // Permission bits do not stop root, so this part has to run without its rights, or the save
  // would succeed.
  testing::RunUnprivileged([] {
    TempDir own;
    const std::string locked = own.file("locked/quillarno.ini");
    // Written before the permissions are taken away. The folder at 0555 then allows no new file or
    // rename in it, and the file at 0444 no writing in place, so both ways of saving are closed.
    WriteFile(locked, "[Position]\r\nTop=1\r\n");
    ::chmod(own.file("locked").c_str(), 0555);
    ::chmod(locked.c_str(), 0444);
    EXPECT_IO_ERROR_NAMING(SaveSettings(locked, Settings{}), locked);
    EXPECT_EQ(ReadFile(locked), "[Position]\r\nTop=1\r\n");
  });
}

TEST_F(SaveSettingsTest, MakesTheFolderOfTheFile) {
  const std::string nested = dir.file("config/quillarno/quillarno.ini");
  SavePosition(nested, kWindow);
  // Not loaded with kWindow, whose Height is also 359: that would give the expected number even if
  // nothing had been saved.
  EXPECT_EQ(LoadSettings(nested, {}).Height, 359);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("config/quillarno").c_str(), &st), 0);
  // The mask removes the file type bits from st_mode. The new folder is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace quillarno
