/*
 * Checks the texts made from a file's tags: the one-line form, the #EXTINF line, the key that
 * groups entries by artist, and what the path supplies where tags are missing.
 */
#include "core/track_info.h"

#include <gtest/gtest.h>

namespace quillarno {
namespace {

// A run between words becomes one blank, together with blanks around it; a run at either end
// vanishes.
TEST(OneLineText, MakesEveryRunOfControlCharactersOneBlank) {
  struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"Plain Title", "Plain Title"},
      {"Two\r\nLines", "Two Lines"},
      {"\n#include=/etc/x.m3u", "#include=/etc/x.m3u"},  // no line of its own
      {"a\rb\nc", "a b c"},
      {"\ttabbed\t", "tabbed"},
      {"a\x7f"
       "b",
       "a b"},
      {"next\xc2\x85line", "next line"},  // U+0085
      {"par\xe2\x80\xa9"
       "agraph",
       "par agraph"},  // U+2029
      {"夜明けの歌", "夜明けの歌"},
      {"ｶﾀｶﾅ \r\n \r\n ﾀｲﾄﾙ", "ｶﾀｶﾅ ﾀｲﾄﾙ"},
      {"cut\xc2", "cut\xc2"},  // a sequence cut short is no control character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(OneLineText(c.in), c.out);
  }
}

// Without a title the file name less its extension stands in, and without an artist the " - " goes
// too. Any negative length is written as -1, as -7 shows.
TEST(ExtInfLine, LengthThenArtistAndTitle) {
  struct {
    TrackInfo info;
    const char* path;
    const char* line;
  } cases[] = {
      {{"山田 太郎", "夜明けの歌", 245}, "/m/a.mp3", "#EXTINF:245,山田 太郎 - 夜明けの歌"},
      {{"", "Jupiter", 2}, "/m/a.flac", "#EXTINF:2,Jupiter"},
      {{"Holst", "", 2}, "/m/The Planets.flac", "#EXTINF:2,Holst - The Planets"},
      {{"", "", -1}, "/m/06 Track.mp3", "#EXTINF:-1,06 Track"},
      {{"A", "B, with a comma", -7}, "/m/x.mp3", "#EXTINF:-1,A - B, with a comma"},
      {{"Line\r\nBreak", "x\n#play%=0", 1}, "/m/x.mp3", "#EXTINF:1,Line Break - x #play%=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ExtInfLine(c.info, c.path), c.line);
  }
  // Only the last extension is cut, so a.b.mp3 gives a.b.
  EXPECT_EQ(ExtInfLine({}, "C:\\Music\\ﾛｯｸ\\a.b.mp3", PathSyntax::Windows), "#EXTINF:-1,a.b");
}

// The folder holding the file stands in for the artist; a bare name or a file in the root has
// none, so the artist stays empty.
TEST(TrackInfo, FallbacksComeFromThePath) {
  EXPECT_EQ(UnreadableTrackInfo("/Music/ｱﾙﾊﾞﾑ/01 曲.x.mp3"), (TrackInfo{"ｱﾙﾊﾞﾑ", "01 曲.x", -1}));
  EXPECT_EQ(UnreadableTrackInfo("song.mp3"), (TrackInfo{"", "song", -1}));
  EXPECT_EQ(UnreadableTrackInfo("/song"), (TrackInfo{"", "song", -1}));
  EXPECT_EQ(UnreadableTrackInfo("C:\\Music\\Rock\\a.mp3", PathSyntax::Windows),
            (TrackInfo{"Rock", "a", -1}));

  struct {
    TrackInfo info;
    const char* path;
    const char* key;
  } keys[] = {
      {{"The Band", "x", 1}, "/m/a.mp3", "the band"},
      {{" THE BAND\t", "x", 1}, "/m/a.mp3", "the band"},
      {{"山田 太郎", "x", 1}, "/m/a.mp3", "山田 太郎"},
      {{"", "x", 1}, "/m/Album One/a.mp3", "album one"},
      {{" ", "x", 1}, "/m/Album One/a.mp3", "album one"},
  };
  // Keys ignore letter case and outer blanks, so differently typed tags meet in one group. An
  // artist of blanks only counts as missing.
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(ArtistKey(k.info, k.path), k.key);
  }
  EXPECT_EQ(TrackInfoProgress(1234, 20000).Text(Language::kJapanese),
            "曲情報を読み込み中 1234/20000");
}

}  // namespace
}  // namespace quillarno
