// Reading tags with TagLib from the small files in tests/data/tags (made for these tests: two
// seconds of sound each, tagged as their names say).

#include "input/tag_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "support/temp_dir.h"
#include "util/parallel.h"

namespace quillarno {
namespace {

using testing::TempDir;
using testing::WriteFile;

namespace fs = std::filesystem;

// The fixtures, copied into a folder called "ｱﾙﾊﾞﾑ", so that the fallback artist is known.
class TagReaderTest : public ::testing::Test {
 protected:
  TagReaderTest() {
    fs::create_directories(folder);
    for (const auto& file : fs::directory_iterator(QUILLARNO_TEST_DATA "/tags")) {
      fs::copy_file(file.path(), folder / file.path().filename());
    }
  }
  std::string In(const std::string& name) const { return (folder / name).string(); }

  TempDir dir;
  fs::path folder = dir.path() / "ｱﾙﾊﾞﾑ";
  Workspace w;
};

TEST_F(TagReaderTest, EachFormatGivesItsArtistTitleAndLength) {
  struct {
    const char* file;
    TrackInfo info;
  } cases[] = {
      {"id3v24.mp3", {"山田 太郎", "夜明けの歌", 2}},  // ID3v2.4, UTF-8
      {"id3v23.mp3", {"ｻﾝﾌﾟﾙ楽団", "ｶﾀｶﾅの曲", 2}},    // ID3v2.3, UTF-16
      {"vorbis.flac", {"Holst", "Jupiter", 2}},        // FLAC's Vorbis comments
      {"vorbis.ogg", {"Nakamura", "Two Lines", 2}},    // its title holds CR LF
      {"atoms.mp4", {"Mori", "森の歌", 2}},            // MP4's ©ART and ©nam atoms
      {"untagged.mp3", {"", "", 2}},                   // sound without tags
      // What TagLib cannot read: the folder's name, the file's name, no length.
      {"broken.mp3", {"ｱﾙﾊﾞﾑ", "broken", -1}},  // text that is no MP3
      {"empty.flac", {"ｱﾙﾊﾞﾑ", "empty", -1}},   // no bytes at all
      {"missing.ogg", {"ｱﾙﾊﾞﾑ", "missing", -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ReadTrackInfo(In(c.file)), c.info);
  }
  // A file of a kind TagLib does not know, a named pipe (never opened: nobody writes to it), a
  // folder, and a URL, which names no file here.
  WriteFile(In("list.m3u"), "a.mp3\r\n");
  EXPECT_EQ(ReadTrackInfo(In("list.m3u")), (TrackInfo{"ｱﾙﾊﾞﾑ", "list", -1}));
  ASSERT_EQ(::mkfifo(In("pipe.mp3").c_str(), 0600), 0);
  EXPECT_EQ(ReadTrackInfo(In("pipe.mp3")), (TrackInfo{"ｱﾙﾊﾞﾑ", "pipe", -1}));
  fs::create_directory(In("folder.flac"));
  EXPECT_EQ(ReadTrackInfo(In("folder.flac")), (TrackInfo{"ｱﾙﾊﾞﾑ", "folder", -1}));
  EXPECT_EQ(ReadTrackInfo("http://radio.example/live/stream.mp3"),
            (TrackInfo{"live", "stream", -1}));
}

TEST_F(TagReaderTest, TheCacheReadsEachFileOnceOnItsWorkers) {
  // 300 names for the fixtures (links), some asked for twice.
  std::vector<std::string> paths, names;
  for (const auto& file : fs::directory_iterator(folder)) names.push_back(file.path().string());
  for (int i = 0; i < 300; ++i) {
    const std::string& target = names[static_cast<std::size_t>(i) % names.size()];
    const std::string link = In(std::to_string(i) + fs::path(target).extension().string());
    fs::create_symlink(target, link);
    paths.push_back(link);
  }
  paths.push_back(paths[7]);
  paths.push_back(paths[0]);

  std::vector<std::string> statuses;
  int pumps = 0;
  w.status = [&](const Message& m) { statuses.push_back(m.Text(Language::kJapanese)); };
  w.pumpEvents = [&] { ++pumps; };
  // One worker, eight, and eight of which none can start (the calling thread reads then).
  for (const int threads : {1, 8, -8}) {
    SCOPED_TRACE(threads);
    std::optional<LimitThreadStartsForTesting> noThreads;
    if (threads < 0) noThreads.emplace(0);
    TrackInfoCache cache(static_cast<unsigned>(std::abs(threads)));
    statuses.clear();
    pumps = 0;
    const std::vector<TrackInfo> infos = cache.SourceFor(w)(paths);
    ASSERT_EQ(infos.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(infos[i], ReadTrackInfo(paths[i])) << paths[i];
    }
    EXPECT_EQ(cache.size(), 300u);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "曲情報を読み込み中 300/300");
    EXPECT_EQ(pumps, static_cast<int>(statuses.size()));

    // Known files are not read again: no progress, no pumping.
    statuses.clear();
    pumps = 0;
    EXPECT_EQ(cache.Read({paths[3], paths[0]}, w), (std::vector<TrackInfo>{infos[3], infos[0]}));
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(pumps, 0);
    // The progress counts the files known already.
    fs::copy_file(In("id3v24.mp3"), In("new.mp3"));
    EXPECT_EQ(cache.Read({paths[3], In("new.mp3")}, w)[1].title, "夜明けの歌");
    EXPECT_EQ(statuses, (std::vector<std::string>{"曲情報を読み込み中 2/2"}));
    fs::remove(In("new.mp3"));
  }
  EXPECT_GE(TrackInfoCache().threads(), 1u);
  EXPECT_LE(TrackInfoCache().threads(), TrackInfoCache::kMaxThreads);
}

TEST_F(TagReaderTest, ACancelStopsTheWorkersAndKeepsWhatTheyRead) {
  // One worker, for far longer than the first pump waits (a tenth of a millisecond a file).
  std::vector<std::string> paths;
  for (int i = 0; i < 3000; ++i) {
    const std::string link = In(std::to_string(i) + ".flac");
    fs::create_symlink(In("vorbis.flac"), link);
    paths.push_back(link);
  }
  TrackInfoCache cache(1);
  w.pumpEvents = [] { throw std::runtime_error("cancelled"); };
  EXPECT_THROW(cache.Read(paths, w), std::runtime_error);
  EXPECT_LT(cache.size(), paths.size());

  // A later read finishes the rest.
  w.pumpEvents = {};
  const std::vector<TrackInfo> infos = cache.Read(paths, w);
  EXPECT_EQ(cache.size(), paths.size());
  for (const TrackInfo& info : infos) ASSERT_EQ(info, (TrackInfo{"Holst", "Jupiter", 2}));
}

}  // namespace
}  // namespace quillarno
