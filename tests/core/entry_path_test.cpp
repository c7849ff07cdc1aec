#include "core/entry_path.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillarno {
namespace {

std::string ToHost(std::string path) {
  // C:\Music\a.mp3 becomes /Music/a.mp3.
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
  return path;
}

TEST(RelativePath, Examples) {
  struct {
    std::string base, target, windows, host;
  } cases[] = {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base + " -> " + c.target);
    EXPECT_EQ(RelativePath(c.base, c.target, PathSyntax::Windows), c.windows);
    EXPECT_EQ(RelativePath(ToHost(c.base), ToHost(c.target)), c.host);
  }
}

TEST(RelativePath, OtherDrivesAndSharesGiveTheTargetUnchanged) {
  constexpr auto W = PathSyntax::Windows;
  EXPECT_EQ(RelativePath("D:\\Lists\\", "C:\\Music\\Rock\\a.mp3", W), "C:\\Music\\Rock\\a.mp3");
  EXPECT_EQ(RelativePath("\\\\nas\\music\\", "C:\\a.mp3", W), "C:\\a.mp3");
  EXPECT_EQ(RelativePath("\\\\NAS\\Music\\Lists\\", "\\\\nas\\music\\Rock\\a.mp3", W),
            "..\\Rock\\a.mp3");
  // On the host a relative base and an absolute target have different drive parts ("" and "/").
  EXPECT_EQ(RelativePath("lists/", "/music/a.mp3"), "/music/a.mp3");
  EXPECT_EQ(RelativePath("/lists/", "music/a.mp3"), "music/a.mp3");
}

class EntryTextTest : public ::testing::Test {
 protected:
  void Add(const std::string& path) { workspace.list.AddEntry(path); }
  std::string Text(int style, std::size_t index = 0) {
    workspace.settings.Path = static_cast<PathStyle>(style);
    return EntryText(workspace, index);
  }
  Workspace workspace{PathSyntax::Windows};
};

TEST_F(EntryTextTest, EachStyle) {
  workspace.settings.NoDuplication = false;
  Add("C:\\Music\\Rock\\a.mp3");
  Add("D:\\Other\\A.MP3");
  workspace.InputFolder = "C:\\Music\\";
  workspace.OutputFileName = "C:\\Lists\\mix.m3u";
  struct {
    int style;
    std::size_t index;
    std::string expect;
  } cases[] = {
      {psNoPath, 0, "a.mp3"},
      {psNoPath, 1, "A.MP3"},
      {psRelativeToInput, 0, "Rock\\a.mp3"},
      {psRelativeToInput, 1, "D:\\Other\\A.MP3"},
      {psRelativeToOutput, 0, "..\\Music\\Rock\\a.mp3"},
      {psAbsolute, 1, "D:\\Other\\A.MP3"},
      {kNoSelection, 0, ""},
      {4, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.index));
    EXPECT_EQ(Text(c.style, c.index), c.expect);
  }
}

TEST_F(EntryTextTest, ReadsTheBoxesAtEveryCall) {
  Add("C:\\Music\\Rock\\a.mp3");
  workspace.InputFolder = "C:\\Music";  // typed without the final "\"
  EXPECT_EQ(Text(psRelativeToInput), "Music\\Rock\\a.mp3");
  workspace.InputFolder = "C:\\Music\\Rock\\";
  EXPECT_EQ(Text(psRelativeToInput), "a.mp3");
  workspace.OutputFileName = "mix.m3u";  // no folder: full paths
  EXPECT_EQ(Text(psRelativeToOutput), "C:\\Music\\Rock\\a.mp3");
}

TEST_F(EntryTextTest, TheTableShowsFullPathsWhereTheOutputWouldHaveNone) {
  const std::string path = "C:\\Music\\Rock\\a.mp3";
  const auto shown = [&](int style) {
    workspace.settings.Path = static_cast<PathStyle>(style);
    return DisplayedPath(workspace, path);
  };
  EXPECT_EQ(shown(psNoPath), "a.mp3");
  EXPECT_EQ(shown(psRelativeToInput), path);  // empty input box
  EXPECT_EQ(shown(psRelativeToOutput), path);
  workspace.InputFolder = "C:\\Music\\";
  workspace.OutputFileName = "C:\\Lists\\mix.m3u";
  EXPECT_EQ(shown(psRelativeToInput), "Rock\\a.mp3");
  EXPECT_EQ(shown(psRelativeToOutput), "..\\Music\\Rock\\a.mp3");
  EXPECT_EQ(shown(psAbsolute), path);
  EXPECT_EQ(shown(kNoSelection), path);
}

TEST(EntryText, ALineThatWouldBeACommentNamesTheFileInTheCurrentFolder) {
  struct {
    PathSyntax syntax;
    std::string path, input, output;
    int style;
    std::string expect;
  } cases[] = {
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "", psNoPath, "./#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/#1/a.mp3", "/m/", "", psRelativeToInput, "./#1/a.mp3"},
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "/m/mix.m3u", psRelativeToOutput, "./#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "/l/mix.m3u", psRelativeToOutput,
       "../m/#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/#1 Hit.mp3", "", "", psAbsolute, "/m/#1 Hit.mp3"},
      {PathSyntax::Posix, "/m/a#1.mp3", "", "", psNoPath, "a#1.mp3"},
      {PathSyntax::Windows, "C:\\m\\#1 Hit.mp3", "", "", psNoPath, ".\\#1 Hit.mp3"},
      {PathSyntax::Windows, "C:\\m\\#1 Hit.mp3", "C:\\m\\", "", psRelativeToInput,
       ".\\#1 Hit.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.style));
    Workspace workspace(c.syntax);
    workspace.list.AddEntry(c.path);
    workspace.InputFolder = c.input;
    workspace.OutputFileName = c.output;
    workspace.settings.Path = static_cast<PathStyle>(c.style);
    EXPECT_EQ(EntryText(workspace, 0), c.expect);
  }
}

TEST(EntryText, AUrlIsWrittenAsItIsInEveryStyle) {
  Workspace workspace;
  workspace.list.AddEntry("http://radio.example/live/stream.mp3");
  workspace.InputFolder = "/m/";
  workspace.OutputFileName = "/l/mix.m3u";
  for (const int style : {psNoPath, psRelativeToInput, psRelativeToOutput, psAbsolute}) {
    workspace.settings.Path = static_cast<PathStyle>(style);
    EXPECT_EQ(EntryText(workspace, 0), "http://radio.example/live/stream.mp3") << style;
    EXPECT_EQ(DisplayedPath(workspace, "http://radio.example/live/stream.mp3"),
              "http://radio.example/live/stream.mp3");
  }
  workspace.settings.Path = static_cast<PathStyle>(kNoSelection);
  EXPECT_EQ(EntryText(workspace, 0), "");
}

TEST(EntryText, HostPaths) {
  Workspace workspace;
  workspace.list.AddEntry("/home/u/Music/Rock/a.mp3");
  workspace.InputFolder = "/home/u/Music/";
  workspace.OutputFileName = "/home/u/Lists/mix.m3u";
  workspace.settings.Path = psRelativeToInput;
  EXPECT_EQ(EntryText(workspace, 0), "Rock/a.mp3");
  workspace.settings.Path = psRelativeToOutput;
  EXPECT_EQ(EntryText(workspace, 0), "../Music/Rock/a.mp3");
  workspace.settings.Path = psNoPath;
  EXPECT_EQ(EntryText(workspace, 0), "a.mp3");
}

}  // namespace
}  // namespace quillarno
