#pragma once
// Comparing paths the way the user expects: letter case does not count, and sorting follows the
// user's locale.
//
// Identity: two paths are the same when they are equal after Unicode case folding (so ASCII
// letters always match regardless of case). Order: the collation of the user's locale (LC_ALL,
// LC_COLLATE, LANG; the root collation under C or POSIX) applied to the folded texts, ties broken
// by the bytes of the folded texts, so that the order is total and agrees with identity. A text
// that is not valid UTF-8 is folded in its ASCII letters only and sorts after every valid text,
// in byte order.

#include <compare>
#include <string>
#include <string_view>

namespace quillarno {

// The identity key of a path: equal keys mean the same path.
std::string PathFoldKey(std::string_view path);

// True when the two paths name the same file, letter case aside.
bool SamePath(std::string_view a, std::string_view b);

// The order key of a path; compute it once per path when sorting many.
struct PathSortKey {
  bool undecodable = false;  // not valid UTF-8: sorts after every valid text
  std::string collation;     // the collator's sort key of the folded text
  std::string folded;        // the identity key, which breaks ties
  auto operator<=>(const PathSortKey&) const = default;
};

PathSortKey MakePathSortKey(std::string_view path);

// Negative, zero or positive as `a` sorts before, with or after `b`.
int ComparePaths(std::string_view a, std::string_view b);

// The locale whose collation orders paths, as taken from the environment ("" for the root
// collation).
std::string CollationLocaleFromEnvironment();

// Orders paths by the collation of `locale` from now on ("" for the root collation); by default
// the locale comes from the environment when paths are first compared.
void SetCollationLocale(const std::string& locale);

}  // namespace quillarno
