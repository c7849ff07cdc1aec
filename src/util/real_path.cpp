/*
 * Asks the file system itself, through stat and realpath, and turns a failed lookup of whatever
 * cause into an empty result.
 */
#include "util/real_path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace quillarno {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which free must release.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

}  // namespace quillarno
