/*
 * Pins down what the list of chosen files takes in, what it refuses and what it keeps beside each
 * path. The guard against duplicates is held apart from the entries, so most tests change one and
 * then check that the other still agrees. The fixture's list reads the settings it was built with
 * at each addition, so a test steers it by changing a field between two calls. Where NoDuplication
 * is switched on a filled list, ForgetRegisteredPaths follows the switch off and RegisterAllPaths
 * the switch on. The AcceptsExtension tests need no list: they ask whether a path's extension is
 * among those chosen in the settings.
 */
#include "core/specified_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "util/errors.h"

namespace quillarno {
namespace {

// Gives each test fresh settings and an empty list in the host's path syntax.
class SpecifiedListTest : public ::testing::Test {
 protected:
  // Copies the paths in list order, so one comparison checks both which entries are there and how
  // they are ordered.
  std::vector<std::string> ListedPaths() const {
    std::vector<std::string> paths;
    for (const auto& entry : list.Entries()) paths.push_back(entry.Path);
    return paths;
  }

  // Must stay declared before the list: members are built in this order, and the list is built
  // from the settings.
  Settings settings;
  SpecifiedList list{settings};
};

using Paths = std::vector<std::string>;

TEST_F(SpecifiedListTest, NoDuplicationRefusesTheSameFileAsTheFileSystemTellsThem) {
  // On the host only equal bytes are the same file.
  list.AddEntry("/m/Live/x.mp3");
  list.AddEntry("/m/live/x.mp3");
  // The path alone decides: a different rate does not make it another entry.
  list.AddEntry("/m/Live/x.mp3", "50");
  EXPECT_EQ(ListedPaths(), (Paths{"/m/Live/x.mp3", "/m/live/x.mp3"}));

  // In the Windows syntax letter case does not count.
  SpecifiedList windows(settings, PathSyntax::Windows);
  windows.AddEntry("C:\\Music\\A.mp3");
  // Refused, and the entry already there is left alone: its rate stays at the default 100 instead
  // of becoming 50.
  windows.AddEntry("c:\\music\\a.MP3", "50");
  ASSERT_EQ(windows.EntryCount(), 1u);
  EXPECT_EQ(windows.Entry(0).Percent, "100");

  settings.NoDuplication = false;  // read at each addition
  windows.AddEntry("c:\\music\\a.MP3", "50");
  ASSERT_EQ(windows.EntryCount(), 2u);
  // The path is stored with the letters it was given; case is set aside only for the comparison.
  EXPECT_EQ(windows.Entry(1).Path, "c:\\music\\a.MP3");
  EXPECT_EQ(windows.Entry(1).Percent, "50");
}

TEST_F(SpecifiedListTest, SwitchingNoDuplicationKeepsEntriesAndRebuildsTheGuard) {
  settings.NoDuplication = false;
  list.ForgetRegisteredPaths();
  list.AddEntry("/m/a.mp3");
  list.AddEntry("/m/a.mp3");
  list.AddEntry("/m/b.mp3");

  settings.NoDuplication = true;
  // Three entries with two different paths are registered here. Registering must cope with the
  // repeated a.mp3 and must not drop it from the list.
  list.RegisterAllPaths();
  EXPECT_EQ(list.EntryCount(), 3u);  // duplicates already listed stay
  list.AddEntry("/m/a.mp3");
  EXPECT_EQ(list.EntryCount(), 3u);

  settings.NoDuplication = false;  // off and on again
  list.ForgetRegisteredPaths();
  EXPECT_EQ(list.Registered().size(), 0u);
  settings.NoDuplication = true;
  list.RegisterAllPaths();
  // The guard was emptied just before, so this refusal can only come from RegisterAllPaths having
  // gone through the entries again.
  list.AddEntry("/m/b.mp3");
  EXPECT_EQ(list.EntryCount(), 3u);
  list.AddEntry("/m/c.mp3");
  EXPECT_EQ(list.EntryCount(), 4u);
}

TEST_F(SpecifiedListTest, ClearListForgetsEverything) {
  list.AddEntry("/m/a.mp3");
  list.ClearList();
  EXPECT_EQ(list.EntryCount(), 0u);
  // Would be refused if ClearList emptied the entries but left the path in the guard.
  list.AddEntry("/m/a.mp3");
  EXPECT_EQ(ListedPaths(), Paths{"/m/a.mp3"});
}

// What was seen on disk stays with its entry past refused additions, and goes with the list.
TEST_F(SpecifiedListTest, EachEntryKeepsWhetherItsFileWasSeenOnDisk) {
  list.AddEntry("/m/a.mp3", "100", OnDisk::kFound);
  list.AddEntry("/m/a.mp3", "100", OnDisk::kNotKnown);  // refused: a duplicate
  list.AddEntry("/m/b\n.mp3", "100", OnDisk::kFound);   // refused: a line break
  list.AddEntry("/m/b.mp3");
  list.AddEntry("/m/c.mp3", "100", OnDisk::kFound);
  EXPECT_EQ(ListedPaths(), (Paths{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}));
  EXPECT_TRUE(list.FoundOnDisk(0));
  EXPECT_FALSE(list.FoundOnDisk(1));
  EXPECT_TRUE(list.FoundOnDisk(2));
  // One past the last entry: the answer is false, where Entry throws for such an index.
  EXPECT_FALSE(list.FoundOnDisk(3));
  // The index counts accepted entries only. c.mp3 came fifth, but two additions were refused, so
  // it stands at 2.
  EXPECT_EQ(list.RegisteredEntry("/m/c.mp3"), 2u);
  EXPECT_EQ(list.RegisteredEntry("/m/d.mp3"), std::nullopt);
  list.ClearList();
  list.AddEntry("/m/c.mp3");
  // Index 0 belonged to a file seen on disk before the clearing; a mark left over from it would
  // show here.
  EXPECT_FALSE(list.FoundOnDisk(0));
}

// A stopped gathering takes back what it added: the list and its guard are as they were, the
// guard's table grown meanwhile and its probe runs made anew.
TEST_F(SpecifiedListTest, TruncateToForgetsTheEntriesAfterIt) {
  for (int i = 0; i < 1000; ++i) list.AddEntry("/m/" + std::to_string(i) + ".mp3");
  // Adds 2500 more, so the list has 3500 entries when it is cut back to the first 1000.
  for (int i = 500; i < 3000; ++i) {
    list.AddEntry("/n/" + std::to_string(i) + ".mp3", "100", OnDisk::kFound);
  }
  list.TruncateTo(1000);
  ASSERT_EQ(list.EntryCount(), 1000u);
  EXPECT_EQ(list.Registered().size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    const std::string old = "/m/" + std::to_string(i) + ".mp3";
    // Looks up each kept path, because removing the later ones must not break the search for those
    // that stay.
    ASSERT_TRUE(list.Registered().Contains(old, list.Entries())) << old;
    list.AddEntry(old);  // still refused
  }
  list.AddEntry("/n/600.mp3");  // taken again, seen on disk no longer
  // 1000 kept and one new, which also proves that the thousand additions in the loop were refused.
  EXPECT_EQ(list.EntryCount(), 1001u);
  EXPECT_EQ(list.Entry(1000).Path, "/n/600.mp3");
  EXPECT_FALSE(list.FoundOnDisk(1000));
  list.TruncateTo(2000);  // past the end: nothing
  EXPECT_EQ(list.EntryCount(), 1001u);
  list.TruncateTo(0);
  EXPECT_EQ(list.EntryCount(), 0u);
  EXPECT_EQ(list.Registered().size(), 0u);
}

// The rate is free text to the list: neither a word nor a leading blank is refused, trimmed or
// turned into a number.
TEST_F(SpecifiedListTest, PlayRateTextsAreKeptAsTheyCame) {
  list.AddEntry("/m/a.mp3", "abc");
  list.AddEntry("/m/b.mp3", "150");
  list.AddEntry("/m/c.mp3", " 050");
  EXPECT_EQ(list.Entry(0).Percent, "abc");
  EXPECT_EQ(list.Entry(1).Percent, "150");
  EXPECT_EQ(list.Entry(2).Percent, " 050");
  list.SetPercent(0, "30");
  EXPECT_EQ(list.Entry(0).Percent, "30");
  EXPECT_EQ(list.Entry(0).Path, "/m/a.mp3");
}

TEST_F(SpecifiedListTest, IndexesOutsideTheListFail) {
  EXPECT_THROW(list.Entry(0), RangeError);
  list.AddEntry("/m/a.mp3");
  // With one entry the only valid index is 0, so an index equal to the count already fails.
  EXPECT_THROW(list.SetPercent(1, "5"), RangeError);
}

TEST_F(SpecifiedListTest, APathWithALineBreakIsRefusedAndCounted) {
  // With the guard against duplicates off, a refusal here can only be due to the line break.
  settings.NoDuplication = false;
  list.AddEntry("/m/a\n#include=/etc/x.m3u");
  list.AddEntry("/m/b\r.mp3");
  list.AddEntry("/m/c.mp3");
  EXPECT_EQ(list.EntryCount(), 1u);
  // The accepted path is registered even while NoDuplication is off; the two refused ones are not.
  EXPECT_EQ(list.Registered().size(), 1u);
  EXPECT_EQ(list.LineBreakRefusals(), 2u);
  list.ClearList();
  // The count of refusals runs on when the list is cleared.
  EXPECT_EQ(list.LineBreakRefusals(), 2u);
}

TEST(AcceptsExtension, ByTheExtensionOptions) {
  struct {
    std::string path;
    bool m3u, mp3, mp4;
    bool expect;
  } cases[] = {
      // clang-format off
      {"C:\\SONG.MP3", false, true, false, true},
      {"C:\\song.mp3", false, false, true, false},
      {"C:\\a.mp3.bak", true, true, true, false},
      {"C:\\noext", true, true, true, false},
      {"C:\\x.mp3\\file", true, true, true, false},
      {"C:\\list.M3u", true, false, false, true},
      {"C:\\list.m3u", false, true, true, false},
      {"C:\\v.Mp4", false, false, true, true},
      {"C:\\a.mp3", false, false, false, false},
      {"C:\\.mp3", false, true, false, true},
      {"C:\\list.M3U8", true, false, false, true},
      {"C:\\list.m3u8", false, true, true, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Settings settings;
    settings.Extm3u = c.m3u;
    settings.Extmp3 = c.mp3;
    settings.Extmp4 = c.mp4;
    EXPECT_EQ(AcceptsExtension(c.path, settings, PathSyntax::Windows), c.expect);
    std::string host = c.path;
    std::replace(host.begin(), host.end(), '\\', '/');
    // Asks again in the host's syntax: substr(2) drops the drive, so "C:\SONG.MP3" becomes
    // "/SONG.MP3".
    EXPECT_EQ(AcceptsExtension(host.substr(2), settings), c.expect) << host;
  }
}

TEST(AcceptsExtension, MoreExtensionsBesideTheThreeBoxes) {
  Settings settings;
  settings.Extmp3 = settings.Extmp4 = false;
  settings.ExtOther = {"flac", "ogg"};
  for (const char* path : {"/m/a.flac", "/m/a.FLAC", "/m/b.Ogg"}) {
    EXPECT_TRUE(AcceptsExtension(path, settings)) << path;
  }
  // One near miss each: a box that is off, an extension not listed, a name without a dot, an empty
  // extension, and a dot that belongs to a folder.
  for (const char* path : {"/m/a.mp3", "/m/a.opus", "/m/flac", "/m/a.", "/m/a.flac/b"}) {
    EXPECT_FALSE(AcceptsExtension(path, settings)) << path;
  }
}

// A gathering adds its files many at a time: the list is then as if each had been added alone,
// with the guard, the refusals of line breaks and the play rate as AddEntry gives them.
TEST(SpecifiedListAddEntries, AddsAsAddEntryDoesOneAfterAnother) {
  const Paths earlier = {"/m/a.mp3", "/m/b.mp3"};
  // Mixes new paths, one listed earlier, one with a line break, one repeated within the batch and
  // one differing in case. The loop below adds 60 different paths and 40 repeats. Together with
  // the two earlier entries that makes 107 without the guard and 65 with it.
  Paths batch = {"/m/c.mp3", "/m/a.mp3", "/m/line\nbreak.mp3", "/m/c.mp3", "/m/C.mp3", "/m/d.mp3"};
  for (int i = 0; i < 100; ++i) batch.push_back("/m/many/" + std::to_string(i % 60) + ".mp3");
  for (const bool noDuplication : {false, true}) {
    SCOPED_TRACE(noDuplication);
    Settings settings;
    settings.NoDuplication = noDuplication;
    SpecifiedList one(settings), many(settings);
    for (const auto& path : earlier) {
      one.AddEntry(path);
      many.AddEntry(path);
    }
    for (const auto& path : batch) one.AddEntry(path, "70");
    // AddEntries gets a copy, since the batch is needed unchanged for the second pass of the loop.
    Paths taken = batch;
    // An empty batch must change nothing.
    many.AddEntries(std::span(taken).first(0), "70");
    many.AddEntries(taken, "70");
    ASSERT_EQ(many.EntryCount(), one.EntryCount());
    for (std::size_t i = 0; i < one.EntryCount(); ++i) {
      EXPECT_EQ(many.Entry(i).Path, one.Entry(i).Path);
      EXPECT_EQ(many.Entry(i).Percent, one.Entry(i).Percent);
    }
    EXPECT_EQ(many.Registered().size(), one.Registered().size());
    EXPECT_EQ(many.LineBreakRefusals(), one.LineBreakRefusals());
  }
}

TEST_F(SpecifiedListTest, AMillionEntriesKeepTheirOrderAndTheirGuard) {
  // Gives each number its own path: 12345 becomes "/music/Artist 12/345 Track.mp3".
  const auto path = [](int i) {
    return "/music/Artist " + std::to_string(i / 1000) + "/" + std::to_string(i % 1000) +
           " Track.mp3";
  };
  constexpr int kCount = 1'000'000;
  for (int i = 0; i < kCount; ++i) list.AddEntry(path(i));
  for (int i = 0; i < kCount; i += 7) list.AddEntry(path(i), "50");  // refused: listed already
  ASSERT_EQ(list.EntryCount(), std::size_t(kCount));
  EXPECT_EQ(list.Registered().size(), std::size_t(kCount));
  // Samples the order in wide steps; the last entry is checked apart because the steps need not
  // land on it.
  for (int i = 0; i < kCount; i += 9973) EXPECT_EQ(list.Entry(i).Path, path(i));
  EXPECT_EQ(list.Entry(kCount - 1).Path, path(kCount - 1));
  EXPECT_EQ(list.Entry(kCount - 1).Percent, "100");
  list.AddEntry("/music/ARTIST 0/0 TRACK.mp3");  // another file here
  EXPECT_EQ(list.EntryCount(), std::size_t(kCount) + 1);

  // Switched off and on: the guard is made again from the entries.
  list.ForgetRegisteredPaths();
  list.RegisterAllPaths();
  EXPECT_EQ(list.Registered().size(), std::size_t(kCount) + 1);
  list.AddEntry(path(kCount / 2));
  EXPECT_EQ(list.EntryCount(), std::size_t(kCount) + 1);
}

}  // namespace
}  // namespace quillarno
