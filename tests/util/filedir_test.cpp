#include "util/filedir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/temp_dir.h"
#include "util/errors.h"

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

// The address space the process holds now, from /proc/self/statm (in pages there).
rlim_t AddressSpaceNow() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// A file that tells no size and yields more than the bound (/proc/self/pagemap, eight bytes for
// every page of the address space) is refused as too large before the buffer grows past the
// bound, so that a memory limit that holds the bound sees the refusal, not a failed allocation.
TEST(ReadWholeFile, AFileWithoutASizeIsRefusedWithinItsBound) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit leaves";
#endif
  constexpr std::uint64_t kBound = 32u << 20;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Room for the bound and half of it again, which a growing buffer holds while it is copied.
    const rlim_t limit = AddressSpaceNow() + (80u << 20);
    const rlimit space{limit, limit};
    if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(3);
    try {
      ReadWholeFile("/proc/self/pagemap", nullptr, kBound);
    } catch (const IoError& e) {
      ::_exit(e.reason() && e.reason()->kind() == MessageKind::kFileLargerThan ? 0 : 1);
    } catch (const std::bad_alloc&) {
      ::_exit(2);
    }
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "out of memory before the bound was reached";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quillarno
