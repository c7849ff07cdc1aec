#pragma once
// A folder for the files a fuzz target reads and writes, made once per process: on a memory file
// system where there is one that may be written, so that the writes' flushes cost nothing;
// otherwise in the temporary folder.

#include <errno.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace quillarno::fuzzing {

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    static std::string made;
    std::string tried;
    std::error_code ignored;
    for (const std::filesystem::path& base :
         {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path(ignored)}) {
      if (base.empty() || !std::filesystem::is_directory(base, ignored)) continue;
      std::string pattern = (base / "quillarno-fuzz-XXXXXX").string();
      if (::mkdtemp(pattern.data()) != nullptr) {
        made = pattern;
        break;
      }
      tried += "\n  " + base.string() + ": " + std::strerror(errno);
    }
    if (made.empty()) {
      // Without a folder no input can be tried: say why rather than die of a bare signal.
      std::fprintf(
          stderr,
          "cannot make a folder for the fuzzed files (set TMPDIR to one that can be written):%s\n",
          tried.c_str());
      std::exit(1);
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return made + "/";
  }();
  return folder;
}

}  // namespace quillarno::fuzzing
