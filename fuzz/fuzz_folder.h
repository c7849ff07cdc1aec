#pragma once
// A folder for the files a fuzz target reads and writes, made once per process: on a memory file
// system where there is one, so that the writes' flushes cost nothing.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace quillarno::fuzzing {

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    static std::string pattern = (base / "quillarno-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(pattern, ignored);
    });
    return pattern + "/";
  }();
  return folder;
}

}  // namespace quillarno::fuzzing
