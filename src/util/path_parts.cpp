/*
 * Takes path texts apart and joins them by text work alone, without asking the disk. Name, folder,
 * extension and base name all rest on one scan for the last separator and the last dot. The loops
 * that look for separators in either syntax step with NextChar, so that a two-byte character is
 * passed as a whole. AbsolutePath folds segments, and FullPath trims its result. A returned view
 * is empty or points into the argument, whose text must outlive it.
 */
#include "util/path_parts.h"

#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr auto npos = std::string_view::npos;

// The positions of the last separator and the last "." of a Windows path, counting whole
// characters only.
struct Delimiters {
  // npos stands for none and has to be tested for before a position is compared or added to.
  std::size_t separator = npos;
  std::size_t dot = npos;
};

Delimiters ScanWindows(std::string_view path) {
  Delimiters d;
  // The scan runs forward because a byte looked at from the end does not tell whether it is a
  // trail byte. In 0x83 0x5C the first byte is a lead byte, so the 0x5C is skipped and not taken
  // for a separator. Later finds overwrite earlier ones, which leaves the last.
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c)) {
      ++i;  // the trail byte belongs to this character
    } else if (c == '\\' || c == ':') {
      d.separator = i;
    } else if (c == '.') {
      d.dot = i;
    }
  }
  return d;
}

Delimiters Scan(std::string_view path, PathSyntax syntax) {
  if (syntax == PathSyntax::Windows) return ScanWindows(path);
  // In UTF-8 neither "/" nor "." occurs inside a multi-byte character.
  return {path.rfind('/'), path.rfind('.')};
}

// Start of the character that follows the one at `i`.
std::size_t NextChar(std::string_view path, std::size_t i, PathSyntax syntax) {
  // Needs `i` inside the text. A lead byte that ends the text gives size() + 1, so a loop has to
  // test with `<`, not for equality with the size.
  if (syntax == PathSyntax::Windows && IsLeadByte(static_cast<unsigned char>(path[i]))) {
    return i + 2;
  }
  return i + 1;
}

}  // namespace

char PathSeparator(PathSyntax syntax) { return syntax == PathSyntax::Windows ? '\\' : '/'; }

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::size_t LastDelimiter(std::string_view path, PathSyntax syntax) {
  return Scan(path, syntax).separator;
}

std::string_view FileNamePart(std::string_view path, PathSyntax syntax) {
  const auto sep = LastDelimiter(path, syntax);
  return sep == npos ? path : path.substr(sep + 1);
}

std::string_view FolderPart(std::string_view path, PathSyntax syntax) {
  const auto sep = LastDelimiter(path, syntax);
  return sep == npos ? std::string_view() : path.substr(0, sep + 1);
}

std::string_view ExtensionPart(std::string_view path, PathSyntax syntax) {
  const auto d = Scan(path, syntax);
  // A dot before the last separator belongs to a folder name: "/a.b/c" has its dot at 2 and its
  // separator at 4, so no extension. A name such as ".bak" is all extension.
  if (d.dot == npos || (d.separator != npos && d.dot < d.separator)) return {};
  return path.substr(d.dot);
}

std::string FileBaseName(std::string_view path, PathSyntax syntax) {
  const auto name = FileNamePart(path, syntax);
  const auto extension = ExtensionPart(path, syntax);
  // The extension begins after the last separator, so it is a tail of the name and the subtraction
  // cannot go below zero.
  return std::string(name.substr(0, name.size() - extension.size()));
}

std::string ChangeExtension(std::string_view path, std::string_view extension, PathSyntax syntax) {
  const auto ext = ExtensionPart(path, syntax);
  // `extension` has to bring its own dot, as none is added here.
  std::string result(path.substr(0, path.size() - ext.size()));
  result += extension;
  return result;
}

std::string_view DrivePart(std::string_view path, PathSyntax syntax) {
  if (syntax == PathSyntax::Posix) {
    return path.starts_with('/') ? path.substr(0, 1) : std::string_view();
  }
  if (path.starts_with("\\\\")) {
    // \\server\share: up to the "\" that ends the share name.
    std::size_t separators = 0;
    // In "\\srv\share\x" the separators met are at 5 and 11, so the first 11 bytes, "\\srv\share",
    // are the drive part.
    for (std::size_t i = 2; i < path.size(); i = NextChar(path, i, syntax)) {
      if (path[i] == '\\' && ++separators == 2) return path.substr(0, i);
    }
    return path;
  }
  if (path.empty()) return {};
  // The first character may take two bytes, and then the ":" is looked for at index 2. The size
  // test covers a text that is a lone lead byte.
  const auto second = NextChar(path, 0, syntax);
  if (second < path.size() && path[second] == ':') return path.substr(0, second + 1);
  return {};
}

std::vector<std::string_view> SplitFolderNames(std::string_view folder, PathSyntax syntax) {
  std::vector<std::string_view> names;
  const char sep = PathSeparator(syntax);
  std::size_t start = 0;
  // A name is collected when the separator after it is met, so text behind the last separator is
  // left out.
  for (std::size_t i = 0; i < folder.size(); i = NextChar(folder, i, syntax)) {
    if (folder[i] != sep) continue;
    // A separator at the very start opens the first name instead of closing an empty one.
    if (i != 0) names.push_back(folder.substr(start, i - start));
    start = i + 1;
  }
  return names;
}

std::string_view FolderOfFile(std::string_view path, PathSyntax syntax) {
  const std::string_view folder = FolderPart(path, syntax);
  // A Windows folder part may end in ":", as for "C:name"; that is no folder separator, so "C:" is
  // returned whole.
  if (!EndsWithSeparator(folder, syntax)) return folder;
  // The separator of a root stays: "C:\" (it follows the drive's ":"), "/".
  const std::string_view within = folder.substr(0, folder.size() - 1);
  const bool root = syntax == PathSyntax::Windows ? within.ends_with(':') : within.empty();
  return root ? folder : within;
}

bool HasDotDotSegment(std::string_view path, PathSyntax syntax) {
  const char sep = PathSeparator(syntax);
  std::size_t start = 0;
  // Runs one step past the last character, so that a name closed by the end of the text is tested
  // too. NextChar must not read there, hence the plain i + 1.
  for (std::size_t i = 0; i <= path.size();
       i = i < path.size() ? NextChar(path, i, syntax) : i + 1) {
    if (i < path.size() && path[i] != sep) continue;
    if (path.substr(start, i - start) == "..") return true;
    start = i + 1;
  }
  return false;
}

bool EndsWithSeparator(std::string_view path, PathSyntax syntax) {
  const char sep = PathSeparator(syntax);
  // Walks from the start because a final 0x5C may be the second byte of a character.
  bool last = false;
  for (std::size_t i = 0; i < path.size(); i = NextChar(path, i, syntax)) last = path[i] == sep;
  return last;
}

std::string_view WithoutFinalSeparators(std::string_view path, PathSyntax syntax) {
  while (path.size() > 1 && EndsWithSeparator(path, syntax)) {
    const std::string_view within = path.substr(0, path.size() - 1);
    if (syntax == PathSyntax::Windows && within.ends_with(':')) break;  // "C:\"
    path = within;
  }
  return path;
}

namespace {

// True for a full path of the host with nothing to fold: no "." or ".." segment, no separator
// repeated.
bool IsFoldedPosixPath(std::string_view path) {
  if (!path.starts_with('/')) return false;
  // Looks behind each "/" in turn. A final "/" has nothing behind it and passes, as does a name
  // like ".cache", whose segment is neither "." nor "..".
  for (std::size_t at = 0; at != npos; at = path.find('/', at + 1)) {
    const std::string_view next = path.substr(at + 1);
    if (next.starts_with('/')) return false;
    if (next.starts_with('.')) {
      const std::string_view segment = next.substr(0, next.find('/'));
      if (segment == "." || segment == "..") return false;
    }
  }
  return true;
}

}  // namespace

std::string AbsolutePath(std::string_view path, std::string_view base, PathSyntax syntax) {
  if (syntax == PathSyntax::Posix) {
    // Most paths have nothing to fold: then the join is the full path.
    std::string joined;
    if (path.starts_with('/')) {
      joined = path;
    } else {
      joined.reserve(base.size() + 1 + path.size());
      joined = base;
      if (!path.empty()) {
        if (!base.ends_with('/')) joined += '/';
        joined += path;
      }
    }
    if (IsFoldedPosixPath(joined)) return joined;
  }
  const char sep = PathSeparator(syntax);
  std::string_view drive = DrivePart(path, syntax);
  std::string joined;
  std::string_view rest;
  if (!drive.empty()) {
    rest = path.substr(drive.size());
  } else {
    drive = DrivePart(base, syntax);
    if (syntax == PathSyntax::Windows && path.starts_with(sep)) {
      rest = path;
    } else {
      joined.reserve(base.size() + 1 + path.size());
      joined.append(base.substr(drive.size()));
      if (!path.empty()) joined += sep;
      joined.append(path);
      // `rest` points into `joined` from here on, so `joined` must not change until the folding is
      // done.
      rest = joined;
    }
  }
  if (syntax == PathSyntax::Posix) drive = {};  // the root "/" is the separator below

  // Fold the segments in place: `kept` holds the start of every segment written so far.
  std::string result(drive);
  result += sep;
  // The length that ".." can never cut into: 1 for "/", 3 for "C:\".
  const std::size_t rootSize = result.size();
  std::vector<std::size_t> kept;
  std::size_t start = 0;
  const auto flush = [&](std::size_t end) {
    const std::string_view segment = rest.substr(start, end - start);
    if (segment.empty() || segment == ".") return;
    if (segment == "..") {
      if (!kept.empty()) {
        result.resize(kept.back());
        kept.pop_back();
      }
      return;
    }
    if (result.size() > rootSize) result += sep;
    // The recorded start includes the separator before the segment, so ".." removes both. For
    // "/a/b/../c", `kept` holds 1 and 2 after "/a/b"; ".." cuts the result to "/a", and the last
    // segment makes it "/a/c".
    kept.push_back(result.size() > rootSize ? result.size() - 1 : rootSize);
    result.append(segment);
  };
  for (std::size_t i = 0; i < rest.size(); i = NextChar(rest, i, syntax)) {
    if (rest[i] == sep) {
      flush(i);
      start = i + 1;
    }
  }
  // The last segment has no separator behind it to flush it; after a final separator it is empty
  // and adds nothing.
  flush(rest.size());
  // `start` reaches the end only behind a final separator, or when `rest` is empty, which the
  // second test excludes.
  const bool endsInSeparator = start == rest.size() && start != 0;
  if (result.size() > rootSize && endsInSeparator) result += sep;
  return result;
}

bool IsUrl(std::string_view text) {
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon < 2) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(text[0])) return false;
  for (const char c : text.substr(1, colon - 1)) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::optional<std::string> LocalFileOfUrl(std::string_view url) {
  constexpr std::string_view kScheme = "file:";
  if (url.size() < kScheme.size() || !EqualsAsciiNoCase(url.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = url.substr(kScheme.size());
  if (rest.starts_with("//")) {
    // In "//localhost/a.mp3" the path starts at 11. In "///a.mp3" it starts at 2, which leaves an
    // empty host, taken as local.
    const std::size_t pathStart = rest.find('/', 2);
    if (pathStart == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(2, pathStart - 2);
    if (!host.empty() && !EqualsAsciiNoCase(host, "localhost")) return std::nullopt;
    rest = rest.substr(pathStart);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Both digits must lie inside the text. A "%" without two hex digits after it is kept as it
    // is.
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      path += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // Tested after decoding, since "%00" becomes a zero byte only there.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::string FileUrlOf(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  url.reserve(url.size() + path.size() * 3);
  for (const char c : path) {
    // Unsigned, because a negative char would give an index outside kHex after the shift. The byte
    // 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xF];
    }
  }
  return url;
}

bool IsWindowsAbsolutePath(std::string_view text) {
  if (text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/')) {
    return (text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z');
  }
  return text.size() >= 3 && text.starts_with("\\\\") && text[2] != '\\';
}

std::string FullPath(std::string_view path, std::string_view base, PathSyntax syntax) {
  std::string full = AbsolutePath(path, base, syntax);
  // WithoutFinalSeparators returns a beginning of `full`, so its length is enough to cut in place.
  full.resize(WithoutFinalSeparators(full, syntax).size());
  return full;
}

}  // namespace quillarno
