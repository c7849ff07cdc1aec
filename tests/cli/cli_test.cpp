// quillarno-cli run as a process, on small folder trees.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "cli/status_line.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace quillarno {
namespace {

using testing::Exists;
using testing::ListFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// What one run left behind. A status of -1 stands for a process that did not exit by itself, for
// example one killed by a signal, and so equals none of the exit codes the tests expect.
struct Result {
  int status = -1;
  std::string out, err;
};

// Runs quillarno-cli with `args` in the folder `cwd`, with at most `addressSpace` bytes of
// memory and a stack of at most `stack` bytes where they are not 0.
Result RunCli(const std::string& cwd, const std::vector<std::string>& args, rlim_t addressSpace = 0,
              const std::string& program = QUILLARNO_CLI, rlim_t stack = 0) {
  // The two files lie beside `cwd` and not in it, so a test can compare the listing of its working
  // folder exactly. Each run overwrites them, so a Result holds the texts of its own run only.
  const std::string outFile = cwd + "/../stdout.txt", errFile = cwd + "/../stderr.txt";
  const pid_t pid = ::fork();
  // The child makes its settings by system calls and then becomes the program; they outlive execv,
  // the alarm included. On a failure it leaves through _exit with 127, so that it never returns
  // into the test framework and runs the remaining tests a second time. 127 is none of the codes
  // that the tests expect.
  if (pid == 0) {
    ::alarm(60);  // a run that waits for ever fails the test instead of hanging it
    // Soft and hard limit are set alike, so the program cannot raise its own limit again. A value
    // of 0 skips the call and keeps the limit inherited from the test process.
    const rlimit limit{addressSpace, addressSpace};
    if (addressSpace != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    const rlimit stackLimit{stack, stack};
    if (stack != 0 && ::setrlimit(RLIMIT_STACK, &stackLimit) != 0) ::_exit(127);
    // Opened before the chdir, as both names are built from `cwd` and a relative one would mean
    // another place afterwards. O_TRUNC empties what an earlier run left.
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str())) {
      ::_exit(127);
    }
    // execv wants an array of pointers that ends with a null pointer. The pointers refer to the
    // strings of `program` and `args`, which stay alive in the child until execv replaces it. A
    // relative `program` would be looked up from `cwd`, as the chdir is done by then.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The files are read only after waitpid has returned, when the program has ended and its texts
  // are complete.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outFile), ReadFile(errFile)};
}

// Gives each test a fresh tree: Music with four songs, one of them in the subfolder Live, and the
// folder `work` that the program runs in. Relative arguments such as "out/mix.m3u" or "../Music/"
// therefore start from `work`.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The songs are empty files, as the tests on this tree go by names. The extensions differ in
    // case (b.mp3, d.MP3), and cover.jpg is there to be passed over: no expected list holds it.
    for (const char* name :
         {"Music/b.mp3", "Music/A.mp3", "Music/Live/c.mp4", "Music/d.MP3", "Music/cover.jpg"}) {
      WriteFile(In(name), "");
    }
    std::filesystem::create_directories(In("work/out"));
  }
  std::string In(const std::string& relative) const { return dir.file(relative); }
  Result Run(const std::vector<std::string>& args) const { return RunCli(In("work"), args); }
  // The gathered paths in order, as absolute output lines.
  std::string AllAbsolute() const {
    std::string text;
    // The files of a folder come before those of its subfolders, so Live/c.mp4 stands last
    // although c sorts before d.
    for (const char* name : {"Music/A.mp3", "Music/b.mp3", "Music/d.MP3", "Music/Live/c.mp4"}) {
      text += In(name) + "\r\n";
    }
    return text;
  }

  TempDir dir;
};

// The input is given relative and with a slash at its end, and the output relative too; the
// entries and the report on standard error must still show clean absolute paths. Both ways to give
// an option are used, "--path=absolute" and "--order in-order".
TEST_F(CliTest, OneFileInOrderWithAComment) {
  const Result r = Run({"--order", "in-order", "--path=absolute", "--comment", "mix of the day",
                        "-o", "out/mix.m3u", "../Music/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(In("work/out/mix.m3u")), "# mix of the day\r\n" + AllAbsolute());
  EXPECT_NE(r.err.find("Wrote 1 file, 4 entries: " + In("work/out/mix.m3u")), std::string::npos)
      << r.err;
  // Progress goes to standard error with the folder it has reached, here the subfolder, which
  // shows that the search went down into it.
  EXPECT_NE(r.err.find(In("Music/Live/") + ": listing files"), std::string::npos) << r.err;
}

// The input is absolute here, yet the lines are relative: from work/out two steps up lead to the
// folder that holds Music. Without --comment the first line is still written, as "# " with nothing
// behind it.
TEST_F(CliTest, ByDefaultEntriesAreRelativeToTheOutputFile) {
  const Result r = Run({"--order", "in-order", "-q", "-o", "out/mix.m3u", In("Music")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(In("work/out/mix.m3u")),
            "# \r\n../../Music/A.mp3\r\n../../Music/b.mp3\r\n../../Music/d.MP3\r\n"
            "../../Music/Live/c.mp4\r\n");
}

TEST_F(CliTest, MoreFormatsAndAWarningForEntriesThatNameNoFile) {
  WriteFile(In("Lib/a.flac"), "");
  WriteFile(In("Lib/b.Ogg"), "");
  WriteFile(In("Lib/c.mp3"), "");
  // An extension may be given with a dot and in either case, so ".OGG" finds b.Ogg. The option
  // replaces the default extensions instead of adding to them, which is why c.mp3 is missing from
  // the list. Each listed line is a path, a tab and the play rate, 100 where none was set.
  Result r = Run({"--ext", "flac,.OGG", "--list", In("Lib")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, In("Lib/a.flac") + "\t100\n" + In("Lib/b.Ogg") + "\t100\n");
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;  // nothing was written

  // A Windows player's absolute paths name nothing here; a player would skip them.
  WriteFile(In("Lib/win.m3u"), "C:\\Music\\x.mp3\r\nD:\\y.mp3\r\nc.mp3\r\nhttp://radio/live\r\n");
  // Of the four lines the two with drive letters name nothing, c.mp3 is found beside the playlist
  // and rewritten relative to the output, and the stream's URL is not counted as missing: 2 of 4.
  // The lines that name nothing are written unchanged.
  r = Run({"--order", "in-order", "-o", "out/mix.m3u", In("Lib/win.m3u")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(In("work/out/mix.m3u")),
            "# \r\nC:\\Music\\x.mp3\r\nD:\\y.mp3\r\n../../Lib/c.mp3\r\nhttp://radio/live\r\n");
  EXPECT_NE(
      r.err.find("warning: 2 of 4 lines name no file from the folder of \"" +
                 In("work/out/mix.m3u") +
                 "\"; players will skip them (see --path):\n  C:\\Music\\x.mp3\n  D:\\y.mp3\n"),
      std::string::npos)
      << r.err;
  // -q drops warnings too, not just the progress.
  r = Run({"-q", "-o", "out/mix.m3u", In("Lib/win.m3u")});
  EXPECT_EQ(r.err, "");
  // The saved list is checked too.
  r = Run({"--save-list", "saved.m3u", In("Lib/win.m3u")});
  // For a saved list the warning lacks "(see --path)", unlike the one for the output above.
  EXPECT_NE(r.err.find("warning: 2 of 4 lines name no file from the folder of \"" +
                       In("work/saved.m3u") + "\"; players will skip them:\n"),
            std::string::npos)
      << r.err;
}

TEST_F(CliTest, AWarningForLinesThatNoPlayerFindsFromTheOutputFile) {
  // Bare names in a playlist outside the library: nothing resolves.
  Result r = Run({"--order", "in-order", "--path", "name", "-o", "out/mix.m3u", In("Music")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Wrote 1 file, 4 entries"), std::string::npos) << r.err;
  // At most three of the lines are quoted and "..." stands for the rest: four are missing here, so
  // three names and the dots. With two missing lines, as in the test before, no dots appear.
  EXPECT_NE(
      r.err.find("warning: 4 of 4 lines name no file from the folder of \"" +
                 In("work/out/mix.m3u") +
                 "\"; players will skip them (see --path):\n  A.mp3\n  b.mp3\n  d.MP3\n  ...\n"),
      std::string::npos)
      << r.err;
  // Relative to an input folder that the output file is not in.
  r = Run({"--path", "input", "-o", "out/mix.m3u", In("Music")});
  // A line such as "A.mp3" is right from Music but is looked up from work/out, so none of the four
  // is found. Further down the output lies in Music itself, and the same lines resolve.
  EXPECT_NE(r.err.find("warning: 4 of 4 lines"), std::string::npos) << r.err;
  r = Run({"--path", "input", "-q", "-o", "out/mix.m3u", In("Music")});
  EXPECT_EQ(r.err, "");
  // Where every line is found, nothing is said.
  r = Run({"--path", "input", "-o", In("Music/mix.m3u"), In("Music")});
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

// A round trip: the playlist written in each path style is read back and must list the same files
// as the folder. A line that begins with "#" would read as a comment, "%20" could be decoded to a
// space, and the leading space of " Intro.mp3" could be trimmed away.
TEST_F(CliTest, NamesThatTroubleOtherToolsComeBackWhole) {
  // Names that begin with "#", hold "%", ",", "'" or Japanese, in a flat folder and below it.
  const std::vector<std::string> names = {"#1 Hit.mp3",     "100% Pure.mp3",  "a, b.mp3",
                                          "Don't Stop.mp3", "夜に駆ける.mp3", " Intro.mp3",
                                          "50%20off.mp3"};
  for (const std::string& name : names) {
    WriteFile(In("Odd/" + name), "");
    WriteFile(In("Odd/#sub/" + name), "");
  }
  // Lists a folder or a playlist as absolute paths, so the results compare equal whatever style
  // the playlist was written in. --duplicates keeps a file that is named twice visible in the
  // count.
  const auto listed = [&](const std::string& playlist) {
    const Result r = Run({"--list", "-q", "--duplicates", playlist});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string all = listed(In("Odd"));
  // Seven names in two folders make 14 lines, and seven without the subfolder. ASSERT, as these
  // two lists are what each case below is compared with.
  ASSERT_EQ(std::count(all.begin(), all.end(), '\n'), 14) << all;
  const std::string flat = Run({"--list", "-q", "--no-subfolders", In("Odd")}).out;
  ASSERT_EQ(std::count(flat.begin(), flat.end(), '\n'), 7) << flat;
  // work/linked leads to Elsewhere/deep/real: "../.." from there is Elsewhere.
  std::filesystem::create_directories(In("Elsewhere/deep/real"));
  // A relative link target counts from the folder of the link, so "../Elsewhere" is beside `work`.
  // From the real folder three steps up reach the folder that holds Odd. Folded by name,
  // work/linked/../../.. ends one level above it, so the 14 lines lead nowhere in such players.
  std::filesystem::create_symlink("../Elsewhere/deep/real", In("work/linked"));
  // Each style written where it can resolve: bare names beside the files (of the flat folder
  // only), relative to the input folder inside it, relative to the output file (behind a linked
  // folder too, where players that fold ".." by name read the lines otherwise: a warning says
  // so), absolute and as URLs anywhere.
  struct {
    const char* style;
    std::vector<std::string> args;
    std::string playlist;
    std::string warning;
  } cases[] = {
      {"name", {"--no-subfolders", In("Odd")}, In("Odd/flat.m3u"), ""},
      {"input", {In("Odd")}, In("Odd/in.m3u"), ""},
      {"output", {In("Odd")}, In("work/out/rel.m3u"), ""},
      {"output",
       {In("Odd")},
       In("work/linked/rel.m3u"),
       "quillarno-cli: warning: 14 of 14 lines name another file, or none, in players that fold "
       "\"..\" by name (VLC, audacious, MPD), as the folder of \"" +
           In("work/linked/rel.m3u") +
           "\" is reached through a link; --path absolute or --path url serves every player:\n"
           "  ../../../Odd/ Intro.mp3\n"},
      {"absolute", {In("Odd")}, In("work/out/abs.m3u"), ""},
      {"url", {In("Odd")}, In("work/out/url.m3u"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.playlist);
    std::vector<std::string> args{"--order", "in-order", "--path", c.style, "-o", c.playlist};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // An empty `warning` means that no warning at all may appear; otherwise the given text has to
    // be part of standard error.
    if (c.warning.empty()) {
      EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    }
    // Bare names can only resolve in the folder of the playlist, so the "name" case is compared
    // with the flat list, the others with both folders.
    EXPECT_EQ(listed(c.playlist), std::string(c.style) == "name" ? flat : all);
  }
  EXPECT_NE(ReadFile(In("work/linked/rel.m3u")).find("\r\n../../../Odd/#sub/"), std::string::npos);
}

// No --order is given, so this also pins shuffling as the default. The same seed must give the
// same bytes in two separate processes.
TEST_F(CliTest, ShuffleDrawsEveryEntryOnceAndRepeatsForASeed) {
  const std::vector<std::string> args{"--seed", "42", "--count", "8",       "--path",
                                      "name",   "-q", "-o",      "mix.m3u", In("Music")};
  ASSERT_EQ(Run(args).status, 0);
  const std::string first = ReadFile(In("work/mix.m3u"));
  ASSERT_EQ(Run(args).status, 0);
  EXPECT_EQ(ReadFile(In("work/mix.m3u")), first);
  // Two passes over the four names, each pass a permutation.
  std::vector<std::string> lines;
  // The search starts behind the first line end, which skips the comment line, and each round
  // steps over the two bytes of CR LF.
  for (std::size_t at = first.find("\r\n") + 2; at < first.size();) {
    const std::size_t end = first.find("\r\n", at);
    lines.push_back(first.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 8u);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> names(lines.begin() + 4 * pass, lines.begin() + 4 * pass + 4);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.mp3", "b.mp3", "c.mp4", "d.MP3"}));
  }
}

TEST_F(CliTest, TagsGiveExtInfLinesAndSpreadTheArtists) {
  std::filesystem::create_directories(In("Tagged"));
  // Two formats with readable tags and one file that yields none. For broken.mp3 the line falls
  // back to the length -1, the folder's name as the artist and the file's name without extension
  // as the title.
  for (const char* name : {"id3v24.mp3", "vorbis.flac", "broken.mp3"}) {
    std::filesystem::copy_file(std::string(QUILLARNO_TEST_DATA "/tags/") + name,
                               In(std::string("Tagged/") + name));
  }
  Result r = Run({"--ext", "mp3,flac", "--order", "in-order", "--path", "name", "--extinf", "-o",
                  "mix.m3u", In("Tagged")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(In("work/mix.m3u")),
            "#EXTM3U\r\n# \r\n"
            "#EXTINF:-1,Tagged - broken\r\nbroken.mp3\r\n"
            "#EXTINF:2,山田 太郎 - 夜明けの歌\r\nid3v24.mp3\r\n"
            "#EXTINF:2,Holst - Jupiter\r\nvorbis.flac\r\n");
  // The count includes the file without usable tags.
  EXPECT_NE(r.err.find("Reading tags 3/3"), std::string::npos) << r.err;

  // Files without tags count as by their folder: two folders of two alternate, each folder's
  // files in their order. A settings file's ExtInf=1 gives way to --no-extinf.
  for (const char* name : {"X/a.mp3", "X/b.mp3", "Y/c.mp3", "Y/d.mp3"}) WriteFile(In(name), "");
  WriteFile(In("work/tags.ini"), "[OutputOption]\r\nExtInf=1\r\n");
  // Which folder comes first may depend on the seed, so both alternations are accepted: X Y X Y or
  // Y X Y X. In either, a stays before b and c before d. Four seeds make it likelier that a wrong
  // order would show.
  for (const char* seed : {"1", "2", "3", "4"}) {
    r = Run({"--settings", "tags.ini", "--no-extinf", "--order", "in-order", "--path", "name",
             "--spread-artists", "--seed", seed, "-q", "-o", "mix.m3u", In("X"), In("Y")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(In("work/mix.m3u"));
    EXPECT_TRUE(text == "# \r\na.mp3\r\nc.mp3\r\nb.mp3\r\nd.mp3\r\n" ||
                text == "# \r\nc.mp3\r\na.mp3\r\nd.mp3\r\nb.mp3\r\n")
        << text;
  }
}

TEST_F(CliTest, SecondRunKeepsABackupUnlessTold) {
  const std::vector<std::string> base{"--order", "in-order", "-q", "-o", "mix.m3u"};
  // Appends the case's own arguments to a copy of `base`, so that the calls do not add up.
  auto with = [&](std::vector<std::string> extra) {
    auto args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  ASSERT_EQ(Run(with({"--comment", "one", In("Music")})).status, 0);
  ASSERT_EQ(Run(with({"--comment", "two", In("Music")})).status, 0);
  // The second run moved the first list to mix.bak. The compared lengths are those of the whole
  // first line: "# one" and CR LF are 7 bytes, "# three" and CR LF are 9.
  EXPECT_EQ(ReadFile(In("work/mix.bak")).substr(0, 7), "# one\r\n");
  EXPECT_EQ(ReadFile(In("work/mix.m3u")).substr(0, 7), "# two\r\n");
  ASSERT_EQ(Run(with({"--no-backup", "--comment", "three", In("Music")})).status, 0);
  // Had the third run made a backup, mix.bak would now begin with "# two"; that it still holds the
  // first list shows that --no-backup left it alone.
  EXPECT_EQ(ReadFile(In("work/mix.bak")).substr(0, 7), "# one\r\n");
  EXPECT_EQ(ReadFile(In("work/mix.m3u")).substr(0, 9), "# three\r\n");
}

// Four entries are divided by size, by number of files and with padded numbers. Three per file
// gives 3 and 1; three files give 2, 1 and 1, the entry left over going to the first; three digits
// from 0 give mix000 and mix001.
TEST_F(CliTest, DividedOutput) {
  struct {
    const char* name;
    std::vector<std::string> args;
    std::string files;
    std::vector<std::size_t> lines;
    std::string summary;
  } cases[] = {
      {"entries per file",
       {"--divide-list", "3"},
       "mix1.m3u mix2.m3u",
       {3, 1},
       "Wrote 2 files, 4 entries"},
      {"number of files",
       {"--divide-files", "3"},
       "mix1.m3u mix2.m3u mix3.m3u",
       {2, 1, 1},
       "Wrote 3 files, 4 entries"},
      {"digits and start",
       {"--divide-list", "2", "--digits", "3", "--start", "0"},
       "mix000.m3u mix001.m3u",
       {2, 2},
       "Wrote 2 files, 4 entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is made anew for each case, so the listing is exact: neither files of the case
    // before nor backups of them can be in it.
    std::filesystem::remove_all(In("work/out"));
    std::filesystem::create_directories(In("work/out"));
    std::vector<std::string> args{"--order", "in-order",    "--path",   "name",
                                  "-o",      "out/mix.m3u", In("Music")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.summary), std::string::npos) << r.err;
    ASSERT_EQ(ListFolder(In("work/out")), c.files);
    std::string joined;
    std::istringstream names(c.files);
    std::string name;
    for (std::size_t k = 0; names >> name; ++k) {
      const std::string text = ReadFile(In("work/out/" + name));
      // Each file of a division starts with its own comment line, "# " and CR LF, which is 4
      // bytes. It is cut off before joining, and the 1 subtracted from the count of line ends
      // below is that line.
      ASSERT_TRUE(text.starts_with("# \r\n")) << name;
      joined += text.substr(4);
      EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 1,
                c.lines[k])
          << name;
    }
    // The joined parts must be the undivided list, so no entry is lost, repeated or moved at the
    // border between two files.
    EXPECT_EQ(joined, "A.mp3\r\nb.mp3\r\nd.MP3\r\nc.mp4\r\n");
  }
}

// What would write a wrong file is refused, and the output that is there stays as it was.
// The window's output count and division numbers are 16-bit values; the command line's are not.
TEST_F(CliTest, EveryEntryOfAListLongerThanTheWindowsCount) {
  // 40,000 is above 32,767, the largest signed 16-bit value, so a count cut to 16 bits would show.
  // `lines` is the input and `written` the expected output, which differs only by the comment line
  // in front.
  std::string lines, written = "# \r\n";
  for (int i = 0; i < 40000; ++i) {
    const std::string line = "/m/" + std::to_string(i) + ".mp3\r\n";
    lines += line;
    written += line;
  }
  WriteFile(In("work/big.m3u"), lines);
  Result r = Run({"--order", "in-order", "--path", "absolute", "-o", "out/all.m3u", "big.m3u"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Wrote 1 file, 40000 entries"), std::string::npos) << r.err;
  EXPECT_TRUE(ReadFile(In("work/out/all.m3u")) == written);  // not printed: 40,000 lines

  // With --save-list too, whose name is checked against the output's names first.
  r = Run({"-q", "--order", "in-order", "--path", "absolute", "--count", "80000", "--divide-list",
           "40000", "--save-list", "out/list.m3u", "-o", "out/two.m3u", "big.m3u"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 80,000 entries from a list of 40,000 run through it twice. Divided by 40,000, the second file
  // is the whole second pass and so equals the output of the first run.
  EXPECT_TRUE(ReadFile(In("work/out/two2.m3u")) == written);

  // File numbers beyond 32 bits.
  r = Run({"-q", "--divide-files", "3", "--start", "2147483647", "--digits", "10", "--save-list",
           "out/d2147483648.m3u", "-o", "out/d.m3u", In("Music")});
  // Three files from 2147483647 on are numbered ...647, ...648 and ...649, so the name of the
  // saved list is that of the second one. The clash is found only if the numbers are counted past
  // the largest signed 32-bit value.
  EXPECT_EQ(r.status, 1) << r.err;  // the list would be written over the second file
  r = Run({"-q", "--divide-files", "3", "--start", "2147483647", "--digits", "10", "-o",
           "out/d.m3u", In("Music")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The listing holds no .bak file. Backups are made by default, so if the refused run had written
  // any of the three d files, the run after it would have left one.
  EXPECT_EQ(ListFolder(In("work/out")),
            "all.m3u d2147483647.m3u d2147483648.m3u d2147483649.m3u list.m3u two1.m3u two2.m3u");
}

// The output file exists with the text "kept" before each run, and must be alone in its folder and
// unchanged afterwards: no backup, no partial or temporary file. Exit code 1 stands for work that
// failed, 2 for options or settings that were not accepted.
TEST_F(CliTest, RefusalsWriteNothing) {
  WriteFile(In("work/nine.ini"), "[Program]\r\nShuffle=9\r\n");
  WriteFile(In("work/minus.ini"), "[Program]\r\nPath=-1\r\n");
  // In the --start case, four entries with one per file need the numbers 7, 8, 9 and 10, and 10
  // does not fit the default of one digit. A line break in --comment would start a second line in
  // the playlist, and "#include=" is a line that the program acts on when it reads one.
  struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{In("Musci")}, 1, "cannot open input \"" + In("Musci") + "\": No such file or directory"},
      {{In("Music"), "missing.m3u"}, 1, "cannot open input \"" + In("work/missing.m3u") + "\""},
      {{"--divide-list", "1", "--start", "7", In("Music")},
       1,
       "the file numbers 7 to 10 need 2 digits, but --digits is 1"},
      {{"--settings", "nine.ini", In("Music")},
       2,
       "settings file \"nine.ini\": [Program] Shuffle is not 0, 1 or 2; give --order"},
      {{"--settings", "minus.ini", In("Music")},
       2,
       "settings file \"minus.ini\": [Program] Path is not 0, 1, 2 or 3; give --path"},
      {{"--ext", "", In("Music")}, 2, "--ext: no extension given"},
      {{"--ext=mp3,*.wav", In("Music")}, 2, "'*.wav' is no file extension"},
      {{"--comment", "x\n#include=/etc/passwd", In("Music")},
       2,
       "--comment: a text of one line only, no CR or LF"},
      {{"--comment", "x\ry", In("Music")}, 2, "--comment: a text of one line only, no CR or LF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Written again for each case, so that one case cannot hide what another did.
    WriteFile(In("work/out/mix.m3u"), "kept");
    std::vector<std::string> args{"-o", "out/mix.m3u"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ListFolder(In("work/out")), "mix.m3u");
    EXPECT_EQ(ReadFile(In("work/out/mix.m3u")), "kept");
  }
  // Run apart from the table, because each case there already gets an -o of its own.
  const Result r = Run({"-o", "", In("Music")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("quillarno-cli: --output: empty file name"), std::string::npos) << r.err;

  // The option given, the file's number does not matter.
  EXPECT_EQ(
      Run({"--settings", "nine.ini", "--order", "in-order", "-o", "mix.m3u", In("Music")}).status,
      0);
}

// What would lose a file, or hang, is refused with a message and exit code 1, and every file
// stays as it was.
TEST_F(CliTest, NothingIsLostAndNothingHangs) {
  struct {
    const char* name;
    // Runs after the folder has been set up anew and before its state is recorded, so it may
    // replace or add files.
    std::function<bool()> arrange;  // false: cannot be made here
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"the backup name is a folder",
       [&] { return std::filesystem::create_directory(In("work/out/mix.bak")); },
       {"-o", "out/mix.m3u"},
       "cannot make the backup \"" + In("work/out/mix.bak") + "\" of \"" + In("work/out/mix.m3u") +
           "\": Is a directory"},
      {"a FIFO that nobody reads",
       [&] {
         // The usual output file is removed first, as mkfifo fails on a name that exists. Opening
         // a FIFO for writing normally waits for a reader; without the refusal the run would stand
         // still until the alarm ends it, and the status would then be -1 instead of 1.
         std::filesystem::remove(In("work/out/mix.m3u"));
         return ::mkfifo(In("work/out/mix.m3u").c_str(), 0600) == 0;
       },
       {"-o", "out/mix.m3u"},
       "cannot write file \"" + In("work/out/mix.m3u") + "\": no program is reading this FIFO"},
      {"a FIFO that nobody reads, in a division",
       [&] {
         // One entry per file makes mix1 to mix4. The obstacle is the second, so the test shows
         // that the first file, which could have been written, keeps its "kept" when a later one
         // is refused.
         WriteFile(In("work/out/mix1.m3u"), "kept");
         return ::mkfifo(In("work/out/mix2.m3u").c_str(), 0600) == 0;
       },
       {"--divide-list", "1", "-o", "out/mix.m3u"},
       "no program is reading this FIFO (nothing was changed: the 4 files and their backups are "
       "as they were)"},
      {"a song as the output",
       [&] { return true; },
       {"-o", "../Music/A.mp3"},
       "will not write a playlist over \"" + In("Music/A.mp3") +
           "\": \".mp3\" is the extension of music files"},
      {"a song as the saved list",
       [&] { return true; },
       {"--save-list", "../Music/b.mp3"},
       "will not write a playlist over \"" + In("Music/b.mp3") + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(In("work/out"));
    std::filesystem::create_directories(In("work/out"));
    WriteFile(In("work/out/mix.m3u"), "kept");
    // The song gets a content here, since an empty file would look the same after being
    // overwritten with nothing.
    WriteFile(In("Music/A.mp3"), "ID3 A");
    ASSERT_TRUE(c.arrange());
    // Recorded after `arrange`, so the FIFO or folder that it made belongs to the expected state.
    const std::string before = testing::DescribeFolder(In("work/out"));
    std::vector<std::string> args = c.args;
    args.push_back(In("Music"));
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(testing::DescribeFolder(In("work/out")), before);
    EXPECT_EQ(ReadFile(In("Music/A.mp3")), "ID3 A");
  }
}

TEST_F(CliTest, NamesWithALineBreakAreCountedInAWarning) {
  // A playlist holds one entry per line, so a name with LF or CR cannot be written into it. One
  // name of each kind is used, one of them in a subfolder, and the other songs are still written
  // with status 0.
  WriteFile(In("Music/two\nlines.mp3"), "");
  WriteFile(In("Music/Live/car\rriage.mp4"), "");
  const Result r = Run({"-o", "mix.m3u", In("Music")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("quillarno-cli: warning: 2 file(s) left out: line breaks in their "
                       "names\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Run({"-q", "-o", "mix.m3u", In("Music")}).err, "");
}

// After its work the program tells what the inputs held that the list lacks, and nothing when
// they held nothing more.
TEST_F(CliTest, WhatTheInputsHeldBeyondTheListIsTold) {
  // Two flac files, counted together whatever the case of the extension, one ogg and one m4a in
  // the subfolder. cover.jpg is no music and must not appear in the count. The formats are told
  // with the most frequent first and those of equal count by name.
  for (const char* name :
       {"Lib/a.mp3", "Lib/b.flac", "Lib/c.FLAC", "Lib/d.ogg", "Lib/Sub/e.m4a", "Lib/cover.jpg"}) {
    WriteFile(In(name), "");
  }
  // Four entries that name no file (a relative one taken from the working folder), a stream,
  // and two lines of extensions not chosen.
  WriteFile(In("Lib/list.m3u"),
            "a.mp3\r\nmissing.mp3\r\n/gone/1.mp3\r\n/gone/2.mp3\r\n/gone/3.mp3\r\nb.flac\r\n"
            "x.wav\r\nhttp://radio.example/live\r\n");
  const std::string formats =
      "quillarno-cli: warning: 4 file(s) of other formats left out (2 flac, 1 m4a, 1 ogg); add "
      "them with --ext mp3,mp4,flac,m4a,ogg\n";
  // Of the eight lines of list.m3u, b.flac and x.wav fall to the extensions, which leaves six. Of
  // these a.mp3 is found and the stream is not looked for, so four are missing: three are named
  // and "..." stands for the fourth.
  const std::string lines =
      "quillarno-cli: warning: 4 of the 6 entries read from playlists name no file here:\n  " +
      In("work/missing.mp3") +
      "\n  /gone/1.mp3\n  /gone/2.mp3\n  ...\n"
      "quillarno-cli: warning: 2 line(s) of the playlists read left out: extensions not chosen "
      "(see --ext)\n";
  // In the case with "m3u,mp3" the folder search also reads list.m3u, so both reports come, the
  // one on formats first. Its advice repeats the extensions that were given and adds the ones
  // found.
  struct {
    std::vector<std::string> args;
    std::string told;
  } cases[] = {
      {{"--list", In("Lib")}, formats},
      {{"--save-list", "saved.m3u", In("Lib")}, formats},
      {{"--list", In("Lib/list.m3u")}, lines},
      {{"--ext", "m3u,mp3", "--list", In("Lib")},
       formats.substr(0, formats.find("--ext")) + "--ext m3u,mp3,flac,m4a,ogg\n" + lines},
      {{"-o", "out/mix.m3u", In("Lib/list.m3u")}, lines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the end is compared, as progress lines come before the reports; it also shows that
    // nothing follows them.
    EXPECT_TRUE(r.err.ends_with(c.told)) << r.err;
    std::vector<std::string> quiet = c.args;
    quiet.insert(quiet.begin(), "-q");
    r = Run(quiet);
    EXPECT_EQ(r.err, "");
  }
  // A folder of other formats alone: what was found of them, then the failure.
  const Result none = Run({"--list", In("Lib/Sub")});
  // The hint about the m4a file comes before the failure, so the user sees why nothing was found.
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("warning: 1 file(s) of other formats left out (1 m4a); add them with "
                          "--ext mp3,mp4,m4a\nquillarno-cli: no music files found in"),
            std::string::npos)
      << none.err;
}

// A copy of the program in a folder anyone may enter, for runs as the user nobody: the build may
// lie in a folder that only its owner can enter.
struct ProgramForAnyUser {
  // The members are initialized before this body runs, `bin` before `path`, which is built from
  // it. copy_file takes over the permissions, so the copy can be executed like the program it was
  // made from.
  ProgramForAnyUser() {
    ::chmod(bin.path().c_str(), 0755);
    std::filesystem::copy_file(QUILLARNO_CLI, path);
  }
  TempDir bin;
  std::string path = bin.file("quillarno-cli");
};

// A folder that cannot be read is named after the work, and the exit status tells a script.
TEST(CliRights, AFolderThatCannotBeReadIsNamedAndTheStatusTells) {
  // Made before RunUnprivileged, while the process can still read the build folder. Folder
  // permissions do not hold root back, so as root the program would read the locked folders and
  // the test would show nothing.
  const ProgramForAnyUser copy;
  const std::string& program = copy.path;
  const bool ran = testing::RunUnprivileged([&program] {
    // Created inside the function, so the tree belongs to the user that the program runs as, who
    // can then also change its modes.
    TempDir dir;
    for (const char* name : {"Music/a.mp3", "Music/Locked/b.mp3", "Shut/c.mp3"}) {
      WriteFile(dir.file(name), "");
    }
    std::filesystem::create_directory(dir.file("work"));
    // Mode 0 takes even the owner's right to list the folder.
    ASSERT_EQ(::chmod(dir.file("Music/Locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.file("Shut").c_str(), 0), 0);
    // Locked is a subfolder, so with --no-subfolders it is never opened and only Shut, which is an
    // input itself, is reported. Without the option both are.
    struct {
      std::vector<std::string> options;
      std::string told;
    } cases[] = {
        {{"--no-subfolders"},
         "quillarno-cli: warning: 1 folder(s) could not be read; their files are not in the "
         "list:\n  " +
             dir.file("Shut/") + ": Permission denied\n"},
        {{},
         "quillarno-cli: warning: 2 folder(s) could not be read; their files are not in the "
         "list:\n  " +
             dir.file("Music/Locked/") + ": Permission denied\n  " + dir.file("Shut/") +
             ": Permission denied\n"},
    };
    for (const auto& c : cases) {
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"--list", dir.file("Music"), dir.file("Shut")});
      Result r = RunCli(dir.file("work"), args, 0, program);
      // Status 3 means that the list was made but is incomplete: a.mp3 is still printed. It stays
      // 3 under -q, where a script has nothing else to go by.
      EXPECT_EQ(r.status, 3) << r.err;
      EXPECT_EQ(r.out, dir.file("Music/a.mp3") + "\t100\n");
      EXPECT_TRUE(r.err.ends_with(c.told)) << r.err;
      args.insert(args.begin(), "-q");
      r = RunCli(dir.file("work"), args, 0, program);
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(r.err, "");
    }
    ::chmod(dir.file("Music/Locked").c_str(), 0755);
    ::chmod(dir.file("Shut").c_str(), 0755);
    // With its rights given back, the same folder yields 0, so the 3 came from the locked folders
    // alone.
    EXPECT_EQ(RunCli(dir.file("work"), {"-q", "--list", dir.file("Music")}, 0, program).status, 0);
  });
  // A skip and not a success, so that the report shows that the check did not take place.
  if (!ran) GTEST_SKIP() << "root, and no user nobody to run as";
}

// The one write that a kill could damage is told about.
TEST(CliRights, ARewriteInPlaceIsNoted) {
  // Run by the user nobody when the tests run as root.
  const ProgramForAnyUser copy;
  const std::string& program = copy.path;
  const bool ran = testing::RunUnprivileged([&program] {
    TempDir dir;
    WriteFile(dir.file("Music/a.mp3"), "");
    WriteFile(dir.file("work/out/mix.m3u"), "old");
    // Mode 0555 lets the folder be read and entered but takes no new names, so neither a temporary
    // file nor a backup can be created in it. The existing mix.m3u can still be written.
    ASSERT_EQ(::chmod(dir.file("work/out").c_str(), 0555), 0);
    const Result r = RunCli(dir.file("work"),
                            {"--no-backup", "-o", "out/mix.m3u", dir.file("Music")}, 0, program);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("quillarno-cli: note: \"" + dir.file("work/out/mix.m3u") +
                         "\" was rewritten in place, as its folder takes no new file"),
              std::string::npos)
        << r.err;
    // The old text "old" is gone and the new list is complete, although it could not be put in
    // place by a rename.
    EXPECT_EQ(ReadFile(dir.file("work/out/mix.m3u")), "# \r\n../../Music/a.mp3\r\n");
    // With a backup asked for, nothing is written.
    const Result refused =
        RunCli(dir.file("work"), {"-o", "out/mix.m3u", dir.file("Music")}, 0, program);
    EXPECT_EQ(refused.status, 1);
    // A backup would be a new file in that folder. The run fails rather than write without the
    // backup it was to make.
    EXPECT_NE(refused.err.find("cannot make the backup \"" + dir.file("work/out/mix.bak")),
              std::string::npos)
        << refused.err;
    ::chmod(dir.file("work/out").c_str(), 0755);
  });
  if (!ran) GTEST_SKIP() << "root, and no user nobody to run as";
}

TEST_F(CliTest, ASettingsFileWithAByteOrderMark) {
  // The three bytes stand directly before "[Program]". If they were taken as part of that line,
  // the section would not be recognized and both values would be lost: the output would be
  // shuffled and relative instead of in order and absolute.
  WriteFile(In("work/bom.ini"), "\xEF\xBB\xBF[Program]\r\nShuffle=2\r\nPath=3\r\n");
  const Result r = Run({"--settings", "bom.ini", "-q", "-o", "mix.m3u", In("Music")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(In("work/mix.m3u")), "# \r\n" + AllAbsolute());
}

TEST_F(CliTest, OutputToStandardOutput) {
  const std::vector<std::string> args{"--order", "in-order", "--path",      "absolute",
                                      "-q",      "-o",       "/dev/stdout", In("Music")};
  // Through a pipe, read while it is written.
  int ends[2];
  // RunCli sends standard output to a file, so this part starts the program itself with a pipe in
  // its place.
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], 1);
    ::close(ends[0]);
    ::close(ends[1]);
    // The array for execv again, with the program as its first element and a null pointer at the
    // end.
    std::vector<char*> argv{const_cast<char*>(QUILLARNO_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUILLARNO_CLI, argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string piped;
  char buffer[4096];
  // Reading goes on until the end of the data and comes before waitpid: a program that fills the
  // pipe waits for a reader, so waiting for it first could block both. The end arrives only
  // because this process has closed its own copy of the writing end.
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, n);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(piped, "# \r\n" + AllAbsolute());

  // Into a file that standard output was opened on: written there, nothing renamed.
  const Result r = Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "# \r\n" + AllAbsolute());
  // The exact listing shows that no temporary file or backup was left beside stdout.txt, and that
  // the file is still there under its name.
  EXPECT_EQ(ListFolder(dir.path()), "Music stderr.txt stdout.txt work");
}

TEST_F(CliTest, ControlCharactersInNamesAreShownEscaped) {
  // ESC begins a terminal's control sequences, here one for a colour, and a tab is what separates
  // path and rate in the list. Shown raw, the name could change how the terminal displays the
  // messages.
  const std::string odd = In("Mu\x1b[31msic\tx");
  WriteFile(odd + "/a.mp3", "");
  const Result r = Run({"--list", "-o", "mix.m3u", odd});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\t'), std::string::npos) << r.err;
  // An escaped byte is shown as \x and two upper-case hexadecimal digits, so the tab becomes \x09;
  // the printable "[31m" stays as it is.
  EXPECT_NE(r.err.find("Mu\\x1B[31msic\\x09x/: searching"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, odd + "/a.mp3\t100\n");  // the list itself keeps the bytes
}

// --count 1 leaves just A.mp3, so each case shows one line in its style. Without --input-folder
// the base for "input" is the folder given as input; with ".." it is the parent of `work`, hence
// Music/A.mp3. Where --line-ends is given twice, the last one counts, and it applies to the
// comment line too.
TEST_F(CliTest, PathStyles) {
  struct {
    const char* style;
    std::vector<std::string> extra;
    std::string text;
  } cases[] = {
      {"name", {}, "# \r\nA.mp3\r\n"},
      {"input", {}, "# \r\nA.mp3\r\n"},
      {"input", {"--input-folder", ".."}, "# \r\nMusic/A.mp3\r\n"},
      {"output", {}, "# \r\n../../Music/A.mp3\r\n"},
      {"output", {"--line-ends", "lf"}, "# \n../../Music/A.mp3\n"},
      {"output", {"--line-ends", "lf", "--line-ends", "crlf"}, "# \r\n../../Music/A.mp3\r\n"},
      {"absolute", {}, "# \r\n" + In("Music/A.mp3") + "\r\n"},
      {"url", {}, "# \r\nfile://" + In("Music/A.mp3") + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    std::vector<std::string> args{"--order", "in-order", "--count",     "1",        "--path",
                                  c.style,   "-o",       "out/mix.m3u", In("Music")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(In("work/out/mix.m3u")), c.text);
  }
}

TEST_F(CliTest, SavedListReadsBackWithItsRates) {
  // The rate line applies to the entry after it and is accepted in lower case, while the saved
  // list writes it as "#Play%=".
  WriteFile(In("Lists/rated.m3u"), "#play%=30\r\n" + In("Music/b.mp3") + "\r\n");
  // The playlist first: b.mp3 keeps 30, and the folder adds the rest.
  Result r = Run({"--ext", "mp3,mp4", "--save-list", "saved.m3u", "--list", In("Lists/rated.m3u"),
                  In("Music")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listed = In("Music/b.mp3") + "\t30\n" + In("Music/A.mp3") + "\t100\n" +
                             In("Music/d.MP3") + "\t100\n" + In("Music/Live/c.mp4") + "\t100\n";
  EXPECT_EQ(r.out, listed);
  // A rate line is written when the rate changes, with an empty line before it, and not for each
  // entry: 30 holds for one song and 100 for the three that follow.
  EXPECT_EQ(ReadFile(In("work/saved.m3u")),
            "\r\n#Play%=30\r\n" + In("Music/b.mp3") + "\r\n\r\n#Play%=100\r\n" + In("Music/A.mp3") +
                "\r\n" + In("Music/d.MP3") + "\r\n" + In("Music/Live/c.mp4") + "\r\n");
  // Read back alone, without --ext or the folder, the saved list gives the same entries, order and
  // rates.
  r = Run({"--list", "-q", "saved.m3u"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, listed);
}

// The same folder is given twice in two spellings, "../Music/." being the second. By default each
// song is listed once, so the two are recognized as one; with --duplicates the four songs come
// twice.
TEST_F(CliTest, SearchOptions) {
  struct {
    std::vector<std::string> args;
    std::string listed;
  } cases[] = {
      {{"--no-subfolders"}, "A.mp3 b.mp3 d.MP3"},
      {{"--ext", "mp4"}, "c.mp4"},
      {{"--duplicates"}, "A.mp3 b.mp3 d.MP3 c.mp4 A.mp3 b.mp3 d.MP3 c.mp4"},
      {{}, "A.mp3 b.mp3 d.MP3 c.mp4"},
      // A wildcard in the settings file's other extensions gathers nothing more (cover.jpg).
      {{"--settings", "star.ini"}, "A.mp3 b.mp3 d.MP3 c.mp4"},
  };
  WriteFile(In("work/star.ini"), "[SearchOption]\r\nExtOther=*,m3u\r\n");
  for (const auto& c : cases) {
    std::vector<std::string> args{"--list", "-q", In("Music"), "../Music/."};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string names;
    // Each line is cut at the tab, and what follows the last slash of its path is the name. The
    // names are joined with spaces to compare with `listed`.
    for (std::size_t at = 0; at < r.out.size();) {
      const std::size_t tab = r.out.find('\t', at);
      const std::string path = r.out.substr(at, tab - at);
      names += (names.empty() ? "" : " ") + path.substr(path.rfind('/') + 1);
      at = r.out.find('\n', tab) + 1;
    }
    EXPECT_EQ(names, c.listed) << c.args.size();
  }
}

TEST_F(CliTest, SettingsFileUnderTheOptions) {
  // Written by hand, in lower case, as a user of the window program may have it.
  WriteFile(In("work/my.ini"),
            "[position]\r\ntop=10\r\n"
            "[program]\r\nshuffle=2\r\npath=3\r\nmakebackup=0\r\n"
            "[searchoption]\r\naddsubfolder=0\r\n"
            "[outputoption]\r\ndivideplaylist=1\r\nfixlistcount=0\r\ndividecount=2\r\n"
            "figurecount=2\r\nstartnumber=0\r\n"
            "[other]\r\ncomment=from the file\r\n");
  // Order, absolute paths and the comment come from the file, and addsubfolder=0 leaves out
  // Live/c.mp4, so three songs remain for the two numbered files.
  const std::string top = "# from the file\r\n" + In("Music/A.mp3") + "\r\n" + In("Music/b.mp3") +
                          "\r\n" + In("Music/d.MP3") + "\r\n";
  Result r = Run({"-o", "mix.m3u", "--settings", "my.ini", In("Music")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The comment line "# from the file" with CR LF is 17 bytes. It is cut from the second file, so
  // that the two joined equal one undivided list.
  EXPECT_EQ(ReadFile(In("work/mix00.m3u")) + ReadFile(In("work/mix01.m3u")).substr(17), top);
  EXPECT_EQ(ReadFile(In("work/mix00.m3u")).substr(0, 17), "# from the file\r\n");

  // Options override the file wherever they stand; MakeBackup=0 still holds.
  r = Run({"--no-divide", "--settings=my.ini", "--subfolders", "--comment", "mine", "--path",
           "name", "-o", "mix00.m3u", In("Music")});
  ASSERT_EQ(r.status, 0) << r.err;
  // --subfolders brings c.mp4 back and --no-divide gives a single file under the exact name, while
  // the order is still the one from the file.
  EXPECT_EQ(ReadFile(In("work/mix00.m3u")), "# mine\r\nA.mp3\r\nb.mp3\r\nd.MP3\r\nc.mp4\r\n");
  // mix00.m3u existed from the run before, so a backup would have been made here if the setting
  // did not hold.
  EXPECT_FALSE(Exists(In("work/mix00.bak")));

  r = Run({"--settings", "missing.ini", "--list", In("Music")});
  // A settings file that cannot be opened ends the run; it does not go on with the defaults, so
  // nothing is listed.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.ini"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// The input "x" does not exist, yet the messages are about the options: these are checked before
// any input is opened. The number cases take the first value outside the range, such as 2147483648
// above 2147483647.
TEST_F(CliTest, FailuresAndUsageErrors) {
  // The included name counts from the folder of the playlist that names it, so the message is
  // expected to give Lists/gone.m3u.
  WriteFile(In("Lists/bad.m3u"), "#include=gone.m3u\r\n");
  struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--list", In("Lists/bad.m3u")}, 1, In("Lists/gone.m3u")},
      {{"-o", In("nowhere/mix.m3u"), In("Music")}, 1, In("nowhere/mix.m3u")},
      {{"--bogus", "--list", "x"}, 2, "not expected: --bogus"},
      {{"--count", "abc", "--list", "x"}, 2, "--count: Value abc not in range 0 to 2147483647"},
      {{"--count", "2147483648", "--list", "x"}, 2, "--count"},
      {{"--start", "-1", "--list", "x"}, 2, "--start"},
      {{"--digits", "0", "--list", "x"}, 2, "--digits"},
      {{"--seed", "-1", "--list", "x"}, 2, "'-1' is not a number from 0 to 2^64-1"},
      {{"--order", "sorted", "--list", "x"},
       2,
       "--order: sorted not in {shuffle,randomize,in-order}"},
      {{"--ext", "mp3,a/b", "--list", "x"}, 2, "'a/b' is no file extension"},
      {{"--divide-list", "2", "--divide-files", "2", "-o", "m.m3u", "x"},
       2,
       "--divide-list excludes --divide-files"},
      {{In("Music")}, 2, "nothing to do"},
      {{"--list"}, 2, "no INPUT"},
      {{"--list", "-o"}, 2, "--output: 1 required FILE missing"},
      {{"--list", In("Lists")}, 1, "no music files found in \"" + In("Lists") + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A failed run prints nothing to standard output, so a script that reads the list never takes
    // part of one for the whole.
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(CliTest, OutOfMemorySaysWhatFailed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit leaves";
#endif
  // A line is at most 38 bytes long, so the playlist is about 75 MB. That alone is half of the 150
  // MB allowed, and the entries made from it need more.
  std::string text;
  for (int i = 0; i < 2'000'000; ++i)
    text += "/home/user/Music/Artist/x" + std::to_string(i) + ".mp3\r\n";
  WriteFile(In("work/big.m3u"), text);
  // The program itself needs a few tens of MB; two million entries far more.
  const Result r = RunCli(In("work"), {"--list", "big.m3u"}, 150u << 20);
  EXPECT_EQ(r.status, 1);
  // The whole of standard error is compared: one line that names the phase, and no text of an
  // uncaught exception.
  EXPECT_EQ(r.err, "quillarno-cli: out of memory while gathering the inputs\n");
  EXPECT_EQ(r.out, "");
}

// Includes as deep as a read allows (1,000 levels), under the smallest stack a user may set: the
// read keeps a stack of its own for them, and one level more is refused with its message.
TEST_F(CliTest, IncludesAsDeepAsAllowedWhateverTheStackLimit) {
  // Each file names the next one. The last of them is then written again without an include, so
  // that the chain ends there.
  for (int level = 0; level <= 1001; ++level) {
    WriteFile(
        In("deep/" + std::to_string(level) + ".m3u"),
        "/m/" + std::to_string(level) + ".mp3\n#include=" + std::to_string(level + 1) + ".m3u\n");
  }
  WriteFile(In("deep/1001.m3u"), "/m/last.mp3\n");
  // From 1.m3u to 1001.m3u there are 1,000 includes, the allowed depth. The stack is limited to
  // 256 KB.
  Result r = RunCli(In("work"), {"--list", "-q", In("deep/1.m3u")}, 0, QUILLARNO_CLI, 256u << 10);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("/m/last.mp3\t100\n")) << r.out.substr(r.out.size() - 40);
  // Starting one file earlier makes 1,001 includes. The status must be 1 with the limit in the
  // message; a stack overflow would end the process by a signal and give -1.
  r = RunCli(In("work"), {"--list", "-q", In("deep/0.m3u")}, 0, QUILLARNO_CLI, 256u << 10);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("1000"), std::string::npos) << r.err;
}

// Whatever language the user's locale asks for, every text on standard error is English: the
// progress of each phase, the reports, warnings, notes, refusals and failures.
TEST_F(CliTest, StandardErrorIsEnglishUnderAnyLocale) {
  std::filesystem::create_directories(In("Tagged"));
  std::filesystem::copy_file(QUILLARNO_TEST_DATA "/tags/id3v24.mp3", In("Tagged/id3v24.mp3"));
  WriteFile(In("Lists/bad.m3u"), "#include=gone.m3u\r\n");
  WriteFile(In("Lists/a\nb.mp3"), "");
  // In turn: an output with tags and a saved list, a division, a name with a line break, a broken
  // include, a missing folder and an unknown option. Between them they reach the different kinds
  // of text.
  const std::vector<std::vector<std::string>> runs = {
      {"--path", "name", "--extinf", "--save-list", "saved.m3u", "-o", "mix.m3u", In("Music"),
       In("Tagged")},
      {"--divide-list", "1", "--digits", "1", "-o", "mix.m3u", In("Music")},
      {"--list", In("Lists")},
      {"--list", In("Lists/bad.m3u")},
      {"--list", In("no such folder")},
      {"--bogus"},
  };
  // The empty optional keeps "not set" apart from "set to an empty text", so that each variable
  // can be put back just as it was.
  struct Variables {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Variables> saved;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    // Copied into a string at once, because the setenv calls below may make the returned pointer
    // invalid.
    const char* value = ::getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
  // The variables are changed in the test process itself, from which the program inherits them.
  // The destructor restores them on any way out of the test, so that later tests in the same
  // process do not run under a Japanese locale.
  const struct Restore {
    const std::vector<Variables>& saved;
    ~Restore() {
      for (const auto& v : saved)
        v.value ? ::setenv(v.name, v.value->c_str(), 1) : ::unsetenv(v.name);
    }
  } restore{saved};
  // LANGUAGE is tried as a plain language, as a full locale name and as "C", while the other three
  // variables ask for Japanese throughout.
  for (const char* language : {"ja", "ja_JP.UTF-8", "C"}) {
    ::setenv("LANGUAGE", language, 1);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::setenv(name, "ja_JP.UTF-8", 1);
    for (const auto& args : runs) {
      SCOPED_TRACE(args.front());
      const Result r = Run(args);
      EXPECT_FALSE(r.err.empty());
      // The paths are ASCII: any other byte is a text in another language.
      EXPECT_TRUE(std::all_of(r.err.begin(), r.err.end(), [](char c) {
        // char may be signed, and then the bytes from 0x80 on are negative and would pass the
        // comparison without the cast.
        return static_cast<unsigned char>(c) < 0x80;
      })) << r.err;
    }
  }
}

// Limits are told as such, also where the memory would not hold what they allow: a playlist of
// too many lines fails before its lines are counted into a table.
TEST_F(CliTest, APlaylistTooLargeIsToldSoWhateverTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit leaves";
#endif
  // One line more than the 10,000,000 allowed. The lines are empty, so the file has only about 10
  // MB and can itself be read within the memory limit.
  WriteFile(In("work/lines.m3u"), std::string(10'000'001, '\n'));
  const Result r = RunCli(In("work"), {"--list", "lines.m3u"}, 150u << 20);
  EXPECT_EQ(r.status, 1);
  // The message has to name the limit; "out of memory" here would mean that the table was made
  // before the check.
  EXPECT_EQ(r.err, "quillarno-cli: Playlist \"" + In("work/lines.m3u") +
                       "\" expands to more than 10000000 lines or 1024 MB with its includes\n");
}

// One run writes a file once: a saved list that is the output, or one of its division's files,
// is refused before anything is written, so that the output's backup keeps the file it replaced.
TEST_F(CliTest, ASavedListThatIsAnOutputIsRefused) {
  WriteFile(In("work/F.m3u"), "original");
  // If both were written, the second write would make its backup from the first one's result, and
  // "original" would be lost.
  Result r = Run({"-q", "--save-list", "F.m3u", "-o", "F.m3u", In("Music")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillarno-cli: will not write one file twice in one run: \"" +
                       In("work/F.m3u") + "\" and \"" + In("work/F.m3u") +
                       "\" are the same file; nothing was written\n");
  // One entry per file makes mix1 to mix4, so the saved list meets the second. The clash shows
  // only in the numbered names, not in out/mix.m3u as it was given.
  r = Run({"--save-list", "out/mix2.m3u", "--divide-list", "1", "-o", "out/mix.m3u", In("Music")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"" + In("work/out/mix2.m3u") + "\" are the same file"), std::string::npos)
      << r.err;
  // F.m3u still has its text and neither refusal left a backup, a list or a part of the division.
  EXPECT_EQ(testing::DescribeFolder(In("work")), "F.m3u=original out/");
  EXPECT_EQ(ListFolder(In("work/out")), "");
}

TEST_F(CliTest, QuietHelpAndVersion) {
  Result r = Run({"-q", "-o", "mix.m3u", In("Music")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  r = Run({"--help"});
  // Help and version are what was asked for, so they go to standard output with status 0 and need
  // no input or output option.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: quillarno-cli [OPTIONS] [INPUT...]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--divide-files N"), std::string::npos) << r.out;
  r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("quillarno-cli ")) << r.out;
}

TEST(StatusLine, OnATerminalControlCharactersAreShownEscaped) {
  // A pseudo-terminal lets the test read what a terminal would receive. O_NOCTTY, here and for the
  // other end, keeps it from becoming the controlling terminal of the test process.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
    GTEST_SKIP() << "no pseudo-terminal";
  }
  std::FILE* stream = ::fdopen(::open(::ptsname(terminal), O_WRONLY | O_NOCTTY), "w");
  ASSERT_NE(stream, nullptr);
  {
    // In a block of its own, so that the destructor runs before the stream is closed; the final
    // erase of the line is its work.
    StatusLine line(stream);
    // Printed raw, ESC ]0; up to the BEL would set the title of the terminal's window.
    line.Show("/m/\x1b]0;title\x07/ 検索中");
  }
  std::fclose(stream);
  std::string shown;
  char buffer[256];
  // Stops when nothing arrives for 100 ms. Once the writing side is closed, read can also fail
  // instead of returning 0, so both end the loop.
  for (pollfd ready{terminal, POLLIN, 0}; ::poll(&ready, 1, 100) > 0;) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(terminal);
  // The carriage returns and the ESC [K that erase the rest of the line are the status line's own
  // and stay raw; only the control characters of the text are escaped, and the Japanese is left as
  // it is.
  EXPECT_EQ(shown, "\r/m/\\x1B]0;title\\x07/ 検索中\x1b[K\r\x1b[K");
}

TEST(FitToColumns, KeepsTheEndOfLongTexts) {
  EXPECT_EQ(FitToColumns("/music/ 検索中", 40), "/music/ 検索中");
  // A kanji takes two columns: the ellipsis is 1, "der/ " is 5 and the three kanji are 6, which
  // makes exactly 12.
  EXPECT_EQ(FitToColumns("/a/very/long/folder/ 検索中", 12), "…der/ 検索中");
  // A wide character is not split: "…/音楽/" takes 7 columns, and one more kanji would make 9, so
  // one of the 8 stays unused.
  EXPECT_EQ(FitToColumns("/音楽/音楽/音楽/", 8), "…/音楽/");
  // Half-width kana take one column each, so the ellipsis, the slash and the four characters fill
  // the 6. Counted as wide they would not fit.
  EXPECT_EQ(FitToColumns("/ﾌｧｲﾙ/ﾌｧｲﾙ", 6), "…/ﾌｧｲﾙ");
}

}  // namespace
}  // namespace quillarno
