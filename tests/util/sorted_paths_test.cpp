#include "util/sorted_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "util/folder_search.h"
#include "util/path_compare.h"

namespace quillarno {
namespace {

using Paths = std::vector<std::string>;

class FoundFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCollationLocale(""); }
  void TearDown() override { SetCollationLocale(CollationLocaleFromEnvironment()); }
};

TEST_F(FoundFilesTest, OrderAsSortedPathsDoes) {
  // A folder's files are given as the text after the common folder; the order is that of the
  // whole paths, and each path comes once. Under a collation that reads accents backwards
  // (French-Canadian) the common folder's accents decide, too.
  const std::vector<std::pair<std::string, std::vector<std::string>>> folders = {
      {"", {"b.mp3", "A.mp3", "a.mp3", "ä.mp3", "cote.mp3", "côte.mp3", "coté.mp3"}},
      {"A/", {"\x83\x41.mp3", "a.mp3", "a.mp3"}},
      {"A-b/", {"x.mp3"}},
      {"Live/", {"c.mp4"}},
      {"live/", {"c.mp4"}},
      {"Empty/", {}},
  };
  for (const char* locale : {"", "fr_CA", "sv_SE", "ja_JP"}) {
    SCOPED_TRACE(locale);
    SetCollationLocale(locale);
    for (const char* base : {"/lib/", "/côté/"}) {
      FoundFiles found(base);
      SortedPaths expect;
      for (const auto& [folder, names] : folders) {
        found.BeginFolder(folder);
        for (const std::string& name : names) {
          found.AddName(name);
          expect.Add(base + folder + name);
        }
      }
      found.Sort();
      Paths paths;
      for (std::size_t i = 0; i < found.size(); ++i) paths.push_back(found.Path(i));
      EXPECT_EQ(paths, expect.Paths());
      // Taken over, in the same order, each folder's names let go after its last file.
      Paths taken;
      found.TakePaths(
          [&taken](Paths& some) { taken.insert(taken.end(), some.begin(), some.end()); });
      EXPECT_EQ(taken, paths);
      EXPECT_EQ(found.size(), 0u);
    }
  }
}

// Enough files to be sorted in parts on several threads: each path twice, the copies far apart
// (in other parts), case twins and accents among them; the order is that of SortedPaths.
TEST_F(FoundFilesTest, SortedInPartsKeepEachPathOnce) {
  const std::vector<std::string> stems = {"a", "A", "ä", "b", "côte", "coté", "\x83\x41"};
  std::vector<std::pair<std::string, std::string>> files;  // folder, name
  for (int i = 0; i < 12000; ++i) {
    const std::string folder = "F" + std::to_string(i % 37) + "/";
    files.emplace_back(folder, stems[i % stems.size()] + std::to_string(i / 7) + ".mp3");
  }
  std::mt19937 random(11);
  std::vector<std::pair<std::string, std::string>> twice = files;
  twice.insert(twice.end(), files.begin(), files.end());
  std::shuffle(twice.begin(), twice.end(), random);
  FoundFiles found("/lib/");
  SortedPaths expect;
  for (const auto& [folder, name] : twice) {
    found.BeginFolder(folder);
    found.AddName(name);
    expect.Add("/lib/" + folder + name);
  }
  found.Sort();
  Paths paths;
  for (std::size_t i = 0; i < found.size(); ++i) paths.push_back(found.Path(i));
  EXPECT_EQ(paths.size(), files.size());
  EXPECT_EQ(paths, expect.Paths());

  // Sorted on worker threads while the calling thread waits (a window paints there): the same
  // order. What the wait throws (a stop) ends the sort and is passed on.
  FoundFiles waited("/lib/"), stopped("/lib/");
  for (const auto& [folder, name] : twice) {
    for (FoundFiles* f : {&waited, &stopped}) {
      f->BeginFolder(folder);
      f->AddName(name);
    }
  }
  int waits = 0;
  waited.Sort([&waits] { ++waits; });
  Paths waitedPaths;
  for (std::size_t i = 0; i < waited.size(); ++i) waitedPaths.push_back(waited.Path(i));
  EXPECT_EQ(waitedPaths, paths);
  EXPECT_GT(waits, 0);
  struct Stop {};
  EXPECT_THROW(stopped.Sort([] { throw Stop{}; }), Stop);
}

TEST_F(FoundFilesTest, AMillionFoundFilesKeepTheirOrder) {
  // Artist 0000/Album 000/Track 000.mp3 and its upper-case twin: paths that differ in their
  // digits and letter case only, so that their order is known without the collator: case-blind,
  // the bytes breaking ties.
  constexpr int kArtists = 100, kAlbums = 50, kTracks = 100;
  std::vector<std::string> folders;
  std::vector<std::string> expect;
  char text[64];
  for (int a = 0; a < kArtists; ++a) {
    for (int b = 0; b < kAlbums; ++b) {
      std::snprintf(text, sizeof text, "Artist %04d/Album %03d/", a, b);
      folders.emplace_back(text);
    }
  }
  // Added folder by folder in an order of their own, names shuffled within.
  std::mt19937 random(7);
  std::vector<std::size_t> folderOrder(folders.size());
  for (std::size_t i = 0; i < folderOrder.size(); ++i) folderOrder[i] = i;
  std::shuffle(folderOrder.begin(), folderOrder.end(), random);
  FoundFiles found("/music/");
  for (const std::size_t f : folderOrder) {
    found.BeginFolder(folders[f]);
    std::vector<std::string> names;
    for (int t = 0; t < kTracks; ++t) {
      std::snprintf(text, sizeof text, "Track %03d.mp3", t);
      names.emplace_back(text);
      std::snprintf(text, sizeof text, "TRACK %03d.MP3", t);
      names.emplace_back(text);
    }
    std::shuffle(names.begin(), names.end(), random);
    for (const std::string& name : names) found.AddName(name);
  }
  found.Sort();
  ASSERT_EQ(found.size(), 1'000'000u);
  std::size_t i = 0;
  for (const std::string& folder : folders) {
    for (int t = 0; t < kTracks; ++t) {
      std::snprintf(text, sizeof text, "TRACK %03d.MP3", t);  // "TR" < "Tr" in bytes
      ASSERT_EQ(found.Path(i++), "/music/" + folder + text);
      std::snprintf(text, sizeof text, "Track %03d.mp3", t);
      ASSERT_EQ(found.Path(i++), "/music/" + folder + text);
    }
  }
}

}  // namespace
}  // namespace quillarno
