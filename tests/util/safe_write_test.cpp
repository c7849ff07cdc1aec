#include "util/safe_write.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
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
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/io_error.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "util/errors.h"
#include "util/write_locks.h"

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
    EXPECT_IO_ERROR_NAMING(WriteTextFile(file, "new"), "the backup \"" + dir.file("mix.bak"));
    EXPECT_EQ(ReadFile(file), "previous");
    EXPECT_EQ(WriteTextFile(file, "new", Backup::None).rewrittenInPlace,
              std::vector<std::string>{file});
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
      EXPECT_EQ(std::count(steps.begin(), steps.end(), WriteStep::OldFileLinked), 0);
      EXPECT_EQ(std::count(steps.begin(), steps.end(), WriteStep::BackupMade), 1);
    }
  });
}

// The kernel's rule for links in a sticky folder that every user may write to, applied by the
// writer itself: such a link is followed only when it belongs to the writer or to the folder's
// owner. The folder is root's, as /tmp is; the planted links belong to another user.
TEST(WriteTextFileRights, ALinkPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  constexpr uid_t kOther = 4242;  // neither nobody nor the folder's owner
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string shared = dir.file("shared"), home = dir.file("home");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  std::filesystem::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  WriteFile(home + "/notes.txt", "notes");
  ASSERT_EQ(::chown((home + "/notes.txt").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  WriteFile(dir.file("root.conf"), "conf");
  const auto plant = [&](const std::string& name, const std::string& target, uid_t owner) {
    const std::string link = shared + "/" + name;
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), owner, static_cast<gid_t>(-1)), 0);
  };
  plant("planted.m3u", home + "/notes.txt", kOther);
  plant("dangling.m3u", home + "/made.m3u", kOther);
  plant("chain.m3u", "planted.m3u", nobody->pw_uid);  // nobody's own link, to the planted one
  plant("own.m3u", home + "/own.m3u", nobody->pw_uid);
  plant("folders.m3u", home + "/folders.m3u", 0);  // the folder owner's
  plant("for-root.m3u", dir.file("root.conf"), nobody->pw_uid);
  const auto refused = [&](const std::string& name, const std::string& link) {
    EXPECT_IO_ERROR_NAMING(WriteTextFile(shared + "/" + name, "new", Backup::None),
                           "the link \"" + shared + "/" + link + "\" is not followed");
  };
  testing::RunUnprivileged([&] {
    refused("planted.m3u", "planted.m3u");
    refused("dangling.m3u", "dangling.m3u");
    refused("chain.m3u", "planted.m3u");
    WriteTextFile(shared + "/own.m3u", "own", Backup::None);
    WriteTextFile(shared + "/folders.m3u", "folder's", Backup::None);
  });
  refused("for-root.m3u", "for-root.m3u");  // root is bound by the rule as well
  EXPECT_EQ(testing::DescribeFolder(home), "folders.m3u=folder's notes.txt=notes own.m3u=own");
  EXPECT_EQ(ReadFile(dir.file("root.conf")), "conf");
}

// The modes of the temporaries in `folder` (not the second names of old files).
std::vector<mode_t> TemporaryModes(const std::filesystem::path& folder) {
  std::vector<mode_t> modes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    struct stat st {};
    if (name.starts_with(".quillarno-") && name.ends_with(".tmp") &&
        ::lstat(entry.path().c_str(), &st) == 0 && st.st_nlink == 1) {
      modes.push_back(st.st_mode & 07777);
    }
  }
  return modes;
}

// The new text is its owner's alone until it is whole, and has the file's mode before it takes
// the file's name: the old file's, or for a new file 0666 less the umask.
TEST_F(WriteTextFileTest, ATemporaryIsPrivateUntilItHasItsMode) {
  const mode_t savedMask = ::umask(027);
  struct {
    mode_t old;  // 0: no old file
    mode_t mode;
  } cases[] = {{0600, 0600}, {0644, 0644}, {0604, 0604}, {0, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old);
    std::filesystem::remove(file);
    if (c.old != 0) {
      WriteFile(file, "old");
      ASSERT_EQ(::chmod(file.c_str(), c.old), 0);
    }
    std::vector<mode_t> written, flushed;
    SetWriteStepHook([&](WriteStep at, const std::string&) {
      if (at == WriteStep::TemporaryWritten) written = TemporaryModes(dir.path());
      if (at == WriteStep::TemporariesFlushed) flushed = TemporaryModes(dir.path());
    });
    WriteTextFile(file, "new", Backup::None);
    SetWriteStepHook({});
    EXPECT_EQ(written, std::vector<mode_t>{0600});
    EXPECT_EQ(flushed, std::vector<mode_t>{c.mode});
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
  ::umask(savedMask);
}

// A replaced file keeps its owner and group where the system allows it: root keeps both; another
// user the group, where it is one of the group's members. Where the group cannot be kept, the
// group has no more rights than others, and the report says so.
TEST(WriteTextFileRights, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users and groups";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  constexpr gid_t kMember = 4243, kStranger = 4244;  // groups of which nobody is, is not a member
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const auto make = [&](const std::string& name, uid_t owner, gid_t group, mode_t mode) {
    WriteFile(dir.file(name), "old");
    ASSERT_EQ(::chown(dir.file(name).c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(dir.file(name).c_str(), mode), 0);
  };
  const auto owners = [&](const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::stat(dir.file(name).c_str(), &st), 0);
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u %o", st.st_uid, st.st_gid, st.st_mode & 07777);
    return std::string(text);
  };
  const uid_t user = nobody->pw_uid;
  const gid_t own = nobody->pw_gid;
  make("bob.m3u", user, own, 0600);  // root writing another user's playlist
  make("group.m3u", 0, kStranger, 0640);
  EXPECT_TRUE(WriteTextFiles(std::vector<TextFile>{{dir.file("bob.m3u"), "new"},
                                                   {dir.file("group.m3u"), "new"}})
                  .warnings.empty());
  EXPECT_EQ(owners("bob.m3u"), std::to_string(user) + ":" + std::to_string(own) + " 600");
  EXPECT_EQ(owners("group.m3u"), "0:" + std::to_string(kStranger) + " 640");

  make("member.m3u", user, kMember, 0640);
  make("stranger1.m3u", user, kStranger, 0664);
  make("stranger2.m3u", user, kStranger, 0664);
  testing::RunUnprivileged(
      [&] {
        EXPECT_TRUE(WriteTextFile(dir.file("member.m3u"), "new").warnings.empty());
        const WriteReport report = WriteTextFiles(std::vector<TextFile>{
            {dir.file("stranger1.m3u"), "new"}, {dir.file("stranger2.m3u"), "new"}});
        ASSERT_EQ(report.warnings.size(), 1u);
        EXPECT_EQ(report.warnings[0].kind(), MessageKind::kOwnersNotKept);
        EXPECT_EQ(report.warnings[0].values()[0].number(), 2);
        EXPECT_EQ(report.warnings[0].values()[1].text(), dir.file("stranger1.m3u"));
      },
      {kMember});
  EXPECT_EQ(owners("member.m3u"), std::to_string(user) + ":" + std::to_string(kMember) + " 640");
  EXPECT_EQ(owners("stranger1.m3u"), std::to_string(user) + ":" + std::to_string(own) + " 644");
  EXPECT_EQ(ReadFile(dir.file("stranger2.bak")), "old");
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

// The read end of a FIFO, opened before anything writes to it: what a write puts through it
// stays there until Read, as long as it fits the pipe's buffer.
class FifoReader {
 public:
  explicit FifoReader(const std::string& fifo)
      : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~FifoReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  std::string Read() const {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  int fd_;
};

TEST_F(WriteTextFileTest, AFifoIsWrittenThroughWhileItIsRead) {
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  {
    const FifoReader reader(file);
    WriteTextFile(file, "# \r\nsong.mp3\r\n");
    EXPECT_EQ(reader.Read(), "# \r\nsong.mp3\r\n");
  }
  struct stat st {};
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ListFolder(dir.path()), "mix.m3u");  // no backup, no temporary

  // With nobody reading it, the write fails at once instead of waiting for a reader.
  try {
    WriteTextFile(file, "x");
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.reason()->kind(), MessageKind::kNoReaderOfFifo);
    EXPECT_EQ(std::string(e.what()),
              "cannot write file \"" + file + "\": no program is reading this FIFO");
  }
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

// Sets the modification time of every file of the program's own in `folder` an hour back, as if
// the run that made them had ended long ago.
void AgeLeftovers(const std::string& folder) {
  const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".quillarno-")) {
      ::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
  }
}

const WriteStep kSteps[] = {WriteStep::TemporaryWritten, WriteStep::TemporariesFlushed,
                            WriteStep::OldFileLinked,    WriteStep::BackupMade,
                            WriteStep::Replaced,         WriteStep::FoldersFlushed};

// Each step of a replacement, with the write stopped there as by a kill, or failed there.
TEST_F(WriteTextFileTest, TheNameHoldsAWholeFileAfterAStopAtAnyStep) {
  for (const WriteStep step : kSteps) {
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

    // What the stopped write left is removed by the next write into the folder, young as it is:
    // the lock of its run is free.
    if (step < WriteStep::FoldersFlushed) {
      EXPECT_NE(ListFolder(dir.path()), "mix.bak mix.m3u");
    }
    WriteTextFile(dir.file("other.m3u"), "x", Backup::None);
    EXPECT_EQ(ListFolder(dir.path()), "mix.bak mix.m3u other.m3u");

    // A failure at any step before the folder is flushed puts everything back; a failure of the
    // flush leaves the new file in place and says so.
    reset();
    SetWriteStepHook([step](WriteStep at, const std::string& name) {
      if (at == step) throw IoError(MessageKind::kCannotWriteFile, name, EIO);
    });
    try {
      WriteTextFile(file, "new");
      ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.message().kind(), step == WriteStep::FoldersFlushed
                                        ? MessageKind::kWrittenFolderNotFlushed
                                        : MessageKind::kCannotWriteFile);
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    SetWriteStepHook({});
    const bool written = step == WriteStep::FoldersFlushed;
    EXPECT_EQ(ReadFile(file), written ? "new" : "previous");
    EXPECT_EQ(ReadFile(backup), written ? "previous" : "older");
    EXPECT_EQ(ListFolder(dir.path()), "mix.bak mix.m3u other.m3u");
  }
}

// Files of the program's own are removed as soon as no lock holds them; those of a run without a
// lock file (an earlier version's, or a run making its lock) only once they are old. Neither the
// process id nor the host of the run that made them decides.
TEST_F(WriteTextFileTest, LeftoversGoOnceNoLockHoldsThem) {
  const auto make = [&](const std::string& name, bool old) {
    WriteFile(dir.file(name), "");
    if (old) {
      const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
      ::utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0);
    }
  };
  make(".quillarno-livelivelive.lock", true);  // old, but its run holds the lock
  make(".quillarno-livelivelive-1.tmp", true);
  make(".quillarno-deaddeaddead.lock", true);  // old, and no lock held
  make(".quillarno-deaddeaddead-1.tmp", true);
  make(".quillarno-younyounyoun.lock", false);  // young, and no lock held: gone all the same
  make(".quillarno-younyounyoun-1.tmp", false);
  make(".quillarno-makingmaking-0.tmp", false);         // a lock being made: kept while young
  make(".quillarno-12345-abcdefgh.tmp", true);          // an earlier version's, old: removed
  make(".quillarno-54321-abcdefgh.tmp", false);         // young: kept
  make(".quillarno-out-0123456789abcdef.lock", false);  // an output's lock, held
  make(".quillarno-out-fedcba9876543210.lock", false);  // one a killed run left
  make(".quillarno-abcdefgh.tmp", true);                // no name of ours: kept
  make(".quillarno-Capital-1.tmp", true);
  const int lock = ::open(dir.file(".quillarno-livelivelive.lock").c_str(), O_RDWR);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const int output = ::open(dir.file(".quillarno-out-0123456789abcdef.lock").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(output, LOCK_EX), 0);
  WriteTextFile(file, "x");
  ::close(lock);
  ::close(output);
  EXPECT_EQ(ListFolder(dir.path()),
            ".quillarno-54321-abcdefgh.tmp .quillarno-Capital-1.tmp .quillarno-abcdefgh.tmp "
            ".quillarno-livelivelive-1.tmp .quillarno-livelivelive.lock "
            ".quillarno-makingmaking-0.tmp .quillarno-out-0123456789abcdef.lock mix.m3u");
}

// A write run in a child process (which could as well be in another PID namespace or on another
// host), held at `step` until Release(); Finished() says whether it then ended without an error.
class HeldWrite {
 public:
  HeldWrite(WriteStep step, const std::function<void()>& write) {
    if (::pipe(ready_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      SetWriteStepHook([this, step](WriteStep at, const std::string&) {
        if (at != step) return;
        char c = 0;
        if (::write(ready_[1], "r", 1) != 1 || ::read(go_[0], &c, 1) != 1) ::_exit(3);
      });
      try {
        write();
      } catch (const IoError&) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    char c = 0;
    if (::read(ready_[0], &c, 1) != 1) throw std::runtime_error("the write never got there");
  }
  ~HeldWrite() {
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) ::close(fd);
  }
  HeldWrite(const HeldWrite&) = delete;
  HeldWrite& operator=(const HeldWrite&) = delete;

  void Release() { EXPECT_EQ(::write(go_[1], "g", 1), 1); }
  bool Finished() {
    int status = 0;
    return ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// A run in another process, which could as well be in another PID namespace or on another host:
// while it is held between two steps, a second run in the same folder leaves its files alone,
// even when they look old.
TEST_F(WriteTextFileTest, ALiveRunsTemporariesAreNeverRemoved) {
  WriteFile(file, "previous");
  HeldWrite first(WriteStep::OldFileLinked, [&] { WriteTextFile(file, "new"); });
  AgeLeftovers(dir.path());
  WriteTextFile(dir.file("other.m3u"), "x");
  first.Release();
  EXPECT_TRUE(first.Finished()) << "the first run failed";
  EXPECT_EQ(testing::DescribeFolder(dir.path()), "mix.bak=previous mix.m3u=new other.m3u=x");
}

// One writer per output: while another process writes a division, a run that writes the same
// output, or another file of the division, waits for it, and fails naming the file when the wait
// ends first; once the first is done, the waiting run goes on. A run of another output does not
// wait.
TEST_F(WriteTextFileTest, TheSecondWriterOfAnOutputWaitsForTheFirst) {
  HeldWrite first(WriteStep::TemporariesFlushed, [&] {
    WriteTextFiles(
        std::vector<TextFile>{{dir.file("mix1.m3u"), "first"}, {dir.file("mix2.m3u"), "first"}});
  });
  SetOutputLockWait(std::chrono::milliseconds{100});
  for (const std::string& name : {dir.file("mix.m3u"), dir.file("mix2.m3u")}) {
    try {
      WriteTextFiles(std::vector<TextFile>{{name, "second"}, {dir.file("mix3.m3u"), "second"}});
      ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.reason()->kind(), MessageKind::kOutputBeingWritten);
      EXPECT_NE(std::string(e.what()).find("cannot write file \"" + name +
                                           "\": another run of the program is writing this "
                                           "output"),
                std::string::npos)
          << e.what();
    }
  }
  WriteTextFile(dir.file("other.m3u"), "x");
  SetOutputLockWait(kOutputLockWait);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds{50});
    first.Release();
  });
  WriteTextFile(dir.file("mix1.m3u"), "third");
  release.join();
  EXPECT_TRUE(first.Finished()) << "the first run failed";
  EXPECT_EQ(testing::DescribeFolder(dir.path()),
            "mix1.bak=first mix1.m3u=third mix2.m3u=first other.m3u=x");
}

// Two names of one write that lead to one file are refused before anything is written: the
// second would replace the first, and its backup hold the first's text.
TEST_F(WriteTextFileTest, OneFileNamedTwiceIsRefused) {
  WriteFile(file, "old");
  ASSERT_EQ(::symlink("mix.m3u", dir.file("link.m3u").c_str()), 0);
  std::filesystem::create_directory(dir.file("sub"));
  const std::vector<std::vector<std::string>> twice = {
      {file, file},
      {file, dir.file("link.m3u")},
      {dir.file("new.m3u"), dir.file("sub/../new.m3u")},
  };
  for (const auto& names : twice) {
    SCOPED_TRACE(names[1]);
    std::vector<TextFile> files;
    for (const std::string& name : names) files.push_back({name, "new"});
    const std::string message = "will not write one file twice in one run: \"" + names[0] +
                                "\" and \"" + names[1] + "\" are the same file";
    EXPECT_IO_ERROR_NAMING(WriteTextFiles(files), message);
    EXPECT_IO_ERROR_NAMING(RefuseOneFileTwice(names), message);
  }
  EXPECT_EQ(testing::DescribeFolder(dir.path()), "link.m3u->mix.m3u mix.m3u=old sub/");
  const std::vector<std::string> distinct = {file, dir.file("new.m3u"), "/dev/null", "/dev/null"};
  RefuseOneFileTwice(distinct);
}

// One case of the fault table: the folder before, what makes the write fail, and the folder
// after, whose every file holds its old or its new content with no temporary left.
struct FaultCase {
  const char* name;
  // Changes the standard folder and makes the fault; returns false, with the reason in `skip`,
  // when the fault cannot be made here. May leave an object that undoes it in `undo`.
  std::function<bool(const TempDir&, std::string& skip, std::shared_ptr<void>& undo)> arrange;
  std::vector<std::string> names;  // written, each with the text "new"
  Backup backup;
  std::string message;  // what the error says; empty: the write succeeds
  std::string after;    // DescribeFolder afterwards
};

// The standard folder: three files and their backups.
constexpr const char* kBefore =
    "mix1.bak=bak1 mix1.m3u=old1 mix2.bak=bak2 mix2.m3u=old2 mix3.bak=bak3 mix3.m3u=old3";
const std::vector<std::string> kThree = {"mix1.m3u", "mix2.m3u", "mix3.m3u"};

// A hook that fails the write with EIO at `step` of the file whose name ends in `name`.
bool FailAt(WriteStep step, const std::string& name) {
  SetWriteStepHook([step, name](WriteStep at, const std::string& file) {
    if (at == step && file.ends_with(name))
      throw IoError(MessageKind::kCannotReplaceFile, file, EIO);
  });
  return true;
}

std::shared_ptr<void> Immutable(const std::string& path) {
  return std::make_shared<testing::ImmutableFile>(path);
}

bool MadeImmutable(const std::shared_ptr<void>& undo, std::string& skip) {
  if (static_cast<testing::ImmutableFile*>(undo.get())->made()) return true;
  skip = "cannot mark a file immutable here (CAP_LINUX_IMMUTABLE, a file system with the flag)";
  return false;
}

TEST(WriteFaults, EveryFileEndsOldOrNewWithNoTemporaryLeft) {
  using Undo = std::shared_ptr<void>;
  const FaultCase cases[] = {
      {"the backup name is a folder",
       [](const TempDir& d, std::string&, Undo&) {
         std::filesystem::remove(d.file("mix2.bak"));
         std::filesystem::create_directory(d.file("mix2.bak"));
         return true;
       },
       kThree, Backup::Keep,
       "cannot make the backup \"@/mix2.bak\" of \"@/mix2.m3u\": Is a directory (nothing was "
       "changed: the 3 files and their backups are as they were)",
       "mix1.bak=bak1 mix1.m3u=old1 mix2.bak/ mix2.m3u=old2 mix3.bak=bak3 mix3.m3u=old3"},
      {"the backup is immutable",
       [](const TempDir& d, std::string& skip, Undo& undo) {
         undo = Immutable(d.file("mix2.bak"));
         return MadeImmutable(undo, skip);
       },
       kThree, Backup::Keep,
       "cannot make the backup \"@/mix2.bak\" of \"@/mix2.m3u\": it is immutable or append-only",
       kBefore},
      {"the rename to the backup fails (EIO)",
       [](const TempDir&, std::string&, Undo&) {
         return FailAt(WriteStep::BackupMade, "mix3.m3u");
       },
       kThree, Backup::Keep, "Input/output error (nothing was changed", kBefore},
      {"a file is immutable",
       [](const TempDir& d, std::string& skip, Undo& undo) {
         undo = Immutable(d.file("mix2.m3u"));
         return MadeImmutable(undo, skip);
       },
       kThree, Backup::Keep,
       "cannot replace file \"@/mix2.m3u\": it is immutable or append-only (nothing was changed",
       kBefore},
      {"a file is immutable, no backups",
       [](const TempDir& d, std::string& skip, Undo& undo) {
         undo = Immutable(d.file("mix3.m3u"));
         return MadeImmutable(undo, skip);
       },
       kThree, Backup::None, "it is immutable or append-only (nothing was changed", kBefore},
      {"the last rename fails (EIO)",
       [](const TempDir&, std::string&, Undo&) { return FailAt(WriteStep::Replaced, "mix3.m3u"); },
       kThree, Backup::Keep, "Input/output error (nothing was changed", kBefore},
      {"the last rename fails, no backups",
       [](const TempDir&, std::string&, Undo&) { return FailAt(WriteStep::Replaced, "mix3.m3u"); },
       kThree, Backup::None, "Input/output error (nothing was changed", kBefore},
      {"a new file among them, the last rename fails",
       [](const TempDir& d, std::string&, Undo&) {
         std::filesystem::remove(d.file("mix2.m3u"));
         return FailAt(WriteStep::Replaced, "mix3.m3u");
       },
       kThree, Backup::Keep, "(nothing was changed",
       "mix1.bak=bak1 mix1.m3u=old1 mix2.bak=bak2 mix3.bak=bak3 mix3.m3u=old3"},
      {"a FIFO that nobody reads",
       [](const TempDir& d, std::string&, Undo&) {
         std::filesystem::remove(d.file("mix2.m3u"));
         return ::mkfifo(d.file("mix2.m3u").c_str(), 0600) == 0;
       },
       kThree, Backup::Keep,
       "cannot write file \"@/mix2.m3u\": no program is reading this FIFO (nothing was changed",
       "mix1.bak=bak1 mix1.m3u=old1 mix2.bak=bak2 mix2.m3u| mix3.bak=bak3 mix3.m3u=old3"},
      {"a link to /dev/full, written after the others",
       [](const TempDir& d, std::string&, Undo&) {
         std::filesystem::remove(d.file("mix2.m3u"));
         return ::symlink("/dev/full", d.file("mix2.m3u").c_str()) == 0;
       },
       kThree, Backup::Keep,
       "cannot write file \"@/mix2.m3u\": No space left on device (2 of the 3 files, all that "
       "are no device or FIFO, had been replaced and stay so;",
       "mix1.bak=old1 mix1.m3u=new mix2.bak=bak2 mix2.m3u->/dev/full mix3.bak=old3 "
       "mix3.m3u=new"},
      {"the folder cannot be flushed",
       [](const TempDir&, std::string&, Undo&) {
         return FailAt(WriteStep::FoldersFlushed, "mix3.m3u");
       },
       kThree, Backup::Keep,
       "\"@/mix3.m3u\" was written, but its folder could not be flushed: Input/output error (all 3 "
       "files were written)",
       "mix1.bak=old1 mix1.m3u=new mix2.bak=old2 mix2.m3u=new mix3.bak=old3 mix3.m3u=new"},
      {"a file and its backup are one file already",
       [](const TempDir& d, std::string&, Undo&) {
         std::filesystem::remove(d.file("mix2.bak"));
         return ::link(d.file("mix2.m3u").c_str(), d.file("mix2.bak").c_str()) == 0;
       },
       kThree, Backup::Keep, "",
       "mix1.bak=old1 mix1.m3u=new mix2.bak=old2 mix2.m3u=new mix3.bak=old3 mix3.m3u=new"},
      {"one file and its backup are one file, the last rename fails",
       [](const TempDir& d, std::string&, Undo&) {
         std::filesystem::remove(d.file("mix2.bak"));
         ::link(d.file("mix2.m3u").c_str(), d.file("mix2.bak").c_str());
         return FailAt(WriteStep::Replaced, "mix3.m3u");
       },
       kThree, Backup::Keep, "(nothing was changed",
       "mix1.bak=bak1 mix1.m3u=old1 mix2.bak=old2 mix2.m3u=old2 mix3.bak=bak3 mix3.m3u=old3"},
      {"a file that is its own backup name",
       [](const TempDir&, std::string&, Undo&) { return true; },
       {"mix1.bak"},
       Backup::Keep,
       "",
       "mix1.bak=new mix1.m3u=old1 mix2.bak=bak2 mix2.m3u=old2 mix3.bak=bak3 mix3.m3u=old3"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (int i = 1; i <= 3; ++i) {
      WriteFile(dir.file("mix" + std::to_string(i) + ".m3u"), "old" + std::to_string(i));
      WriteFile(dir.file("mix" + std::to_string(i) + ".bak"), "bak" + std::to_string(i));
    }
    std::string skip;
    std::shared_ptr<void> undo;
    if (!c.arrange(dir, skip, undo)) {
      std::printf("[ SKIPPED  ] %s: %s\n", c.name, skip.c_str());
      continue;
    }
    std::vector<TextFile> files;
    for (const std::string& name : c.names) files.push_back({dir.file(name), "new"});
    std::string message;
    try {
      WriteTextFiles(files, c.backup);
    } catch (const IoError& e) {
      message = e.what();
    }
    SetWriteStepHook({});
    undo.reset();
    std::string expected = c.message;
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) {
      expected.replace(at, 1, dir.path().string());
    }
    if (expected.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
    EXPECT_EQ(testing::DescribeFolder(dir.path()), c.after);
  }
}

// Kills at every step of a division: each file holds its old or its new content, and its
// backup the content it had or the file's old one.
TEST(WriteFaults, AKillAtAnyStepOfADivisionLeavesEveryFileOldOrNew) {
  for (const WriteStep step : kSteps) {
    SCOPED_TRACE(static_cast<int>(step));
    TempDir dir;
    std::vector<TextFile> files;
    for (int i = 1; i <= 3; ++i) {
      WriteFile(dir.file("mix" + std::to_string(i) + ".m3u"), "old");
      WriteFile(dir.file("mix" + std::to_string(i) + ".bak"), "bak");
      files.push_back({dir.file("mix" + std::to_string(i) + ".m3u"), "new"});
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      SetWriteStepHook([step](WriteStep at, const std::string& name) {
        if (at == step && (name.ends_with("mix2.m3u") || step == WriteStep::TemporariesFlushed ||
                           step == WriteStep::FoldersFlushed)) {
          ::_exit(0);
        }
      });
      WriteTextFiles(files);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write never got there";
    for (int i = 1; i <= 3; ++i) {
      const std::string name = dir.file("mix" + std::to_string(i));
      const std::string content = ReadFile(name + ".m3u");
      EXPECT_TRUE(content == "old" || content == "new") << name << ": " << content;
      EXPECT_EQ(ReadFile(name + ".bak"), content == "new" ? "old" : ReadFile(name + ".bak"));
      EXPECT_TRUE(ReadFile(name + ".bak") == "old" || ReadFile(name + ".bak") == "bak");
    }
    WriteTextFile(dir.file("other.m3u"), "x");
    EXPECT_EQ(ListFolder(dir.path()),
              "mix1.bak mix1.m3u mix2.bak mix2.m3u mix3.bak mix3.m3u other.m3u");
  }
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

TEST_F(WriteTextFilesTest, AllOrNothing) {
  WriteTextFiles(Files("one"));
  WriteTextFiles(Files("two"));
  EXPECT_EQ(Contents(), "two|two|two|");
  EXPECT_EQ(ReadFile(dir.file("mix2.bak")), "one");

  std::vector<TextFile> files = Files("three");
  files[2].name = dir.file("missing/mix3.m3u");
  EXPECT_IO_ERROR_NAMING(WriteTextFiles(files), "missing/mix3.m3u");
  EXPECT_EQ(Contents(), "two|two|two|");

  // A FIFO that is read takes its text after the files are in place.
  const std::string fifo = dir.file("mix4.m3u");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FifoReader reader(fifo);
  files = Files("four");
  files.insert(files.begin(), {fifo, "four"});
  std::vector<std::string> order;
  SetWriteStepHook([&](WriteStep at, const std::string& name) {
    if (at == WriteStep::Replaced) order.push_back(name);
  });
  WriteTextFiles(files);
  SetWriteStepHook({});
  EXPECT_EQ(reader.Read(), "four");
  EXPECT_EQ(Contents(), "four|four|four|");
  EXPECT_EQ(order, (std::vector<std::string>{names[0], names[1], names[2], fifo}));
  EXPECT_EQ(ListFolder(dir.path()),
            "mix1.bak mix1.m3u mix2.bak mix2.m3u mix3.bak mix3.m3u mix4.m3u");
}

// A folder that takes no new file: the files are rewritten in place, and put back as they were
// when a later one fails.
TEST(WriteTextFilesRights, FilesRewrittenInPlaceArePutBack) {
  const bool ran = testing::RunUnprivileged([] {
    TempDir dir;
    const std::vector<TextFile> files = {{dir.file("mix1.m3u"), "new text, longer"},
                                         {dir.file("mix2.m3u"), "new"}};
    WriteFile(files[0].name, "old1");
    WriteFile(files[1].name, "old2 is long");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    FailAt(WriteStep::Replaced, "mix2.m3u");
    EXPECT_IO_ERROR_NAMING(WriteTextFiles(files, Backup::None), "(nothing was changed");
    SetWriteStepHook({});
    EXPECT_EQ(testing::DescribeFolder(dir.path()), "mix1.m3u=old1 mix2.m3u=old2 is long");
    EXPECT_EQ(WriteTextFiles(files, Backup::None).rewrittenInPlace,
              (std::vector<std::string>{files[0].name, files[1].name}));
    EXPECT_EQ(testing::DescribeFolder(dir.path()), "mix1.m3u=new text, longer mix2.m3u=new");
  });
  if (!ran) GTEST_SKIP() << "root, and no user nobody to run as";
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
    EXPECT_EQ(e.note()->kind(), MessageKind::kNothingChanged);
    EXPECT_NE(std::string(e.what()).find("No space left on device (nothing was changed: the 10 "
                                         "files and their backups are as they were)"),
              std::string::npos)
        << e.what();
  }
  for (const TextFile& f : files) EXPECT_EQ(ReadFile(f.name), "old") << f.name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("disk")), {}), 10);
}

}  // namespace
}  // namespace quillarno
