#include "util/folder_walk.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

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

class FolderWalkTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string folder = dir.path().string() + "/";

  void MakeFolder(const std::string& relative) {
    std::filesystem::create_directories(folder + relative);
  }
  void Link(const std::string& target, const std::string& relative) {
    ASSERT_EQ(::symlink(target.c_str(), (folder + relative).c_str()), 0) << relative;
  }
};

TEST_F(FolderWalkTest, ListSubFoldersTakesFoldersAndLinksToThemButNothingHidden) {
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

TEST_F(FolderWalkTest, WalkFoldersNamesEachFolderBeforeItsSubFolders) {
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

TEST_F(FolderWalkTest, WalkFoldersEntersEachFolderOnceWhereverLinksLead) {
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
  const auto songs = std::count_if(contents.begin(), contents.end(), [](const FolderContents& c) {
    return c.names == std::string("song.mp3", sizeof "song.mp3");
  });
  EXPECT_EQ(songs, 1);
}

TEST_F(FolderWalkTest, WalkFoldersAlwaysNamesTheStartFolder) {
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
TEST_F(FolderWalkTest, WalkFoldersLeavesPseudoFileSystemsOut) {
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

// The descriptors the process holds open now.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count - 1;  // the iterator's own
}

// Runs `body` while the process may open only `free` descriptors more (RLIMIT_NOFILE).
void WithFreeDescriptors(int free, const std::function<void()>& body) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  body();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

// Runs `body` with this thread (and the threads it starts) bound to one processor.
void OnOneProcessor(const std::function<void()>& body) {
  cpu_set_t saved;
  ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  body();
  ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
}

// Every folder of a walk as text: its path and the error of its reading, if any, then each entry
// with whether it is a regular file.
Paths Described(const std::vector<FolderContents>& contents) {
  Paths described;
  for (const FolderContents& c : contents) {
    std::string text = c.folder + (c.error != 0 ? " error " + std::to_string(c.error) : "") + " |";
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
TEST_F(FolderWalkTest, AParallelWalkGivesWhatTheSequentialWalkGives) {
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
    const auto walk = [&] {
      WalkFoldersInParallel(root, parallel, [&](const std::string& path) {
        // A folder waited for is told of again, whenever that is.
        if (std::find(announced.begin(), announced.end(), path) == announced.end()) {
          announced.push_back(path);
        }
      });
    };
    // Some rounds with so few descriptors that folders are opened again from above them, some on
    // one processor, where the calling thread waits for the workers without being woken.
    if (round % 4 == 3) {
      WithFreeDescriptors(4 + round / 4, walk);
    } else if (round % 4 == 1) {
      OnOneProcessor(walk);
    } else {
      walk();
    }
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
// the sequential walk does, for a user whom the rights bind, each folder that could not be read
// with its error.
TEST(FolderWalkRights, AParallelWalkMeetsFoldersItMayNotReadAsTheSequentialWalkDoes) {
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
  const auto check = [&root](const std::set<std::string>& unread) {
    std::vector<FolderContents> sequential, parallel;
    WalkFolders(root, sequential);
    WalkFoldersInParallel(root, parallel);
    EXPECT_EQ(Described(parallel), Described(sequential));
    std::set<std::string> failed;
    for (const FolderContents& c : sequential) {
      std::string name = c.folder.substr(root.size());
      if (name == "open/to-closed/") name = "closed/";  // by whichever path the walk meets it first
      if (c.error != 0) failed.insert(name + " " + std::strerror(c.error));
    }
    EXPECT_EQ(failed, unread);
  };
  check({});
  const std::string denied = std::strerror(EACCES);
  testing::RunUnprivileged([&] {
    check({"closed/ " + denied, "enter-only/ " + denied, "names-only/inner/ " + denied});
  });
  ::chmod((root + "closed").c_str(), 0755);
  ::chmod((root + "names-only").c_str(), 0755);
}

// The parallel walk keeps folders open while their sub-folders wait, on many threads; however
// few descriptors the process may still open, it loses no folder and gives what the sequential
// walk gives. A library of 1,200 files in 241 folders, walked with 1 to 40 descriptors free.
TEST_F(FolderWalkTest, AParallelWalkLosesNoFolderHoweverFewDescriptorsTheProcessMayOpen) {
  const std::string root = folder + "lib/";
  for (int artist = 0; artist < 40; ++artist) {
    for (int album = 0; album < 5; ++album) {
      const std::string path =
          root + "Artist " + std::to_string(artist) + "/Album " + std::to_string(album) + "/";
      for (int track = 0; track < 6; ++track) WriteFile(path + std::to_string(track) + ".mp3", "");
    }
  }
  std::vector<FolderContents> sequential;
  WalkFolders(root, sequential);
  ASSERT_EQ(sequential.size(), 241u);
  const Paths expected = Described(sequential);

  for (const int free : {1, 2, 3, 4, 6, 8, 12, 16, 24, 40}) {
    SCOPED_TRACE(std::to_string(free) + " descriptors free");
    std::vector<FolderContents> parallel;
    WithFreeDescriptors(free, [&] { WalkFoldersInParallel(root, parallel); });
    EXPECT_EQ(Described(parallel), expected);
  }
}

// What the callback throws ends the walk at once and passes on; the workers have stopped.
TEST_F(FolderWalkTest, ACallbackThatThrowsEndsAParallelWalk) {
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
