// The output with what the tags add: #EXTINF lines and the artist spread, through the output
// command, with a tag source of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/artist_spread.h"
#include "core/output_writer.h"
#include "core/playlist_reader.h"
#include "core/playlist_writer.h"
#include "core/random.h"
#include "core/track_lines.h"
#include "support/temp_dir.h"

namespace quillarno {
namespace {

using testing::ListFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs the output on a workspace whose tag source answers from a map instead of opening files, and
// records what was asked and which statuses were shown. Tests add entries together with their
// tags, set the options, then read back the written files.
class TrackOutputTest : public ::testing::Test {
 protected:
  TrackOutputTest() {
    SeedRandom(1);  // each test draws alike in any order
    w.status = [this](const Message& m) { statuses.push_back(m.Text(Language::kJapanese)); };
    w.readTrackInfo = [this](const std::vector<std::string>& paths) {
      requests.push_back(paths);
      // Runs in the middle of a read, after the request is noted and before the tags are looked
      // up, so a test can change the workspace or throw at that point.
      if (duringRead) duringRead();
      std::vector<TrackInfo> infos;
      // at() throws for a path that was never added, so a request for an unexpected file fails the
      // test.
      for (const std::string& path : paths) infos.push_back(tags.at(path));
      return infos;
    };
    w.settings.Shuffle = omInOrder;
    // Entry lines are then the very paths that key the tags map, which ArtistsOf relies on.
    w.settings.Path = psAbsolute;
    w.settings.Comment = "c";
    w.OutputFileName = dir.file("mix.m3u");
  }
  // Adds an entry (an empty file in the test's folder) with the tags `info`.
  std::string Add(const std::string& name, TrackInfo info) {
    const std::string path = dir.file(name);
    WriteFile(path, "");
    tags[path] = std::move(info);
    w.list.AddEntry(path);
    return path;
  }
  // Entries by artist: one track each, artist after artist.
  void AddArtists(const std::vector<int>& tracks) {
    // {2, 1} adds 0-0.mp3 and 0-1.mp3 by "Artist 0", then 1-0.mp3 by "Artist 1". The number in the
    // artist's name is what ArtistsOf reads back.
    for (std::size_t a = 0; a < tracks.size(); ++a) {
      for (int t = 0; t < tracks[a]; ++t) {
        Add(std::to_string(a) + "-" + std::to_string(t) + ".mp3",
            {"Artist " + std::to_string(a), "Track " + std::to_string(t), 60});
      }
    }
  }
  // Splits at CRLF and drops it. Each line has to end in CRLF, the last one included.
  std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    const std::string text = ReadFile(file);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The artist of each entry line of `lines` (paths in absolute style).
  std::vector<std::uint32_t> ArtistsOf(const std::vector<std::string>& lines) {
    std::vector<std::uint32_t> artists;
    for (const std::string& line : lines) {
      // Skips comment and #EXTINF lines. substr(7) cuts off "Artist ", so "Artist 12" gives 12;
      // other artist names do not fit here.
      if (!line.starts_with("#")) artists.push_back(std::stoul(tags.at(line).artist.substr(7)));
    }
    return artists;
  }

  TempDir dir;
  Workspace w;
  std::map<std::string, TrackInfo> tags;
  // One element for each call of the tag source, holding the paths it was asked for.
  std::vector<std::vector<std::string>> requests;
  std::function<void()> duringRead;
  std::vector<std::string> statuses;
};

TEST_F(TrackOutputTest, ExtInfLinesStandBeforeTheirEntries) {
  const std::string a = Add("a.mp3", {"山田 太郎", "夜明けの歌", 245});
  const std::string b = Add("b.mp3", {"", "Untitled\r\nSecond line", 3});
  const std::string c = Add("c.mp3", {"", "", -1});
  w.settings.ExtInf = true;
  // One more than there are entries, so the output starts over and a.mp3 appears twice, each time
  // with its #EXTINF line.
  w.OutputCount = 4;
  const OutputResult result = MakeM3uOutput(w);
  EXPECT_EQ(ReadFile(w.OutputFileName),
            "#EXTM3U\r\n# c\r\n"
            "#EXTINF:245,山田 太郎 - 夜明けの歌\r\n" +
                a +
                "\r\n"
                "#EXTINF:3,Untitled Second line\r\n" +
                b +
                "\r\n"
                "#EXTINF:-1,c\r\n" +
                c +
                "\r\n"
                "#EXTINF:245,山田 太郎 - 夜明けの歌\r\n" +
                a + "\r\n");
  EXPECT_EQ(result.entries, 4u);
  // Each file once, however often it was drawn.
  EXPECT_EQ(requests, (std::vector<std::vector<std::string>>{{a, b, c}}));
  // The message comes twice when tags are read, but once in an output without them; the empty text
  // at the end clears it.
  EXPECT_EQ(statuses, (std::vector<std::string>{"m3uﾌｧｲﾙ出力中...", "m3uﾌｧｲﾙ出力中...", ""}));

  // Without a tag source the paths tell what they can.
  w.readTrackInfo = {};
  w.OutputCount = 1;
  MakeM3uOutput(w);
  // Index 2 follows the two header lines. The artist is the name of the temporary folder, the
  // title comes from the file name and the length is unknown.
  EXPECT_EQ(Lines(w.OutputFileName)[2], "#EXTINF:-1," + dir.path().filename().string() + " - a");
}

TEST_F(TrackOutputTest, DividedFilesKeepEachEntryWithItsExtInfLine) {
  AddArtists({5});
  w.settings.ExtInf = true;
  w.settings.DividePlaylist = true;
  w.OutputCount = 5;
  struct {
    bool fixListCount;
    // Five entries at two per file give 2, 2 and 1. Spread over two files they give 3 and 2, the
    // earlier file taking the extra one.
    std::vector<std::size_t> entries;  // per file
  } cases[] = {{true, {2, 2, 1}}, {false, {3, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixListCount);
    TempDir folder;
    w.OutputFileName = folder.file("mix.m3u");
    w.settings.FixListCount = c.fixListCount;
    w.settings.DivideCount = 2;  // entries per file, or files
    const OutputResult result = MakeM3uOutput(w);
    ASSERT_EQ(result.files.size(), c.entries.size());
    EXPECT_EQ(result.entries, 5u);
    // Counts on across the files, so an entry lost, repeated or out of order at a cut would show.
    int track = 0;
    for (std::size_t f = 0; f < result.files.size(); ++f) {
      const std::vector<std::string> lines = Lines(result.files[f]);
      // Two header lines, then two lines for each entry: a file with three entries has eight.
      ASSERT_EQ(lines.size(), 2 + 2 * c.entries[f]) << result.files[f];
      EXPECT_EQ(lines[0], "#EXTM3U");
      EXPECT_EQ(lines[1], "# c");
      for (std::size_t k = 2; k < lines.size(); k += 2, ++track) {
        EXPECT_EQ(lines[k], "#EXTINF:60,Artist 0 - Track " + std::to_string(track));
        EXPECT_EQ(lines[k + 1], dir.file("0-" + std::to_string(track) + ".mp3"));
      }
    }
  }
}

TEST_F(TrackOutputTest, OurReaderReadsTheOutputBackWithEveryEntryAndRate) {
  // Tags that try to be lines of their own: a directive, a play rate, an include.
  std::vector<std::string> paths = {
      Add("Rock/a.mp3", {"Band\r\n#play%=0", "Song\n#include=../evil.m3u", 200}),
      Add("Rock/b.mp3", {"", "#play%=5", 1}),
      Add("Jazz/ｶﾀｶﾅ.mp3", {"ｻﾝﾌﾟﾙ", "曲", 61}),
  };
  // Gives the #include in the first title a real playlist to lead to, should it ever reach a line
  // of its own.
  WriteFile(dir.file("evil.m3u"), "/etc/passwd.mp3\r\n");
  w.settings.ExtInf = true;
  w.settings.Path = psRelativeToOutput;
  w.OutputCount = 3;
  MakeM3uOutput(w);

  // A separate workspace, so that what is read back cannot be mistaken for entries already in the
  // list.
  Workspace back;
  ReadPlaylistIntoList(back.list, back.settings, w.OutputFileName);
  ASSERT_EQ(back.list.EntryCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.list.Entry(i).Path, paths[i]);
    // The rates 0 and 5 in the tags must not act as #play% lines, so the entries keep the default.
    EXPECT_EQ(back.list.Entry(i).Percent, "100");
  }
  // Included under a play-rate line, the entries take that rate.
  WriteFile(dir.file("top.m3u"), "#play%=40\r\n#include=mix.m3u\r\n");
  Workspace included;
  ReadPlaylistIntoList(included.list, included.settings, dir.file("top.m3u"));
  ASSERT_EQ(included.list.EntryCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(included.list.Entry(i).Path, paths[i]);
    EXPECT_EQ(included.list.Entry(i).Percent, "40");
  }
}

TEST_F(TrackOutputTest, WithBothOptionsOffNoTagIsRead) {
  AddArtists({3});
  w.OutputCount = 3;
  MakeM3uOutput(w);
  EXPECT_TRUE(requests.empty());
  // With #EXTINF off the #EXTM3U header is absent as well.
  EXPECT_EQ(ReadFile(w.OutputFileName), "# c\r\n" + dir.file("0-0.mp3") + "\r\n" +
                                            dir.file("0-1.mp3") + "\r\n" + dir.file("0-2.mp3") +
                                            "\r\n");
  EXPECT_EQ(statuses, (std::vector<std::string>{"m3uﾌｧｲﾙ出力中...", ""}));
}

TEST_F(TrackOutputTest, TheSavedListStaysAsItWas) {
  AddArtists({3});
  w.list.SetPercent(1, "30");
  // Saved once with both options off and once with both on. Equal bytes and an empty request list
  // show that saving the list takes no notice of them.
  SaveOriginalPlaylist(w.list, dir.file("off.m3u"), w.settings, w.syntax, w);
  w.settings.ExtInf = w.settings.SpreadArtists = true;
  SaveOriginalPlaylist(w.list, dir.file("on.m3u"), w.settings, w.syntax, w);
  EXPECT_EQ(ReadFile(dir.file("on.m3u")), ReadFile(dir.file("off.m3u")));
  EXPECT_TRUE(requests.empty());
}

TEST_F(TrackOutputTest, TheSpreadKeepsWhatWasDrawnAndPartsEachArtistsEntries) {
  AddArtists({6, 3, 3, 1});  // artist after artist
  // Entries 0 to 5 belong to artist 0, 6 to 8 to artist 1, 9 to 11 to artist 2 and 12 to artist 3,
  // so the lowered rates fall on three of the four artists.
  for (const std::size_t i : {1u, 4u, 7u, 12u}) w.list.SetPercent(i, "50");
  struct {
    OrderMode mode;
    bool usePercent;
    int count;
  } cases[] = {{omInOrder, false, 13},
               {omInOrder, false, 30},
               {omShuffle, false, 26},
               {omShuffle, true, 20},
               {omRandomize, false, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.usePercent ? " with rates, " : ", ") +
                 std::to_string(c.count));
    w.settings.Shuffle = c.mode;
    w.settings.UsePercent = c.usePercent;
    w.OutputCount = c.count;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      w.settings.SpreadArtists = false;
      SeedRandom(seed);
      OutputList drawn = BuildOutputList(w);
      w.settings.SpreadArtists = true;
      // The same seed again: both builds draw the same entries, and the spread can differ from the
      // plain list only in order.
      SeedRandom(seed);
      OutputList spread = BuildOutputList(w);
      const std::vector<std::uint32_t> artists = ArtistsOf(spread);
      // Compares with the fewest possible, not with zero. Thirty entries in order are two rounds
      // of 13 and four more of artist 0, who then has 16 against 14 others, so one pair of
      // neighbours cannot be avoided.
      EXPECT_EQ(SameGroupNeighbours(artists), FewestSameGroupNeighbours(artists)) << seed;
      // Sorting both takes the order out of the comparison: what remains is that no entry was
      // lost, added or exchanged.
      std::sort(drawn.begin(), drawn.end());
      std::sort(spread.begin(), spread.end());
      EXPECT_EQ(spread, drawn) << seed;
    }
  }
}

TEST_F(TrackOutputTest, ADividedOutputIsSpreadBeforeItIsCut) {
  AddArtists({6, 6});
  w.settings.SpreadArtists = true;
  w.settings.DividePlaylist = true;
  w.settings.DivideCount = 3;
  w.OutputCount = 12;
  const OutputResult result = MakeM3uOutput(w);
  ASSERT_EQ(result.files.size(), 4u);
  std::vector<std::string> lines;
  // Joins the files in order, so two entries on either side of a cut count as neighbours too.
  for (const std::string& file : result.files) {
    for (std::string& line : Lines(file)) lines.push_back(std::move(line));
  }
  const std::vector<std::uint32_t> artists = ArtistsOf(lines);
  EXPECT_EQ(artists.size(), 12u);
  // In list order the first six entries are all by artist 0. Spreading each file of three after
  // the cut would leave the first two files with that artist alone.
  EXPECT_EQ(SameGroupNeighbours(artists), 0u) << "artists alternate across the files as well";
}

TEST_F(TrackOutputTest, WhatChangesWhileTheTagsAreReadLeavesTheOutputWhole) {
  AddArtists({2, 2});
  TempDir out;
  w.OutputFileName = out.file("mix.m3u");
  w.settings.SpreadArtists = true;
  w.settings.DividePlaylist = true;
  w.settings.DivideCount = 2;
  // Four entries at two per file make two files, so the change during the read comes before both
  // are complete.
  w.OutputCount = 4;
  // The events run while the tags are read: the list is cleared and #EXTINF switched on.
  duringRead = [this] {
    w.list.ClearList();
    w.settings.ExtInf = true;
  };
  MakeM3uOutput(w);
  EXPECT_EQ(ListFolder(out.path()), "mix1.m3u mix2.m3u");
  for (const char* name : {"mix1.m3u", "mix2.m3u"}) {
    const std::vector<std::string> lines = Lines(out.file(name));
    // Two header lines and two lines for each of two entries. The entries drawn before the list
    // was cleared are all written, and the option switched on meanwhile applies to both files
    // alike.
    ASSERT_EQ(lines.size(), 6u) << name;
    EXPECT_EQ(lines[0], "#EXTM3U");
    EXPECT_TRUE(lines[2].starts_with("#EXTINF:60,Artist ")) << lines[2];
    EXPECT_TRUE(lines[4].starts_with("#EXTINF:60,Artist ")) << lines[4];
  }

  // A cancel while they are read writes nothing.
  TempDir none;
  w.OutputFileName = none.file("mix.m3u");
  // Fills the list again, which the event of the first part had cleared.
  AddArtists({2});
  duringRead = [] { throw std::runtime_error("cancelled"); };
  // The exception of the tag source passes through the output command to its caller, and the
  // folder is left without even an empty or partly written file.
  EXPECT_THROW(MakeM3uOutput(w), std::runtime_error);
  EXPECT_EQ(ListFolder(none.path()), "");
}

}  // namespace
}  // namespace quillarno
