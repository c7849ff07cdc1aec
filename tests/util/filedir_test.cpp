#include "util/filedir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/io_error.h"
#include "support/temp_dir.h"
#include "util/errors.h"

namespace quillarno {
namespace {

using testing::Exists;
using testing::ListFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(BackupName, ReplacesOrAppendsTheExtension) {
  struct {
    PathSyntax syntax;
    std::string file, backup;
  } cases[] = {
      {PathSyntax::Windows, "C:\\Lists\\mix.m3u", "C:\\Lists\\mix.bak"},
      {PathSyntax::Windows, "C:\\Lists\\mix", "C:\\Lists\\mix.bak"},
      {PathSyntax::Windows, "C:\\Lists\\mix.bak", "C:\\Lists\\mix.bak"},
      {PathSyntax::Windows, "C:\\a.b\\mix", "C:\\a.b\\mix.bak"},
      {PathSyntax::Posix, "/lists/mix.m3u", "/lists/mix.bak"},
      {PathSyntax::Posix, "/lists/mix", "/lists/mix.bak"},
      {PathSyntax::Posix, "/lists/mix001.m3u", "/lists/mix001.bak"},
      {PathSyntax::Posix, "/a.b/mix", "/a.b/mix.bak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(BackupName(c.file, c.syntax), c.backup);
  }
}

class WriteTextFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string file = dir.file("mix.m3u");
  std::string backup = dir.file("mix.bak");
};

TEST_F(WriteTextFileTest, NewFileLeavesAnOlderBackupAlone) {
  WriteFile(backup, "older");
  WriteTextFile(file, "new\r\n");
  EXPECT_EQ(ReadFile(file), "new\r\n");
  EXPECT_EQ(ReadFile(backup), "older");
  EXPECT_EQ(ListFolder(dir.path()), "mix.bak mix.m3u");  // no temporary left behind
}

TEST_F(WriteTextFileTest, ReplacedFileBecomesTheBackup) {
  WriteFile(file, "previous");
  WriteFile(backup, "older");
  WriteTextFile(file, "new");
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(ReadFile(backup), "previous");
  EXPECT_EQ(ListFolder(dir.path()), "mix.bak mix.m3u");
}

TEST_F(WriteTextFileTest, WithoutBackupTheOldContentIsGone) {
  WriteFile(file, "previous");
  WriteTextFile(file, "new", Backup::None);
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(ListFolder(dir.path()), "mix.m3u");
}

TEST_F(WriteTextFileTest, AFileThatIsItsOwnBackupIsSimplyReplaced) {
  const std::string own = dir.file("list.bak");
  WriteFile(own, "previous");
  WriteTextFile(own, "new");
  EXPECT_EQ(ReadFile(own), "new");
  EXPECT_EQ(ListFolder(dir.path()), "list.bak");
}

TEST_F(WriteTextFileTest, BytesComeBackUnchanged) {
  const std::string bytes("\x95\x5C\x8E\xA6\r\n\0\xFF\n\r", 10);
  WriteTextFile(file, bytes);
  EXPECT_EQ(ReadFile(file), bytes);
  WriteTextFile(file, "");
  EXPECT_EQ(ReadFile(file), "");
}

TEST_F(WriteTextFileTest, PermissionBitsCarryOver) {
  WriteFile(file, "previous");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  WriteTextFile(file, "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(WriteTextFileTest, AFailedWriteKeepsTheFileAndItsBackup) {
  WriteFile(file, "previous");
  WriteFile(backup, "older");
  // A file size limit makes the write fail part-way, as a full disk does.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool threw = false;
  try {
    WriteTextFile(file, "a text longer than four bytes");
  } catch (const IoError& e) {
    threw = true;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_TRUE(threw);
  EXPECT_EQ(ReadFile(file), "previous");
  EXPECT_EQ(ReadFile(backup), "older");
  EXPECT_EQ(ListFolder(dir.path()), "mix.bak mix.m3u");
}

TEST_F(WriteTextFileTest, FilesThatCannotBeCreated) {
  EXPECT_IO_ERROR_NAMING(WriteTextFile(dir.file("missing/mix.m3u"), "x"), "missing/mix.m3u");
  std::filesystem::create_directory(dir.file("folder.m3u"));
  EXPECT_IO_ERROR_NAMING(WriteTextFile(dir.file("folder.m3u"), "x"), "folder.m3u");
  EXPECT_THROW(WriteTextFile("", "x"), IoError);
  EXPECT_EQ(ListFolder(dir.path()), "folder.m3u");
}

TEST_F(WriteTextFileTest, AccessRightsAreHonoured) {
  if (::geteuid() == 0) GTEST_SKIP() << "access rights do not bind root";
  WriteFile(file, "previous");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  WriteTextFile(file, "new");
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_IO_ERROR_NAMING(WriteTextFile(dir.file("other.m3u"), "x"), "other.m3u");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(file.c_str(), 0444);  // a read-only file is refused, and stays as it was
  EXPECT_IO_ERROR_NAMING(WriteTextFile(file, "newer", Backup::None), "mix.m3u");
  EXPECT_EQ(ReadFile(file), "new");
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ListFolder(dir.path()), "mix.m3u");
}

}  // namespace
}  // namespace quillarno
