/*
 * Pins down by example how paths and file URLs are split, joined, folded and converted, working on
 * text alone with no file made or opened here. Each case gives raw bytes and, where it matters, a
 * PathSyntax, since the same bytes split differently under Windows and Posix rules. The larger
 * tests are tables whose rows run through one loop, and the tests share only two constants, so
 * their order does not matter. Windows rows with the bytes 0x95 0x5C guard against code that
 * searches for a backslash byte by byte instead of character by character.
 */
#include "util/path_parts.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillarno {
namespace {

constexpr auto W = PathSyntax::Windows;
constexpr auto P = PathSyntax::Posix;

// In each row folder plus name gives the path back, so the folder keeps its final separator. The
// extension runs from the last dot of the name, never from a dot in a folder: "C:\x.mp3\file" has
// none, and ".hidden" is all extension.
TEST(PathParts, NameFolderExtensionDrive) {
  struct {
    PathSyntax syntax;
    // The drive may overlap the other parts: for "\\server\share" it is the whole path, while the
    // name is still "share". It is empty for "\Music\a.mp3", which starts at a root but names no
    // drive.
    std::string path, name, folder, extension, drive;
  } cases[] = {
      {W, "C:\\Music\\Rock\\a.mp3", "a.mp3", "C:\\Music\\Rock\\", ".mp3", "C:"},
      {W, "C:a.mp3", "a.mp3", "C:", ".mp3", "C:"},
      {W, "C:\\x.mp3\\file", "file", "C:\\x.mp3\\", "", "C:"},
      {W, "a.mp3.bak", "a.mp3.bak", "", ".bak", ""},
      {W, "noext", "noext", "", "", ""},
      {W, "\\\\server\\share\\dir\\s.mp3", "s.mp3", "\\\\server\\share\\dir\\", ".mp3",
       "\\\\server\\share"},
      {W, "\\\\server\\share", "share", "\\\\server\\", "", "\\\\server\\share"},
      {W, "\\Music\\a.mp3", "a.mp3", "\\Music\\", ".mp3", ""},
      // 表 is 0x95 0x5C: its second byte is not a separator.
      {W, "C:\\\x95\x5C\\a.mp3", "a.mp3", "C:\\\x95\x5C\\", ".mp3", "C:"},
      {W, "C:\\\x95\x5C.mp3", "\x95\x5C.mp3", "C:\\", ".mp3", "C:"},
      {W, "\x95\x5C", "\x95\x5C", "", "", ""},
      {P, "/music/rock/a.mp3", "a.mp3", "/music/rock/", ".mp3", "/"},
      {P, "music/a.MP3", "a.MP3", "music/", ".MP3", ""},
      {P, "/x.mp3/file", "file", "/x.mp3/", "", "/"},
      {P, "/", "", "/", "", "/"},
      {P, "C:\\a.mp3", "C:\\a.mp3", "", ".mp3", ""},
      {P, "/music/.hidden", ".hidden", "/music/", ".hidden", "/"},
      {P, "/音楽/表.mp3", "表.mp3", "/音楽/", ".mp3", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNamePart(c.path, c.syntax), c.name);
    EXPECT_EQ(FolderPart(c.path, c.syntax), c.folder);
    EXPECT_EQ(ExtensionPart(c.path, c.syntax), c.extension);
    EXPECT_EQ(DrivePart(c.path, c.syntax), c.drive);
  }
}

// Only the last extension goes, so "mix.tar.m3u" gives "mix.tar", and a name that is all
// extension, such as ".m3u", gives an empty string.
TEST(PathParts, FileBaseName) {
  struct {
    PathSyntax syntax;
    std::string path;
    std::string expect;
  } cases[] = {
      {PathSyntax::Windows, "C:\\Lists\\mix.m3u", "mix"},
      {PathSyntax::Windows, "C:\\Lists\\mix", "mix"},
      {PathSyntax::Windows, "C:\\a.b\\list", "list"},
      {PathSyntax::Windows, "C:\\Lists\\.m3u", ""},
      {PathSyntax::Windows, "C:mix.tar.m3u", "mix.tar"},
      {PathSyntax::Windows, "\x95\x5C.m3u", "\x95\x5C"},  // 表.m3u: 0x5C is no separator here
      {PathSyntax::Posix, "/lists/mix.m3u", "mix"},
      {PathSyntax::Posix, "/lists/mix", "mix"},
      {PathSyntax::Posix, "/a.b/list", "list"},
      {PathSyntax::Posix, "/lists/.m3u", ""},
      {PathSyntax::Posix, "mix.tar.m3u", "mix.tar"},
      {PathSyntax::Posix, "C:\\x\\mix.m3u", "C:\\x\\mix"},  // "\" is a letter on the host
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileBaseName(c.path, c.syntax), c.expect);
  }
}

TEST(PathParts, ChangeExtensionReplacesOrAppends) {
  EXPECT_EQ(ChangeExtension("C:\\Lists\\mix.m3u", ".bak", W), "C:\\Lists\\mix.bak");
  EXPECT_EQ(ChangeExtension("C:\\Lists\\mix", ".bak", W), "C:\\Lists\\mix.bak");
  // The dot belongs to the folder, so the extension is appended. Cutting at the last dot of the
  // whole path would give "C:\a.bak", a file in another folder.
  EXPECT_EQ(ChangeExtension("C:\\a.b\\mix", ".bak", W), "C:\\a.b\\mix.bak");
  EXPECT_EQ(ChangeExtension("/a.b/mix", ".bak", P), "/a.b/mix.bak");
  EXPECT_EQ(ChangeExtension("/lists/mix.tar.m3u", ".bak", P), "/lists/mix.tar.bak");
}

TEST(PathParts, SplitFolderNames) {
  using Names = std::vector<std::string_view>;
  // The extra parentheses keep the comma between the names from splitting the macro's arguments;
  // lists of one name do without them.
  EXPECT_EQ(SplitFolderNames("\\Music\\Rock\\", W), (Names{"Music", "Rock"}));
  EXPECT_EQ(SplitFolderNames("Music\\Rock\\", W), (Names{"Music", "Rock"}));
  // A root and an empty folder both give no names, so the result alone does not tell whether the
  // folder was rooted.
  EXPECT_EQ(SplitFolderNames("\\", W), Names{});
  EXPECT_EQ(SplitFolderNames("", W), Names{});
  EXPECT_EQ(SplitFolderNames("\\\x95\x5C\\", W), Names{"\x95\x5C"});
  EXPECT_EQ(SplitFolderNames("music/rock/", P), (Names{"music", "rock"}));
  EXPECT_EQ(SplitFolderNames("a\\b/", P), Names{"a\\b"});
}

TEST(PathParts, EndsWithSeparatorCountsWholeCharacters) {
  EXPECT_TRUE(EndsWithSeparator("D:\\Music\\", W));
  EXPECT_FALSE(EndsWithSeparator("D:\\Music", W));
  EXPECT_FALSE(EndsWithSeparator("D:\\\x95\x5C", W));  // 表
  // The bytes after "D:\" are 0x95 0x5C 0x5C: the first two form one character, and only the third
  // is a separator.
  EXPECT_TRUE(EndsWithSeparator("D:\\\x95\x5C\\", W));
  EXPECT_FALSE(EndsWithSeparator("", W));
  EXPECT_TRUE(EndsWithSeparator("/music/", P));
  EXPECT_FALSE(EndsWithSeparator("/music\\", P));
}

// A relative path is joined to the base before dots are folded, and ".." stops at the root:
// "../../../x.mp3" in "/music/rock" gives "/x.mp3". A UNC share is such a root too. A Windows path
// that starts with one backslash takes only the drive from the base.
TEST(PathParts, AbsolutePathFoldsDotsAgainstTheBase) {
  struct {
    PathSyntax syntax;
    std::string path, base, absolute;
  } cases[] = {
      {P, "a.mp3", "/music", "/music/a.mp3"},
      {P, "a.mp3", "/music/", "/music/a.mp3"},
      {P, "./sub/../b.mp3", "/music/rock", "/music/rock/b.mp3"},
      {P, "../../../x.mp3", "/music/rock", "/x.mp3"},
      {P, "/lists//mix/./a.m3u", "/ignored", "/lists/mix/a.m3u"},
      {P, "music/", "/home", "/home/music/"},
      {P, "music/..", "/home", "/home"},
      {P, "..", "/", "/"},
      {P, "", "/home/u", "/home/u"},
      {P, " a.mp3 ", "/m", "/m/ a.mp3 "},
      {P, "a\\b.mp3", "/m", "/m/a\\b.mp3"},
      {P, ".hidden/..x/...", "/m/", "/m/.hidden/..x/..."},  // names that begin with dots
      {P, "a/.", "/m", "/m/a"},
      {P, "a//b/", "/m/", "/m/a/b/"},
      {P, "/a/b/..", "/x", "/a"},
      {P, "a.mp3", "", "/a.mp3"},
      {W, "sub\\b.m3u", "D:\\lists", "D:\\lists\\sub\\b.m3u"},
      {W, "..\\x.mp3", "D:\\lists\\", "D:\\x.mp3"},
      {W, "..\\..\\x.mp3", "D:\\lists", "D:\\x.mp3"},
      {W, "\\x.mp3", "D:\\lists", "D:\\x.mp3"},
      {W, "E:\\a\\.\\b.mp3", "D:\\lists", "E:\\a\\b.mp3"},
      {W, "..\\..\\s.mp3", "\\\\srv\\share\\dir", "\\\\srv\\share\\s.mp3"},
      // 表 (0x95 0x5C) ends in the byte of a backslash and is still one folder name.
      {W, "\x95\x5C\\..\\a.mp3", "C:\\", "C:\\a.mp3"},
      {W, "\x95\x5C", "C:\\m", "C:\\m\\\x95\x5C"},
  };
  for (const auto& c : cases) {
    // The base is part of the trace because the same path occurs with several bases.
    SCOPED_TRACE(c.path + " in " + c.base);
    EXPECT_EQ(AbsolutePath(c.path, c.base, c.syntax), c.absolute);
  }
}

// Unlike AbsolutePath, the result loses its final separators, except where they are the root
// itself: "music//" in "/home/" gives "/home/music", but "//" gives "/".
TEST(PathParts, FullPathsWithoutFinalSeparators) {
  struct {
    PathSyntax syntax;
    std::string path, base, full;
  } cases[] = {
      {P, "music/", "/home", "/home/music"},
      {P, "music//", "/home/", "/home/music"},
      {P, "/", "/home", "/"},
      {P, "//", "/home", "/"},
      {P, "..", "/", "/"},
      {P, "a\\", "/m", "/m/a\\"},  // "\" is a letter on the host
      {W, "Music\\", "C:\\", "C:\\Music"},
      {W, "\\", "C:\\Music", "C:\\"},
      {W, "..\\", "\\\\srv\\share\\dir", "\\\\srv\\share"},
      // 表 (0x95 0x5C) ends in the byte of a backslash and is no separator.
      {W, "\x95\x5C", "C:\\", "C:\\\x95\x5C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " in " + c.base);
    EXPECT_EQ(FullPath(c.path, c.base, c.syntax), c.full);
  }
  EXPECT_EQ(WithoutFinalSeparators("a//"), "a");
  // The separator must stay here, as "C:" alone means the current folder of that drive and not its
  // root.
  EXPECT_EQ(WithoutFinalSeparators("C:\\", PathSyntax::Windows), "C:\\");
  EXPECT_EQ(WithoutFinalSeparators("/usr/bin/"), "/usr/bin");
}

TEST(PathParts, UrlsAndTheLocalFilesTheyName) {
  struct {
    std::string text;
    bool url;
    std::optional<std::string> file;
  } cases[] = {
      {"http://radio.example/stream", true, std::nullopt},
      {"HTTPS://a.example/x.mp3", true, std::nullopt},
      {"rtsp://cam/1", true, std::nullopt},
      {"svn+ssh://host/x", true, std::nullopt},
      {"file:///music/a%20b%23.mp3", true, "/music/a b#.mp3"},
      {"FILE://localhost/m/%E6%97%A5.mp3", true, "/m/\xE6\x97\xA5.mp3"},
      {"file://LocalHost/m/a.mp3", true, "/m/a.mp3"},
      {"file:/m/a.mp3", false, "/m/a.mp3"},
      {"file://nas/m/a.mp3", true, std::nullopt},
      {"file:///m/%2F%zz%4", true, "/m//%zz%4"},
      {"file:///m/a%00b", true, std::nullopt},
      {"C://x.mp3", false, std::nullopt},
      {"C:\\x.mp3", false, std::nullopt},
      {"/m/http://x", false, std::nullopt},
      {"1http://x", false, std::nullopt},
      {"a.mp3", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsUrl(c.text), c.url);
    EXPECT_EQ(LocalFileOfUrl(c.text), c.file);
  }
}

TEST(PathParts, FileUrlsReadBackAsTheirPaths) {
  struct {
    std::string path, url;
  } cases[] = {
      {"/m/a.mp3", "file:///m/a.mp3"},
      {"/m/#1 Hit.mp3", "file:///m/%231%20Hit.mp3"},
      {"/m/100%20off.mp3", "file:///m/100%2520off.mp3"},
      {"/m/ lead/trail .mp3", "file:///m/%20lead/trail%20.mp3"},
      {"/m/a?b;c,d'e&f+g=h.mp3", "file:///m/a%3Fb%3Bc%2Cd%27e%26f%2Bg%3Dh.mp3"},
      {"/m/-._~AZaz09/x.mp3", "file:///m/-._~AZaz09/x.mp3"},
      {"/m/\xE6\x97\xA5.mp3", "file:///m/%E6%97%A5.mp3"},
      {"/m/\x95\x5C.mp3", "file:///m/%95%5C.mp3"},  // Shift_JIS bytes on disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileUrlOf(c.path), c.url);
    // The round trip holds only if "%" itself is escaped: "100%20off" becomes "100%2520off", and
    // would otherwise come back with a space. Escaping works on bytes, so names that are not UTF-8
    // survive as well.
    EXPECT_EQ(LocalFileOfUrl(FileUrlOf(c.path)), c.path);
  }
}

TEST(PathParts, DotDotSegments) {
  // The text is judged as written, not as folded: "a/../b" counts although it never leaves its
  // starting folder.
  for (const char* path : {"..", "../a", "a/../b", "a/..", "/a/../"}) {
    EXPECT_TRUE(HasDotDotSegment(path)) << path;
  }
  // A segment must be exactly two dots. Without a syntax argument the backslash does not separate,
  // so "a\..\b" is a single name.
  for (const char* path : {"", "a..b/c", "...", "a/.../b", "./a", "..a/b", "a\\..\\b"}) {
    EXPECT_FALSE(HasDotDotSegment(path)) << path;
  }
  EXPECT_TRUE(HasDotDotSegment("a\\..\\b", PathSyntax::Windows));
  // 表 (0x95 0x5C) holds no separator: "\x95\x5C.." is one name.
  EXPECT_FALSE(HasDotDotSegment("\x95\x5C..", PathSyntax::Windows));
}

TEST(PathParts, WindowsFullPaths) {
  for (const char* text : {"C:\\Music\\a.mp3", "z:/a.mp3", "C:\\", "\\\\nas\\music\\a.mp3"}) {
    EXPECT_TRUE(IsWindowsAbsolutePath(text)) << text;
  }
  // "C:a.mp3" and "\Music\a.mp3" are refused because they still depend on a current folder or
  // drive, and three leading backslashes because the server name is empty.
  for (const char* text :
       {"C:a.mp3", "1:\\a.mp3", "\\Music\\a.mp3", "\\\\\\x", "/m/C:\\a.mp3", "a.mp3", "C:"}) {
    EXPECT_FALSE(IsWindowsAbsolutePath(text)) << text;
  }
}

}  // namespace
}  // namespace quillarno
