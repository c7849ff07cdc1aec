#include "util/filedir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/io_error.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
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
  struct sigaction ignore {
  }, old{};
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

TEST(WriteTextFileRights, AccessRightsAreHonoured) {
  const bool ran = testing::RunUnprivileged([] {
    TempDir dir;
    const std::string file = dir.file("mix.m3u");
    WriteFile(file, "previous");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // No new file in the folder: rewritten in place, which a backup cannot be made for.
    EXPECT_IO_ERROR_NAMING(WriteTextFile(file, "new"), "mix.m3u");
    EXPECT_EQ(ReadFile(file), "previous");
    WriteTextFile(file, "new", Backup::None);
    EXPECT_EQ(ReadFile(file), "new");
    WriteTextFile(file, "a longer text than before", Backup::None);
    EXPECT_EQ(ReadFile(file), "a longer text than before");
    WriteTextFile(file, "short", Backup::None);
    EXPECT_EQ(ReadFile(file), "short");
    EXPECT_IO_ERROR_NAMING(WriteTextFile(dir.file("other.m3u"), "x"), "other.m3u");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(file.c_str(), 0444);  // a read-only file is refused, and stays as it was
    EXPECT_IO_ERROR_NAMING(WriteTextFile(file, "newer", Backup::None), "mix.m3u");
    EXPECT_EQ(ReadFile(file), "short");
    EXPECT_EQ(ListFolder(dir.path()), "mix.m3u");
  });
  if (!ran) GTEST_SKIP() << "root, and no user nobody to run as";
}

// A folder that takes no new file, on a file system without a free byte: the file is rewritten
// in place only when the new text fits, and otherwise keeps every old byte.
TEST(WriteTextFileRights, InPlaceOnAFullFileSystem) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);  // for the user nobody to reach it
  testing::SmallFileSystem disk(dir.file("disk"), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string file = dir.file("disk/mix.m3u");
  const std::string old(100, 'o');
  WriteFile(file, old);
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ASSERT_EQ(::chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  testing::FillUp(dir.file("disk"));
  const std::string longer(20000, 'n');
  testing::RunUnprivileged([&] {
    EXPECT_IO_ERROR_NAMING(WriteTextFile(file, longer), "mix.m3u");
    EXPECT_IO_ERROR_NAMING(WriteTextFile(file, longer, Backup::None), "mix.m3u");
    EXPECT_EQ(ReadFile(file), old);
    WriteTextFile(file, "fits in place", Backup::None);
    EXPECT_EQ(ReadFile(file), "fits in place");
  });
  EXPECT_EQ(ListFolder(dir.file("disk")), "filler mix.m3u");
}

// Where no hard link can be made (here: a file of another user that the kernel's link rules
// protect), the backup is made by renaming the file, as the only way left.
TEST(WriteTextFileRights, ABackupWithoutAHardLinkIsMadeByRenaming) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  const std::string folder = dir.file("lists");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const std::string file = folder + "/mix.m3u";
  WriteFile(file, "previous");  // root's, readable by all, writable by root alone
  testing::RunUnprivileged([&] {
    std::vector<WriteStep> steps;
    SetWriteStepHook([&](WriteStep step, const std::string&) { steps.push_back(step); });
    WriteTextFile(file, "new");
    SetWriteStepHook({});
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(ReadFile(folder + "/mix.bak"), "previous");
    EXPECT_EQ(ListFolder(folder), "mix.bak mix.m3u");
    std::ifstream rules("/proc/sys/fs/protected_hardlinks");
    int protectedLinks = 0;
    if (rules >> protectedLinks && protectedLinks == 1) {
      EXPECT_EQ(std::count(steps.begin(), steps.end(), WriteStep::BackupLinked), 0);
      EXPECT_EQ(std::count(steps.begin(), steps.end(), WriteStep::BackupMade), 1);
    }
  });
}

TEST_F(WriteTextFileTest, ALinkStaysAndTheFileItLeadsToIsReplacedBesideIt) {
  WriteFile(dir.file("real/list.m3u"), "previous");
  ASSERT_EQ(::symlink("real/list.m3u", file.c_str()), 0);
  ASSERT_EQ(::symlink("../mix.m3u", dir.file("real/chain.m3u").c_str()), 0);
  WriteTextFile(dir.file("real/chain.m3u"), "new");  // a link to a link
  EXPECT_EQ(ReadFile(dir.file("real/list.m3u")), "new");
  EXPECT_EQ(ReadFile(dir.file("real/list.bak")), "previous");
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(ListFolder(dir.path()), "mix.m3u real");
  EXPECT_EQ(ListFolder(dir.file("real")), "chain.m3u list.bak list.m3u");

  // A link to nothing creates the file it names; a circle of links is refused.
  ASSERT_EQ(::symlink("made.m3u", dir.file("dangling.m3u").c_str()), 0);
  WriteTextFile(dir.file("dangling.m3u"), "made");
  EXPECT_EQ(ReadFile(dir.file("made.m3u")), "made");
  ASSERT_EQ(::symlink("loop.m3u", dir.file("loop.m3u").c_str()), 0);
  EXPECT_IO_ERROR_NAMING(WriteTextFile(dir.file("loop.m3u"), "x"), "loop.m3u");
}

TEST_F(WriteTextFileTest, AFifoIsWrittenThroughWhileItIsRead) {
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(file); });
  WriteTextFile(file, "# \r\nsong.mp3\r\n");
  reader.join();
  EXPECT_EQ(received, "# \r\nsong.mp3\r\n");
  struct stat st {};
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ListFolder(dir.path()), "mix.m3u");  // no backup, no temporary
}

TEST_F(WriteTextFileTest, DevicesAndSocketsAreNeverReplaced) {
  // A device node of our own: the null device, where mknod is allowed.
  const std::string device = dir.file("null.m3u");
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    WriteTextFile(device, "gone");
    struct stat st {};
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  const std::string socketName = dir.file("socket.m3u");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketName.size(), sizeof address.sun_path);
  socketName.copy(address.sun_path, socketName.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_IO_ERROR_NAMING(WriteTextFile(socketName, "x"), "socket.m3u");
  ::close(sock);
  struct stat st {};
  ASSERT_EQ(::lstat(socketName.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_FALSE(Exists(dir.file("socket.bak")));
}

// Each step of a replacement, with the write stopped there as by a kill, or failed there.
TEST_F(WriteTextFileTest, TheNameHoldsAWholeFileAfterAStopAtAnyStep) {
  const WriteStep steps[] = {WriteStep::TemporaryWritten, WriteStep::TemporariesFlushed,
                             WriteStep::BackupLinked,     WriteStep::BackupMade,
                             WriteStep::Replaced,         WriteStep::FoldersFlushed};
  for (const WriteStep step : steps) {
    const int k = static_cast<int>(step);
    SCOPED_TRACE(k);
    const bool replaced = step >= WriteStep::Replaced;
    const bool backedUp = step >= WriteStep::BackupMade;

    // A stop before the replacement leaves the file and its backup as one file: start anew.
    const auto reset = [&] {
      std::filesystem::remove(file);
      std::filesystem::remove(backup);
      WriteFile(file, "previous");
      WriteFile(backup, "older");
    };
    reset();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      SetWriteStepHook([step](WriteStep at, const std::string&) {
        if (at == step) ::_exit(0);
      });
      WriteTextFile(file, "new");
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write never got there";
    EXPECT_EQ(ReadFile(file), replaced ? "new" : "previous");
    EXPECT_EQ(ReadFile(backup), backedUp ? "previous" : "older");

    // The next write into the folder removes what the stopped one left.
    WriteTextFile(dir.file("other.m3u"), "x", Backup::None);
    EXPECT_EQ(ListFolder(dir.path()), "mix.bak mix.m3u other.m3u");

    reset();
    SetWriteStepHook([step](WriteStep at, const std::string& name) {
      if (at == step) throw IoError(MessageKind::kCannotWriteFile, name, EIO);
    });
    EXPECT_IO_ERROR_NAMING(WriteTextFile(file, "new"), file);
    SetWriteStepHook({});
    EXPECT_EQ(ReadFile(file), replaced ? "new" : "previous");
    EXPECT_EQ(ReadFile(backup), backedUp ? "previous" : "older");
    EXPECT_EQ(ListFolder(dir.path()), "mix.bak mix.m3u other.m3u");
  }
}

TEST_F(WriteTextFileTest, LeftoversOfRunsStillGoingAreKept) {
  const std::string mine = dir.file(".quillarno-" + std::to_string(::getppid()) + "-abcdefgh.tmp");
  const std::string foreign = dir.file(".quillarno-abcdefgh.tmp");  // not one with a process id
  WriteFile(mine, "");
  WriteFile(foreign, "");
  WriteTextFile(file, "x");
  EXPECT_TRUE(Exists(mine));
  EXPECT_TRUE(Exists(foreign));
}

class WriteTextFilesTest : public WriteTextFileTest {
 protected:
  std::vector<std::string> names{dir.file("mix1.m3u"), dir.file("mix2.m3u"), dir.file("mix3.m3u")};
  std::vector<TextFile> Files(std::string_view text) const {
    std::vector<TextFile> files;
    for (const auto& name : names) files.push_back({name, text});
    return files;
  }
  std::string Contents() const {
    std::string all;
    for (const auto& name : names) all += ReadFile(name) + "|";
    return all;
  }
};

TEST_F(WriteTextFilesTest, AllOrNothingUntilTheReplacementsBegin) {
  WriteTextFiles(Files("one"));
  WriteTextFiles(Files("two"));
  EXPECT_EQ(Contents(), "two|two|two|");
  EXPECT_EQ(ReadFile(dir.file("mix2.bak")), "one");

  std::vector<TextFile> files = Files("three");
  files[2].name = dir.file("missing/mix3.m3u");
  EXPECT_IO_ERROR_NAMING(WriteTextFiles(files), "missing/mix3.m3u");
  EXPECT_EQ(Contents(), "two|two|two|");

  // A failure in the middle of the replacements: the files before it are done.
  SetWriteStepHook([&](WriteStep at, const std::string& name) {
    if (at == WriteStep::BackupMade && name == names[1])
      throw IoError(MessageKind::kCannotWriteFile, name, EIO);
  });
  try {
    WriteTextFiles(Files("four"));
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("(1 of the 3 files had been replaced;"), std::string::npos)
        << e.what();
  }
  SetWriteStepHook({});
  EXPECT_EQ(Contents(), "four|two|two|");
  EXPECT_EQ(ListFolder(dir.path()), "mix1.bak mix1.m3u mix2.bak mix2.m3u mix3.bak mix3.m3u");
}

TEST(WriteTextFilesFull, AFullDiskReplacesNothingAndSaysSo) {
  TempDir dir;
  testing::SmallFileSystem disk(dir.file("disk"), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::vector<std::string> texts;
  std::vector<TextFile> files;
  // Ten pages of the sixteen hold the old files; the new ones need ten more.
  for (int i = 0; i < 10; ++i) {
    const std::string name = dir.file("disk/mix" + std::to_string(i) + ".m3u");
    WriteFile(name, "old");
    texts.push_back(std::string(4096, 'n'));
  }
  for (int i = 0; i < 10; ++i) {
    files.push_back({dir.file("disk/mix" + std::to_string(i) + ".m3u"), texts[i]});
  }
  try {
    WriteTextFiles(files);
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("No space left on device (none of the 10 files was "
                                         "replaced)"),
              std::string::npos)
        << e.what();
  }
  for (const TextFile& f : files) EXPECT_EQ(ReadFile(f.name), "old") << f.name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("disk")), {}), 10);
}

}  // namespace
}  // namespace quillarno
