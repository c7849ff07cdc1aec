#include "util/folder_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "util/path_compare.h"

namespace quillarno {
namespace {

using testing::TempDir;
using testing::WriteFile;
using Paths = std::vector<std::string>;

std::string Joined(Paths names) {
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

// Adds to `list` the files of `contents` that MatchFolderFiles takes, each with its folder.
void ListWalkedFiles(const FolderContents& contents, const std::vector<std::string>& patterns,
                     SearchAttr options, SortedPaths& list) {
  MatchFolderFiles(contents, patterns, options,
                   [&](std::string_view name) { list.Add(contents.folder + std::string(name)); });
}

TEST(MatchAttributes, FoldersAndVolumesNeverAnyOtherWhenAnOptionFindsItsBit) {
  struct {
    SearchAttr options;
    std::uint32_t attr;
    bool accepted;
  } cases[] = {
      {kMusicFileAttr, 0x20, true},   // a plain file
      {kMusicFileAttr, 0x21, true},   // read-only
      {kMusicFileAttr, 0x03, true},   // hidden but read-only
      {kMusicFileAttr, 0x00, true},   // no attribute at all
      {kMusicFileAttr, 0x80, false},  // a bit no option stands for
      {kMusicFileAttr, 0x02, false},
      {kMusicFileAttr, 0x04, false},
      {kMusicFileAttr, 0x30, false},  // a folder
      {0x1F, 0x10, false},
      {0x1F, 0x08, false},
      {0x1F, 0x29, false},  // a volume label, whatever else it has
      {saHidden, 0x02, true},
      {saHidden, 0x20, false},
      {saSysFile, 0x06, true},
      {saArchive, 0x20, true},
      {saArchive, 0x08, false},  // saArchive is not the bit 0x08
      {saNormal, 0x00, true},
      {saNormal, 0x01, false},
      {saNormal, 0x80, false},
      {saReadOnly, 0x20, false},
      {0, 0x00, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << "options " << int{c.options} << " attr " << c.attr);
    EXPECT_EQ(MatchAttributes(c.options, c.attr), c.accepted);
  }
}

TEST(MatchesNamePattern, WildcardsCaseAndCharacters) {
  struct {
    std::string name, pattern;
    bool matches;
  } cases[] = {
      {"SONG.MP3", "*.mp3", true},
      {"song.mp3", "*.MP3", true},
      {"song.mp3x", "*.mp3", false},
      {"song.mp3", "song.mp?", true},
      {"song.mp", "song.mp?", false},
      {"song.mp3", "s*", true},
      {"song.mp3", "", false},
      {"", "*", true},
      {"", "?", false},
      {"noext", "*.*", true},  // as on Windows, a name without a dot too
      {".hidden", "*.*", true},
      {"Ärger.mp3", "ärger.mp3", false},  // only ASCII letters fold
      {"ärger.mp3", "ärger.mp3", true},
      {"é.mp3", "?.mp3", true},  // one character of two bytes
      {"é.mp3", "??.mp3", false},
      {"日本.mp3", "??.mp3", true},
      {"日本.mp3", "?.mp3", false},
      {"\xF0\x9F\x8E\xB5", "?", true},
      {"\x80\x80", "?", false},  // continuation bytes without a lead byte stand alone
      {"\x80\x80", "??", true},
      {"xé", "*?", true},
      {"é", "*??", false},
      {"aXbYc", "a*b*c", true},
      {"abcbc", "a*bc", true},  // the first "bc" is not the last
      {"aXbYcZ", "a*b*c", false},
      {"ab", "a*b*c", false},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*iss*iss*", false},
      {"abab", "*ab", true},
      {"a**b", "a**b", true},
      {std::string(40, 'a'), "*a*a*a*a*a*a*a*a*a*a*a*a*b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " ~ " + c.pattern);
    EXPECT_EQ(MatchesNamePattern(c.name, c.pattern), c.matches);
  }
}

// Names are matched against the chosen patterns many at a time, a suffix pattern as the end of the
// name: each set of patterns takes a name exactly when one of its patterns does.
TEST(NamePatterns, TakeWhatTheirPatternsMatch) {
  const std::vector<std::vector<std::string>> sets = {
      {"*.mp3"},
      {"*.MP3", "*.mp4"},
      {"*.m3u", "*.m3u8", "*.mp3", "*.mp4", "*.flac"},
      {"*.*"},
      {"*"},
      {"*é"},
      {"*\xA9"},  // a continuation byte first: "*" takes whole characters
      {"?.mp3", "a*b"},
      {""},
      {},
  };
  const std::vector<std::string> names = {
      "song.mp3", "SONG.MP3", "Song.Mp3", ".mp3",  "x.mp3x",   "mp3",       "a.m3u8",
      "a.m3u",    "é.mp3",    "\xE3.mp3", "aé",    "\xC3\xA9", "x\xC3\xA9", "\xA9",
      "ab",       "a.flac",   "a.FLAC",   "noext", "x.mp4",    "e.mp3.mp3"};
  for (const auto& patterns : sets) {
    const NamePatterns compiled(patterns);
    for (const std::string& name : names) {
      SCOPED_TRACE(name + " ~ " + (patterns.empty() ? std::string() : patterns.front()));
      const bool expected = std::any_of(patterns.begin(), patterns.end(),
                                        [&](const auto& p) { return MatchesNamePattern(name, p); });
      EXPECT_EQ(compiled.Matches(name), expected);
    }
    EXPECT_EQ(compiled.empty(), patterns.empty());
  }
}

class SortedPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCollationLocale(""); }
  void TearDown() override { SetCollationLocale(CollationLocaleFromEnvironment()); }

  SortedPaths list;
};

TEST_F(SortedPathsTest, SortsAndKeepsEachPathOnce) {
  for (const char* path :
       {"/m/c.mp3", "/m/A.mp3", "/m/b.mp3", "/m/a.MP3", "/m/C.mp3", "/m/a.mp3", "/m/b.mp3"}) {
    list.Add(path);
  }
  EXPECT_FALSE(list.empty());
  // Letter case aside in the order, the bytes breaking ties; only equal bytes are one path.
  EXPECT_EQ(list.Paths(),
            (Paths{"/m/A.mp3", "/m/a.MP3", "/m/a.mp3", "/m/b.mp3", "/m/C.mp3", "/m/c.mp3"}));
}

TEST_F(SortedPathsTest, AdditionsAfterAReadMerge) {
  list.Add("/m/b.mp3");
  list.Add("/m/d.mp3");
  ASSERT_EQ(list.Paths(), (Paths{"/m/b.mp3", "/m/d.mp3"}));
  for (const char* path : {"/m/e.mp3", "/m/D.MP3", "/m/a.mp3", "/m/d.mp3", "/m/b.mp3"}) {
    list.Add(path);
  }
  EXPECT_EQ(list.Paths(), (Paths{"/m/a.mp3", "/m/b.mp3", "/m/D.MP3", "/m/d.mp3", "/m/e.mp3"}));
  list.Add("/m/0.mp3");
  list.Add("/m/z.mp3");
  EXPECT_EQ(list.size(), 7u);
  EXPECT_EQ(list.Paths().front(), "/m/0.mp3");
  EXPECT_EQ(list.Paths().back(), "/m/z.mp3");
}

TEST_F(SortedPathsTest, ClearForgetsEverything) {
  list.Add("/m/a.mp3");
  ASSERT_EQ(list.size(), 1u);
  list.Add("/m/b.mp3");  // still queued
  list.Clear();
  EXPECT_TRUE(list.empty());
  list.Add("/m/A.mp3");
  EXPECT_EQ(list.Paths(), (Paths{"/m/A.mp3"}));
}

TEST_F(SortedPathsTest, OrderIsTheProjectsPathOrder) {
  // Each pair in the order the list must hold it; byte order would get most of them wrong.
  struct {
    std::string first, second;
  } cases[] = {
      // clang-format off
      {"/m/A.mp3", "/m/b.mp3"},     {"/m/a.mp3", "/m/B.mp3"},
      {"/m/b.mp3", "/m/list.m3u"},  {"/m/list.m3u", "/m/Live/c.mp4"},
      {"/m/a.mp3", "/m/ä.mp3"},     {"/m/ä.mp3", "/m/b.mp3"},
      // Not UTF-8: by its valid parts, among the other paths of its folder.
      {"/m/A/\x83\x41.mp3", "/m/b.mp3"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " < " + c.second);
    SortedPaths pair;
    pair.Add(c.second);
    pair.Add(c.first);
    EXPECT_EQ(pair.Paths(), (Paths{c.first, c.second}));
  }
  SetCollationLocale("sv_SE");  // Swedish puts ä after z
  SortedPaths swedish;
  swedish.Add("/m/ä.mp3");
  swedish.Add("/m/z.mp3");
  EXPECT_EQ(swedish.Paths(), (Paths{"/m/z.mp3", "/m/ä.mp3"}));
}

TEST_F(SortedPathsTest, AgreesWithSortingByComparePathsUnderAnyMixOfAddsAndReads) {
  // Names with case and accent variants, so that many additions repeat an earlier path.
  const Paths pool = {"a.mp3",      "A.MP3",       "b.mp3",   "B.mp3",   "ä.mp3", "Ä.mp3",
                      "straße.mp3", "STRASSE.mp3", "c/d.mp3", "C/D.mp3", "c.mp3", "\xFF.mp3",
                      "\xFF.MP3",   "10.mp3",      "9.mp3",   "x y.mp3"};
  std::mt19937 random(12345);
  Paths added;
  std::size_t untilRead = 0;
  for (int step = 0; step < 600; ++step) {
    const std::string path = "/m/" + pool[random() % pool.size()];
    list.Add(path);
    added.push_back(path);
    // Reads after runs of 1 to 60 additions: small runs and runs long enough for any sort to
    // leave its simplest method.
    if (untilRead-- > 0) continue;
    untilRead = random() % 60;
    // The expected content: each path once, sorted.
    Paths expect;
    for (const auto& p : added) {
      const auto same = [&p](const std::string& q) { return SamePath(p, q); };
      if (std::none_of(expect.begin(), expect.end(), same)) expect.push_back(p);
    }
    std::sort(expect.begin(), expect.end(),
              [](const auto& x, const auto& y) { return ComparePaths(x, y) < 0; });
    ASSERT_EQ(list.Paths(), expect) << "after " << step + 1 << " additions";
  }
}

// A FIFO that holds a byte, kept open at both ends so that nothing that opens it can block.
// Whoever reads it takes the byte.
class Fifo {
 public:
  explicit Fifo(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::write(fd_, "x", 1), 1);
  }
  ~Fifo() { ::close(fd_); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool StillHoldsItsByte() {
    char c = 0;
    return ::read(fd_, &c, 1) == 1;
  }

 private:
  int fd_ = -1;
};

class FolderSearchTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string folder = dir.path().string() + "/";

  void MakeFolder(const std::string& relative) {
    std::filesystem::create_directories(folder + relative);
  }
  void Link(const std::string& target, const std::string& relative) {
    ASSERT_EQ(::symlink(target.c_str(), (folder + relative).c_str()), 0) << relative;
  }
  // The names of the listed paths, in byte order; a path outside the folder stays whole.
  std::string NamesIn(const SortedPaths& list) const {
    Paths names;
    for (const auto& path : list.Paths()) {
      names.push_back(path.starts_with(folder) ? path.substr(folder.size()) : path);
    }
    return Joined(names);
  }
  // The start folder's "*.mp3" files as matched in what a walk read of it.
  std::string ListedAfterAWalk(SearchAttr options) const {
    std::vector<FolderContents> contents;
    WalkFolders(folder, contents);
    SortedPaths list;
    ListWalkedFiles(contents.at(0), {"*.mp3"}, options, list);
    return NamesIn(list);
  }
};

TEST_F(FolderSearchTest, ListFilesFindsNothingWhereThereIsNothing) {
  MakeFolder("empty");
  WriteFile(folder + "file.mp3", "");
  struct {
    std::string mask, seen;
  } cases[] = {
      {folder + "empty/*.*", ". .."},
      {folder + "empty/*.mp3", ""},
      {folder + "missing/*.*", ""},
      {folder + "file.mp3/*", ""},  // a file is no folder
      {folder, ""},                 // no name pattern
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    SortedPaths list;
    Paths seen;
    ListFiles(c.mask, 0x1F, list, [&seen](const std::string& name) { seen.push_back(name); });
    EXPECT_TRUE(list.empty()) << NamesIn(list);
    EXPECT_EQ(Joined(seen), c.seen);
  }
}

TEST_F(FolderSearchTest, ListFilesAddsEachFileOnce) {
  // Names that differ only in letter case are two files here.
  WriteFile(folder + "x.mp3", "");
  WriteFile(folder + "x.MP3", "");
  WriteFile(folder + "Y.Mp3", "");
  WriteFile(folder + "z.txt", "");
  SortedPaths list;
  ListFiles(folder + "*.mp3", kMusicFileAttr, list);
  EXPECT_EQ(list.Paths(), (Paths{folder + "x.MP3", folder + "x.mp3", folder + "Y.Mp3"}));

  const Paths before = list.Paths();
  ListFiles(folder + "*.MP3", kMusicFileAttr, list);
  EXPECT_EQ(list.Paths(), before);
}

TEST_F(FolderSearchTest, OnEntryHearsOfEveryNameThatMatches) {
  WriteFile(folder + "a.mp3", "");
  WriteFile(folder + "B.MP3", "");
  WriteFile(folder + "c.txt", "");
  MakeFolder("sub.mp3");
  struct {
    std::string pattern, listed, seen;
  } cases[] = {
      {"*.mp3", "B.MP3 a.mp3", "B.MP3 a.mp3 sub.mp3"},
      {"*", "B.MP3 a.mp3 c.txt", ". .. B.MP3 a.mp3 c.txt sub.mp3"},
      {"sub.mp3", "", "sub.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    SortedPaths list;
    Paths seen;
    ListFiles(folder + c.pattern, kMusicFileAttr, list,
              [&seen](const std::string& name) { seen.push_back(name); });
    EXPECT_EQ(NamesIn(list), c.listed);
    EXPECT_EQ(Joined(seen), c.seen);
  }
}

TEST_F(FolderSearchTest, ListFilesAcceptsEachKindOfEntryByItsAttributes) {
  WriteFile(folder + "plain.mp3", "");
  WriteFile(folder + ".hidden.mp3", "");
  MakeFolder("folder.mp3");
  Link("plain.mp3", "to-file.mp3");
  Link("folder.mp3", "to-folder.mp3");
  Link("missing", "dead.mp3");
  Fifo fifo(folder + "fifo.mp3");
  struct {
    SearchAttr options;
    std::string listed;
  } cases[] = {
      {kMusicFileAttr, "plain.mp3 to-file.mp3"},
      {saArchive, "plain.mp3 to-file.mp3"},
      {saHidden, ".hidden.mp3"},
      {saSysFile, "dead.mp3 fifo.mp3"},
      {saNormal, ""},  // every entry here has some attribute
      {0x1F, ".hidden.mp3 dead.mp3 fifo.mp3 plain.mp3 to-file.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.options});
    SortedPaths list;
    ListFiles(folder + "*.mp3", c.options, list);
    EXPECT_EQ(NamesIn(list), c.listed);
    EXPECT_EQ(ListedAfterAWalk(c.options), c.listed);
  }
  EXPECT_TRUE(fifo.StillHoldsItsByte()) << "the search read the FIFO";
}

TEST(FolderSearchRights, ReadOnlyFilesAreListedEvenWhenHiddenWhoeverAsks) {
  // Read-only is the mode's (no write bit for anyone): the same answer for root, for the owner
  // and for another user. ".hidden.mp3" may be written by its owner only.
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  ::chmod(dir.path().c_str(), 0755);
  for (const char* name : {"plain.mp3", ".hidden.mp3", "ro.mp3", ".hidden-ro.mp3"}) {
    WriteFile(folder + name, "");
  }
  ASSERT_EQ(::chmod((folder + "ro.mp3").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((folder + ".hidden-ro.mp3").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((folder + ".hidden.mp3").c_str(), 0600), 0);
  const auto check = [&folder] {
    struct {
      SearchAttr options;
      std::string listed;
    } cases[] = {
        {kMusicFileAttr, ".hidden-ro.mp3 plain.mp3 ro.mp3"},
        {saReadOnly, ".hidden-ro.mp3 ro.mp3"},
        {saArchive, "plain.mp3 ro.mp3"},
        {saHidden, ".hidden-ro.mp3 .hidden.mp3"},
    };
    const auto names = [&](const SortedPaths& list) {
      Paths found;
      for (const auto& path : list.Paths()) found.push_back(path.substr(folder.size()));
      return Joined(found);
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(int{c.options});
      SortedPaths list;
      ListFiles(folder + "*.mp3", c.options, list);
      EXPECT_EQ(names(list), c.listed);
      std::vector<FolderContents> contents;
      WalkFolders(folder, contents);
      SortedPaths walked;
      ListWalkedFiles(contents.at(0), {"*.mp3"}, c.options, walked);
      EXPECT_EQ(names(walked), c.listed);
    }
  };
  check();
  testing::RunUnprivileged(check);
}

TEST_F(FolderSearchTest, AMaskWithoutAFolderSearchesTheCurrentFolder) {
  WriteFile(folder + "a.mp3", "");
  WriteFile(folder + "b.txt", "");
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SortedPaths list;
  ListFiles("*.mp3", kMusicFileAttr, list);
  std::filesystem::current_path(saved);
  EXPECT_EQ(list.Paths(), Paths{"a.mp3"});
}

TEST_F(FolderSearchTest, MatchFolderFilesTakesWhatAnyPatternMatches) {
  for (const char* name : {"a.mp3", "b.M3U", "c.txt", "d.mp4"}) WriteFile(folder + name, "");
  MakeFolder("e.mp3");
  const FolderContents contents = ReadFolderContents(folder);
  SortedPaths list;
  ListWalkedFiles(contents, {"*.mp3", "*.m3u", "*.MP3", "a*"}, kMusicFileAttr, list);
  EXPECT_EQ(NamesIn(list), "a.mp3 b.M3U");
  SortedPaths none;
  ListWalkedFiles(contents, {}, kMusicFileAttr, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace quillarno
