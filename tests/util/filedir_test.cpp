#include "util/filedir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace quillarno {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(IsFolder, FoldersAndLinksToThemButNoPathEndingInASeparator) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  std::filesystem::create_directories(folder + "a");
  std::filesystem::create_directories(folder + ".hidden");
  WriteFile(folder + "f.mp3", "");
  for (const auto& [target, link] :
       {std::pair{"a", "to-a"}, {"f.mp3", "to-f"}, {"missing", "dead"}}) {
    ASSERT_EQ(::symlink(target, (folder + link).c_str()), 0) << link;
  }
  struct {
    std::string path;
    bool folder;
  } cases[] = {
      {folder + "a", true},
      {folder + ".hidden", true},
      {folder + "to-a", true},
      {dir.path().string(), true},
      {folder + "a/", false},  // ends in the separator
      {folder, false},
      {"/", false},
      {"", false},
      {folder + "f.mp3", false},
      {folder + "to-f", false},
      {folder + "dead", false},
      {folder + "missing", false},
      {folder + "a" + '\0' + "x", false},  // cut at the NUL it would be a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsFolder(c.path), c.folder);
  }
}

}  // namespace
}  // namespace quillarno
