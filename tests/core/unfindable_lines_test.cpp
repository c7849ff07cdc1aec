#include "core/unfindable_lines.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/specified_list.h"
#include "support/temp_dir.h"
#include "util/path_parts.h"

namespace quillarno {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(UnfindableLines, ResolvedAsAPlayerResolvesThem) {
  TempDir dir;
  for (const char* name : {"lib/a.mp3", "lib/ lead.mp3", "lib/trail.mp3 ", "lib/#1.mp3"}) {
    WriteFile(dir.file(name), "");
  }
  std::filesystem::create_directories(dir.file("outside/real"));
  std::filesystem::create_symlink("../outside/real", dir.file("lib/linked"));
  struct {
    std::string folder, line;
    bool found;
  } cases[] = {
      {"lib/", "a.mp3", true},
      {"lib/", "./ lead.mp3", true},
      {"lib/", "./#1.mp3", true},
      {"lib/", dir.file("lib/a.mp3"), true},
      {"outside/", "a.mp3", false},
      {"lib/", "linked", false},      // a folder
      {"lib/", "trail.mp3 ", false},  // players drop the blank
      {"lib/", " lead.mp3", false},
      {"lib/", "a.mp3\nb.mp3", false},     // two lines to a player
      {"lib/linked/", "../a.mp3", false},  // outside/a.mp3
      {"lib/linked/", "../../lib/a.mp3", true},
      {"lib/", FileUrlOf(dir.file("lib/#1.mp3")), true},
      {"lib/", FileUrlOf(dir.file("lib/b.mp3")), false},
      {"lib/", "http://radio.example/live", true},
      {"lib/", "C:\\Music\\a.mp3", false},
      {"lib/", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.line);
    UnfindableLines found;
    found.Check(c.line, dir.file(c.folder));
    EXPECT_EQ(found.lines, 1u);
    EXPECT_EQ(found.count, c.found ? 0u : 1u);
  }
}

// A line that names a file the list saw on disk, as a player resolves it from the playlist's
// folder, is not looked for again: a file removed since counts as found. Every other line is
// looked for: one the list did not see, and one whose ".." a linked folder may send elsewhere.
TEST(UnfindableLines, AFileTheListSawOnDiskIsNotLookedForAgain) {
  TempDir dir;
  for (const char* name : {"lib/a.mp3", "lib/gone.mp3", "lib/unseen.mp3", "lib/sub/b.mp3"}) {
    WriteFile(dir.file(name), "");
  }
  std::filesystem::create_directories(dir.file("outside/real"));
  std::filesystem::create_symlink("../outside/real", dir.file("lib/linked"));
  Settings settings;
  SpecifiedList list(settings);
  for (const char* name : {"lib/a.mp3", "lib/gone.mp3", "lib/sub/b.mp3"}) {
    list.AddEntry(dir.file(name), "100", OnDisk::kFound);
  }
  list.AddEntry(dir.file("lib/unseen.mp3"));
  std::filesystem::remove(dir.file("lib/gone.mp3"));
  std::filesystem::remove(dir.file("lib/unseen.mp3"));
  struct {
    std::string folder, line;
    bool foundWithTheList, foundOnDisk;
  } cases[] = {
      {"lib/", "gone.mp3", true, false},
      {"lib/", "./gone.mp3", true, false},
      {"lib/sub/", "../gone.mp3", true, false},
      {"lib/", dir.file("lib/gone.mp3"), true, false},
      {"outside/", dir.file("lib/gone.mp3"), true, false},
      {"lib/", FileUrlOf(dir.file("lib/gone.mp3")), true, false},
      {"lib/", "unseen.mp3", false, false},
      {"lib/", "sub/../gone.mp3", false, false},            // a ".." after a name
      {"lib/linked/", "../../lib/gone.mp3", false, false},  // a ".." from a linked folder
      {"lib/linked/", "../a.mp3", false, false},            // outside/a.mp3
      {"lib/", "gone.mp3 ", false, false},                  // players drop the blank
      {"lib/", "sub/b.mp3", true, true},
      {"outside/", "a.mp3", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.line);
    const std::string folder = dir.file(c.folder);
    const KnownFiles known(list, folder);
    UnfindableLines withTheList, onDisk;
    withTheList.Check(c.line, folder, &known);
    onDisk.Check(c.line, folder);
    EXPECT_EQ(withTheList.count, c.foundWithTheList ? 0u : 1u);
    EXPECT_EQ(onDisk.count, c.foundOnDisk ? 0u : 1u);
  }
}

// Lists/ leads to Elsewhere/deep/real. A relative line's ".." is taken from there by the system,
// and from Lists/ by players that fold it by name: where the two name different files, or only
// one names a file, the line is counted.
TEST(UnfindableLines, LinesThatPlayersReadTwoWaysBehindALinkedFolder) {
  TempDir dir;
  for (const char* name :
       {"Music/a.mp3", "Music/b.mp3", "Elsewhere/deep/Music/b.mp3", "Elsewhere/deep/real/c.mp3"}) {
    WriteFile(dir.file(name), "");
  }
  std::filesystem::create_symlink("Elsewhere/deep/real", dir.file("Lists"));
  struct {
    std::string line;
    bool found, twoWays;
  } cases[] = {
      {"../../../Music/a.mp3", true, true},  // by name: above the temporary folder
      {"../Music/a.mp3", false, true},       // by name: Music/a.mp3
      {"../Music/b.mp3", true, true},        // another b.mp3 each way
      {"../../../Music/none.mp3", false, false},
      {"c.mp3", true, false},
      {"../real/c.mp3", true, true},  // by name Lists/../real/c.mp3: none
      {dir.file("Music/a.mp3"), true, false},
      {FileUrlOf(dir.file("Music/a.mp3")), true, false},
  };
  UnfindableLines all;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    UnfindableLines found;
    found.Check(c.line, dir.file("Lists/"));
    all.Check(c.line, dir.file("Lists/"));
    EXPECT_EQ(found.count, c.found ? 0u : 1u);
    EXPECT_EQ(found.readTwoWays, c.twoWays ? 1u : 0u);
  }
  EXPECT_EQ(all.readTwoWays, 4u);
  EXPECT_EQ(all.twoWayExamples,
            (std::vector<std::string>{"../../../Music/a.mp3", "../Music/a.mp3", "../Music/b.mp3"}));
  // Where the playlist's folder is no link, both readings are one.
  UnfindableLines plain;
  plain.Check("../Music/a.mp3", dir.file("Music/"));
  EXPECT_EQ(plain.readTwoWays, 0u);
}

TEST(UnfindableLines, TheFirstFewExamplesEachOnceAndNoCommentLines) {
  const std::vector<std::string> lines = {"#EXTINF:2,A - a", "/no/a", "/no/a", "/no/b", "/",
                                          "#EXTINF:2,C - c", "/no/c", "/no/d"};
  const UnfindableLines found = FindUnfindableLines(lines, "/");
  EXPECT_EQ(found.lines, 6u);
  EXPECT_EQ(found.count, 6u);
  EXPECT_EQ(found.examples, (std::vector<std::string>{"/no/a", "/no/b", "/"}));
}

}  // namespace
}  // namespace quillarno
