/*
 * Checks how a workspace's list becomes one m3u file or a numbered division of several. The first
 * tests take the arithmetic alone: file names, digit limits, file counts and the text that
 * announces a division. The fixture's tests then fill a Workspace, adjust its settings, call
 * MakeM3uOutput and compare the returned OutputResult, the status texts and the bytes found in a
 * temporary folder. OutputCount has to be set by hand beside the entries, since the fixture does
 * not derive it. Runs that fail are also checked for what they leave behind: the folder must be as
 * it was before the call.
 */
#include "core/output_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/audio_formats.h"
#include "core/random.h"
#include "support/io_error.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "util/errors.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

using testing::Exists;
using testing::ListFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The figure count is a minimum width: 7 with 3 figures becomes 007, while 123 with 2 figures
// keeps all its digits. A dot starts an extension in the last path component alone, so C:\a.b\mix
// has none and gets its number at the end, as mix01.
TEST(DividedFileName, NumberBetweenBaseNameAndExtension) {
  struct {
    PathSyntax syntax;
    std::string output;
    std::int64_t number;
    int figures;
    std::string expect;
  } cases[] = {
      {PathSyntax::Windows, "C:\\Lists\\mix.m3u", 7, 3, "C:\\Lists\\mix007.m3u"},
      {PathSyntax::Windows, "C:\\Lists\\mix", 2, 1, "C:\\Lists\\mix2"},
      {PathSyntax::Windows, "C:\\Lists\\mix.m3u", 0, 1, "C:\\Lists\\mix0.m3u"},
      {PathSyntax::Windows, "C:\\Lists\\mix.m3u", 123, 2, "C:\\Lists\\mix123.m3u"},
      {PathSyntax::Windows, "C:\\a.b\\mix", 1, 2, "C:\\a.b\\mix01"},
      {PathSyntax::Posix, "/lists/mix.m3u", 7, 3, "/lists/mix007.m3u"},
      {PathSyntax::Posix, "mix.m3u", 12, 10, "mix0000000012.m3u"},
      {PathSyntax::Posix, "mix.m3u", 2147483648, 10, "mix2147483648.m3u"},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(DividedFileName(c.output, c.number, c.figures, c.syntax), c.expect);
  }
}

// The last number is the start number plus the file count minus 1, and it passes if it has no more
// digits than FigureCount. From 1, 900 entries at 100 per file end at 9 and fit one digit. With no
// files the last number lies one below the start, at 0 or -1, and still passes.
TEST(DigitCheck, LastSequenceNumberMustFitTheDigits) {
  struct {
    // Decides what divideCount means: entries per file when true, number of files when false. In
    // the second case files that would get no entry do not count, so 5 entries over 10 files end
    // at number 5, not 10.
    bool fixListCount;
    int outputCount, divideCount, startNumber, figureCount;
    bool pass;
  } cases[] = {
      // clang-format off
      {true, 900, 100, 1, 1, true},    // files 1 to 9
      {true, 901, 100, 1, 1, false},   // a tenth file
      {false, 50, 10, 1, 1, false},    // the last number would be 10
      {false, 50, 10, 0, 1, true},     // 0 to 9
      {false, 5, 10, 1, 1, true},      // five files, 1 to 5
      {true, 0, 100, 1, 1, true},      // no file: last number 0
      {true, 0, 100, 0, 1, true},      // last number -1
      {true, 1, 100, 0, 1, true},      // mix0
      {true, 32767, 1, 32767, 4, false},  // last number 65533
      {true, 32767, 1, 32767, 10, true},
      {true, 99, 1, 1, 2, true},
      {true, 100, 1, 1, 2, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.outputCount) + "/" + std::to_string(c.divideCount) + " from " +
                 std::to_string(c.startNumber));
    Settings s;
    s.FixListCount = c.fixListCount;
    s.DivideCount = c.divideCount;
    s.StartNumber = c.startNumber;
    s.FigureCount = c.figureCount;
    EXPECT_EQ(DigitCheck(s, c.outputCount), c.pass);
  }
  // A partly filled file counts as a whole one: 250 entries at 100 make two full files and one of
  // 50. An exact multiple adds no empty file.
  EXPECT_EQ(DivisionFileCount(250, 100), 3);
  EXPECT_EQ(DivisionFileCount(200, 100), 2);
  EXPECT_EQ(DivisionFileCount(0, 100), 0);
  // A divisor of 0 has to be refused as a range error before the division is tried.
  EXPECT_THROW(DivisionFileCount(5, 0), RangeError);
}

// With a fixed file count the text shows the quotient, and a range when there is a remainder. 100
// over 3 is 33 with 1 left over, so one file gets 34 and the text says 33-34; 99 over 3 leaves
// nothing and says 33. Fewer entries than files give 0-1.
TEST(DivideInformation, FilesOrEntriesPerFile) {
  struct {
    bool fixListCount;
    int outputCount, divideCount;
    std::string japanese, english;
  } cases[] = {
      // clang-format off
      {true,  250, 100, "3 ﾌｧｲﾙに分割されます",     "Divided into 3 files"},
      {true,  0,   100, "0 ﾌｧｲﾙに分割されます",     "Divided into 0 files"},
      {false, 100, 3,   "33-34 ﾘｽﾄに分割されます", "33-34 entries per file"},
      {false, 99,  3,   "33 ﾘｽﾄに分割されます",    "33 entries per file"},
      {false, 2,   5,   "0-1 ﾘｽﾄに分割されます",   "0-1 entries per file"},
      {false, 0,   5,   "0 ﾘｽﾄに分割されます",     "0 entries per file"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.japanese);
    const Message information = DivideInformation(c.fixListCount, c.outputCount, c.divideCount);
    EXPECT_EQ(information.Text(Language::kJapanese), c.japanese);
    EXPECT_EQ(information.Text(Language::kEnglish), c.english);
  }
  EXPECT_THROW(DivideInformation(false, 5, 0), RangeError);
}

// Gives each test its own folder and workspace, with the output file mix.m3u inside that folder.
// Tests change just the settings they are about; the rest are the defaults of Settings.
class WriteOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entries must leave in list order, or the tests could not tell which line belongs in which
    // file.
    w.settings.Shuffle = omInOrder;
    w.settings.Comment = "made by a test";
    w.OutputFileName = dir.file("mix.m3u");
    w.status = [this](const Message& m) { statuses.push_back(m.Text(Language::kJapanese)); };
  }
  // Appends n entries with four-digit names, /m/1000.mp3 onwards. The numbering restarts at 1000
  // on each call, so a second batch repeats the first one's paths unless the list is cleared in
  // between.
  void Entries(int n) {
    for (int i = 0; i < n; ++i) w.list.AddEntry("/m/" + std::to_string(1000 + i) + ".mp3");
  }
  // The entry lines of one output file, after checking its comment line and line ends.
  std::vector<std::string> Lines(const std::string& name) {
    const std::string text = ReadFile(dir.file(name));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const auto end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << name << ": last line without CR LF";
      // The expectation above records a failure but does not leave the loop. Without this break,
      // npos + 2 would wrap round to 1 and the scan would start again near the beginning, without
      // end.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_FALSE(lines.empty()) << name;
    // EXPECT_FALSE lets the function go on, and front() on an empty vector is undefined.
    if (!lines.empty()) {
      EXPECT_EQ(lines.front(), "# made by a test") << name;
      lines.erase(lines.begin());
    }
    return lines;
  }

  TempDir dir;
  Workspace w;
  // Status texts in the order they were reported. A run that succeeds ends with an empty text,
  // which clears the message; a run that throws leaves the progress text last.
  std::vector<std::string> statuses;
};

// The window's DivideCount and StartNumber are those of its 16-bit up-down controls; the command
// line's reach 2^31-1, and the file numbers of such a division pass 32 bits.
TEST_F(WriteOutputTest, TheCommandLinesRangesReachFurtherThanTheWindows) {
  // Returns the text of the range error, or an empty string if DigitCheck returned at all. Its
  // verdict on the digits is ignored here, as only the permitted ranges matter.
  const auto refused = [](const Settings& s, int count, RangeOwner owner) {
    try {
      DigitCheck(s, count, owner);
      return std::string();
    } catch (const RangeError& e) {
      return std::string(e.what());
    }
  };
  Settings s;
  s.DivideCount = 40000;
  EXPECT_EQ(refused(s, 80000, RangeOwner::kWindow), "DivideCount 40000 is not within 1 to 32767");
  EXPECT_EQ(refused(s, 80000, RangeOwner::kCommandLine), "");
  // 80000 entries at 40000 per file.
  EXPECT_EQ(DividedFileTotal(s, 80000, RangeOwner::kCommandLine), 2);
  s.DivideCount = 0;
  EXPECT_EQ(refused(s, 5, RangeOwner::kCommandLine), "DivideCount 0 is not within 1 to 2147483647");

  Entries(5);
  w.OutputCount = 5;
  w.settings.DividePlaylist = true;
  w.settings.FixListCount = false;
  w.settings.DivideCount = 3;
  // The first number is the largest signed 32-bit value, so the second and third files can be
  // numbered only in a wider type. All three numbers have ten digits, which is why FigureCount is
  // 10.
  w.settings.StartNumber = 2147483647;
  w.settings.FigureCount = 10;
  w.ranges = RangeOwner::kCommandLine;
  const OutputResult result = MakeM3uOutput(w);
  EXPECT_EQ(result.files,
            (std::vector<std::string>{dir.file("mix2147483647.m3u"), dir.file("mix2147483648.m3u"),
                                      dir.file("mix2147483649.m3u")}));
  // Five entries over three files are split 2, 2 and 1, so the last file holds the fifth entry
  // alone.
  EXPECT_EQ(Lines("mix2147483649.m3u"), (std::vector<std::string>{"1004.mp3"}));
  w.ranges = RangeOwner::kWindow;
  // Back within the window's range, so that the DivideCount of 32768, one above its limit, is what
  // gets refused.
  w.settings.StartNumber = 0;
  w.settings.DivideCount = 32768;
  EXPECT_THROW(MakeM3uOutput(w), RangeError);
}

TEST_F(WriteOutputTest, Shapes) {
  struct File {
    std::string name;
    std::size_t entries;
  };
  // Each case gives the files expected and the entries in each. With a fixed file count the first
  // files take the remainder, so 10 entries over 3 files become 4, 3 and 3. When nothing is drawn,
  // an undivided output still writes a file with its comment line, but a division writes none.
  struct {
    const char* what;
    bool divide, fixListCount;
    int outputCount, divideCount, startNumber, figureCount;
    std::string outputName;
    std::vector<File> files;
  } cases[] = {
      // clang-format off
      {"one file", false, true, 5, 100, 1, 1, "mix.m3u", {{"mix.m3u", 5}}},
      {"one file, nothing drawn", false, true, 0, 100, 1, 1, "mix.m3u", {{"mix.m3u", 0}}},
      {"fixed list count", true, true, 250, 100, 1, 3, "mix.m3u",
       {{"mix001.m3u", 100}, {"mix002.m3u", 100}, {"mix003.m3u", 50}}},
      {"fixed file count", true, false, 10, 3, 1, 1, "mix.m3u",
       {{"mix1.m3u", 4}, {"mix2.m3u", 3}, {"mix3.m3u", 3}}},
      {"fewer entries than files", true, false, 2, 5, 1, 1, "mix.m3u",
       {{"mix1.m3u", 1}, {"mix2.m3u", 1}}},
      {"divided, nothing drawn", true, true, 0, 100, 1, 1, "mix.m3u", {}},
      {"start at 0", true, true, 3, 100, 0, 1, "mix.m3u", {{"mix0.m3u", 3}}},
      {"no extension", true, true, 3, 2, 1, 1, "mix", {{"mix1", 2}, {"mix2", 1}}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that the listing below holds this case's files and no
    // leftovers.
    TempDir folder;
    // The workspace is shared by the cases, and Entries appends.
    w.list.ClearList();
    Entries(c.outputCount);
    w.OutputFileName = folder.file(c.outputName);
    w.OutputCount = c.outputCount;
    w.settings.DividePlaylist = c.divide;
    w.settings.FixListCount = c.fixListCount;
    w.settings.DivideCount = c.divideCount;
    w.settings.StartNumber = c.startNumber;
    w.settings.FigureCount = c.figureCount;
    statuses.clear();

    const OutputResult result = MakeM3uOutput(w);

    std::string names;
    std::vector<std::string> all;
    std::vector<std::string> written;
    for (const auto& file : c.files) {
      // Joined by blanks to match the form ListFolder gives. The cases therefore have to list
      // their files in the order of that listing.
      names += (names.empty() ? "" : " ") + file.name;
      written.push_back(folder.file(file.name));
      const auto text = ReadFile(folder.file(file.name));
      ASSERT_TRUE(text.starts_with("# made by a test\r\n")) << file.name;
      const auto lines = std::count(text.begin(), text.end(), '\n');
      // One line more than the entries, for the comment line.
      EXPECT_EQ(static_cast<std::size_t>(lines), file.entries + 1) << file.name;
      EXPECT_TRUE(text.ends_with("\r\n"));
    }
    // Compares the whole folder, so a temporary file or an unexpected backup left behind would
    // fail the case too.
    EXPECT_EQ(ListFolder(folder.path()), names);
    EXPECT_EQ(result.files, written);
    EXPECT_EQ(result.entries, static_cast<std::size_t>(c.outputCount));
    EXPECT_EQ(statuses, (std::vector<std::string>{"m3uﾌｧｲﾙ出力中...", ""}));
  }
}

// The files hold 4, 3 and 3 entries. Read one after the other they must give 1000 to 1009 without
// a gap, a repeat or a swap at the file boundaries.
TEST_F(WriteOutputTest, DividedFilesKeepTheOrderOfTheOutputList) {
  Entries(10);
  w.OutputCount = 10;
  w.settings.DividePlaylist = true;
  w.settings.FixListCount = false;
  w.settings.DivideCount = 3;
  MakeM3uOutput(w);
  std::vector<std::string> all;
  for (const char* name : {"mix1.m3u", "mix2.m3u", "mix3.m3u"}) {
    for (auto& line : Lines(name)) all.push_back(line);
  }
  std::vector<std::string> expect;
  for (int i = 0; i < 10; ++i) expect.push_back(std::to_string(1000 + i) + ".mp3");
  EXPECT_EQ(all, expect);
}

// The "# " before the comment is written even when there is no comment, so the first line is a
// number sign and a blank.
TEST_F(WriteOutputTest, EmptyCommentLeavesTheTrailingSpace) {
  Entries(1);
  w.OutputCount = 1;
  w.settings.Comment.clear();
  MakeM3uOutput(w);
  EXPECT_EQ(ReadFile(w.OutputFileName), "# \r\n1000.mp3\r\n");
}

// Runs the same division three times over the same names. The first run finds nothing to back up,
// the second turns the first run's files into .bak files, and the third has backups switched off.
TEST_F(WriteOutputTest, ReplacedFilesBecomeTheirBackups) {
  Entries(4);
  w.OutputCount = 4;
  w.settings.DividePlaylist = true;
  w.settings.DivideCount = 2;
  w.settings.FigureCount = 3;
  MakeM3uOutput(w);
  const std::string first = ReadFile(dir.file("mix001.m3u"));
  // A different comment makes the two runs' files differ; otherwise the backup could not be told
  // from its replacement.
  w.settings.Comment = "second run";
  MakeM3uOutput(w);
  EXPECT_EQ(ListFolder(dir.path()), "mix001.bak mix001.m3u mix002.bak mix002.m3u");
  EXPECT_EQ(ReadFile(dir.file("mix001.bak")), first);
  EXPECT_TRUE(ReadFile(dir.file("mix001.m3u")).starts_with("# second run\r\n"));

  w.settings.MakeBackup = false;
  // Removed first, so that a .bak found after the third run could only come from that run.
  std::filesystem::remove(dir.file("mix001.bak"));
  MakeM3uOutput(w);
  EXPECT_FALSE(Exists(dir.file("mix001.bak")));
}

// Numbers that do not fit are reported through a flag in the result, not by an exception. The
// refusal stays as the last status text and is not cleared, so the user can read it.
TEST_F(WriteOutputTest, DigitCheckRefusesBeforeWritingAnything) {
  Entries(901);
  w.OutputCount = 901;
  w.settings.DividePlaylist = true;
  const OutputResult result = MakeM3uOutput(w);
  EXPECT_TRUE(result.digitCheckFailed);
  EXPECT_TRUE(result.files.empty());
  EXPECT_EQ(ListFolder(dir.path()), "");
  EXPECT_EQ(statuses,
            (std::vector<std::string>{"m3uﾌｧｲﾙ出力中...", "出力番号が桁数に収まりません"}));
}

// Three files are due, and the second name is taken by a folder. The first could be written, yet
// it must keep its old content: an obstacle at any target has to show before the first
// replacement.
TEST_F(WriteOutputTest, AFileThatCannotBeWrittenStopsTheOutputBeforeAnyIsReplaced) {
  Entries(6);
  w.OutputCount = 6;
  w.settings.DividePlaylist = true;
  w.settings.DivideCount = 2;
  WriteFile(dir.file("mix1.m3u"), "kept");
  std::filesystem::create_directory(dir.file("mix2.m3u"));  // cannot be written as a file
  EXPECT_THROW(MakeM3uOutput(w), IoError);
  // Neither a backup nor a temporary file may remain from the attempt.
  EXPECT_EQ(ListFolder(dir.path()), "mix1.m3u mix2.m3u");
  EXPECT_EQ(ReadFile(dir.file("mix1.m3u")), "kept");
  EXPECT_EQ(statuses, std::vector<std::string>{"m3uﾌｧｲﾙ出力中..."});

  // A missing output folder is an error; it is not created.
  w.OutputFileName = dir.file("missing/mix.m3u");
  w.settings.DividePlaylist = false;
  EXPECT_THROW(MakeM3uOutput(w), IoError);
}

// Songs and films are never written over, whatever the search gathers; playlists always may be.
TEST(RefuseMusicFileName, MusicAndVideoWhateverIsGathered) {
  Settings s;
  s.Extmp3 = false;  // the search options do not matter: a song is a song
  // One extension of each kind: dsd makes a.dsd count as music, while m3u stays allowed as an
  // output name even though it is listed here.
  s.ExtOther = {"dsd", "m3u"};
  // Letter case does not matter, and only the extension of the last path component counts.
  // /m.mp3/mix and /m/mp3 are therefore accepted: one has the dot in its folder, the other has no
  // dot.
  std::vector<std::pair<std::string, bool>> cases = {
      {"/m/song1.mp3", true}, {"/m/song1.MP4", true},  {"/m/a.FLAC", true}, {"/m/a.dsd", true},
      {"/m/mix.m3u", false},  {"/m/mix.M3U8", false},  {"/m/mix", false},   {"/m/mp3", false},
      {"/m.mp3/mix", false},  {"/m/notes.txt", false}, {"/m/mix.", false},
  };
  for (const std::string_view other : kOtherAudioExtensions) {
    cases.emplace_back("/m/a." + std::string(other), true);
  }
  for (const std::string_view video : kVideoExtensions) {
    cases.emplace_back("/m/a." + std::string(video), true);
  }
  for (const auto& [name, refused] : cases) {
    SCOPED_TRACE(name);
    try {
      RefuseMusicFileName(name, s);
      // Reached only when nothing was thrown, so a name that should be refused fails here.
      EXPECT_FALSE(refused);
    } catch (const IoError& e) {
      EXPECT_TRUE(refused);
      EXPECT_EQ(e.message().kind(), MessageKind::kMusicFileAsOutput);
      // The second value of the message is the extension as the user wrote it, with its dot and
      // letter case: .MP4 for song1.MP4.
      EXPECT_EQ(e.message().values().at(1).text(), name.substr(name.rfind('.')));
    }
  }
}

TEST_F(WriteOutputTest, ASongIsNeverReplaced) {
  Entries(2);
  w.OutputCount = 2;
  // With backups off, a replaced song would be lost for good, so the refusal cannot lean on the
  // backup.
  w.settings.MakeBackup = false;
  // flac is not gathered (ExtOther is empty): a FLAC song is a song all the same.
  for (const char* song : {"song1.mp3", "song2.flac"}) {
    w.OutputFileName = dir.file(song);
    WriteFile(w.OutputFileName, "ID3");
    // A division would write to numbered names and not to the song itself, but the name is refused
    // in both modes.
    for (const bool divide : {false, true}) {
      w.settings.DividePlaylist = divide;
      const std::string extension = std::string(ExtensionPart(song));
      EXPECT_IO_ERROR_NAMING(MakeM3uOutput(w), "will not write a playlist over \"" +
                                                   w.OutputFileName + "\": \"" + extension +
                                                   "\" is the extension of music files");
    }
  }
  EXPECT_EQ(testing::DescribeFolder(dir.path()), "song1.mp3=ID3 song2.flac=ID3");
}

// A division of 1,000 files that fails late, at one of the last files: nothing is replaced and
// no backup changes.
TEST_F(WriteOutputTest, ADivisionOfAThousandFilesThatFailsLateChangesNothing) {
  Entries(1000);
  w.OutputCount = 1000;
  w.OutputFileName = dir.file("out.m3u");
  w.settings.DividePlaylist = true;
  // One entry per file gives the 1000 files; the last number, 1000, needs the four figures set
  // below.
  w.settings.DivideCount = 1;
  w.settings.FigureCount = 4;
  const auto name = [&](int i, const char* extension) {
    return dir.file("out" + ZeroPad(std::to_string(i), 4) + extension);
  };
  for (int i = 1; i <= 1000; ++i) {
    WriteFile(name(i, ".m3u"), "old " + std::to_string(i));
    WriteFile(name(i, ".bak"), "bak " + std::to_string(i));
  }
  // Names and contents of all 2000 files, old playlists and old backups, to compare with after
  // each failure.
  const std::string before = testing::DescribeFolder(dir.path());
  struct {
    const char* what;
    // Sets up one fault and returns an object that must stay alive while the output runs. The type
    // is erased to void so that both cases fit, whatever they need to hold.
    std::function<std::shared_ptr<void>()> fault;  // null: cannot be made here
  } cases[] = {
      {"out0537.m3u is immutable",
       [&]() -> std::shared_ptr<void> {
         auto immutable = std::make_shared<testing::ImmutableFile>(name(537, ".m3u"));
         return immutable->made() ? immutable : nullptr;
       }},
      {"the rename of out0999.m3u fails",
       [&]() -> std::shared_ptr<void> {
         // Throws at the replacing step of file 999, late enough that the output has to put back
         // what it had already replaced. The hook refers to locals of this test, so it must be
         // cleared before they go out of scope.
         SetWriteStepHook([&](WriteStep step, const std::string& file) {
           if (step == WriteStep::Replaced && file == name(999, ".m3u")) {
             throw IoError(MessageKind::kCannotReplaceFile, file, EIO);
           }
         });
         // There is nothing to hold for this fault, but a null pointer would be taken as "cannot
         // be made here" and skip the case.
         return std::make_shared<int>(0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<void> fault = c.fault();
    if (!fault) {
      std::printf("[ SKIPPED  ] %s: cannot mark a file immutable here\n", c.what);
      // Skips this case alone; the rename fault needs no special rights and still runs.
      continue;
    }
    try {
      MakeM3uOutput(w);
      ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.note()->kind(), MessageKind::kNothingChanged);
      EXPECT_NE(std::string(e.what()).find(
                    "(nothing was changed: the 1000 files and their backups are as they were)"),
                std::string::npos)
          << e.what();
    }
    // The hook is global to the writer, so it is taken out before the next case or test writes
    // anything.
    SetWriteStepHook({});
    fault.reset();
    EXPECT_EQ(testing::DescribeFolder(dir.path()), before);
  }
}

// The rate "abc" is text until UsePercent makes the output convert it. That happens before any
// file is written, so the error leaves an empty folder and the progress text uncleared.
TEST_F(WriteOutputTest, AFailedBuildWritesNothing) {
  w.list.AddEntry("/m/a.mp3", "abc");
  w.OutputCount = 3;
  w.settings.UsePercent = true;
  EXPECT_THROW(MakeM3uOutput(w), ConversionError);
  EXPECT_EQ(ListFolder(dir.path()), "");
  EXPECT_EQ(statuses, std::vector<std::string>{"m3uﾌｧｲﾙ出力中..."});
}

TEST_F(WriteOutputTest, LinesThatNoPlayerFindsFromTheOutputFolderAreCounted) {
  for (const char* name : {"lib/sub/a.mp3", "lib/sub/b.mp3", "lib/c.mp3", "lib/sub/d.mp3"}) {
    WriteFile(dir.file(name), "");
  }
  // The list has to accept a.mp3 a second time, to show that repeated lines each count.
  w.settings.NoDuplication = false;
  for (const char* name : {"lib/sub/a.mp3", "lib/sub/b.mp3", "lib/c.mp3", "lib/sub/d.mp3"}) {
    w.list.AddEntry(dir.file(name));
  }
  w.list.AddEntry("http://radio.example/live");  // a stream: not looked for
  w.list.AddEntry("C:\\Music\\x.mp3");           // a Windows player's path: not here
  w.list.AddEntry(dir.file("lib/sub/a.mp3"));    // counted again, shown once
  w.OutputCount = 7;
  w.OutputFileName = dir.file("lib/mix.m3u");
  struct {
    PathStyle style;
    std::size_t count;
    std::vector<std::string> examples;
  } cases[] = {
      {psNoPath, 5, {"a.mp3", "b.mp3", "d.mp3"}},
      {psRelativeToOutput, 1, {"C:\\Music\\x.mp3"}},
      {psAbsolute, 1, {"C:\\Music\\x.mp3"}},
      {psUrl, 1, {"C:\\Music\\x.mp3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    w.settings.Path = c.style;
    const UnfindableLines found = MakeM3uOutput(w).unfindable;
    // All seven entries are lines of the output, the stream included, although it is not looked
    // up.
    EXPECT_EQ(found.lines, 7u);
    EXPECT_EQ(found.count, c.count);
    EXPECT_EQ(found.examples, c.examples);
  }
  // Divided, the files lie in the same folder; the count is over all of them.
  w.settings.Path = psNoPath;
  w.settings.DividePlaylist = true;
  w.settings.DivideCount = 2;
  EXPECT_EQ(MakeM3uOutput(w).unfindable.count, 5u);
}

// The setting applies to the comment line as well as the entries, and to divided files as well as
// a single one.
TEST_F(WriteOutputTest, LineFeedsAloneWhenAsked) {
  Entries(3);
  w.OutputCount = 3;
  w.settings.LineEnd = leLf;
  MakeM3uOutput(w);
  EXPECT_EQ(ReadFile(w.OutputFileName), "# made by a test\n1000.mp3\n1001.mp3\n1002.mp3\n");
  w.settings.DividePlaylist = true;
  w.settings.DivideCount = 2;
  MakeM3uOutput(w);
  EXPECT_EQ(ReadFile(dir.file("mix1.m3u")), "# made by a test\n1000.mp3\n1001.mp3\n");
  EXPECT_EQ(ReadFile(dir.file("mix2.m3u")), "# made by a test\n1002.mp3\n");
}

}  // namespace
}  // namespace quillarno
