#pragma once
// What the file system makes of a path: which file it names, and where that file really lies.
// Links are followed, and ".." goes to the parent of the folder a link leads to, as the kernel
// resolves a name; a text can therefore name another file than its folded spelling does.

#include <optional>
#include <string>

#include "util/filedir.h"

namespace quillarno {

// The device and inode of the file or folder that `path` names, or nothing when it names none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The full path of what `path` names, without links, "." or "..", or nothing when it names
// nothing.
std::optional<std::string> RealPath(const std::string& path);

}  // namespace quillarno
