/*
 * Gives tests a scratch folder, a temporary change of working directory, and helpers that write,
 * read and summarise files. Both classes do their work in the constructor, which throws on
 * failure, and undo it in the destructor, which drops filesystem errors into an error_code. The
 * working directory belongs to the whole process, so nested changes must unwind in reverse order.
 * The folder summaries are sorted, since directory iteration promises no order.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace quillarno::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillarno-test-XXXXXX").string();
  // mkdtemp creates the folder and overwrites the six X's in place, so `pattern` holds the real
  // path only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Undo any permission a test took away, so that everything can be removed: the folder's own
  // too, which the entries below cannot be listed without.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // A folder is visited before its contents and opened only by the increment, so the loop body
  // restores its permissions in time for the descent.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view relative) const { return (path_ / relative).string(); }

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

// An unreadable file fails the test without stopping it, and the result is then an empty string.
std::string ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << fileName;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& fileName, std::string_view content) {
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // ASSERT_TRUE returns from this function only; the calling test runs on.
  ASSERT_TRUE(out.good()) << "cannot write " << fileName;
}

bool Exists(const std::string& fileName) { return std::filesystem::exists(fileName); }

std::string ListFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

// A file "a" holding "hi", a folder "d" and a link "l" to "a" give "a=hi d/ l->a". Subfolders are
// not entered.
std::string DescribeFolder(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string text = entry.path().filename().string();
    // The link itself is examined, not its target, so a dangling link can be described too.
    const auto status = entry.symlink_status();
    if (std::filesystem::is_symlink(status)) {
      text += "->" + std::filesystem::read_symlink(entry.path()).string();
    } else if (std::filesystem::is_regular_file(status)) {
      text += "=" + ReadFile(entry.path().string());
    } else if (std::filesystem::is_directory(status)) {
      text += "/";
    } else if (std::filesystem::is_fifo(status)) {
      text += "|";
    } else {
      text += "?";
    }
    entries.push_back(std::move(text));
  }
  // Sorts whole descriptions, suffix included: "a.b=y" comes before "a=x", though "a" alone sorts
  // before "a.b".
  std::sort(entries.begin(), entries.end());
  std::string joined;
  for (const auto& entry : entries) joined += (joined.empty() ? "" : " ") + entry;
  return joined;
}

}  // namespace quillarno::testing
