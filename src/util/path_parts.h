#pragma once
// Taking path texts apart. Two syntaxes: the host's (on Linux "/" separates folders and there are
// no drives; the root "/" counts as the drive part of an absolute path) and the Windows one ("\"
// and ":" separate, paths may begin with a drive "C:" or a share "\\server\share", and in the
// Japanese code page a Shift_JIS lead byte takes the byte after it along, so that a second byte of
// 0x5C is never a "\"). The program itself uses the host's syntax; the Windows syntax serves
// texts written that way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarno {

enum class PathSyntax { Posix, Windows };

// The syntax of the system the program runs on.
inline constexpr PathSyntax kHostSyntax = PathSyntax::Posix;

// The folder separator: "/" or "\".
char PathSeparator(PathSyntax syntax = kHostSyntax);

// True for a Shift_JIS lead byte (0x81 to 0x9F, 0xE0 to 0xFC).
bool IsLeadByte(unsigned char c);

// Index of the last folder separator ("/"; or "\" or ":"), or std::string_view::npos.
std::size_t LastDelimiter(std::string_view path, PathSyntax syntax = kHostSyntax);

// The text after the last separator (the whole text when it has none).
std::string_view FileNamePart(std::string_view path, PathSyntax syntax = kHostSyntax);

// The text up to and including the last separator (empty when it has none).
std::string_view FolderPart(std::string_view path, PathSyntax syntax = kHostSyntax);

// The file name part of the path without its last extension: C:\Lists\mix.tar.m3u gives mix.tar.
std::string FileBaseName(std::string_view path, PathSyntax syntax = kHostSyntax);

// The text from the last "." after the last separator, the "." included; empty when none.
std::string_view ExtensionPart(std::string_view path, PathSyntax syntax = kHostSyntax);

// The path with its extension replaced by `extension`, or with `extension` appended.
std::string ChangeExtension(std::string_view path, std::string_view extension,
                            PathSyntax syntax = kHostSyntax);

// Windows: "C:" when the second character is ":", "\\server\share" for a share, else empty.
// Host: "/" for an absolute path, else empty.
std::string_view DrivePart(std::string_view path, PathSyntax syntax = kHostSyntax);

// The folder names of a folder part (a text that ends in a separator, or is empty), its drive
// part already removed: "\Music\Rock\" and "Music\Rock\" both give Music, Rock.
std::vector<std::string_view> SplitFolderNames(std::string_view folder,
                                               PathSyntax syntax = kHostSyntax);

// The folder a file lies in, as a dialog opens it: the folder part without its final separator,
// except that a root keeps it ("C:\", "/"); empty when the path names no folder.
std::string_view FolderOfFile(std::string_view path, PathSyntax syntax = kHostSyntax);

// True when one of the names between the separators of the path is "..".
bool HasDotDotSegment(std::string_view path, PathSyntax syntax = kHostSyntax);

// True when the last character of the text is the folder separator.
bool EndsWithSeparator(std::string_view path, PathSyntax syntax = kHostSyntax);

// `path` without the separators at its end; a root keeps its own ("/", "C:\\"), and a text of
// one character stays as it is.
std::string_view WithoutFinalSeparators(std::string_view path, PathSyntax syntax = kHostSyntax);

// `path` as a full path: a relative path is taken from the folder `base` (itself a full path),
// the segments "." and ".." are folded, repeated separators merged. ".." stops at the drive part
// (or the root); a final separator stays. Windows: a path that begins with "\\" keeps the drive
// of `base`; "C:name" counts as "C:\name".
std::string AbsolutePath(std::string_view path, std::string_view base,
                         PathSyntax syntax = kHostSyntax);

// AbsolutePath without its final separators (WithoutFinalSeparators): a path named on a command
// line made the way a drop from the file manager names it.
std::string FullPath(std::string_view path, std::string_view base, PathSyntax syntax = kHostSyntax);

// True for a URL such as "http://host/stream" or "file:///music/a.mp3": a scheme of two or more
// letters, digits, "+", "-" and ".", beginning with a letter, then "://". (A drive "C:" is no
// scheme.)
bool IsUrl(std::string_view text);

// The local file that a "file:" URL names ("file:///a%20b.mp3", "file://localhost/a.mp3",
// "file:/a.mp3"), percent-decoded to its bytes; nothing for another scheme or another host, and
// for a name that would hold a zero byte (it would be another, shorter name).
std::optional<std::string> LocalFileOfUrl(std::string_view url);

// The "file://" URL of a full path of the host: every byte but the ASCII letters and digits, "-",
// ".", "_", "~" and "/" is percent-encoded ("/m/a b#1.mp3" gives "file:///m/a%20b%231.mp3"), so
// that no reader takes a "#" for a fragment or a "%20" for a blank. LocalFileOfUrl reads it back.
std::string FileUrlOf(std::string_view path);

// True for a full path in the Windows syntax, which names no file on the host: a drive and a
// separator ("C:\Music\a.mp3", "c:/a.mp3") or a share ("\\server\share\a.mp3").
bool IsWindowsAbsolutePath(std::string_view text);

}  // namespace quillarno
