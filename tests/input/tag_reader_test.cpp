// Reading tags with TagLib from the small files in tests/data/tags (made for these tests: two
// seconds of sound each, tagged as their names say).

#include "input/tag_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "input/tag_stream.h"
#include "support/hostile_audio.h"
#include "support/temp_dir.h"
#include "util/parallel.h"

namespace quillarno {
namespace {

using testing::ReadFile;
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
      {"asf.wma", {"Sato", "Two Seconds", 2}},         // ASF, a genre among its attributes
      {"untagged.mp3", {"", "", 2}},                   // sound without tags
      {"forged-length.opus", {"", "", -1}},            // granule positions giving < 0 s
      // A compressed frame whose size runs past the tag's end, which TagLib reads as far as it
      // goes: nothing is read beyond the bytes that are there.
      {"frame-past-the-tag.mp3", {"ｱﾙﾊﾞﾑ", "frame-past-the-tag", -1}},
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

TEST_F(TagReaderTest, FilesBuiltToCrashOrBloatTagLibAreUnreadable) {
  // Each makes TagLib 1.13 recurse without bound (a crash: the stack overflows), inflate without
  // bound, or hold a text ten times its size; the sound after the tags holds a title in an ID3v1
  // tag where a file has an MP3 tail, which TagLib would find if it went on.
  namespace t = quillarno::testing;
  const std::string audio = ReadFile(In("id3v24.mp3"));
  struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"deep.m4a", t::DeepMp4(70000)},
      {"chapters.mp3", t::Id3v24(t::NestedChapters(26000), audio)},
      {"inflate.mp3", t::Id3v24(t::CompressedPicture(16 << 20), audio)},
      {"title.mp3", t::Id3v24(t::Id3v24Frame("TIT2", "\x03" + std::string(2 << 20, 'a')), audio)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(In(c.file), c.bytes);
    EXPECT_EQ(ReadTrackInfo(In(c.file)), UnreadableTrackInfo(In(c.file)));
  }
  // Chapters side by side, as podcasts have them, and a cover of several MiB are read.
  std::string chapters;
  for (int i = 0; i < 50; ++i) chapters += t::NestedChapters(1);
  const std::string cover = t::Id3v24Frame(
      "APIC", std::string("\0image/jpeg\0\x03\0", 14) + std::string(6 << 20, '\x5A'));
  const std::string title = t::Id3v24Frame("TIT2", "\x03Long");
  WriteFile(In("podcast.mp3"), t::Id3v24(chapters + title + cover, audio));
  EXPECT_EQ(ReadTrackInfo(In("podcast.mp3")), (TrackInfo{"", "Long", 2}));
}

// TagLib parses as many ASF attributes as a count says, and goes on with empty ones once reads
// give nothing: 65,535 of them from a file of 100 bytes take 60 MB. A count that the read budget
// cannot hold (three reads an attribute at least) is refused as it is read, before TagLib parses
// any. (A real file's attributes are read: asf.wma above.)
TEST_F(TagReaderTest, AnAsfAttributeCountBeyondTheReadBudgetIsRefusedAsItIsRead) {
  for (const std::uint16_t count : {std::uint16_t{65535}, std::uint16_t{1366}}) {
    SCOPED_TRACE(count);
    const std::string file = In("many.wma");
    WriteFile(file, testing::AsfWithAttributeCount(count));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TagStream stream(fd, file, static_cast<std::int64_t>(fs::file_size(file)));
    const TagLib::FileRef parsed(&stream, true, TagLib::AudioProperties::Fast);
    EXPECT_TRUE(stream.refused());
    EXPECT_LT(stream.calls(), 100);
    EXPECT_EQ(ReadTrackInfo(file), UnreadableTrackInfo(file));
  }
}

TEST_F(TagReaderTest, FilesThatMakeTagLibScanAreUnreadable) {
  // Today's cost: 0.09 s a MiB of a sparse file, 0.65 s a MiB of frame headers, seconds and
  // hundreds of MiB for RIFF chunks or MP4 atoms by the hundred thousand.
  namespace t = quillarno::testing;
  std::string id3v1 = "TAG" + std::string("Found at last") + std::string(17, '\0');
  id3v1.resize(128, '\0');
  struct {
    const char* file;
    std::string bytes;
    std::int64_t sparse;  // zeros in front, made by ftruncate
  } cases[] = {
      {"sparse.mp3", id3v1, std::int64_t{64} << 20},
      {"sync.mp3", t::FrameSyncMp3(1 << 20) + id3v1, 0},
      {"chunks.wav", t::EmptyChunksWav(1 << 20), 0},
      {"flat.m4a", t::FlatMp4(1 << 20), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(In(c.file), "");
    fs::resize_file(In(c.file), static_cast<std::uintmax_t>(c.sparse));
    std::ofstream(In(c.file), std::ios::binary | std::ios::app) << c.bytes;
    EXPECT_EQ(ReadTrackInfo(In(c.file)), UnreadableTrackInfo(In(c.file)));
  }
}

TEST_F(TagReaderTest, WhatIsReadIsTheFileThatWasOpenedAndNothingIsOpenedForWriting) {
  // Whatever takes the file's place just before it is opened (after any check of its path) is
  // refused at once: a named pipe nobody writes to, a device, a folder.
  const std::string path = In("id3v24.mp3");
  const std::string saved = ReadFile(path);
  const std::function<void(const std::string&)> swaps[] = {
      [](const std::string& p) { fs::remove(p), ::mkfifo(p.c_str(), 0600); },
      [](const std::string& p) { fs::remove(p), fs::create_symlink("/dev/zero", p); },
      [](const std::string& p) { fs::remove(p), fs::create_directory(p); },
  };
  for (const auto& swap : swaps) {
    SetTagOpenHookForTesting([&](const std::string& p) {
      if (p == path) swap(p);
    });
    EXPECT_EQ(ReadTrackInfo(path), UnreadableTrackInfo(path));
    SetTagOpenHookForTesting({});
    fs::remove(path);
    WriteFile(path, saved);
  }

  // Every file read is closed as read-only: none is opened for writing.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
  int readOnly = 0, forWriting = 0;
  for (const auto& file : fs::directory_iterator(folder)) ReadTrackInfo(file.path().string());
  alignas(inotify_event) char events[65536];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (char* e = events; e < events + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(e);
      ++((event->mask & IN_CLOSE_WRITE) != 0 ? forWriting : readOnly);
      e += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(forWriting, 0);
  EXPECT_GE(readOnly, 6);
}

// A WAV file of `bytes` bytes of silence at 8,000 bytes a second (8 kHz, mono, 8 bits).
std::string Wav(std::uint32_t bytes) {
  std::string wav;
  const auto add32 = [&wav](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  const auto add16 = [&wav](std::uint16_t v) {
    wav += static_cast<char>(v & 0xFF);
    wav += static_cast<char>(v >> 8);
  };
  wav += "RIFF";
  add32(36 + bytes);
  wav += "WAVEfmt ";
  add32(16);
  add16(1);  // PCM
  add16(1);  // one channel
  add32(8000);
  add32(8000);  // bytes a second
  add16(1);
  add16(8);
  wav += "data";
  add32(bytes);
  wav.append(bytes, '\x80');
  return wav;
}

TEST_F(TagReaderTest, LengthsAreRoundedToTheNearestSecond) {
  struct {
    const char* file;
    std::uint32_t bytes;
    int seconds;
  } cases[] = {{"2.64.wav", 21120, 3}, {"0.73.wav", 5840, 1}, {"2.4.wav", 19200, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(In(c.file), Wav(c.bytes));
    EXPECT_EQ(ReadTrackInfo(In(c.file)).length, c.seconds);
  }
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
