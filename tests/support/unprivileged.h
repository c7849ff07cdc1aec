#pragma once
// Tests of access rights, which do not bind root, and of a full disk, which needs a small file
// system of its own.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace quillarno::testing {

// Runs `body` as a user whom access rights bind: directly when the tests run as one; as root, in
// a child process that has switched to the user "nobody", a member of `groups` besides its own,
// whose failures fail the calling test. Returns false, having run nothing, when there is no such
// user to switch to.
bool RunUnprivileged(const std::function<void()>& body, const std::vector<gid_t>& groups = {});

// Takes from the calling thread, for the object's lifetime, root's rights to read and enter any
// folder (the capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so that access rights bind
// it as they bind any user; threads it starts meanwhile start without them too. Nothing to take
// when the tests do not run as root. bound() tells whether access rights bind the thread now.
class AccessRightsBind {
 public:
  AccessRightsBind();
  ~AccessRightsBind();
  AccessRightsBind(const AccessRightsBind&) = delete;
  AccessRightsBind& operator=(const AccessRightsBind&) = delete;

  bool bound() const { return bound_; }

 private:
  bool taken_ = false;
  bool bound_ = false;
};

// A tmpfs of `bytes` mounted on an empty folder for the object's lifetime. Mounting needs root;
// mounted() tells whether it worked.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Fills the file system that holds `folder` to its last byte with a file there.
void FillUp(const std::string& folder);

// Marks a file or folder immutable (as chattr +i does) for the object's lifetime. That needs
// CAP_LINUX_IMMUTABLE and a file system that keeps the flag; made() tells whether it worked.
class ImmutableFile {
 public:
  explicit ImmutableFile(const std::string& path);
  ~ImmutableFile();
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;

  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
};

}  // namespace quillarno::testing
