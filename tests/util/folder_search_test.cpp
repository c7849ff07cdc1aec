#include "util/folder_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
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
  // The start folder's "*.mp3" files as listed from what a walk read of it.
  std::string ListedAfterAWalk(SearchAttr options) const {
    std::vector<FolderContents> contents;
    WalkFolders(folder, contents);
    SortedPaths list;
    ListFolderFiles(contents.at(0), {"*.mp3"}, options, list);
    return NamesIn(list);
  }
};

TEST_F(FolderSearchTest, IsFolder) {
  MakeFolder("a");
  MakeFolder(".hidden");
  WriteFile(folder + "f.mp3", "");
  Link("a", "to-a");
  Link("f.mp3", "to-f");
  Link("missing", "dead");
  struct {
    std::string path;
    bool folder;
  } cases[] = {
      {folder + "a", true},
      {folder + ".hidden", true},
      {folder + "to-a", true},
      {dir.path().string(), true},
      {folder + "a/", false},  // ends in the separator
      {folder, false},
      {"/", false},
      {"", false},
      {folder + "f.mp3", false},
      {folder + "to-f", false},
      {folder + "dead", false},
      {folder + "missing", false},
      {folder + "a" + '\0' + "x", false},  // cut at the NUL it would be a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsFolder(c.path), c.folder);
  }
}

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
      ListFolderFiles(contents.at(0), {"*.mp3"}, c.options, walked);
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

TEST_F(FolderSearchTest, ListFolderFilesAddsWhatAnyPatternMatches) {
  for (const char* name : {"a.mp3", "b.M3U", "c.txt", "d.mp4"}) WriteFile(folder + name, "");
  MakeFolder("e.mp3");
  SortedPaths list;
  ListFolderFiles(folder, {"*.mp3", "*.m3u", "*.MP3", "a*"}, kMusicFileAttr, list);
  EXPECT_EQ(NamesIn(list), "a.mp3 b.M3U");
  SortedPaths none;
  ListFolderFiles(folder, {}, kMusicFileAttr, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(FolderSearchTest, ListSubFoldersTakesFoldersAndLinksToThemButNothingHidden) {
  MakeFolder("a/b");
  MakeFolder("a/c");
  MakeFolder("a/.git");
  WriteFile(folder + "a/f.mp3", "");
  Link("b", "a/to-b");
  Link("f.mp3", "a/to-f");
  Link("missing", "a/dead");
  ASSERT_EQ(::mkfifo((folder + "a/fifo").c_str(), 0644), 0);
  Paths list = {"earlier"};
  ListSubFolders(folder + "a/", list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), "earlier");
  const std::string a = folder + "a/";
  EXPECT_EQ(Joined({list.begin() + 1, list.end()}), Joined({a + "b/", a + "c/", a + "to-b/"}));

  list.clear();
  ListSubFolders(folder + "missing/", list);
  EXPECT_TRUE(list.empty());
}

// Checks that every folder is directly followed by all the folders below it, as a depth-first
// walk that names each folder before its sub-folders leaves them.
void ExpectPreOrder(const Paths& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto below = [&](const std::string& path) {
      return path != list[i] && path.starts_with(list[i]);
    };
    const auto count = static_cast<std::size_t>(std::count_if(list.begin(), list.end(), below));
    for (std::size_t j = i + 1; j <= i + count; ++j) {
      ASSERT_LT(j, list.size());
      EXPECT_TRUE(below(list[j])) << list[j] << " comes between " << list[i]
                                  << " and its sub-folders";
    }
  }
}

TEST_F(FolderSearchTest, WalkFoldersNamesEachFolderBeforeItsSubFolders) {
  MakeFolder("a/b/d");
  MakeFolder("a/c");
  MakeFolder("a/.git/x");
  WriteFile(folder + "a/b/song.mp3", "");
  const std::string a = folder + "a/";
  Paths list;
  Paths announced;
  WalkFolders(a, list, [&announced](const std::string& path) { announced.push_back(path); });
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), a);
  EXPECT_EQ(Joined(list), Joined({a, a + "b/", a + "b/d/", a + "c/"}));
  ExpectPreOrder(list);
  EXPECT_EQ(announced, list);
}

TEST_F(FolderSearchTest, WalkFoldersEntersEachFolderOnceWhereverLinksLead) {
  MakeFolder("a/b/d");
  MakeFolder("a/c");
  Link("..", "a/b/up");      // back to a
  Link(".", "a/c/self");     // c itself
  Link("../b", "a/c/to-b");  // b a second time, but no circle
  // Each level holds two links to the next: 2^18 paths lead to the last level's one file.
  for (int level = 0; level < 18; ++level) {
    MakeFolder("levels/" + std::to_string(level));
    for (const char* name : {"/x", "/y"}) {
      Link("../" + std::to_string(level + 1), "levels/" + std::to_string(level) + name);
    }
  }
  WriteFile(folder + "levels/18/song.mp3", "");
  const std::string a = folder + "a/";
  Paths links;
  ListSubFolders(a + "b/", links);
  ASSERT_EQ(Joined(links), Joined({a + "b/d/", a + "b/up/"}));  // only the walk leaves it out

  // A walk that ran away would grow without end; stop it early.
  struct RanAway {};
  const auto identities = [](const Paths& list) {
    std::set<std::pair<dev_t, ino_t>> found;
    for (const auto& path : list) {
      struct stat st {};
      EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
      found.emplace(st.st_dev, st.st_ino);
    }
    return found;
  };
  Paths list;
  const auto stopRunaway = [&list](const std::string&) {
    if (list.size() > 50) throw RanAway{};
  };
  ASSERT_NO_THROW(WalkFolders(a, list, stopRunaway)) << list.size() << " folders";
  // Which spelling of b the walk takes depends on the order the folder gives.
  EXPECT_EQ(list.size(), 4u) << Joined(list);
  EXPECT_EQ(identities(list), identities({a, a + "b/", a + "b/d/", a + "c/"}));
  ExpectPreOrder(list);

  std::vector<FolderContents> contents;
  ASSERT_NO_THROW(WalkFolders(folder + "levels/0/", contents, [&](const std::string&) {
    if (contents.size() > 50) throw RanAway{};
  }));
  EXPECT_EQ(contents.size(), 19u);
  SortedPaths songs;
  for (const auto& c : contents) ListFolderFiles(c, {"*.mp3"}, kMusicFileAttr, songs);
  EXPECT_EQ(songs.size(), 1u);
}

TEST_F(FolderSearchTest, WalkFoldersAlwaysNamesTheStartFolder) {
  MakeFolder("empty");
  for (const std::string& start : {folder + "empty/", folder + "missing/"}) {
    SCOPED_TRACE(start);
    Paths list = {"earlier"};
    Paths announced;
    WalkFolders(start, list, [&announced](const std::string& path) { announced.push_back(path); });
    EXPECT_EQ(list, (Paths{"earlier", start}));
    EXPECT_EQ(announced, Paths{start});
  }
}

// /proc holds a link to every process's root folder, which leads to every file system: a walk
// never enters the file systems that the kernel makes up, neither through a link nor when it
// starts there.
TEST_F(FolderSearchTest, WalkFoldersLeavesPseudoFileSystemsOut) {
  MakeFolder("lib/real");
  for (const char* pseudo : {"/proc", "/sys", "/dev"}) {
    if (!IsFolder(pseudo)) continue;
    ASSERT_EQ(::symlink(pseudo, (folder + "lib" + pseudo).c_str()), 0);
  }
  Paths list;
  WalkFolders(folder + "lib/", list);
  EXPECT_EQ(list, (Paths{folder + "lib/", folder + "lib/real/"}));

  if (!IsFolder("/proc/self")) GTEST_SKIP() << "no /proc here";
  list.clear();
  WalkFolders("/proc/", list);
  EXPECT_EQ(list, Paths{"/proc/"});
}

// Every folder of a walk as text: its path, then each entry with whether it is a regular file.
Paths Described(const std::vector<FolderContents>& contents) {
  Paths described;
  for (const FolderContents& c : contents) {
    std::string text = c.folder + " |";
    std::string_view rest = c.names;
    for (std::size_t i = 0; !rest.empty(); ++i) {
      const std::string_view name = rest.substr(0, rest.find('\0'));
      rest.remove_prefix(name.size() + 1);
      text.append(" ").append(name).append(c.regular.at(i) ? "" : "(other)");
    }
    described.push_back(std::move(text));
  }
  return described;
}

// The parallel walk gives what the sequential one gives, entry for entry and in the same order,
// on a tree of case twins, Shift_JIS names, links to files and folders, links back up, folders
// reached by several paths, a chain of links longer than the system resolves in one path,
// pipes, hidden entries and a pseudo file system.
TEST_F(FolderSearchTest, AParallelWalkGivesWhatTheSequentialWalkGives) {
  const std::string root = folder + "lib/";
  for (const char* f : {"Live", "live", "Artist/Album", "Artist/album", "\x95\x5c/\x83\x5c",
                        "Artist/.hidden", "deep/a/b/c/d/e/f/g"}) {
    MakeFolder("lib/" + std::string(f));
  }
  for (const char* f :
       {"Song.mp3", "song.mp3", "SONG.MP3", "Live/a.mp3", "live/a.mp3", "Artist/Album/01.mp3",
        "Artist/album/01.MP4", "\x95\x5c/\x83\x5c/x.mp3", "\x95\x5c/\x8c\x8e.mp3", ".hidden.mp3",
        "Artist/.hidden/h.mp3", "deep/a/b/c/d/e/f/g/end.mp3", "cover.jpg"}) {
    WriteFile(root + f, "");
  }
  ASSERT_EQ(::mkfifo((root + "pipe.mp3").c_str(), 0644), 0);
  Link("Song.mp3", "lib/linked.mp3");
  Link("missing.mp3", "lib/broken.mp3");
  Link("..", "lib/Live/up");
  Link("../Artist", "lib/live/artist");
  Link("../../Artist/Album", "lib/deep/a/album");
  Link("../deep/a/b", "lib/Artist/b");
  if (IsFolder("/proc/self")) Link("/proc", "lib/proc");
  // Outside the tree, a chain of 45 folders, each reached by a link from the one before.
  for (int i = 0; i < 45; ++i) {
    MakeFolder("chain/" + std::to_string(i));
    WriteFile(folder + "chain/" + std::to_string(i) + "/song.mp3", "");
    Link("../" + std::to_string(i + 1), "chain/" + std::to_string(i) + "/next");
  }
  Link(folder + "chain/0", "lib/chain");
  // Two links at each level to the next: 2^12 paths to the last.
  for (int level = 0; level < 12; ++level) {
    MakeFolder("lib/levels/" + std::to_string(level));
    for (const char* name : {"/x", "/y"}) {
      Link("../" + std::to_string(level + 1), "lib/levels/" + std::to_string(level) + name);
    }
  }
  MakeFolder("lib/levels/12");

  std::vector<FolderContents> sequential;
  Paths announcedInOrder;
  WalkFolders(root, sequential, [&](const std::string& path) { announcedInOrder.push_back(path); });
  ASSERT_GT(sequential.size(), 60u);
  const Paths expected = Described(sequential);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<FolderContents> parallel;
    Paths announced;
    WalkFoldersInParallel(root, parallel, [&](const std::string& path) {
      // A folder waited for is told of again.
      if (announced.empty() || announced.back() != path) announced.push_back(path);
    });
    EXPECT_EQ(Described(parallel), expected);
    EXPECT_EQ(announced, announcedInOrder);
  }
  // The start folder alone, and a start that does not exist.
  for (const std::string& start : Paths{root + "Live/a.mp3/", folder + "missing/", "/proc/"}) {
    SCOPED_TRACE(start);
    std::vector<FolderContents> a, b;
    WalkFolders(start, a);
    WalkFoldersInParallel(start, b);
    EXPECT_EQ(Described(b), Described(a));
  }
}

// Folders that cannot be read, or not entered, or only entered: the parallel walk lists them as
// the sequential walk does, for a user whom the rights bind.
TEST(FolderSearchRights, AParallelWalkMeetsFoldersItMayNotReadAsTheSequentialWalkDoes) {
  TempDir dir;
  const std::string root = dir.path().string() + "/lib/";
  ::chmod(dir.path().c_str(), 0755);
  for (const char* f : {"closed/inner", "names-only/inner/deeper", "enter-only/inner", "open/x"}) {
    std::filesystem::create_directories(root + f);
    WriteFile(root + f + "/a.mp3", "");
  }
  ::symlink("../closed", (root + "open/to-closed").c_str());
  ::symlink("../enter-only/inner", (root + "open/to-inner").c_str());
  for (const char* f : {"", "open", "open/x", "closed/inner", "names-only/inner",
                        "names-only/inner/deeper", "enter-only/inner"}) {
    ::chmod((root + f).c_str(), 0755);
  }
  ASSERT_EQ(::chmod((root + "closed").c_str(), 0), 0);
  ASSERT_EQ(::chmod((root + "names-only").c_str(), 0644), 0);
  ASSERT_EQ(::chmod((root + "enter-only").c_str(), 0711), 0);
  const auto check = [&root] {
    std::vector<FolderContents> sequential, parallel;
    WalkFolders(root, sequential);
    WalkFoldersInParallel(root, parallel);
    EXPECT_EQ(Described(parallel), Described(sequential));
  };
  check();
  testing::RunUnprivileged(check);
  ::chmod((root + "closed").c_str(), 0755);
  ::chmod((root + "names-only").c_str(), 0755);
}

// What the callback throws ends the walk at once and passes on; the workers have stopped.
TEST_F(FolderSearchTest, ACallbackThatThrowsEndsAParallelWalk) {
  for (int i = 0; i < 200; ++i) MakeFolder("lib/" + std::to_string(i) + "/x");
  struct Stop {};
  std::vector<FolderContents> contents;
  int told = 0;
  EXPECT_THROW(WalkFoldersInParallel(folder + "lib/", contents,
                                     [&](const std::string&) {
                                       if (++told == 10) throw Stop{};
                                     }),
               Stop);
  EXPECT_EQ(told, 10);
  EXPECT_EQ(contents.size(), 9u);
}

}  // namespace
}  // namespace quillarno
