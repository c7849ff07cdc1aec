/*
 * Puts tests under limits that the kernel enforces: access rights root would pass, a disk without
 * room, a file that cannot change. RunUnprivileged confines an irreversible switch of user to a
 * forked child and learns the outcome from its exit status. The classes act in their constructors
 * and remember whether that worked, so their destructors undo only what was done.
 */
#include "support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace quillarno::testing {

bool RunUnprivileged(const std::function<void()>& body, const std::vector<gid_t>& groups) {
  if (::geteuid() != 0) {
    body();
    return true;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return false;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  // Output still buffered at the fork would be copied into the child and written by both
  // processes.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Groups go first and the user last: after setuid has given up root, the other two calls would
    // be refused.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
        ::setuid(uid) != 0) {
      ::_exit(3);
    }
    try {
      body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception: " << e.what();
    }
    // _exit does not flush stdio, so without this the child's failure messages could be lost.
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  // The status printed is the raw wait value: exit code 1 shows as 256, exit code 3 as 768.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the cases run as the user nobody failed (status " << status << ")";
  return true;
}

namespace {

constexpr std::uint32_t kFolderRights =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);  // both below 32

// Gives the calling thread's effective capabilities the folder rights, or takes them away.
bool SetFolderRights(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // Dropping leaves the permitted set alone, which is what lets a later call raise the same rights
  // again.
  data[0].effective = on ? data[0].effective | (data[0].permitted & kFolderRights)
                         : data[0].effective & ~kFolderRights;
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

AccessRightsBind::AccessRightsBind() {
  if (::geteuid() != 0) {
    bound_ = true;
    return;
  }
  taken_ = SetFolderRights(false);
  bound_ = taken_;
}

AccessRightsBind::~AccessRightsBind() {
  if (taken_) SetFolderRights(true);
}

SmallFileSystem::SmallFileSystem(const std::string& folder, std::size_t bytes) : folder_(folder) {
  std::filesystem::create_directories(folder);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = ::mount("quillarno-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                     options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // MNT_DETACH unmounts even while a file in there is still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void FillUp(const std::string& folder) {
  const std::string filler = folder + "/filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0) << filler;
  const std::string block(4096, 'f');
  // A block that fits only in part gives a short count, still above zero, so the loop ends when
  // nothing more is taken.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, "f", 1) > 0) {
  }
  ::close(fd);
}

namespace {

// Sets or clears the immutable flag; true when the file has it as asked.
bool SetImmutable(const std::string& path, bool on) {
  // O_NONBLOCK keeps a FIFO from blocking the open; O_NOFOLLOW makes a symbolic link fail instead
  // of marking its target.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Starts from the flags just read, so that the file's other flags survive.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

ImmutableFile::ImmutableFile(const std::string& path)
    : path_(path), made_(SetImmutable(path, true)) {}

ImmutableFile::~ImmutableFile() {
  if (made_) SetImmutable(path_, false);
}

}  // namespace quillarno::testing
