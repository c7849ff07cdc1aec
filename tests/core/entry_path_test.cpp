/*
 * Checks the text that a playlist line gets for an entry's path, in three stages: the relative
 * path worked out from two strings, the style and folders chosen in a context, and a real folder
 * tree with a symbolic link. The first two stages touch no files, so Windows paths can be tested
 * on the host by passing the syntax along. In the last stage the expected lines are also written
 * to an output and read back, and both sides must lead to the same files, not merely to similar
 * text.
 */
#include "core/entry_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/output_writer.h"
#include "core/playlist_reader.h"
#include "support/temp_dir.h"
#include "util/real_path.h"

namespace quillarno {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Every 5C byte becomes a slash, even the second byte of 表, which turns that folder into "\x95//".
// Base and target change alike, so the expected host results "a.mp3" and "../a.mp3" still hold.
std::string ToHost(std::string path) {
  // C:\Music\a.mp3 becomes /Music/a.mp3.
  std::replace(path.begin(), path.end(), '\\', '/');
  // The length is tested first because one of the bases is empty. "mix.m3u" has no colon in second
  // place and stays whole.
  if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
  return path;
}

TEST(RelativePath, Examples) {
  // Each row is checked twice, with the Windows syntax as written and with the host's after
  // ToHost. A base counts up to its last separator: "C:\Music" is a file in C:\, so the result
  // begins with "Music\", while "C:\Music\" is the folder itself.
  struct {
    std::string base, target, windows, host;
  } cases[] = {
      // clang-format off
      {"C:\\Music\\", "C:\\Music\\Rock\\a.mp3", "Rock\\a.mp3", "Rock/a.mp3"},
      {"C:\\Music", "C:\\Music\\Rock\\a.mp3", "Music\\Rock\\a.mp3", "Music/Rock/a.mp3"},
      {"C:\\Music\\Rock\\", "C:\\Music\\Rock\\a.mp3", "a.mp3", "a.mp3"},
      // The host tells folders apart by their bytes; Windows does not.
      {"c:\\MUSIC\\", "C:\\Music\\Rock\\a.mp3", "Rock\\a.mp3", "../Music/Rock/a.mp3"},
      {"C:\\Music\\rock\\", "C:\\Music\\Rock\\a.mp3", "a.mp3", "../Rock/a.mp3"},
      // "ア" (83 41) and "ヂ" (83 61) are two folders, though their second bytes are A and a.
      {"C:\\\x83\x41\\", "C:\\\x83\x61\\a.mp3", "..\\\x83\x61\\a.mp3",
       "../\x83\x61/a.mp3"},
      {"C:\\Lists\\", "C:\\Music\\Rock\\a.mp3", "..\\Music\\Rock\\a.mp3", "../Music/Rock/a.mp3"},
      {"C:\\Music\\Jazz\\Old\\", "C:\\Music\\Rock\\a.mp3", "..\\..\\Rock\\a.mp3",
       "../../Rock/a.mp3"},
      {"C:\\Lists\\mix.m3u", "C:\\Music\\Rock\\a.mp3", "..\\Music\\Rock\\a.mp3",
       "../Music/Rock/a.mp3"},
      {"", "C:\\Music\\Rock\\a.mp3", "C:\\Music\\Rock\\a.mp3", "/Music/Rock/a.mp3"},
      {"mix.m3u", "C:\\Music\\Rock\\a.mp3", "C:\\Music\\Rock\\a.mp3", "/Music/Rock/a.mp3"},
      // 表 (0x95 0x5C) is one folder name.
      {"C:\\\x95\x5C\\", "C:\\\x95\x5C\\a.mp3", "a.mp3", "a.mp3"},
      {"C:\\\x95\x5C\\x\\", "C:\\\x95\x5C\\a.mp3", "..\\a.mp3", "../a.mp3"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // The trace names the row, since the two checks below would otherwise report the same place
    // for each of them.
    SCOPED_TRACE(c.base + " -> " + c.target);
    EXPECT_EQ(RelativePath(c.base, c.target, PathSyntax::Windows), c.windows);
    EXPECT_EQ(RelativePath(ToHost(c.base), ToHost(c.target)), c.host);
  }
}

TEST(RelativePath, OtherDrivesAndSharesGiveTheTargetUnchanged) {
  constexpr auto W = PathSyntax::Windows;
  EXPECT_EQ(RelativePath("D:\\Lists\\", "C:\\Music\\Rock\\a.mp3", W), "C:\\Music\\Rock\\a.mp3");
  EXPECT_EQ(RelativePath("\\\\nas\\music\\", "C:\\a.mp3", W), "C:\\a.mp3");
  // Server and share differ only in case, which Windows ignores. Leaving Lists takes one "..", and
  // the rest keeps the target's spelling.
  EXPECT_EQ(RelativePath("\\\\NAS\\Music\\Lists\\", "\\\\nas\\music\\Rock\\a.mp3", W),
            "..\\Rock\\a.mp3");
  // On the host a relative base and an absolute target have different drive parts ("" and "/").
  EXPECT_EQ(RelativePath("lists/", "/music/a.mp3"), "/music/a.mp3");
  // The reverse pair, an absolute base and a relative target, has no common start either.
  EXPECT_EQ(RelativePath("/lists/", "music/a.mp3"), "music/a.mp3");
}

// Holds one context that the tests alter between calls. It starts with Windows syntax, no style
// and both boxes empty, so a test fills in just what its style needs.
class EntryTextTest : public ::testing::Test {
 protected:
  static constexpr const char* kRockA = "C:\\Music\\Rock\\a.mp3";
  // Takes an int so that values which are no style, such as kNoSelection and psUrl + 1, can be
  // passed. The style stays set in the context after the call.
  std::string Text(int style, std::string_view path = kRockA) {
    paths.style = static_cast<PathStyle>(style);
    return EntryText(paths, path);
  }
  EntryPathContext paths{psNoPath, "", "", PathSyntax::Windows};
};

TEST_F(EntryTextTest, EachStyle) {
  const std::string other = "D:\\Other\\A.MP3";
  paths.inputFolder = "C:\\Music\\";
  paths.outputFileName = "C:\\Lists\\mix.m3u";
  struct {
    int style;
    std::string path;
    std::string expect;
  } cases[] = {
      {psNoPath, kRockA, "a.mp3"},
      {psNoPath, other, "A.MP3"},
      {psRelativeToInput, kRockA, "Rock\\a.mp3"},
      {psRelativeToInput, other, "D:\\Other\\A.MP3"},
      {psRelativeToOutput, kRockA, "..\\Music\\Rock\\a.mp3"},
      {psAbsolute, other, "D:\\Other\\A.MP3"},
      {kNoSelection, kRockA, ""},
      {psUrl + 1, kRockA, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + c.path);
    EXPECT_EQ(Text(c.style, c.path), c.expect);
  }
}

TEST_F(EntryTextTest, ReadsTheBoxesAtEveryCall) {
  paths.inputFolder = "C:\\Music";  // typed without the final "\"
  // The same style is asked for again after each change of a box, so a result or base folder kept
  // from an earlier call would fail here.
  EXPECT_EQ(Text(psRelativeToInput), "Music\\Rock\\a.mp3");
  paths.inputFolder = "C:\\Music\\Rock\\";
  EXPECT_EQ(Text(psRelativeToInput), "a.mp3");
  paths.outputFileName = "mix.m3u";  // no folder: full paths
  EXPECT_EQ(Text(psRelativeToOutput), "C:\\Music\\Rock\\a.mp3");
}

TEST_F(EntryTextTest, TheTableShowsFullPathsWhereTheOutputWouldHaveNone) {
  const std::string path = kRockA;
  // Captures by reference, so the folders filled in halfway through the test act on the later
  // calls.
  const auto shown = [&](int style) {
    paths.style = static_cast<PathStyle>(style);
    return DisplayedPath(paths, path);
  };
  EXPECT_EQ(shown(psNoPath), "a.mp3");
  EXPECT_EQ(shown(psRelativeToInput), path);  // empty input box
  EXPECT_EQ(shown(psRelativeToOutput), path);
  paths.inputFolder = "C:\\Music\\";
  paths.outputFileName = "C:\\Lists\\mix.m3u";
  EXPECT_EQ(shown(psRelativeToInput), "Rock\\a.mp3");
  EXPECT_EQ(shown(psRelativeToOutput), "..\\Music\\Rock\\a.mp3");
  EXPECT_EQ(shown(psAbsolute), path);
  // Here the table and the output differ: EntryText gives an empty text when no style is selected,
  // but the table still shows which file the row stands for.
  EXPECT_EQ(shown(kNoSelection), path);
}

TEST(EntryText, ALineThatWouldBeACommentAUrlOrLoseItsBlankNamesTheFileInTheCurrentFolder) {
  // What counts is how the finished line begins, not how the file is called. "#1 Hit.mp3" gets
  // "./" in front, but "../m/#1 Hit.mp3" and "/m/#1 Hit.mp3" need nothing. A colon matters only
  // before the first separator: "ab:cd/e.mp3" is prefixed, "ab/c:d.mp3" is not. A blank or "#"
  // further on, as in "a .mp3", is harmless.
  struct {
    PathSyntax syntax;
    std::string path, input, output;
    int style;
    std::string expect;
  } cases[] = {
      // clang-format off
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "", psNoPath, "./#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/#1/a.mp3", "/m/", "", psRelativeToInput, "./#1/a.mp3"},
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "/m/mix.m3u", psRelativeToOutput, "./#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "/l/mix.m3u", psRelativeToOutput,
       "../m/#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "", psAbsolute, "/m/#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/a#1.mp3", "", "", psNoPath, "a#1.mp3"},
      {PathSyntax::Posix, "/m/ Intro.mp3", "", "", psNoPath, "./ Intro.mp3"},
      {PathSyntax::Posix, "/m/\tTab.mp3", "", "", psNoPath, "./\tTab.mp3"},
      {PathSyntax::Posix, "/m/ Live/a.mp3", "/m/", "", psRelativeToInput, "./ Live/a.mp3"},
      {PathSyntax::Posix, "/m/ Live/a.mp3", "", "/l/mix.m3u", psRelativeToOutput,
       "../m/ Live/a.mp3"},
      {PathSyntax::Posix, "/m/a .mp3", "", "", psNoPath, "a .mp3"},
      // VLC and GStreamer read "ab:" as a URL scheme.
      {PathSyntax::Posix, "/m/ab:cd.mp3", "", "", psNoPath, "./ab:cd.mp3"},
      {PathSyntax::Posix, "/m/ab:cd/e.mp3", "/m/", "", psRelativeToInput, "./ab:cd/e.mp3"},
      {PathSyntax::Posix, "/m/ab/c:d.mp3", "/m/", "", psRelativeToInput, "ab/c:d.mp3"},
      {PathSyntax::Posix, "/m/ab:cd.mp3", "", "/l/mix.m3u", psRelativeToOutput,
       "../m/ab:cd.mp3"},
      {PathSyntax::Posix, "/m/ab:cd.mp3", "", "", psAbsolute, "/m/ab:cd.mp3"},
      {PathSyntax::Windows, "C:\\m\\ Intro.mp3", "", "", psNoPath, ".\\ Intro.mp3"},
      {PathSyntax::Windows, "C:\\m\\#1 Hit.mp3", "", "", psNoPath, ".\\#1 Hit.mp3"},
      {PathSyntax::Windows, "C:\\m\\#1 Hit.mp3", "C:\\m\\", "", psRelativeToInput,
       ".\\#1 Hit.mp3"},
      {PathSyntax::Windows, "D:\\m\\a.mp3", "", "C:\\l\\mix.m3u", psRelativeToOutput,
       "D:\\m\\a.mp3"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.style));
    // The values go in the order style, input, output, syntax, which differs from the order of the
    // row's fields.
    const EntryPathContext paths{static_cast<PathStyle>(c.style), c.input, c.output, c.syntax};
    EXPECT_EQ(EntryText(paths, c.path), c.expect);
  }
}

TEST(EntryText, AUrlAndAWindowsFullPathAreWrittenAsTheyAreInEveryStyle) {
  for (const char* path :
       {"http://radio.example/live/stream.mp3", "C:\\Music\\a.mp3", "\\\\nas\\music\\a.mp3"}) {
    // Both boxes are filled, so the relative styles have a base they could wrongly apply. No
    // syntax is given, which makes the Windows paths foreign to the context.
    EntryPathContext paths{psNoPath, "/m/", "/l/mix.m3u"};
    // psUrl is among the styles: even there a Windows full path is not turned into a file URL.
    for (const int style : {psNoPath, psRelativeToInput, psRelativeToOutput, psAbsolute, psUrl}) {
      SCOPED_TRACE(std::string(path) + " " + std::to_string(style));
      paths.style = static_cast<PathStyle>(style);
      EXPECT_EQ(EntryText(paths, path), path);
      EXPECT_EQ(DisplayedPath(paths, path), path);
    }
    // Without a selected style the line is empty for these paths too.
    paths.style = static_cast<PathStyle>(kNoSelection);
    EXPECT_EQ(EntryText(paths, path), "");
  }
}

TEST(EntryText, FileUrls) {
  const EntryPathContext paths{psUrl, "", ""};
  // The name itself holds "%20", so its percent sign must become "%25"; left alone, it would be
  // decoded to a blank and name another file. "#" becomes "%23", and the bytes 95 and 5C are
  // escaped one by one, while the slashes stay.
  EXPECT_EQ(EntryText(paths, "/m/#1 100%20 \x95\x5C.mp3"),
            "file:///m/%231%20100%2520%20%95%5C.mp3");
  EXPECT_EQ(DisplayedPath(paths, "/m/a b.mp3"), "file:///m/a%20b.mp3");
}

TEST(EntryText, HostPaths) {
  const std::string path = "/home/u/Music/Rock/a.mp3";
  EntryPathContext paths{psRelativeToInput, "/home/u/Music/", "/home/u/Lists/mix.m3u"};
  EXPECT_EQ(EntryText(paths, path), "Rock/a.mp3");
  paths.style = psRelativeToOutput;
  // The output's folder is /home/u/Lists/, so one ".." leads to /home/u, the deepest folder both
  // paths share.
  EXPECT_EQ(EntryText(paths, path), "../Music/Rock/a.mp3");
  paths.style = psNoPath;
  EXPECT_EQ(EntryText(paths, path), "a.mp3");
}

// lib/linked leads to outside/real: a player that opens lib/linked/q.m3u takes ".." from
// outside/real, not from lib.
class LinkedFolderTest : public ::testing::Test {
 protected:
  LinkedFolderTest() {
    for (const char* name : {"lib/a.mp3", "lib/sub/b.mp3", "lib/ lead.mp3", "outside/real/c.mp3"}) {
      WriteFile(In(name), "");
    }
    // The link's target is resolved from lib, the folder that holds the link, hence the "..". It
    // comes after the files because lib must exist by then.
    std::filesystem::create_symlink("../outside/real", In("lib/linked"));
    workspace.settings.Shuffle = omInOrder;
    // The last entry is reached through the link: lib/linked/c.mp3 is the file made above as
    // outside/real/c.mp3.
    for (const char* name : {"lib/a.mp3", "lib/sub/b.mp3", "lib/ lead.mp3", "lib/linked/c.mp3"}) {
      workspace.list.AddEntry(In(name));
    }
    // Four matches the number of entries, so in order each one is written exactly once; a fifth
    // line would begin the list again and no longer match Lines().
    workspace.OutputCount = 4;
  }
  std::string In(const std::string& relative) const { return dir.file(relative); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < workspace.list.EntryCount(); ++i) {
      // The context is fetched from the workspace each time, so a test can change the style or a
      // folder and call Lines() again.
      lines.push_back(EntryText(workspace.EntryPaths(), workspace.list.Entry(i).Path));
    }
    return lines;
  }
  // Writes the output (the lines of Lines(), found once per folder) and reads it back: the
  // entries must be the same files.
  void ExpectTheSameFilesReadBack() {
    // Writes to workspace.OutputFileName, which the test must have set to a file in the folder its
    // expected lines start from.
    const OutputResult result = MakeM3uOutput(workspace);
    std::string text = "# \r\n";
    for (const std::string& line : Lines()) text += line + "\r\n";
    EXPECT_EQ(testing::ReadFile(workspace.OutputFileName), text);
    EXPECT_EQ(result.unfindable.count, 0u) << ::testing::PrintToString(result.unfindable.examples);
    // A fresh workspace, so the entries compared below can come only from the written file.
    Workspace back;
    ReadPlaylistIntoList(back.list, back.settings, workspace.OutputFileName);
    // Ends the check on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(back.list.EntryCount(), workspace.list.EntryCount());
    for (std::size_t i = 0; i < back.list.EntryCount(); ++i) {
      SCOPED_TRACE(back.list.Entry(i).Path);
      const auto identity = IdentityOf(back.list.Entry(i).Path);
      // Two missing files would both give an empty identity and compare equal, so the file must
      // first be shown to exist. Identities are compared because the paths may be spelt
      // differently, as with "../../lib/a.mp3" read from lib/linked.
      ASSERT_TRUE(identity.has_value());
      EXPECT_EQ(identity, IdentityOf(workspace.list.Entry(i).Path));
    }
  }

  TempDir dir;
  Workspace workspace;
};

TEST_F(LinkedFolderTest, RelativeToAnOutputFileBehindALink) {
  workspace.settings.Path = psRelativeToOutput;
  workspace.OutputFileName = In("lib/linked/q.m3u");
  // The lexical "../a.mp3" would name outside/a.mp3; the file in the linked folder keeps its
  // short line.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"../../lib/a.mp3", "../../lib/sub/b.mp3",
                                               "../../lib/ lead.mp3", "c.mp3"}));
  // The table must show the same corrected path as the output.
  EXPECT_EQ(DisplayedPath(workspace.EntryPaths(), In("lib/a.mp3")), "../../lib/a.mp3");
  ExpectTheSameFilesReadBack();

  // Beside the link, the lexical lines are right and stay.
  workspace.OutputFileName = In("lib/q.m3u");
  // " lead.mp3" now starts its line and gets "./"; in the linked folder "../../lib/" stood before
  // the blank and no prefix was needed.
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"a.mp3", "sub/b.mp3", "./ lead.mp3", "linked/c.mp3"}));
  ExpectTheSameFilesReadBack();
  workspace.OutputFileName = In("lib/sub/q.m3u");
  // "../linked/c.mp3" leaves sub before it enters the link, so its ".." is taken from a real
  // folder and the lexical path holds.
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"../a.mp3", "b.mp3", "../ lead.mp3", "../linked/c.mp3"}));
  ExpectTheSameFilesReadBack();
}

TEST_F(LinkedFolderTest, RelativeToAnInputFolderBehindALink) {
  workspace.settings.Path = psRelativeToInput;
  workspace.InputFolder = In("lib/linked/");
  // A player resolves lines from the output's folder, whatever the input box says, so reading back
  // works only if both name the same place.
  workspace.OutputFileName = In("lib/linked/q.m3u");  // where the lines resolve
  EXPECT_EQ(Lines(), (std::vector<std::string>{"../../lib/a.mp3", "../../lib/sub/b.mp3",
                                               "../../lib/ lead.mp3", "c.mp3"}));
  EXPECT_EQ(DisplayedPath(workspace.EntryPaths(), In("lib/sub/b.mp3")), "../../lib/sub/b.mp3");
  ExpectTheSameFilesReadBack();

  // Typed without its final "/", the input folder counts as a file in lib.
  workspace.InputFolder = In("lib/linked");
  workspace.OutputFileName = In("lib/q.m3u");
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"a.mp3", "sub/b.mp3", "./ lead.mp3", "linked/c.mp3"}));
  ExpectTheSameFilesReadBack();
}

TEST_F(LinkedFolderTest, AMissingFolderKeepsTheLexicalLine) {
  workspace.settings.Path = psRelativeToOutput;
  workspace.OutputFileName = In("lib/linked/q.m3u");
  // lib/gone is never created, so the line comes from the strings alone: one ".." out of linked,
  // then gone/x.mp3.
  EXPECT_EQ(EntryText(workspace.EntryPaths(), In("lib/gone/x.mp3")), "../gone/x.mp3");
}

}  // namespace
}  // namespace quillarno
