#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/output_list.h"
#include "core/playlist_reader.h"
#include "core/playlist_writer.h"
#include "core/workspace.h"
#include "support/list_rows.h"
#include "support/temp_dir.h"
#include "util/errors.h"
#include "util/filedir.h"
#include "util/parallel.h"

namespace quillarno {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WorkingFolder;
using testing::WriteFile;

using testing::Rows;
using testing::RowsOf;

class PlaylistTest : public ::testing::Test {
 protected:
  TempDir dir;
  // The tests run in an empty folder of their own, so that relative lines that name no file
  // resolve somewhere known.
  std::string cwd = dir.file("cwd");
  bool made = std::filesystem::create_directory(cwd);
  WorkingFolder inCwd{cwd};
  Workspace ws;

  std::string Write(const std::string& relative, std::string_view content) {
    WriteFile(dir.file(relative), content);
    return dir.file(relative);
  }
  std::string In(const std::string& relative) const { return dir.file(relative); }
  std::string InCwd(const std::string& relative) const { return cwd + "/" + relative; }
};

TEST_F(PlaylistTest, LineKindsAndPlayRates) {
  struct {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      {"extended m3u directives are comments",
       "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\n/m/a.mp3\r\n",
       {{"/m/a.mp3", "100"}}},
      {"rates apply until the next rate line",
       "#PLAY%=30\n/m/a.mp3\n/m/b.mp3\n#play%=100\n/m/c.mp3\n",
       {{"/m/a.mp3", "30"}, {"/m/b.mp3", "30"}, {"/m/c.mp3", "100"}}},
      {"an empty rate is kept", "#play%=\n/m/a.mp3", {{"/m/a.mp3", ""}}},
      {"a rate is text, taken verbatim", "#Play%= 5x\r/m/a.mp3\r", {{"/m/a.mp3", " 5x"}}},
      {"CR, LF and CR LF end lines; blank lines do not count",
       "/m/a.mp3\r\r\n/m/b.mp3\n\n/m/c.mp3",
       {{"/m/a.mp3", "100"}, {"/m/b.mp3", "100"}, {"/m/c.mp3", "100"}}},
      {"a relative line naming no file is taken from the working folder",
       "x/a.mp3",
       {{"CWD/x/a.mp3", "100"}}},
      {"leading blanks belong to the path", "  a.mp3", {{"CWD/  a.mp3", "100"}}},
      {"#includes= is only a comment", "#includes=other.m3u\n/m/a.mp3", {{"/m/a.mp3", "100"}}},
      {"other extensions are skipped; m3u entries only with the option",
       "/m/a.wav\n/m/b.MP4\n/m/list.m3u\n/m/sub/",
       {{"/m/b.MP4", "100"}}},
      {"dots are folded", "/m/x/../a.mp3\n./b.mp3", {{"/m/a.mp3", "100"}, {"CWD/b.mp3", "100"}}},
      {"no lines", "", {}},
      {"only comments", "#EXTM3U\n# nothing\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace fresh;
    ReadPlaylistIntoList(fresh.list, fresh.settings, Write("lists/case.m3u", c.text));
    Rows expect = c.rows;
    for (auto& row : expect) {
      if (row.first.starts_with("CWD/")) row.first = InCwd(row.first.substr(4));
    }
    EXPECT_EQ(RowsOf(fresh), expect);
  }
}

TEST_F(PlaylistTest, PlaylistEntriesOnlyWithTheOptionAndNeverOpened) {
  ws.settings.Extm3u = true;
  ReadPlaylistIntoList(ws.list, ws.settings, Write("a.m3u", "/m/missing.m3u\n"));
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/missing.m3u", "100"}}));
}

TEST_F(PlaylistTest, RatesCrossIncludeBoundaries) {
  Write("lists/b.m3u", "/m/y.mp3\n#play%=20\n");
  ReadPlaylistIntoList(ws.list, ws.settings,
                       Write("lists/a.m3u", "#play%=50\n#include=b.m3u\n/m/x.mp3\n"));
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/y.mp3", "50"}, {"/m/x.mp3", "20"}}));
}

TEST_F(PlaylistTest, RelativeIncludesAndExistingEntriesResolveAgainstTheirPlaylist) {
  Write("lists/sub/song.mp3", "");
  Write("lists/sub/b.m3u", "song.mp3\r\n../sub/./song.mp3\r\nnot-there.mp3\r\n");
  Write("lists/top.mp3", "");
  Write("lists/a.m3u", "#Include=sub/b.m3u\r\ntop.mp3\r\n");
  ws.settings.NoDuplication = false;

  std::vector<std::string> lines{"kept"};
  ReadPlaylistLines(In("lists/a.m3u"), lines);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"kept", In("lists/sub/song.mp3"), In("lists/sub/song.mp3"),
                                      "not-there.mp3", In("lists/top.mp3")}));

  // A relative playlist path is taken from the working folder.
  WorkingFolder inLists{In("lists")};
  ReadPlaylistIntoList(ws.list, ws.settings, "a.m3u");
  EXPECT_EQ(RowsOf(ws), (Rows{{In("lists/sub/song.mp3"), "100"},
                              {In("lists/sub/song.mp3"), "100"},
                              {In("lists/not-there.mp3"), "100"},
                              {In("lists/top.mp3"), "100"}}));
}

TEST_F(PlaylistTest, DotDotResolvesWhereTheFileSystemDoes) {
  // lists/ is reached through a link; its ".." is real/, not the folder that holds the link.
  for (const char* name : {"real/music/x.mp3", "music/x.mp3", "real/other/y.mp3"}) Write(name, "");
  Write("real/other/inner.m3u", "../other/y.mp3\n");
  Write("real/lists/mix.m3u", "../music/x.mp3\n#include=../other/inner.m3u\n./../music/x.mp3\n");
  ASSERT_EQ(::symlink(In("real/lists").c_str(), In("lists").c_str()), 0);
  ReadPlaylistIntoList(ws.list, ws.settings, In("lists/mix.m3u"));
  EXPECT_EQ(RowsOf(ws), (Rows{{In("real/music/x.mp3"), "100"}, {In("real/other/y.mp3"), "100"}}));

  // Where folding names the same file, the folded text stays.
  Workspace plain;
  Write("real/lists/plain.m3u", "../music/x.mp3\n");
  ReadPlaylistIntoList(plain.list, plain.settings, In("real/lists/plain.m3u"));
  EXPECT_EQ(RowsOf(plain), (Rows{{In("real/music/x.mp3"), "100"}}));
}

// The files that a playlist's lines name are looked up on worker threads; what the read gives
// is what a read on one thread gives, line for line: a playlist longer than the reader's block of
// lines, every kind of line in a cycle whose length is prime to that block's, includes among
// them and at the ends.
TEST_F(PlaylistTest, AReadOnWorkerThreadsGivesWhatAReadOnOneThreadGives) {
  for (const char* name : {"real/m/a.mp3", "real/m/sub/c.mp3", "real/m/曲.mp3", "real/m/ x.mp3",
                           "real/m/b.MP3", "real/other/y.mp3"}) {
    Write(name, "");
  }
  ASSERT_EQ(::symlink(In("real/m").c_str(), In("m").c_str()), 0);
  Write("real/m/inc.m3u", "#play%=7\nsub/c.mp3\n../other/y.mp3\nmissing-in-include.mp3\n");
  // Each line with the entries it gives with duplicates.
  const std::vector<std::pair<std::string, std::size_t>> cycle = {
      {"#play%=x", 0},        // a rate that is no number, named with its playlist
      {"a.mp3", 1},           // a file in the playlist's folder
      {"missing.mp3", 1},     // no file: taken from the working folder
      {"../other/y.mp3", 1},  // ".." from a folder reached through a link
      {"file://" + In("real/m/b.MP3"), 1},
      {"http://radio.example/live", 1},
      {"sub\\c.mp3", 1},    // Windows separators
      {"\x8B\xC8.mp3", 1},  // Shift_JIS naming a UTF-8 name
      {" x.mp3", 1},        // a blank that belongs to the name
      {"a.mp3 ", 1},        // a blank that does not
      {"C:\\Music\\e.mp3", 1},
      {"#EXTINF:1,Artist - Title", 0},
      {"", 0},
      {"sub", 0},    // a folder
      {"a.wav", 0},  // an extension not chosen
      {"#include=inc.m3u", 3},
      {"#play%=40", 0},
  };
  std::string text = "#include=inc.m3u\n";
  std::size_t entries = 3 + 3;
  const std::size_t lines = 66'000;
  for (std::size_t i = 0; i < lines; ++i) {
    text += cycle[i % cycle.size()].first + "\r\n";
    entries += cycle[i % cycle.size()].second;
  }
  text += "#include=inc.m3u";
  Write("real/m/big.m3u", text);
  const std::string playlist = In("m/big.m3u");

  struct Read {
    Rows rows;
    std::vector<std::string> origins, lines;
  };
  const auto read = [&](bool noDuplication) {
    Workspace fresh;
    fresh.settings.NoDuplication = noDuplication;
    ReadPlaylistIntoList(fresh.list, fresh.settings, In("m/big.m3u"));
    Read r{RowsOf(fresh), {}, {}};
    for (std::size_t i = 0; i < fresh.list.EntryCount(); ++i) {
      r.origins.emplace_back(fresh.list.RateOrigin(i));
    }
    if (!noDuplication) ReadPlaylistLines(In("m/big.m3u"), r.lines);
    return r;
  };
  for (const bool noDuplication : {false, true}) {
    SCOPED_TRACE(noDuplication ? "without duplicates" : "with duplicates");
    Read oneThread;
    {
      LimitThreadStartsForTesting noThreads(0);
      oneThread = read(noDuplication);
    }
    if (!noDuplication) {
      ASSERT_EQ(oneThread.rows.size(), entries);
      EXPECT_EQ(oneThread.rows[1], (Rows::value_type{In("real/other/y.mp3"), "7"}));
      EXPECT_EQ(oneThread.rows[3], (Rows::value_type{In("m/a.mp3"), "x"}));
      EXPECT_EQ(oneThread.origins[3], playlist);
    }
    const Read workers = read(noDuplication);
    EXPECT_TRUE(workers.rows == oneThread.rows);
    EXPECT_TRUE(workers.origins == oneThread.origins);
    EXPECT_TRUE(workers.lines == oneThread.lines);
  }
}

// The entries whose files the read saw on disk are marked so (an after-write check takes them as
// found); a line naming nothing, a file URL whose file is not there and a stream are not.
TEST_F(PlaylistTest, EntriesWhoseFilesTheReadSawAreMarked) {
  for (const char* name : {"real/m/a.mp3", "real/m/曲.mp3", "real/other/y.mp3"}) Write(name, "");
  ASSERT_EQ(::symlink(In("real/m").c_str(), In("m").c_str()), 0);
  ws.settings.NoDuplication = false;
  const std::string lines[] = {
      "a.mp3",
      "../other/y.mp3",
      "\x8B\xC8.mp3",
      "file://" + In("real/m/a.mp3"),
      "file://" + In("real/m/none.mp3"),
      "missing.mp3",
      "http://radio.example/live",
      "C:\\Music\\e.mp3",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  ReadPlaylistIntoList(ws.list, ws.settings, Write("real/m/list.m3u", text));
  ASSERT_EQ(ws.list.EntryCount(), 8u);
  std::vector<bool> seen;
  for (std::size_t i = 0; i < 8; ++i) seen.push_back(ws.list.FoundOnDisk(i));
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, false, false, false, false}));
}

TEST_F(PlaylistTest, LinesOtherToolsWrite) {
  for (const char* name : {"m/a b.mp3", "m/sub/c.mp3", "m/d.mp3", "m/\xEF\xBB\xBFodd.mp3"}) {
    Write(name, "");
  }
  struct {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      // clang-format off
      {"a byte-order mark is no part of the first line",
       "\xEF\xBB\xBF#EXTM3U\r\nd.mp3\r\n", {{In("m/d.mp3"), "100"}}},
      {"a byte-order mark before a path", "\xEF\xBB\xBF" "d.mp3\n", {{In("m/d.mp3"), "100"}}},
      {"unless the line names a file with it", "\xEF\xBB\xBFodd.mp3\n",
       {{In("m/\xEF\xBB\xBFodd.mp3"), "100"}}},
      {"file URLs name local files",
       "file://" + In("m/a%20b.mp3") + "\nfile://localhost" + In("m/sub/c.mp3") + "\n",
       {{In("m/a b.mp3"), "100"}, {In("m/sub/c.mp3"), "100"}}},
      {"other URLs are kept as they are, whatever their extension",
       "#play%=50\nhttp://radio.example/live\nhttps://x.example/a.ogg\n",
       {{"http://radio.example/live", "50"}, {"https://x.example/a.ogg", "50"}}},
      {"Windows separators", "sub\\c.mp3\r\n.\\d.mp3\r\n..\\m\\d.mp3\r\n",
       {{In("m/sub/c.mp3"), "100"}, {In("m/d.mp3"), "100"}, {In("m/d.mp3"), "100"}}},
      // clang-format on
  };
  ws.settings.NoDuplication = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ws.list.ClearList();
    ReadPlaylistIntoList(ws.list, ws.settings, Write("m/list.m3u", c.text));
    EXPECT_EQ(RowsOf(ws), c.rows);
  }
}

// The bytes of a UTF-16 text, with its byte-order mark unless told.
std::string Utf16File(std::u16string_view text, bool bigEndian, bool marked = true) {
  std::string bytes = !marked ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST_F(PlaylistTest, PlaylistsFromOlderWindowsTools) {
  // A library copied from Windows: UTF-8 names here. 日 is also there in Shift_JIS bytes.
  for (const char* name : {"m/曲.mp3", "m/表/a.mp3", "m/ｶﾅ.mp3", "m/～.mp3", "m/x.mp3",
                           "m/ lead.mp3", "m/日.mp3", "m/\x93\xFA.mp3", "m/sub/y.mp3"}) {
    Write(name, "");
  }
  Write("m/表/inner.m3u", "a.mp3\r\n");
  struct {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      {"Shift_JIS lines naming UTF-8 files",
       "\x8B\xC8.mp3\r\n\x95\x5C\\a.mp3\r\n\xB6\xC5.mp3\r\n\x81\x60.mp3\r\n",
       {{In("m/曲.mp3"), "100"},
        {In("m/表/a.mp3"), "100"},
        {In("m/ｶﾅ.mp3"), "100"},
        {In("m/～.mp3"), "100"}}},
      {"a Shift_JIS name on disk is taken as written",
       "\x93\xFA.mp3\r\n",
       {{In("m/\x93\xFA.mp3"), "100"}}},
      {"a Shift_JIS line naming nothing stays as it is",
       "\x8B\xC8\\none.mp3\r\n",
       {{InCwd("\x8B\xC8\\none.mp3"), "100"}}},
      {"a Shift_JIS include with Windows separators",
       "#include=\x95\x5C\\inner.m3u\r\n",
       {{In("m/表/a.mp3"), "100"}}},
      {"UTF-16, little-endian",
       Utf16File(u"#EXTM3U\r\n曲.mp3\r\nsub\\y.mp3\r\n", false),
       {{In("m/曲.mp3"), "100"}, {In("m/sub/y.mp3"), "100"}}},
      {"UTF-16, big-endian", Utf16File(u"#play%=40\n表\\a.mp3", true), {{In("m/表/a.mp3"), "40"}}},
      {"UTF-16 without a byte-order mark, little-endian",
       Utf16File(u"曲.mp3\r\nsub\\y.mp3\r\n", false, false),
       {{In("m/曲.mp3"), "100"}, {In("m/sub/y.mp3"), "100"}}},
      {"UTF-16 without a byte-order mark, big-endian",
       Utf16File(u"#play%=40\n表\\a.mp3", true, false),
       {{In("m/表/a.mp3"), "40"}}},
      {"blanks and tabs around a name",
       " x.mp3\t\r\nx.mp3 \r\n\tsub\\y.mp3\r\n",
       {{In("m/x.mp3"), "100"}, {In("m/x.mp3"), "100"}, {In("m/sub/y.mp3"), "100"}}},
      {"a blank that names a file stays; blanks that name nothing stay",
       " lead.mp3\r\n nothing.mp3\r\n",
       {{In("m/ lead.mp3"), "100"}, {InCwd(" nothing.mp3"), "100"}}},
      {"Windows full paths are kept as they are",
       "C:\\Music\\e.mp3\r\n\\\\nas\\share\\f.MP3\r\nc:/g.mp4\r\nC:\\Music\\h.wav\r\n",
       {{"C:\\Music\\e.mp3", "100"}, {"\\\\nas\\share\\f.MP3", "100"}, {"c:/g.mp4", "100"}}},
  };
  ws.settings.NoDuplication = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ws.list.ClearList();
    ReadPlaylistIntoList(ws.list, ws.settings, Write("m/list.m3u", c.text));
    EXPECT_EQ(RowsOf(ws), c.rows);
  }
  std::vector<std::string> lines;
  ReadPlaylistLines(Write("m/list.m3u", "C:\\Music\\e.mp3\r\n\x8B\xC8.mp3\r\n"), lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"C:\\Music\\e.mp3", In("m/曲.mp3")}));
}

// The entries that name no file here are counted as they are read, and the lines left out for
// their extension apart; a stream counts as found.
TEST_F(PlaylistTest, EntriesThatNameNoFileAndLinesOfOtherExtensionsAreCounted) {
  Write("m/a.mp3", "");
  Write("m/b.flac", "");
  Write("cwd/here.mp3", "");
  Write("m/inner.m3u", "missing.mp3\n/m/none.ogg\n");
  const std::string list =
      Write("m/list.m3u", "#EXTM3U\n#EXTINF:1,A - a\na.mp3\nmissing.mp3\nhere.mp3\nfile://" +
                              In("m/gone.mp3") +
                              "\nhttp://radio.example/live\nC:\\Music\\x.mp3\nb.flac\n"
                              "#include=inner.m3u\n#include=inner.m3u\n");
  const std::vector<std::string> examples = {InCwd("missing.mp3"), In("m/gone.mp3"),
                                             "C:\\Music\\x.mp3"};
  struct {
    const char* name;
    bool noDuplication;
    std::size_t entries, unfindable, otherExtensions;
  } cases[] = {
      // a, missing, here, gone, the stream, C:, and missing once or three times
      {"without duplicates a list read whole is not read again", true, 7, 4, 2},
      {"with duplicates every line counts", false, 8, 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace fresh;
    fresh.settings.NoDuplication = c.noDuplication;
    const PlaylistLines lines = ReadPlaylistIntoList(fresh.list, fresh.settings, list);
    EXPECT_EQ(lines.entries, c.entries);
    EXPECT_EQ(lines.unfindable, c.unfindable);
    EXPECT_EQ(lines.examples, examples);
    EXPECT_EQ(lines.otherExtensions, c.otherExtensions);
  }
}

TEST_F(PlaylistTest, EveryReadStartsAtOneHundred) {
  ReadPlaylistIntoList(ws.list, ws.settings, Write("a.m3u", "#play%=10\n/m/a.mp3\n"));
  ReadPlaylistIntoList(ws.list, ws.settings, Write("b.m3u", "/m/b.mp3\n"));
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/a.mp3", "10"}, {"/m/b.mp3", "100"}}));
}

TEST_F(PlaylistTest, AListIncludedTwiceIsReadTwice) {
  ws.settings.NoDuplication = false;
  Write("b.m3u", "/m/b.mp3\n");
  ASSERT_EQ(::symlink(".", In("here").c_str()), 0);
  ReadPlaylistIntoList(ws.list, ws.settings,
                       Write("a.m3u", "#include=b.m3u\n#play%=7\n#include=here/b.m3u\n"));
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/b.mp3", "100"}, {"/m/b.mp3", "7"}}));
}

// A list one of whose entries the list refused for its line break is given again when it is
// included again, without duplicates too, and the refusal counted again; the entries found on
// disk stay told from the others, in any mix.
TEST_F(PlaylistTest, AListWithARefusedEntryIsGivenAgainAndEntriesKeepWhetherTheyWereFound) {
  Write("m/a.mp3", "");
  Write("m/b.mp3", "");
  Write("m/x\nz.mp3", "");
  Write("b.m3u", "missing.mp3\nm/a.mp3\nfile://" + In("m/x%0Az.mp3") + "\n");
  const std::string top = Write("a.m3u", "#include=b.m3u\n#play%=7\nm/b.mp3\n#include=b.m3u\n");
  for (const bool noDuplication : {true, false}) {
    SCOPED_TRACE(noDuplication ? "without duplicates" : "with duplicates");
    Workspace fresh;
    fresh.settings.NoDuplication = noDuplication;
    ReadPlaylistIntoList(fresh.list, fresh.settings, top);
    EXPECT_EQ(fresh.list.LineBreakRefusals(), 2u);
    Rows expected = {{InCwd("missing.mp3"), "100"}, {In("m/a.mp3"), "100"}, {In("m/b.mp3"), "7"}};
    if (!noDuplication) {
      expected.push_back({InCwd("missing.mp3"), "7"});
      expected.push_back({In("m/a.mp3"), "7"});
    }
    EXPECT_EQ(RowsOf(fresh), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(fresh.list.FoundOnDisk(i), expected[i].first != InCwd("missing.mp3")) << i;
    }
  }
}

// Without duplicates a playlist included again after it was read to its end adds nothing, as
// reading it again would: the entries are those of the whole expansion, each path the first time,
// with the rate then in force; the last rate of a list left out still counts after it.
TEST_F(PlaylistTest, AListIncludedAgainWithoutDuplicatesGivesWhatTheWholeExpansionGives) {
  ASSERT_EQ(::symlink(".", In("here").c_str()), 0);
  Write("c.m3u", "/m/c.mp3\n#play%=30\n/m/c2.mp3\n");
  Write("b.m3u", "/m/b.mp3\n#include=c.m3u\n/m/b2.mp3\n#play%=x\n");
  Write("d.m3u", "/m/b.mp3\n/m/d.mp3\n");
  Write("e.m3u", "#EXTM3U\n");
  const std::string top =
      Write("a.m3u",
            "#include=b.m3u\n/m/a.mp3\n#play%=5\n#include=here/b.m3u\n/m/after-b.mp3\n"
            "#play%=6\n#include=c.m3u\n/m/after-c.mp3\n#include=d.m3u\n#include=here/./d.m3u\n"
            "#include=e.m3u\n#include=e.m3u\n/m/last.mp3\n");
  // What the whole expansion gives, each path the first time.
  std::vector<std::string> lines;
  ReadPlaylistLines(top, lines);
  Rows expected;
  std::string rate = "100";
  for (const std::string& line : lines) {
    std::string_view rest;
    if (IsPlayRateLine(line, &rest)) {
      rate = rest;
    } else if (!line.empty() && line[0] != '#' &&
               std::none_of(expected.begin(), expected.end(),
                            [&](const auto& row) { return row.first == line; })) {
      expected.push_back({line, rate});
    }
  }
  ASSERT_EQ(expected.size(), 9u);
  ReadPlaylistIntoList(ws.list, ws.settings, top);
  EXPECT_EQ(RowsOf(ws), expected);
  // The entry after the list left out has the rate that was not a number, and names its list.
  try {
    EntryPercent(ws.list, 5);
    ADD_FAILURE() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find(In("b.m3u")), std::string::npos) << e.what();
  }
}

// 22 levels, each including the next twice through two links to its own folder: four million
// visits of the one entry if expanded. Without duplicates each list is given once; with
// duplicates the expansion is whole (here at 10 levels).
TEST_F(PlaylistTest, IncludesThatMultiplyAreGivenOnceWithoutDuplicates) {
  std::filesystem::create_directory(In("bomb"));
  ASSERT_EQ(::symlink(".", In("bomb/a").c_str()), 0);
  ASSERT_EQ(::symlink(".", In("bomb/b").c_str()), 0);
  const auto make = [&](int levels) {
    for (int level = 0; level < levels; ++level) {
      const std::string next = std::to_string(level + 1) + ".m3u";
      Write("bomb/" + std::to_string(level) + ".m3u",
            "#include=a/" + next + "\n#include=b/" + next + "\n");
    }
    Write("bomb/" + std::to_string(levels) + ".m3u", "#play%=7\n/m/leaf.mp3\n");
    return In("bomb/0.m3u");
  };
  ReadPlaylistIntoList(ws.list, ws.settings, make(22));
  ws.list.AddEntry("/m/next.mp3");
  EXPECT_EQ(RowsOf(ws), (Rows{{"/m/leaf.mp3", "7"}, {"/m/next.mp3", "100"}}));

  Workspace all;
  all.settings.NoDuplication = false;
  ReadPlaylistIntoList(all.list, all.settings, make(10));
  EXPECT_EQ(all.list.EntryCount(), 1u << 10);
}

TEST_F(PlaylistTest, ARateThatIsNoNumberNamesItsEntryAndItsPlaylist) {
  Write("lists/inner.m3u", "#play%=abc\n/m/a.mp3\n");
  ReadPlaylistIntoList(
      ws.list, ws.settings,
      Write("lists/top.m3u", "#include=inner.m3u\n/m/b.mp3\n#play%=7\n/m/c.mp3\n"));
  ws.list.AddEntry("/m/d.mp3", "abc");
  const auto message = [&](std::size_t index) {
    try {
      EntryPercent(ws.list, index);
    } catch (const ConversionError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const std::string inner =
      " (it comes from a play-rate line of the playlist \"" + In("lists/inner.m3u") + "\")";
  EXPECT_EQ(message(1), "The play rate 'abc' of \"/m/b.mp3\" is not a valid integer value" + inner);
  EXPECT_EQ(EntryPercent(ws.list, 2), 7);
  EXPECT_EQ(message(3), "The play rate 'abc' of \"/m/d.mp3\" is not a valid integer value");
  ws.list.SetPercent(0, "x");  // no longer the playlist's
  EXPECT_EQ(message(0), "The play rate 'x' of \"/m/a.mp3\" is not a valid integer value");
}

// Reads that fail add nothing, leave the flat list and the working folder as they were, and
// name the playlist at fault.
TEST_F(PlaylistTest, FailedReadsAddNothing) {
  std::filesystem::create_directory(In("folder.m3u"));
  Write("cyc/a.m3u", "/m/a.mp3\n#include=b.m3u\n");
  Write("cyc/b.m3u", "/m/b.mp3\n#include=../cyc/a.m3u\n");
  Write("self.m3u", "/m/a.mp3\n#include=self.m3u\n");
  Write("link/real.m3u", "/m/a.mp3\n#include=alias.m3u\n");
  ASSERT_EQ(::symlink("real.m3u", In("link/alias.m3u").c_str()), 0);
  // Each level includes the next twice, by one name or through two links to its own folder:
  // 2^30 lines if it were expanded.
  std::filesystem::create_directory(In("alias"));
  ASSERT_EQ(::symlink(".", In("alias/a").c_str()), 0);
  ASSERT_EQ(::symlink(".", In("alias/b").c_str()), 0);
  for (int level = 0; level < 30; ++level) {
    const std::string name = std::to_string(level) + ".m3u";
    const std::string next = std::to_string(level + 1) + ".m3u";
    Write("boom/" + name, "#include=" + next + "\n#include=" + next + "\n");
    Write("alias/" + name, "#include=a/" + next + "\n#include=b/" + next + "\n/m/x.mp3\n");
  }
  Write("boom/30.m3u", "/m/a.mp3\n");
  Write("alias/30.m3u", "/m/a.mp3\n");
  for (int level = 0; level <= kMaxIncludeDepth + 1; ++level) {
    Write("deep/d" + std::to_string(level) + ".m3u",
          "/m/x.mp3\n#include=d" + std::to_string(level + 1) + ".m3u\n");
  }

  // Sparse: a size beyond the bound without the bytes.
  Write("huge.m3u", "");
  std::filesystem::resize_file(In("huge.m3u"), kMaxPlaylistBytes + 1);
  struct {
    const char* name;
    std::string top, message;
  } cases[] = {
      {"missing include", Write("m.m3u", "/m/a.mp3\n#include=gone.m3u\n"), In("gone.m3u")},
      {"empty include path", Write("e.m3u", "/m/a.mp3\n#include=\n"), "Is a directory"},
      {"include of a folder", Write("f.m3u", "#include=folder.m3u\n"), In("folder.m3u")},
      {"missing top playlist", In("nothing.m3u"), In("nothing.m3u")},
      {"cycle through another list", In("cyc/a.m3u"),
       "\"" + In("cyc/a.m3u") + "\" includes itself"},
      {"list including itself", In("self.m3u"), "\"" + In("self.m3u") + "\" includes itself"},
      {"cycle through a link", In("link/real.m3u"), In("link/alias.m3u")},
      {"includes that multiply", In("boom/0.m3u"), "expands to more than"},
      {"includes that multiply through links", In("alias/0.m3u"), "expands to more than"},
      {"includes nested too deep", In("deep/d0.m3u"), "nested deeper than"},
      {"a file beyond the bound", Write("big.m3u", "#include=huge.m3u\n"), "larger than"},
  };
  ws.list.AddEntry("/m/earlier.mp3");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines{"kept"};
    try {
      ReadPlaylistLines(c.top, lines);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    EXPECT_THROW(ReadPlaylistIntoList(ws.list, ws.settings, c.top), Error);
    EXPECT_EQ(RowsOf(ws), (Rows{{"/m/earlier.mp3", "100"}}));
    EXPECT_EQ(CurrentFolder(), cwd);
  }
}

TEST_F(PlaylistTest, FilesThatAreNotTextYieldTheirLines) {
  std::string text("/m/a.mp3\n\0\xff\xfe\x01garbage\r\n", 22);
  text += std::string(3'000'000, 'x') + ".mp3\n/m/b.mp3";
  ReadPlaylistIntoList(ws.list, ws.settings, Write("bin.m3u", text));
  ASSERT_EQ(ws.list.EntryCount(), 3u);
  EXPECT_EQ(ws.list.Entry(0).Path, "/m/a.mp3");
  EXPECT_EQ(ws.list.Entry(1).Path.size(), cwd.size() + 1 + 3'000'004);
  EXPECT_EQ(ws.list.Entry(2).Path, "/m/b.mp3");
}

TEST_F(PlaylistTest, APipeIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(In("pipe.m3u").c_str(), 0600), 0);
  EXPECT_THROW(ReadPlaylistIntoList(ws.list, ws.settings, Write("a.m3u", "#include=pipe.m3u\n")),
               IoError);
}

Workspace& Filled(Workspace& ws, const Rows& rows) {
  ws.settings.NoDuplication = false;
  for (const auto& [path, percent] : rows) ws.list.AddEntry(path, percent);
  return ws;
}

TEST(OriginalPlaylistText, RateLinesWhereTheRateChanges) {
  struct {
    const char* name;
    Rows rows;
    std::string text;
  } cases[] = {
      {"changes",
       {{"/1", "100"}, {"/2", "100"}, {"/3", "50"}, {"/4", "50"}, {"/5", "100"}},
       "/1\r\n/2\r\n\r\n#Play%=50\r\n/3\r\n/4\r\n\r\n#Play%=100\r\n/5\r\n"},
      {"first rate not 100", {{"/1", "30"}}, "\r\n#Play%=30\r\n/1\r\n"},
      {"all 100", {{"/1", "100"}, {"/2", "100"}}, "/1\r\n/2\r\n"},
      {"empty list", {}, ""},
      {"rates compared as texts",
       {{"/1", "050"}, {"/2", "50"}},
       "\r\n#Play%=050\r\n/1\r\n\r\n#Play%=50\r\n/2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    EXPECT_EQ(OriginalPlaylistText(Filled(ws, c.rows).list), c.text);
  }
}

TEST(OriginalPlaylistText, LineEnds) {
  Workspace ws;
  EXPECT_EQ(OriginalPlaylistText(Filled(ws, {{"/1", "100"}, {"/2", "50"}}).list, "\n"),
            "/1\n\n#Play%=50\n/2\n");
}

TEST_F(PlaylistTest, SavedListReadsBackTheSame) {
  const Rows rows{{"/m/a.mp3", "100"},
                  {"/m/b c.mp3", "050"},
                  {"/m/音楽.mp4", "50"},
                  {"/m/d.mp3", ""},
                  {"/m/e.mp3", "100"}};
  Filled(ws, rows).settings.Path = psNoPath;
  std::vector<std::string> statuses;
  ws.status = [&](const Message& m) { statuses.push_back(m.Text(Language::kJapanese)); };
  const std::string file = In("saved.m3u");
  WriteFile(file, "older content, no backup kept");
  SaveOriginalPlaylist(ws.list, file, ws.settings, ws.syntax, ws);
  EXPECT_EQ(statuses, (std::vector<std::string>{"保存中...", ""}));
  EXPECT_FALSE(testing::Exists(In("saved.bak")));

  Workspace back;
  ReadPlaylistIntoList(back.list, back.settings, file);
  EXPECT_EQ(RowsOf(back), rows);

  ws.settings.LineEnd = leLf;
  SaveOriginalPlaylist(ws.list, file, ws.settings, ws.syntax, ws);
  EXPECT_EQ(ReadFile(file).find('\r'), std::string::npos);
  Workspace lf;
  ReadPlaylistIntoList(lf.list, lf.settings, file);
  EXPECT_EQ(RowsOf(lf), rows);
}

TEST_F(PlaylistTest, SaveIntoAMissingFolderFailsAndKeepsTheStatus) {
  std::vector<std::string> statuses;
  ws.status = [&](const Message& m) { statuses.push_back(m.Text(Language::kJapanese)); };
  EXPECT_THROW(
      SaveOriginalPlaylist(ws.list, In("no/such/folder/x.m3u"), ws.settings, ws.syntax, ws),
      IoError);
  EXPECT_EQ(statuses, std::vector<std::string>{"保存中..."});

  // A song is never replaced by the list.
  WriteFile(In("song.mp3"), "ID3");
  EXPECT_THROW(SaveOriginalPlaylist(ws.list, In("song.mp3"), ws.settings, ws.syntax, ws), IoError);
  EXPECT_EQ(ReadFile(In("song.mp3")), "ID3");
}

}  // namespace
}  // namespace quillarno
