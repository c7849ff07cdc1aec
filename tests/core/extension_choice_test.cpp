/*
 * Checks how a typed list of extensions is sorted into other formats, those with switches of their
 * own and refused texts, and how that result then replaces the choice held in the settings.
 */
#include "core/extension_choice.h"

#include <gtest/gtest.h>

namespace quillarno {
namespace {

using Texts = std::vector<std::string>;

TEST(CheckExtensions, OtherFormatsBoxedOnesAndNamesThatAreNoExtension) {
  // Blanks, a leading dot, case, empty parts and repeats do not count, so " .FLAC, ogg,,flac "
  // leaves flac and ogg, in order of first appearance. Refused texts do not spoil the valid ones
  // beside them.
  struct {
    std::string list;
    Texts others, boxed, refused;
  } cases[] = {
      {" .FLAC, ogg,,flac ", {"flac", "ogg"}, {}, {}},
      {"", {}, {}, {}},
      // Their own switches choose these, in any case and with a dot.
      {"m3u,M3U8,.mp3,Mp4,ape", {"ape"}, {"m3u", "m3u8", "mp3", "mp4"}, {}},
      // A wildcard would gather every file; a path character names no extension.
      {"*", {}, {}, {"*"}},
      {"*.wav,fl?c,[ab],a/b,a\\b,c:d,tar.gz,a b,x\x01",
       {},
       {},
       {"*.wav", "fl?c", "[ab]", "a/b", "a\\b", "c:d", "tar.gz", "a b", "x\x01"}},
      {"wv, *, wv, m3u, m3u", {"wv"}, {"m3u"}, {"*"}},
      {"mp+,a_b,x-1,ÉTÉ", {"mp+", "a_b", "x-1"}, {}, {"ÉTÉ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const ExtensionChoice choice = CheckExtensions(c.list);
    EXPECT_EQ(choice.others, c.others);
    EXPECT_EQ(choice.boxed, c.boxed);
    EXPECT_EQ(choice.refused, c.refused);
  }
}

TEST(ChooseExtensions, TheChoiceAloneWithM3u8AsM3u) {
  Settings s;
  // Chosen earlier; it must be gone after the call, not joined by flac.
  s.ExtOther = {"ogg"};
  ChooseExtensions(CheckExtensions("m3u8,flac"), s);
  EXPECT_TRUE(s.Extm3u);
  EXPECT_FALSE(s.Extmp3);
  EXPECT_FALSE(s.Extmp4);
  EXPECT_EQ(s.ExtOther, Texts{"flac"});
  // The second choice must also clear what the first one set.
  ChooseExtensions(CheckExtensions("MP3"), s);
  EXPECT_FALSE(s.Extm3u);
  EXPECT_TRUE(s.Extmp3);
  EXPECT_TRUE(s.ExtOther.empty());
}

}  // namespace
}  // namespace quillarno
