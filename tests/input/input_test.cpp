/*
 * Feeds folders, playlists and single files from a temporary directory into a Workspace, through
 * the folder search, the input dialog and the drops, then compares the resulting list, remembered
 * folders, output count and status texts. GoogleTest builds a new InputTest for each test, so the
 * tree and the workspace start afresh each time. A search reports a folder through ws.status and
 * then calls ws.pumpEvents, so a test can swap in its own pump to change an option or throw a
 * cancel at a chosen folder. GatherFolder leaves OutputCount to its caller, while the drop and
 * dialog functions set it. A read error keeps the entries added before it, whereas a cancelled
 * search takes its own back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "core/workspace.h"
#include "input/input_gathering.h"
#include "input/input_selection.h"
#include "input/output_selection.h"
#include "support/list_rows.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "util/errors.h"

namespace quillarno {
namespace {

using testing::Rows;
using testing::RowsOf;
using testing::TempDir;
using testing::WriteFile;
using Texts = std::vector<std::string>;

// Music/ holds b.mp3, A.mp3, list.m3u (two entries elsewhere, rated 40) and Live/c.mp4.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files are empty because the search judges them by name. notes.txt has an extension no
    // option covers, so it must never show up in a list.
    for (const char* name : {"Music/b.mp3", "Music/A.mp3", "Music/Live/c.mp4", "Other/x.mp3",
                             "Other/y.mp4", "Music/notes.txt"}) {
      WriteFile(dir.file(name), "");
    }
    // The first entry is relative and resolves against Music/, the second is absolute. Both follow
    // the #play% line, so both get 40 where a file found directly gets 100.
    WriteFile(dir.file("Music/list.m3u"),
              "#EXTM3U\r\n#play%=40\r\n../Other/x.mp3\r\n" + dir.file("Other/y.mp4") + "\r\n");
    // Messages are recorded as their Japanese text, which is why the expected status strings below
    // are in that language.
    ws.status = [this](const Message& m) { statuses.push_back(m.Text(Language::kJapanese)); };
    ws.pumpEvents = [this] { ++pumps; };
  }
  // Gives a path without a trailing separator; folders in InputFolder and InputHistory end in "/",
  // so the expectations for them add one.
  std::string In(const std::string& relative) const { return dir.file(relative); }

  // Must stay declared before music, whose initializer calls dir.file.
  TempDir dir;
  std::string music = dir.file("Music");
  Workspace ws;
  Texts statuses;
  int pumps = 0;
};

TEST_F(InputTest, GatheringOrderIsThePathOrderWithPlaylistsInPlace) {
  ws.settings.Extm3u = true;
  GatherFolder(ws, music);
  // list.m3u is replaced by its two entries at its own place: after b.mp3 and before Live/,
  // because "lis" sorts before "liv" once case is ignored.
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Music/A.mp3"), "100"},
                              {In("Music/b.mp3"), "100"},
                              {In("Other/x.mp3"), "40"},
                              {In("Other/y.mp4"), "40"},
                              {In("Music/Live/c.mp4"), "100"}}));
  // The folder was passed without its final "/" and is remembered with it.
  EXPECT_EQ(ws.InputFolder, music + "/");
  EXPECT_EQ(ws.InputHistory, Texts{music + "/"});
  // Each folder is announced by the walk, then by the listing; events run once for each.
  EXPECT_EQ(statuses, (Texts{music + "/ 検索中", music + "/Live/ 検索中", music + "/ ﾌｧｲﾙ検索中",
                             music + "/Live/ ﾌｧｲﾙ検索中"}));
  EXPECT_EQ(pumps, 4);
  EXPECT_EQ(ws.OutputCount, 0);  // the caller sets it
}

// The options hold for playlist entries as well as for files found directly, and a folder is
// remembered even when no file in it matched.
TEST_F(InputTest, GatheringFollowsTheSearchOptions) {
  struct {
    const char* name;
    bool sub, m3u, mp3, mp4;
    Texts files;
  } cases[] = {
      // clang-format off
      {"no sub-folders", false, true, true, true,
       {"Music/A.mp3", "Music/b.mp3", "Other/x.mp3", "Other/y.mp4"}},
      {"playlists off (the default)", true, false, true, true,
       {"Music/A.mp3", "Music/b.mp3", "Music/Live/c.mp4"}},
      {"mp4 only", true, false, false, true, {"Music/Live/c.mp4"}},
      {"all extensions off", true, false, false, false, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own workspace: a path already in the list is refused, so entries of an
    // earlier case would hide what this one finds.
    Workspace fresh;
    fresh.settings.AddSubFolder = c.sub;
    fresh.settings.Extm3u = c.m3u;
    fresh.settings.Extmp3 = c.mp3;
    fresh.settings.Extmp4 = c.mp4;
    GatherFolder(fresh, music + "/");
    Texts paths;
    for (const auto& e : fresh.list.Entries()) paths.push_back(e.Path);
    Texts expect;
    for (const auto& f : c.files) expect.push_back(In(f));
    EXPECT_EQ(paths, expect);
    EXPECT_EQ(fresh.InputHistory, Texts{music + "/"});
  }
}

// The options are read at each folder: one switched while events run counts from there on.
TEST_F(InputTest, AnOptionSwitchedDuringTheSearchCountsForLaterFolders) {
  // The status of a folder's listing is set before the pump runs, so the switch lands after Music/
  // has been listed and just before the files of Live/ are matched.
  ws.pumpEvents = [this] {
    if (!statuses.empty() && statuses.back() == music + "/Live/ ﾌｧｲﾙ検索中") {
      ws.settings.Extmp4 = false;
    }
  };
  GatherFolder(ws, music);
  EXPECT_EQ(ws.list.EntryCount(), 2u);  // A.mp3, b.mp3; Live/c.mp4 no longer searched for
}

TEST_F(InputTest, GatheringTwiceAddsNothingNewAndRemembersOnce) {
  GatherFolder(ws, music);
  GatherFolder(ws, music + "/");
  // A.mp3, b.mp3 and Live/c.mp4; playlists are off by default, so list.m3u adds nothing. The
  // second search finds the same three paths and they are refused.
  EXPECT_EQ(ws.list.EntryCount(), 3u);
  GatherFolder(ws, In("Other"));
  EXPECT_EQ(ws.InputHistory, (Texts{music + "/", In("Other/")}));
  EXPECT_EQ(ws.InputFolder, In("Other/"));
}

TEST_F(InputTest, HiddenEntriesLinkLoopsAndPipesAreLeftOut) {
  WriteFile(In("Music/.hidden.mp3"), "");
  WriteFile(In("Music/.git/d.mp3"), "");
  // The link sits in Live/ and points back to Music/, so a walk that followed it would come round
  // to Live/ again without end.
  ASSERT_EQ(::symlink(music.c_str(), In("Music/Live/back").c_str()), 0);
  // The pipe's name matches the mp3 option, so its extension alone would let it in. Opening a pipe
  // for reading blocks until something writes to it.
  ASSERT_EQ(::mkfifo(In("Music/pipe.mp3").c_str(), 0600), 0);
  GatherFolder(ws, music);  // must neither loop nor wait on the pipe
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Music/A.mp3"), "100"},
                              {In("Music/b.mp3"), "100"},
                              {In("Music/Live/c.mp4"), "100"}}));
}

// Reading list.m3u fails on the file it includes. A.mp3 and b.mp3 sort before it and stay,
// Live/c.mp4 comes after it and is not reached, and the folder is not remembered because that
// happens only once the search has succeeded.
TEST_F(InputTest, AnUnreadablePlaylistStopsTheGatheringThere) {
  ws.settings.Extm3u = true;
  WriteFile(In("Music/list.m3u"), "#include=missing.m3u\n");
  EXPECT_THROW(GatherFolder(ws, music), IoError);
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Music/A.mp3"), "100"}, {In("Music/b.mp3"), "100"}}));
  EXPECT_TRUE(ws.InputHistory.empty());
}

TEST_F(InputTest, DropOnTheInputBox) {
  WriteFile(In("Lists/mix.m3u"), "/m/mix.mp3\n/m/list.m3u\n");
  // A single media file is neither a folder nor a playlist, so this drop adds nothing; it still
  // ends by blanking the status.
  OpenInputItems(ws, {In("Music/A.mp3")});
  EXPECT_EQ(ws.list.EntryCount(), 0u);
  EXPECT_EQ(statuses, Texts{""});

  ws.list.AddEntry("/m/first.mp3");
  // "/" must be passed over, or the drop would search the whole file system of the host. A
  // playlist dropped by name is read whatever Extm3u says, and its folder is remembered like a
  // searched one.
  OpenInputItems(ws, {"/", In("Lists/mix.m3u"), In("Other"), In("Music/notes.txt")});
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/first.mp3", "100"},
                              {"/m/mix.mp3", "100"},  // read with Extm3u off, its m3u entry not
                              {In("Other/x.mp3"), "100"},
                              {In("Other/y.mp4"), "100"}}));
  EXPECT_EQ(ws.InputHistory, (Texts{In("Lists/"), In("Other/")}));
  EXPECT_EQ(ws.InputFolder, In("Other/"));
  // The count is the length of the whole list, including the entry that was there before the drop:
  // 1 + 1 + 2.
  EXPECT_EQ(ws.OutputCount, 4);
  EXPECT_EQ(statuses.back(), "");
}

TEST_F(InputTest, AFailedDropKeepsWhatWasDoneAndTheCount) {
  WriteFile(In("Lists/bad.m3u"), "#include=gone.m3u\n");
  // Any value other than the new list length would do; it shows whether the failed drop wrote the
  // count.
  ws.OutputCount = 7;
  // Items are taken in order: Other gives its two files, bad.m3u throws, and music is never
  // searched. The status is blanked only at the end of a successful drop, so the last text stays.
  EXPECT_THROW(OpenInputItems(ws, {In("Other"), In("Lists/bad.m3u"), music}), IoError);
  EXPECT_EQ(ws.list.EntryCount(), 2u);
  EXPECT_EQ(ws.InputHistory, Texts{In("Other/")});
  EXPECT_EQ(ws.OutputCount, 7);
  EXPECT_NE(statuses.back(), "");
}

TEST_F(InputTest, FilesChosenInTheInputDialog) {
  WriteFile(In("Lists/a.m3u"), "#play%=5\n/m/a.mp3\n");
  WriteFile(In("Lists/b.m3u"), "/m/b.mp3\n");
  // Playlists are read in the order chosen, not sorted, and the media file between them is
  // skipped. The #play% line of a.m3u rates its own entry and does not touch the one from b.m3u.
  ReadChosenInputFiles(ws, {In("Lists/b.m3u"), In("Music/A.mp3"), In("Lists/a.m3u")});
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/b.mp3", "100"}, {"/m/a.mp3", "5"}}));
  EXPECT_EQ(ws.OutputCount, 2);
  EXPECT_EQ(ws.InputFolder, In("Lists/"));

  ReadChosenInputFiles(ws, {In("Music/A.mp3")});  // no playlist: only the folder and the count
  EXPECT_EQ(ws.list.EntryCount(), 2u);
  EXPECT_EQ(ws.InputFolder, music + "/");
  EXPECT_TRUE(statuses.empty());
}

// The table takes media files by name alone: these paths need not exist, the extension matches in
// any case, and playlists and folders are ignored instead of being read or searched. The search
// options apply here too, so with Extmp3 off one of the four names is left.
TEST_F(InputTest, DropOnTheTable) {
  ws.settings.Extmp3 = false;
  FDmp3FileDrop(ws, {"/m/a.mp3", "/m/list.m3u", "/m/b.MP4", music});
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/b.MP4", "100"}}));
  EXPECT_EQ(ws.OutputCount, 1);

  // With UsePercent on, the drop adds its entry but leaves OutputCount as it was: two entries,
  // count still 1.
  ws.settings.UsePercent = true;
  FDmp3FileDrop(ws, {"/m/c.mp4"});
  EXPECT_EQ(ws.list.EntryCount(), 2u);
  EXPECT_EQ(ws.OutputCount, 1);
  EXPECT_TRUE(statuses.empty());
}

// A name with a line break cannot be one playlist line: it is left out and counted, whatever
// brings it in (the window tells the count).
TEST_F(InputTest, NamesWithALineBreakAreLeftOutAndCounted) {
  WriteFile(In("Odd/a\nb.mp3"), "");
  WriteFile(In("Odd/c\r.mp3"), "");
  WriteFile(In("Odd/Sub\nFolder/d.mp3"), "");
  WriteFile(In("Odd/e.mp3"), "");
  OpenInputItems(ws, {In("Odd")});
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Odd/e.mp3"), "100"}}));
  EXPECT_EQ(ws.OutputCount, 1);
  // One for the line feed in a file name, one for the carriage return, and one for d.mp3, whose
  // own name is fine but whose folder holds a line feed.
  EXPECT_EQ(ws.list.LineBreakRefusals(), 3u);
  // The refused name is counted again on each attempt, while e.mp3, refused as a duplicate, is
  // not: 3 + 1.
  FDmp3FileDrop(ws, {In("Odd/a\nb.mp3"), In("Odd/e.mp3")});
  EXPECT_EQ(ws.list.LineBreakRefusals(), 4u);
  // The %0A of a file URL decodes to a line feed, so the check has to look at the decoded path,
  // not at the playlist line.
  WriteFile(In("Lists/url.m3u"), "file://" + In("Odd/a%0Ab.mp3") + "\n");
  ReadChosenInputFiles(ws, {In("Lists/url.m3u")});
  EXPECT_EQ(ws.list.LineBreakRefusals(), 5u);
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Odd/e.mp3"), "100"}}));
}

TEST_F(InputTest, NamesTheHostTellsApartStayApart) {
  // "Live" and "live" are two folders here; a Shift_JIS name sorts by its valid parts.
  for (const char* name :
       {"Box/Live/x.mp3", "Box/live/x.mp3", "Box/b.mp3", "Box/A/a.mp3", "Box/A/\x83\x41.mp3"}) {
    WriteFile(dir.file(name), "");
  }
  GatherFolder(ws, dir.file("Box"));
  // Order ignores case first: by plain bytes Live/ ('L' is 0x4C) would come before b.mp3 ('b' is
  // 0x62). Folders are not grouped either, as A/ comes before the file b.mp3. Live/ and live/
  // differ only in case and still keep a fixed order.
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Box/A/a.mp3"), "100"},
                              {In("Box/A/\x83\x41.mp3"), "100"},
                              {In("Box/b.mp3"), "100"},
                              {In("Box/Live/x.mp3"), "100"},
                              {In("Box/live/x.mp3"), "100"}}));
  GatherFolder(ws, dir.file("Box/Live"));
  GatherFolder(ws, dir.file("Box/live"));
  EXPECT_EQ(ws.InputHistory, (Texts{In("Box/"), In("Box/Live/"), In("Box/live/")}));
  EXPECT_EQ(ws.list.EntryCount(), 5u);  // the same files, refused
}

TEST_F(InputTest, MoreFormatsAndUtf8Playlists) {
  for (const char* name : {"Lib/a.flac", "Lib/b.OGG", "Lib/c.mp3", "Lib/d.wav"}) {
    WriteFile(dir.file(name), "");
  }
  // The playlist starts with a UTF-8 byte order mark, which must not disturb the reading of its
  // lines.
  WriteFile(dir.file("Lib/list.m3u8"), "\xEF\xBB\xBF#EXTM3U\r\nc.mp3\r\n");
  ws.settings.Extm3u = true;
  ws.settings.Extmp3 = false;
  // Extensions are listed in lower case and without a dot, and still match b.OGG. d.wav stays out
  // because its format is not listed.
  ws.settings.ExtOther = {"flac", "ogg"};
  GatherFolder(ws, dir.file("Lib"));
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Lib/a.flac"), "100"}, {In("Lib/b.OGG"), "100"}}));
  // The playlist was read: its one entry is refused by the mp3 box.
  ws.settings.Extmp3 = true;
  OpenInputItems(ws, {dir.file("Lib/list.m3u8")});
  EXPECT_EQ(ws.list.Entries().back().Path, In("Lib/c.mp3"));
  // Neither name becomes an entry: wav is not among the chosen formats, and the table takes no
  // playlists.
  FDmp3FileDrop(ws, {dir.file("Lib/d.wav"), dir.file("Lib/list.m3u8")});
  EXPECT_EQ(ws.list.EntryCount(), 3u);
}

// Every search counts the files of the formats ExtOther could add that it passed over, in the
// one reading of each folder.
TEST_F(InputTest, ASearchCountsTheOtherFormatsItPassedOver) {
  // Upper-case FLAC counts with flac, while the hidden file and notes.txt count for nothing. With
  // sub-folders that makes flac 3 (a, b, Sub/f) and one each of ape, ogg and opus; the counts come
  // largest first, equal ones by name.
  for (const char* name : {"Lib/a.flac", "Lib/b.FLAC", "Lib/d.opus", "Lib/e.ape", "Lib/.h.flac",
                           "Lib/notes.txt", "Lib/Sub/c.ogg", "Lib/Sub/f.flac"}) {
    WriteFile(dir.file(name), "");
  }
  using Counts = std::vector<FormatCount>;
  struct {
    const char* name;
    bool sub;
    std::vector<std::string> other;
    std::size_t found;
    Counts counts;
  } cases[] = {
      {"sub-folders", true, {}, 0, {{"flac", 3}, {"ape", 1}, {"ogg", 1}, {"opus", 1}}},
      {"one folder", false, {}, 0, {{"flac", 2}, {"ape", 1}, {"opus", 1}}},
      {"a format found", true, {"ape", "wv"}, 1, {{"flac", 3}, {"ogg", 1}, {"opus", 1}}},
      {"nothing found", false, {"ogg"}, 0, {{"flac", 2}, {"ape", 1}, {"opus", 1}}},
      {"every format chosen", true, {"flac", "ogg", "opus", "ape"}, 6, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace fresh;
    fresh.settings.AddSubFolder = c.sub;
    fresh.settings.ExtOther = c.other;
    std::size_t pumps = 0;
    fresh.pumpEvents = [&pumps] { ++pumps; };
    const GatherResult result = GatherFolder(fresh, dir.file("Lib"));
    // The chosen formats move from the counts to found: with all four chosen, 3 + 1 + 1 + 1 = 6
    // files are found and no format is left to report.
    EXPECT_EQ(result.found, c.found);
    EXPECT_EQ(result.otherFormats, c.counts);
    // With sub-folders, Lib/ and Lib/Sub/ are each pumped once by the walk and once by the
    // listing; without them there is no walk, only the listing of Lib/.
    EXPECT_EQ(pumps, c.sub ? 4u : 1u);  // no folder is read twice
    EXPECT_EQ(fresh.InputFolder, In("Lib/"));
  }

  // A drop sums every folder's, and apart those of the folders that gave nothing.
  WriteFile(dir.file("Two/x.wav"), "");
  WriteFile(dir.file("Two/y.flac"), "");
  WriteFile(dir.file("Music/z.ogg"), "");
  const InputSummary summary = OpenInputItems(ws, {dir.file("Lib"), music, dir.file("Two")});
  // Music/ gave files, so its z.ogg is missing here and appears only in the full sum below, where
  // ogg is 2. Lib/ and Two/ gave none: flac is 3 + 1.
  EXPECT_EQ(summary.otherFormatsWhereNothingFound,
            (Counts{{"flac", 4}, {"ape", 1}, {"ogg", 1}, {"opus", 1}, {"wav", 1}}));
  EXPECT_EQ(summary.otherFormats,
            (Counts{{"flac", 4}, {"ogg", 2}, {"ape", 1}, {"opus", 1}, {"wav", 1}}));
  EXPECT_EQ(ws.OutputCount, 3);
  // The three files of Music/ are already listed and get refused, yet they count as found, so the
  // folder is not reported as one that gave nothing. The local name hides the fixture's member,
  // hence this->music.
  const InputSummary music = OpenInputItems(ws, {this->music});
  EXPECT_TRUE(music.otherFormatsWhereNothingFound.empty());
  EXPECT_EQ(music.otherFormats, (Counts{{"ogg", 1}}));
}

// A folder that cannot be read is counted with the system's reason, wherever the search meets
// it, and the others give their files.
TEST_F(InputTest, FoldersThatCannotBeReadAreCounted) {
  WriteFile(In("Music/Locked/x.mp3"), "");
  WriteFile(In("Shut/y.mp3"), "");
  ASSERT_EQ(::chmod(In("Music/Locked").c_str(), 0), 0);
  ASSERT_EQ(::chmod(In("Shut").c_str(), 0), 0);
  // Permission bits do not stop root, so a run as root would read both folders and the test would
  // prove nothing unless those rights can be given up.
  const testing::AccessRightsBind bind;
  if (!bind.bound()) GTEST_SKIP() << "root, and its rights to read any folder could not be taken";
  using Folders = std::vector<UnreadFolders::Folder>;
  struct {
    const char* name;
    bool sub;
    std::size_t entries;
    Folders unread;
  } cases[] = {
      {"sub-folders", true, 3, {{In("Music/Locked/"), EACCES}, {In("Shut/"), EACCES}}},
      {"the folders named", false, 2, {{In("Shut/"), EACCES}}},
  };
  // Locked/ is met only by the walk into sub-folders, so without it just the named Shut/ is
  // reported, and Live/c.mp4 drops out of the entries as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace fresh;
    fresh.settings.AddSubFolder = c.sub;
    const InputSummary summary = OpenInputItems(fresh, {music, In("Shut")});
    EXPECT_EQ(fresh.list.EntryCount(), c.entries);
    EXPECT_EQ(summary.unread.count, c.unread.size());
    EXPECT_EQ(summary.unread.examples, c.unread);
  }
  ::chmod(In("Music/Locked").c_str(), 0755);
  ::chmod(In("Shut").c_str(), 0755);
  const InputSummary summary = OpenInputItems(ws, {music, In("Shut")});
  EXPECT_EQ(summary.unread.count, 0u);
  // With the rights restored, x.mp3 and y.mp3 join the three files of Music/.
  EXPECT_EQ(ws.list.EntryCount(), 5u);
}

// A cancel thrown by the event pump ends the drop at once: nothing of the search it stopped is
// added or remembered; what the items before it gave stays, and the output count follows it.
TEST_F(InputTest, ACancelledSearchAddsNothing) {
  WriteFile(dir.file("Late/z.mp3"), "");
  // Replaces the counting pump of SetUp, so it counts for itself. The fifth call is the first one
  // for Late/, which cancels that search before z.mp3 is added.
  ws.pumpEvents = [this] {
    if (++pumps > 4) throw CommandCancelled{};  // Music takes four pumps
  };
  EXPECT_THROW(OpenInputItems(ws, {music, dir.file("Late")}), CommandCancelled);
  EXPECT_EQ(ws.list.EntryCount(), 3u);
  EXPECT_EQ(ws.InputHistory, Texts{music + "/"});
  EXPECT_EQ(ws.InputFolder, music + "/");
  // Unlike a read error, which leaves the count alone, a cancel still brings it up to the list:
  // the three files of Music/.
  EXPECT_EQ(ws.OutputCount, 3);
}

// While the found files are sorted and added no other command may come in: only the paint pump
// runs (the window paints and takes a stop), never the event pump with entries half added. A
// stop in the sort or while adding takes back what the search had added, the duplicate guard
// too; an earlier search's entries stay.
TEST_F(InputTest, WhileFilesAreSortedAndAddedOnlyThePaintPumpRuns) {
  const std::string many = dir.file("Many");
  // There must be enough files for the paint pump to run both during the sort and between
  // additions, since the checks below need a sample from each.
  for (int i = 0; i < 3000; ++i) WriteFile(many + "/" + std::to_string(i) + ".mp3", "");
  GatherFolder(ws, music);
  std::vector<std::size_t> full, paint;
  ws.pumpEvents = [&] { full.push_back(ws.list.EntryCount()); };
  ws.paintPump = [&] { paint.push_back(ws.list.EntryCount()); };
  GatherFolder(ws, many);
  EXPECT_EQ(ws.list.EntryCount(), 3003u);
  // Compares every sample with 3, the entries from Music/: at no event pump was a file of Many/ in
  // the list yet.
  EXPECT_EQ(full, std::vector<std::size_t>(full.size(), 3u));
  EXPECT_FALSE(full.empty());
  EXPECT_NE(std::find(paint.begin(), paint.end(), 3u), paint.end());  // the sort
  EXPECT_NE(std::find_if(paint.begin(), paint.end(), [](std::size_t n) { return n > 3; }),
            paint.end());  // the adding

  struct {
    const char* moment;
    std::function<bool(const Workspace&)> now;
  } stops[] = {
      {"in the sort", [](const Workspace&) { return true; }},
      {"while adding", [](const Workspace& w) { return w.list.EntryCount() > 3; }},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.moment);
    Workspace w;
    GatherFolder(w, music);
    w.paintPump = [&] {
      if (stop.now(w)) throw CommandCancelled{};
    };
    EXPECT_THROW(GatherFolder(w, many), CommandCancelled);
    EXPECT_EQ(w.list.EntryCount(), 3u);
    EXPECT_EQ(w.InputHistory, Texts{music + "/"});
    w.paintPump = {};
    // Shows that the duplicate guard was rolled back too: had it kept the paths added before the
    // stop, they would be refused now and the list would fall short of 3003.
    GatherFolder(w, many);
    EXPECT_EQ(w.list.EntryCount(), 3003u);
  }
}

TEST_F(InputTest, ClearEmptiesEverythingAndAPathCanComeBack) {
  GatherFolder(ws, music);
  ws.OutputFileName = "/l/mix.m3u";
  ws.OutputCount = 3;
  ClearWorkspace(ws);
  EXPECT_EQ(ws.list.EntryCount(), 0u);
  // The registered paths are what refuses duplicates. If they outlived the entries, the drop of
  // A.mp3 below would add nothing.
  EXPECT_EQ(ws.list.Registered().size(), 0u);
  EXPECT_TRUE(ws.InputHistory.empty());
  EXPECT_EQ(ws.InputFolder, "");
  EXPECT_EQ(ws.OutputFileName, "");
  EXPECT_EQ(ws.OutputCount, 0);
  FDmp3FileDrop(ws, {In("Music/A.mp3")});
  EXPECT_EQ(RowsOf(ws), (Rows{{In("Music/A.mp3"), "100"}}));
}

TEST_F(InputTest, OutputCountBeyondItsRangeFailsWithTheEntriesKept) {
  FDmp3FileDrop(ws, {"/a/1.mp3", "/a/2.mp3", "/a/3.mp3"});
  Texts files;
  // As many files as the count can hold, on top of the three already there: 32767 + 3 = 32770,
  // just past the range.
  for (int i = 0; i < kOutputCountRanges.window.high; ++i) {
    files.push_back("/m/" + std::to_string(i) + ".mp3");
  }
  try {
    FDmp3FileDrop(ws, files);
    FAIL() << "no error";
  } catch (const RangeError& e) {
    // How many came, and how many the count can take.
    EXPECT_STREQ(e.what(),
                 "Added 32767 file(s), and the list holds 32770: more than Entries can be "
                 "(at most 32767); quillarno-cli writes lists of any length");
  }
  // The entries are added before the count is checked, and the error does not take them back; the
  // count keeps its last valid value.
  EXPECT_EQ(ws.list.EntryCount(), 32770u);
  EXPECT_EQ(ws.OutputCount, 3);
}

// A name ending in m3u is taken as it stands, even when it is a folder on disk. Another folder
// gets the default name inside it or, without one, its own name cut at the dot: Best.Of gives
// Best.m3u. The root has no last name part, so its refusal text has a gap where the name goes.
TEST_F(InputTest, DropOnTheOutputBox) {
  std::filesystem::create_directories(In("Rock"));
  std::filesystem::create_directories(In("Best.Of"));
  std::filesystem::create_directories(In("named.m3u"));
  const std::string refusal = "出力ﾌｧｲﾙの a.mp3 は拡張子が m3u ではありません";
  struct {
    const char* name;
    Texts files;
    std::string defaultName, output, status;
  } cases[] = {
      {"a playlist name, any case", {"/Lists/MIX.M3U"}, "", "/Lists/MIX.M3U", ""},
      {"a folder", {In("Rock")}, "", In("Rock/Rock.m3u"), ""},
      {"a folder with a dot", {In("Best.Of")}, "", In("Best.Of/Best.m3u"), ""},
      {"a folder with a default name", {In("Rock")}, "list.m3u", In("Rock/list.m3u"), ""},
      {"a folder named like a playlist", {In("named.m3u")}, "", In("named.m3u"), ""},
      {"only the first name counts", {In("Rock"), "/x.m3u"}, "", In("Rock/Rock.m3u"), ""},
      {"another file", {"/Music/a.mp3"}, "", "kept", refusal},
      {"the root", {"/"}, "", "kept", "出力ﾌｧｲﾙの  は拡張子が m3u ではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    statuses.clear();
    // Set again for each case, so that a refusal can be seen to leave the former name untouched.
    ws.OutputFileName = "kept";
    ws.settings.DefaultName = c.defaultName;
    FDOutputFileFileDrop(ws, c.files);
    EXPECT_EQ(ws.OutputFileName, c.output);
    // An accepted name writes no status at all, not even a blank one.
    EXPECT_EQ(statuses, c.status.empty() ? Texts{} : Texts{c.status});
  }
}

// The syntax is passed in, so Windows paths can be checked on any host. A root keeps its
// separator, as "C:" alone would mean the drive's current folder, and a bare file name gives an
// empty folder. In "\x95\x5C" the second byte has the value of a backslash but belongs to the
// name, so it must be neither split at nor trimmed.
TEST(OutputDialogFolder, FolderOfTheOutputFileWithoutItsSeparator) {
  struct {
    PathSyntax syntax;
    std::string output, folder;
  } cases[] = {
      {PathSyntax::Windows, "C:\\Lists\\mix.m3u", "C:\\Lists"},
      {PathSyntax::Windows, "C:\\mix.m3u", "C:\\"},
      {PathSyntax::Windows, "\\\\srv\\share\\mix.m3u", "\\\\srv\\share"},
      {PathSyntax::Windows, "C:\\\x95\x5C\\mix.m3u", "C:\\\x95\x5C"},
      {PathSyntax::Windows, "", ""},
      {PathSyntax::Posix, "/lists/mix.m3u", "/lists"},
      {PathSyntax::Posix, "/mix.m3u", "/"},
      {PathSyntax::Posix, "mix.m3u", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(OutputDialogFolder(c.output, c.syntax), c.folder);
  }
}

}  // namespace
}  // namespace quillarno
