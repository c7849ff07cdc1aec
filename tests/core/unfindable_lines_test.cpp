#include "core/unfindable_lines.h"

#include <gtest/gtest.h>

#include <filesystem>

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
