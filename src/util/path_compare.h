#pragma once
// Comparing paths: when two names are the same file, and the order in which the user expects a
// list of them.
//
// Identity follows the file system of the syntax: on the host two paths are the same file only
// when their bytes are equal; in the Windows syntax letter case does not count (Unicode case
// folding for a UTF-8 text; in any other text the letters A to Z, but never the second byte of a
// Shift_JIS character).
//
// Order: the collation of the user's locale (LC_ALL, LC_COLLATE, LANG; the root collation under C
// or POSIX) applied to the case-folded texts, ties broken by the bytes, so that the order is total
// and agrees with the host's identity. A text that is not valid UTF-8 is read with each invalid
// byte as a character of its own (util/utf16_text.h), so it sorts by its valid parts like any
// other.

#include <memory>
#include <string>
#include <string_view>

#include "util/path_parts.h"

namespace quillarno {

// The identity key of a path: equal keys mean the same file. On the host, the path itself.
std::string PathIdentityKey(std::string_view path, PathSyntax syntax = kHostSyntax);

// True when the two paths name the same file.
bool SamePath(std::string_view a, std::string_view b, PathSyntax syntax = kHostSyntax);

// The collation key of a path: compare the keys, then the paths' bytes. Paths that differ only in
// letter case have equal keys. Compute it once per path when sorting many.
std::string PathCollationKey(std::string_view path);
// The same key, appended to `key`.
void AppendPathCollationKey(std::string_view path, std::string& key);
// The key of the path `head` followed by `tail`, appended to `key`.
void AppendPathCollationKey(std::string_view head, std::string_view tail, std::string& key);

// Collation keys of paths that begin alike (the files of one folder), each the key that
// AppendPathCollationKey makes, with the work of the shared beginning done once.
class PathKeys {
 public:
  PathKeys();
  ~PathKeys();
  PathKeys(const PathKeys&) = delete;
  PathKeys& operator=(const PathKeys&) = delete;

  // The beginning of the paths whose keys are made next.
  void Begin(std::string_view head);
  // Appends the key of the beginning followed by `tail` to `key`.
  void Append(std::string_view tail, std::string& key);

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

// True when the collation compares accents from the end of the text backwards (French-Canadian):
// then a common beginning of two texts may decide their order, and keys cannot leave it out.
bool CollationReadsSecondaryBackwards();

// Negative, zero or positive as `a` sorts before, with or after `b`; zero only for equal bytes.
int ComparePaths(std::string_view a, std::string_view b);

// The locale whose collation orders paths, as taken from the environment ("" for the root
// collation).
std::string CollationLocaleFromEnvironment();

// Orders paths by the collation of `locale` from now on ("" for the root collation); by default
// the locale comes from the environment when paths are first compared.
void SetCollationLocale(const std::string& locale);

}  // namespace quillarno
