#pragma once
// A temporary folder for file-system tests, removed with everything in it at the end.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillarno::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full path of `relative` inside the folder, as text.
  std::string file(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// Makes `folder` the working directory for its lifetime, then puts the old one back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// The whole content of a file; fails the test when it cannot be read.
std::string ReadFile(const std::string& fileName);
// Creates or replaces a file with `content`, making its folders.
void WriteFile(const std::string& fileName, std::string_view content);
bool Exists(const std::string& fileName);
// The names in a folder, sorted.
std::string ListFolder(const std::filesystem::path& folder);
// The entries of a folder, sorted, each as "name=content" for a regular file, "name/" for a
// folder, "name|" for a FIFO, "name->target" for a symbolic link, "name?" for anything else.
std::string DescribeFolder(const std::filesystem::path& folder);

}  // namespace quillarno::testing
