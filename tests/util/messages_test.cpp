/*
 * Checks the texts shown to the user, in English and Japanese, from two sides. Loops over the
 * MessageKind values compare properties of the bare formats: placeholders, access keys and the
 * script they are written in. Tables of rows then build messages and errors with real values and
 * compare the finished texts, which also covers the order of values and the escaping of file
 * names. The loops cast the integers from 0 up to kCount to the enumeration, so they rely on its
 * values running from zero without gaps and on kCount standing last. Smaller tests take system
 * error reasons, the shortening of long names and the conversion error of StrToInt.
 */
#include "util/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "support/japanese_text.h"
#include "util/errors.h"

namespace quillarno {
namespace {

using K = MessageKind;
using V = MessageValue;

// Collects the distinct placeholders of a format, each taken as the three characters from an
// opening brace, which fits one character between braces; a longer name would be cut. Because the
// result is a set, order and repetition drop out. That is needed, as the languages place values
// differently: the play-rate message names the rate first in English and the file first in
// Japanese.
std::set<std::string> Placeholders(std::string_view text) {
  std::set<std::string> found;
  // The search goes on one character after the last brace, so the loop moves forward even when a
  // brace opens no placeholder, and find returns npos once the start passes the end.
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    found.insert(std::string(text.substr(at, 3)));
  }
  return found;
}

// Every kind is worded in both languages, with the same values.
TEST(Messages, EveryKindHasBothWordingsWithTheSameValues) {
  for (int i = 0; i < static_cast<int>(K::kCount); ++i) {
    // The number is the only hint to the kind in a failure report, since an enumeration value has
    // no printable name here.
    SCOPED_TRACE(i);
    const auto kind = static_cast<K>(i);
    const std::string_view english = MessageFormat(kind, Language::kEnglish);
    const std::string_view japanese = MessageFormat(kind, Language::kJapanese);
    // Only the emptied status bar has no words.
    EXPECT_EQ(english.empty(), kind == K::kNoStatus);
    // Comparing two booleans tests both directions: kNoStatus must be empty, and a kind with
    // another value must have words.
    EXPECT_EQ(japanese.empty(), kind == K::kNoStatus);
    // A value missing from one language, or a mistyped number in a placeholder, makes the sets
    // differ. Order is left free.
    EXPECT_EQ(Placeholders(english), Placeholders(japanese)) << english << " / " << japanese;
  }
}

// The English wording of every kind is English, and every caption keeps the access key of its
// Japanese wording, so that keyboard habits carry over.
TEST(Messages, EveryEnglishWordingIsEnglishWithTheJapaneseAccessKeys) {
  using testing::AccessKeys;
  using testing::HoldsJapanese;
  // The two helpers are tried on known texts first, because the loop below would prove little with
  // a detector that finds nothing. Half-width katakana has to count as Japanese, since the
  // Japanese wordings are full of it.
  EXPECT_TRUE(HoldsJapanese("ﾌｧｲﾙ(&F)"));
  EXPECT_TRUE(HoldsJapanese("a 目次"));
  // The arrow, the ellipsis and the curly quotation marks are outside ASCII but not Japanese, so
  // the helper must look at the characters and not merely at bytes above 0x7F.
  EXPECT_FALSE(HoldsJapanese("Settings → Other extensions… “x”"));
  // A doubled ampersand stands for a literal one and gives no key, and the key found is returned
  // in upper case: of "&&" and "&s" only S remains.
  EXPECT_EQ(AccessKeys("Save && quit(&s)..."), "S");
  for (int i = 0; i < static_cast<int>(K::kCount); ++i) {
    SCOPED_TRACE(i);
    const auto kind = static_cast<K>(i);
    const std::string_view english = MessageFormat(kind, Language::kEnglish);
    const std::string_view japanese = MessageFormat(kind, Language::kJapanese);
    EXPECT_FALSE(HoldsJapanese(english)) << english;
    // The comparison also fails when only one language has an access key. For wordings without
    // any, both sides are empty and agree.
    EXPECT_EQ(AccessKeys(english), AccessKeys(japanese)) << english << " / " << japanese;
  }
}

// Each kind as the code raises it, in both languages; what() is the English text.
TEST(Messages, EachKindInBothLanguages) {
  // The hex escape stops at the l, which is no hex digit; a name that began with a digit or a
  // letter from a to f would be drawn into the escape. In the expected texts the control character
  // appears as the four visible characters \x01.
  const std::string file = "/m/\x01list.m3u";  // shown escaped
  struct Row {
    // Values are listed in the order in which the kind numbers them, not in the order of either
    // sentence: kNotPutBack with {1, 3} puts 1 first in English and 3 first in Japanese. A system
    // error is passed as its code through V::SystemError, because one message must give the reason
    // in whichever language is asked for later.
    Message message;
    std::string english, japanese;
  } rows[] = {
      {{K::kNotAnInteger, {"abc"}},
       "'abc' is not a valid integer value",
       "'abc' は有効な整数値ではありません"},
      {{K::kValueOutOfRange, {33000, 0, 32767}},
       "Value 33000 must be between 0 and 32767",
       "値 33000 は 0 から 32767 の範囲にありません"},
      {{K::kSettingOutOfRange, {"DivideCount", 0, 1, 32767}},
       "DivideCount 0 is not within 1 to 32767",
       "DivideCount の値 0 は 1 から 32767 の範囲にありません"},
      {{K::kOutputCountBeyondWindow, {std::size_t{40000}, std::size_t{40003}, 32767}},
       "Added 40000 file(s), and the list holds 40003: more than Entries can be (at most "
       "32767); quillarno-cli writes lists of any length",
       "40000 件のﾌｧｲﾙを追加し、ﾘｽﾄは 40003 件になりました。出力ﾘｽﾄ数 は 32767 までです "
       "(quillarno-cli は件数の制限なく出力できます)"},
      {{K::kExtensionsOfOwnBoxes, {"mp3・m3u"}},
       "mp3・m3u: chosen by their own boxes (Search → Extensions searched in folders), not here",
       "mp3・m3u は 検索ｵﾌﾟｼｮﾝ → ﾌｫﾙﾀﾞ検索対象拡張子 のﾁｪｯｸで選びます (ここには加えません)"},
      {{K::kNotFileExtensions, {"a.b"}},
       "a.b: no file extension, left out",
       "a.b は拡張子ではないため加えません"},
      {{K::kListIndexOutOfBounds, {std::size_t{7}}},
       "list index out of bounds (7)",
       "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲外です (7)"},
      {{K::kRandomRange, {0}},
       "Random needs a range of at least 1, not 0",
       "乱数の範囲は 1 以上でなければなりません (0 が指定されました)"},
      {{K::kPlayRateNotAnInteger, {"x", V::File("/m/a.mp3")}},
       "The play rate 'x' of \"/m/a.mp3\" is not a valid integer value",
       "\"/m/a.mp3\" の再生率 'x' は有効な整数値ではありません"},
      {{K::kPlayRateNotAnIntegerFromPlaylist, {"x", V::File("/m/a.mp3"), V::File(file)}},
       "The play rate 'x' of \"/m/a.mp3\" is not a valid integer value (it comes from a play-rate "
       "line of the playlist \"/m/\\x01list.m3u\")",
       "\"/m/a.mp3\" の再生率 'x' は有効な整数値ではありません (ﾌﾟﾚｲﾘｽﾄ \"/m/\\x01list.m3u\" "
       "の再生率の行によるものです)"},
      {{K::kNoEntries}, "no files are listed", "指定ﾌｧｲﾙがありません"},
      {{K::kNoEntryCanBeTaken},
       "no listed file has a play rate of 1 or more, so nothing can be output",
       "再生率が1以上のﾌｧｲﾙがないため出力できません"},
      {{K::kCannotOpenFile, {V::File(file)}},
       "cannot open file \"/m/\\x01list.m3u\"",
       "ﾌｧｲﾙ \"/m/\\x01list.m3u\" を開けません"},
      {{K::kCannotReadFile, {"/a"}}, "cannot read file \"/a\"", "ﾌｧｲﾙ \"/a\" を読み込めません"},
      {{K::kCannotCreateFile, {"/a"}}, "cannot create file \"/a\"", "ﾌｧｲﾙ \"/a\" を作成できません"},
      {{K::kCannotWriteFile, {"/a"}}, "cannot write file \"/a\"", "ﾌｧｲﾙ \"/a\" に書き込めません"},
      {{K::kCannotReplaceFile, {"/a"}},
       "cannot replace file \"/a\"",
       "ﾌｧｲﾙ \"/a\" を置き換えられません"},
      {{K::kCannotBackUpFile, {"/a.m3u", "/a.bak"}},
       "cannot make the backup \"/a.bak\" of \"/a.m3u\"",
       "ﾌｧｲﾙ \"/a.m3u\" のﾊﾞｯｸｱｯﾌﾟ \"/a.bak\" を作成できません"},
      {{K::kCannotCreateFolder, {"/a"}},
       "cannot create folder \"/a\"",
       "ﾌｫﾙﾀﾞ \"/a\" を作成できません"},
      {{K::kCannotTellWorkingFolder, {"."}},
       "cannot tell the working folder \".\"",
       "作業ﾌｫﾙﾀﾞ \".\" を調べられません"},
      {{K::kCannotTellProgramFile, {"/proc/self/exe"}},
       "cannot tell the program's file \"/proc/self/exe\"",
       "ﾌﾟﾛｸﾞﾗﾑのﾌｧｲﾙ \"/proc/self/exe\" を調べられません"},
      {{K::kCannotOpenInput, {"/a"}}, "cannot open input \"/a\"", "入力 \"/a\" を開けません"},
      {{K::kCannotWriteTo, {"standard output"}},
       "cannot write \"standard output\"",
       "\"standard output\" に書き込めません"},
      {{K::kWrittenFolderNotFlushed, {"/a"}},
       "\"/a\" was written, but its folder could not be flushed",
       "\"/a\" は書き込みましたが、そのﾌｫﾙﾀﾞの変更をﾃﾞｨｽｸに書き出せませんでした"},
      {{K::kMusicFileAsOutput, {"/m/song1.mp3", ".mp3"}},
       "will not write a playlist over \"/m/song1.mp3\": \".mp3\" is the extension of music files",
       "\"/m/song1.mp3\" にはﾌﾟﾚｲﾘｽﾄを書き込みません: \".mp3\" は音楽ﾌｧｲﾙの拡張子です"},
      {{K::kSameFileInOneRun, {"/l/F.m3u", "/l/F.m3u"}},
       "will not write one file twice in one run: \"/l/F.m3u\" and \"/l/F.m3u\" are the same "
       "file; nothing was written",
       "1 回の実行で同じﾌｧｲﾙに 2 度は書き込みません: \"/l/F.m3u\" と \"/l/F.m3u\" は同じﾌｧｲﾙで"
       "す。何も書き込んでいません"},
      {{K::kNotARegularFile}, "not a regular file", "通常のﾌｧｲﾙではありません"},
      {{K::kFileLargerThan, {1024}}, "larger than 1024 bytes", "1024 ﾊﾞｲﾄより大きいﾌｧｲﾙです"},
      {{K::kFolderAllowsNoNewFile},
       "its folder allows no new file; nothing was changed",
       "ﾌｫﾙﾀﾞに新しいﾌｧｲﾙを作れません。何も変更していません"},
      {{K::kFileImmutable},
       "it is immutable or append-only",
       "変更できない属性 (immutable または append-only) が付いています"},
      {{K::kNoReaderOfFifo},
       "no program is reading this FIFO",
       "この FIFO を読んでいるﾌﾟﾛｸﾞﾗﾑがありません"},
      {{K::kNothingChanged, {1000}},
       "nothing was changed: the 1000 files and their backups are as they were",
       "何も変更していません。1000 個のﾌｧｲﾙもそのﾊﾞｯｸｱｯﾌﾟも元のままです"},
      {{K::kPartlyWritten, {999, 1000}},
       "999 of the 1000 files, all that are no device or FIFO, had been replaced and stay so; a "
       "write through a device or FIFO cannot be undone",
       "1000 個のﾌｧｲﾙのうちﾃﾞﾊﾞｲｽでも FIFO でもない 999 個は置き換えたままです。ﾃﾞﾊﾞｲｽや FIFO "
       "への書き込みは元に戻せません"},
      {{K::kNotPutBack, {1, 3}},
       "1 of the 3 files had been replaced and could not be put back",
       "3 個のﾌｧｲﾙのうち 1 個は置き換えた後、元に戻せませんでした"},
      {{K::kAllWritten, {3}}, "all 3 files were written", "3 個のﾌｧｲﾙはすべて書き込みました"},
      {{K::kLinkNotFollowed, {"/tmp/mix.m3u"}},
       "the link \"/tmp/mix.m3u\" is not followed: it lies in a folder that every user may write "
       "to, and belongs neither to you nor to the folder's owner",
       "ﾘﾝｸ \"/tmp/mix.m3u\" はたどりません: 誰でも書き込めるﾌｫﾙﾀﾞにあり、所有者があなたでもﾌｫﾙﾀﾞ"
       "の所有者でもありません"},
      {{K::kOutputBeingWritten, {10}},
       "another run of the program is writing this output; waited 10 s",
       "ﾌﾟﾛｸﾞﾗﾑの別の実行がこの出力を書き込んでいます。10 秒待ちました"},
      {{K::kNotAnIniKey, {"Position", "=x"}},
       "[Position] =x cannot be a section and key of an initialisation file",
       "[Position] =x は初期化ﾌｧｲﾙのｾｸｼｮﾝとｷｰにできません"},
      {{K::kIniValueWithLineBreak, {"Other", "Comment"}},
       "the value of Comment in [Other] holds a line break and cannot be stored",
       "[Other] の Comment の値は改行を含むため保存できません"},
      {{K::kIncludesTooDeep, {1000, V::File("/l/a.m3u")}},
       "Includes nested deeper than 1000 levels at playlist \"/l/a.m3u\"",
       "ﾌﾟﾚｲﾘｽﾄ \"/l/a.m3u\" でｲﾝｸﾙｰﾄﾞの入れ子が 1000 段を超えています"},
      {{K::kPlaylistTooLarge, {V::File("/l/a.m3u"), 10000000, 1024}},
       "Playlist \"/l/a.m3u\" expands to more than 10000000 lines or 1024 MB with its includes",
       "ﾌﾟﾚｲﾘｽﾄ \"/l/a.m3u\" はｲﾝｸﾙｰﾄﾞを含めると 10000000 行または 1024 MB を超えます"},
      {{K::kPlaylistIncludesItself, {V::File("/l/a.m3u"), V::File("/l/b.m3u")}},
       "Playlist \"/l/a.m3u\" includes itself (included again by \"/l/b.m3u\")",
       "ﾌﾟﾚｲﾘｽﾄ \"/l/a.m3u\" が自分自身をｲﾝｸﾙｰﾄﾞしています (\"/l/b.m3u\" から再びｲﾝｸﾙｰﾄﾞされてい"
       "ます)"},
      {{K::kTooManyFiles},
       "more files found than one search can hold",
       "1 回の検索で扱える数を超えるﾌｧｲﾙが見つかりました"},
      {{K::kNamesWithLineBreak, {3}},
       "3 file(s) left out: line breaks in their names",
       "名前に改行を含む 3 ﾌｧｲﾙは追加できません"},
      {{K::kLinesReadTwoWays, {26, 36, "/l/mix.m3u"}},
       "26 of 36 lines name another file, or none, in players that fold \"..\" by name (VLC, "
       "audacious, MPD), as the folder of \"/l/mix.m3u\" is reached through a link; --path "
       "absolute or --path url serves every player",
       "\"/l/mix.m3u\" のﾌｫﾙﾀﾞはﾘﾝｸを経由するため、36 行のうち 26 行は \"..\" を名前でたどる"
       "ﾌﾟﾚｰﾔｰ (VLC、audacious、MPD) では別のﾌｧｲﾙを指すか、何も指しません。--path absolute か "
       "--path url ならどのﾌﾟﾚｰﾔｰでも同じです"},
      {{K::kLinesReadTwoWaysWritten, {26, 36}},
       "26 of 36 lines read two ways (link): Absolute paths",
       "36 件中 26 件はﾘﾝｸで読み方が変わる (絶対ﾊﾟｽ推奨)"},
      {{K::kFoldersNotRead, {2}},
       "2 folder(s) could not be read; their files are not in the list",
       "2 個のﾌｫﾙﾀﾞを読めませんでした。その中のﾌｧｲﾙはﾘｽﾄにありません"},
      {{K::kFoldersNotReadShown, {2, "Locked"}},
       "2 folder(s) could not be read (Locked)",
       "2 個のﾌｫﾙﾀﾞを読めません (Locked)"},
      {{K::kFormatFiles, {"flac", 120}}, "120 flac", "flac 120 件"},
      {{K::kOtherFormatsLeftOut, {180, "120 flac, 60 ogg", "mp3,mp4,flac,ogg"}},
       "180 file(s) of other formats left out (120 flac, 60 ogg); add them with --ext "
       "mp3,mp4,flac,ogg",
       "他の形式の 180 ﾌｧｲﾙは対象外です (120 flac, 60 ogg)。--ext mp3,mp4,flac,ogg で追加できま"
       "す"},
      {{K::kOtherFormatsLeftOutShown, {240, "flac・ogg・m4a"}},
       "240 skipped (flac・ogg・m4a): Settings → Other extensions",
       "240 件 (flac・ogg・m4a) は対象外: 設定→その他の拡張子"},
      {{K::kPlaylistEntriesNoFile, {3, 50}},
       "3 of the 50 entries read from playlists name no file here",
       "ﾌﾟﾚｲﾘｽﾄから読んだ 50 件のうち 3 件はﾌｧｲﾙがありません"},
      {{K::kPlaylistEntriesNoFileShown, {3, 50}},
       "3 of 50 playlist entries name no file",
       "ﾌﾟﾚｲﾘｽﾄの 50 件中 3 件はﾌｧｲﾙがありません"},
      {{K::kPlaylistLinesOtherExtensions, {42}},
       "42 line(s) of the playlists read left out: extensions not chosen (see --ext)",
       "読んだﾌﾟﾚｲﾘｽﾄの 42 行は拡張子が対象外のため追加していません (--ext を確認)"},
      {{K::kPlaylistLinesOtherExtensionsShown, {42}},
       "42 lines of other extensions: Settings → Other extensions",
       "ﾌﾟﾚｲﾘｽﾄの 42 行は拡張子が対象外: 設定→その他の拡張子"},
      {{K::kRewrittenInPlace, {"/l/mix.m3u"}},
       "\"/l/mix.m3u\" was rewritten in place, as its folder takes no new file; had the program "
       "been stopped while it wrote, the file would have been damaged",
       "\"/l/mix.m3u\" はﾌｫﾙﾀﾞに新しいﾌｧｲﾙを作れないため、その場で書き直しました。書き込みの途中"
       "で止められていれば、ﾌｧｲﾙは壊れていました"},
      {{K::kOwnerNotKept, {"/l/mix.m3u", "bob", "secret", "bob", "users"}},
       "the owner and group of \"/l/mix.m3u\" (bob:secret) could not be kept: it now belongs to "
       "bob:users",
       "\"/l/mix.m3u\" の所有者とｸﾞﾙｰﾌﾟ (bob:secret) を保てませんでした。今は bob:users のﾌｧｲﾙ"
       "です"},
      {{K::kOwnersNotKept, {3, "/l/mix1.m3u", "bob", "secret", "bob", "users"}},
       "the owner and group (bob:secret) of 3 files, the first \"/l/mix1.m3u\", could not be "
       "kept: they now belong to bob:users",
       "3 個のﾌｧｲﾙ (最初は \"/l/mix1.m3u\") の所有者とｸﾞﾙｰﾌﾟ (bob:secret) を保てませんでした。"
       "今は bob:users のﾌｧｲﾙです"},
      {{K::kInvalidWindowHandle},
       "Invalidate Window Handle in FileDrop",
       "Invalidate Window Handle in FileDrop"},
      {{K::kOutOfMemory}, "out of memory", "ﾒﾓﾘが不足しています"},
      {{K::kUnknownFailure}, "an unknown failure occurred", "不明なｴﾗｰが発生しました"},
      {{K::kSettingsUnreadable, {"(cause)"}},
       "the settings file cannot be read, so the program started with the default settings: "
       "(cause)",
       "設定ﾌｧｲﾙを読み込めないため既定の設定で開始しました: (cause)"},
      {{K::kPositionNotSaved, {"(cause)"}},
       "cannot save the position: (cause)",
       "位置を保存できません: (cause)"},
      {{K::kSizeSavedNotPosition},
       "Size saved; the compositor places the window (Wayland)",
       "ｻｲｽﾞを保存しました。位置はｺﾝﾎﾟｼﾞﾀが決めます (Wayland)"},
      {{K::kSizeFittedNotPosition},
       "Size fitted; the compositor places the window (Wayland)",
       "ｻｲｽﾞを合わせました。位置はｺﾝﾎﾟｼﾞﾀが決めます (Wayland)"},
      {{K::kWindowNotMoved},
       "Not moved: the compositor places the window (Wayland)",
       "移動できません。位置はｺﾝﾎﾟｼﾞﾀが決めます (Wayland)"},
      {{K::kSettingsNotSaved, {"(cause)"}},
       "cannot save the settings: (cause)",
       "設定を保存できません: (cause)"},
      {{K::kNoEditor}, "no editor found to open the file", "ﾌｧｲﾙを開くｴﾃﾞｨﾀが見つかりません"},
      {{K::kEditorNotStarted, {"/bin/ed", V::SystemError(ENOENT)}},
       "cannot start the editor /bin/ed: No such file or directory",
       "ｴﾃﾞｨﾀ /bin/ed を起動できません: そのようなﾌｧｲﾙやﾌｫﾙﾀﾞはありません"},
      {{K::kHelpMissing}, "the help file is missing", "ﾍﾙﾌﾟﾌｧｲﾙが見つかりません"},
      {{K::kFileTypeFolder}, "Folder", "ﾌｫﾙﾀﾞ"},
      {{K::kFileTypeDrive}, "Drive", "ﾄﾞﾗｲﾌﾞ"},
      {{K::kFileTypeLink}, "Shortcut", "ｼｮｰﾄｶｯﾄ"},
      {{K::kFileTypeUnknown}, "Unknown", "不明"},
      {{K::kFileTypePlaylist}, "Playlist", "ﾌﾟﾚｲﾘｽﾄ"},
      {{K::kFileTypeOfExtension, {"MP3"}}, "MP3 file", "MP3 ﾌｧｲﾙ"},
      {{K::kFileTypeFile}, "File", "ﾌｧｲﾙ"},
      {{K::kNoFilesOfChosenExtensions, {"mp3・mp4", "flac", 120}},
       "No mp3・mp4 (120 flac): Settings → Other extensions",
       "mp3・mp4 なし (flac 120 件): 設定→その他の拡張子 で追加"},
      {{K::kNoExtensionChosen, {"flac", 120}},
       "Nothing chosen (120 flac): Settings → Other extensions",
       "拡張子の指定なし (flac 120 件): 設定→その他の拡張子 で追加"},
      {{K::kUnfindableLines, {2, 4, V::File(file)}},
       "2 of 4 lines name no file from the folder of \"/m/\\x01list.m3u\"; players will skip them",
       "\"/m/\\x01list.m3u\" のﾌｫﾙﾀﾞから 4 行のうち 2 行のﾌｧｲﾙが見つかりません。ﾌﾟﾚｰﾔｰはそれらを"
       "飛ばします"},
      {{K::kUnfindableLinesSeePathOption, {26, 26, "/l/mix.m3u"}},
       "26 of 26 lines name no file from the folder of \"/l/mix.m3u\"; players will skip them (see "
       "--path)",
       "\"/l/mix.m3u\" のﾌｫﾙﾀﾞから 26 行のうち 26 行のﾌｧｲﾙが見つかりません。ﾌﾟﾚｰﾔｰはそれらを飛ば"
       "します (--path を確認してください)"},
      {{K::kUnfindableLinesWritten, {3, 26}},
       "3 of 26 lines not found from the output (path style?)",
       "26 件中 3 件は出力先から見つかりません (ﾊﾟｽ指定?)"},
      {{K::kNoStatus}, "", ""},
      {{K::kSearchingFolder, {"/m/Live/"}}, "/m/Live/: searching", "/m/Live/ 検索中"},
      {{K::kListingFiles, {"/m/Live/"}}, "/m/Live/: listing files", "/m/Live/ ﾌｧｲﾙ検索中"},
      {{K::kReadingTags, {std::size_t{1234}, std::size_t{20000}}},
       "Reading tags 1234/20000",
       "曲情報を読み込み中 1234/20000"},
      {{K::kWritingOutput}, "Writing the m3u file...", "m3uﾌｧｲﾙ出力中..."},
      {{K::kSavingList}, "Saving...", "保存中..."},
      {{K::kDigitsTooFew},
       "The file numbers do not fit their digits",
       "出力番号が桁数に収まりません"},
      {{K::kNotAPlaylist, {"a.mp3"}},
       "The output file a.mp3 has no m3u extension",
       "出力ﾌｧｲﾙの a.mp3 は拡張子が m3u ではありません"},
      {{K::kStopSearch}, "Stop search", "検索中止"},
      {{K::kSearchStopped}, "The search was stopped", "検索を中止しました"},
      {{K::kStopOutput}, "Stop output", "出力中止"},
      {{K::kOutputStopped}, "The m3u output was stopped", "m3u出力を中止しました"},
      {{K::kDividedIntoFiles, {3}}, "Divided into 3 files", "3 ﾌｧｲﾙに分割されます"},
      {{K::kDividedIntoLists, {"33-34"}}, "33-34 entries per file", "33-34 ﾘｽﾄに分割されます"},
      {{K::kWroteNoFile, {0}}, "Wrote 0 files, 0 entries", "0 ﾌｧｲﾙ、0 件を書き込みました"},
      {{K::kWroteOneFile, {4, V::File("/l/mix.m3u")}},
       "Wrote 1 file, 4 entries: /l/mix.m3u",
       "1 ﾌｧｲﾙ、4 件を書き込みました: /l/mix.m3u"},
      {{K::kWroteFiles, {3, 25, V::File("/l/mix1.m3u"), V::File("/l/mix3.m3u")}},
       "Wrote 3 files, 25 entries: /l/mix1.m3u ... /l/mix3.m3u",
       "3 ﾌｧｲﾙ、25 件を書き込みました: /l/mix1.m3u ... /l/mix3.m3u"},
      {{K::kSavedList, {5, V::File("/l/saved.m3u")}},
       "Saved 5 entries: /l/saved.m3u",
       "5 件を保存しました: /l/saved.m3u"},
      {{K::kNoMusicFilesFound, {"\"/m\", \"/n\""}},
       "no music files found in \"/m\", \"/n\"",
       "\"/m\", \"/n\" に音楽ﾌｧｲﾙが見つかりません"},
      {{K::kDigitsNeeded, {1, 12, 2, 1}},
       "the file numbers 1 to 12 need 2 digits, but --digits is 1",
       "出力番号 1 から 12 には 2 桁が必要ですが、--digits は 1 です"},
      {{K::kStandardOutput}, "standard output", "標準出力"},
      {{K::kWarning, {"(text)"}}, "warning: (text)", "警告: (text)"},
      {{K::kNote, {"(text)"}}, "note: (text)", "注意: (text)"},
      {{K::kTryHelp, {"quillarno-cli"}},
       "Try 'quillarno-cli --help' for more information.",
       "詳しくは 'quillarno-cli --help' を見てください。"},
      {{K::kUnknownOption, {"-x"}},
       "unknown option '-x' (a file whose name begins with '-' goes after '--')",
       "不明なｵﾌﾟｼｮﾝ '-x' です ('-' で始まる名前のﾌｧｲﾙは '--' の後に書きます)"},
      {{K::kFailureNotReported}, "a failure could not be reported", "ｴﾗｰを報告できませんでした"},
      {{K::kOutOfMemoryWhile, {"(doing)"}},
       "out of memory while (doing)",
       "(doing)中にﾒﾓﾘが不足しました"},
      {{K::kDoingStart}, "starting", "開始"},
      {{K::kDoingGather}, "gathering the inputs", "入力の収集"},
      {{K::kDoingPrint}, "printing the list", "一覧の出力"},
      {{K::kDoingSave}, "saving the list", "一覧の保存"},
      {{K::kDoingOutput}, "making the output", "出力の作成"},
  };
  // Gathers the kinds that have a row, so that the check after the loop notices a new kind nobody
  // added one for. Several rows of one kind count once. Only the size is compared, with the
  // numeric value of kCaptionInput, so rows must stay with the kinds numbered below it: one for a
  // later kind would fill the place of a missing one.
  std::set<K> covered;
  for (const Row& row : rows) {
    // The English text names the failing row, as the rows share the same few checks.
    SCOPED_TRACE(row.english);
    covered.insert(row.message.kind());
    EXPECT_EQ(row.message.Text(Language::kEnglish), row.english);
    EXPECT_EQ(row.message.Text(Language::kJapanese), row.japanese);
    // Wrapping the message in an Error must not change its texts. what() takes no language and
    // gives the English one, so a handler that wants Japanese has to call Text on the error
    // itself.
    const Error error(row.message);
    // One side is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(error.what(), row.english);
    EXPECT_EQ(error.Text(Language::kJapanese), row.japanese);
  }
  // The form's texts, which take no values, are checked where the window shows them
  // (tests/app/window_texts_test.cpp).
  EXPECT_EQ(covered.size(), static_cast<std::size_t>(K::kCaptionInput)) << "a kind without a row";
}

// A file failure: what, the system's or the program's reason, and a note, all in one language.
TEST(Messages, FileFailuresInBothLanguages) {
  // The rows go through the ways of building an IoError. A kind and a name with an errno code put
  // the system's reason after a colon, and code 0 leaves out both colon and reason. A Message can
  // stand in place of the code, as with the size limit. An IoError built from another one and a
  // Message adds that message in brackets at the end, after the reason.
  struct Row {
    IoError error;
    std::string english, japanese;
  } rows[] = {
      {IoError(K::kCannotCreateFile, "/l/mix.m3u", EACCES),
       "cannot create file \"/l/mix.m3u\": Permission denied",
       "ﾌｧｲﾙ \"/l/mix.m3u\" を作成できません: 許可がありません"},
      {IoError(K::kCannotWriteTo, "standard output", 0), "cannot write \"standard output\"",
       "\"standard output\" に書き込めません"},
      {IoError(K::kCannotReadFile, "/l/big.m3u", Message(K::kFileLargerThan, {1024})),
       "cannot read file \"/l/big.m3u\": larger than 1024 bytes",
       "ﾌｧｲﾙ \"/l/big.m3u\" を読み込めません: 1024 ﾊﾞｲﾄより大きいﾌｧｲﾙです"},
      {IoError(IoError(K::kCannotWriteFile, "/l/mix2.m3u", ENOSPC),
               Message(K::kNothingChanged, {3})),
       "cannot write file \"/l/mix2.m3u\": No space left on device (nothing was changed: the 3 "
       "files and their backups are as they were)",
       "ﾌｧｲﾙ \"/l/mix2.m3u\" に書き込めません: ﾃﾞﾊﾞｲｽに空き領域がありません (何も変更していません。"
       "3 個のﾌｧｲﾙもそのﾊﾞｯｸｱｯﾌﾟも元のままです)"},
      {IoError(Message(K::kCannotBackUpFile, {"/l/mix.m3u", "/l/mix.bak"}), "/l/mix.m3u", 0,
               Message(K::kFileImmutable)),
       "cannot make the backup \"/l/mix.bak\" of \"/l/mix.m3u\": it is immutable or append-only",
       "ﾌｧｲﾙ \"/l/mix.m3u\" のﾊﾞｯｸｱｯﾌﾟ \"/l/mix.bak\" を作成できません: 変更できない属性 "
       "(immutable または append-only) が付いています"},
      {IoError(IoError(K::kWrittenFolderNotFlushed, "/l/mix3.m3u", EIO),
               Message(K::kAllWritten, {3})),
       "\"/l/mix3.m3u\" was written, but its folder could not be flushed: Input/output error "
       "(all 3 files were written)",
       "\"/l/mix3.m3u\" は書き込みましたが、そのﾌｫﾙﾀﾞの変更をﾃﾞｨｽｸに書き出せませんでした: "
       "入出力ｴﾗｰです (3 個のﾌｧｲﾙはすべて書き込みました)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.english);
    // what() and the English Text must agree; the same failure would otherwise read differently
    // depending on which of the two a caller prints.
    EXPECT_EQ(row.error.what(), row.english);
    EXPECT_EQ(row.error.Text(Language::kEnglish), row.english);
    EXPECT_EQ(row.error.Text(Language::kJapanese), row.japanese);
  }
  // The index picks the ENOSPC row, so a row inserted above it shifts the number. That error was
  // built from another IoError and a note: the outer error must still give the file name and code
  // of the inner one.
  EXPECT_EQ(rows[3].error.fileName(), "/l/mix2.m3u");
  // The code survives as a number, so callers can tell a full disk from other failures without
  // parsing the text.
  EXPECT_EQ(rows[3].error.errorCode(), ENOSPC);
}

TEST(Messages, SystemReasonsInBothLanguages) {
  // The English reasons expected here are the words of glibc's strerror; a C library with other
  // wording would fail this test without any fault in the messages.
  EXPECT_EQ(SystemErrorText(EISDIR, Language::kEnglish), "Is a directory");
  // The Japanese reason comes from a table of the program's own, which uses the window's word for
  // folder.
  EXPECT_EQ(SystemErrorText(EISDIR, Language::kJapanese), "ﾌｫﾙﾀﾞです");
  // A code the Japanese table does not know is still worded in Japanese alone.
  EXPECT_EQ(SystemErrorText(EDOM, Language::kJapanese),
            "ｼｽﾃﾑｴﾗｰ (番号 " + std::to_string(EDOM) + ")");
  // A number that is no errno value still gives a text with the number in it, not an empty reason.
  EXPECT_EQ(SystemErrorText(100000, Language::kEnglish), "Unknown error 100000");
}

TEST(Messages, LongNamesAreShortenedInTheMiddle) {
  // Exactly 300 characters is the longest name left alone, so this pins the limit from below.
  const std::string fits(300, 'a');
  EXPECT_EQ(NameForMessage(fits), fits);
  // 1 + 200 + 200 + 4 makes 405 characters, too long to be shown whole. The different letters in
  // the two halves show from which end each kept part was taken.
  const std::string name = "/" + std::string(200, 'h') + std::string(200, 't') + ".mp3";
  const std::string shown = NameForMessage(name);
  // The head keeps 150 characters (the slash and 149 h), the tail 149 (145 t and ".mp3"), and the
  // ellipsis brings the sum back to 300. Keeping the tail preserves the extension.
  EXPECT_EQ(shown, "/" + std::string(149, 'h') + "…" + std::string(145, 't') + ".mp3");
  // Characters count, not bytes, and an escape is never cut.
  std::string kana;
  // Index 150 is the first character after the 150 kept at the front, so the escape that stands
  // for \x1b lies right at the cut, where a careless split would leave part of it behind.
  for (int i = 0; i < 400; ++i) kana += i == 150 ? "\x1b" : "音";
  const std::string shortened = NameForMessage(kana);
  // Looking for the beginning of the escape alone also catches a fragment such as \x1 without its
  // last digit.
  EXPECT_EQ(shortened.find("\\x1"), std::string::npos) << shortened;
  EXPECT_TRUE(shortened.starts_with("音") && shortened.ends_with("音"));
  // The kept character and the ellipsis take three bytes each in UTF-8, so 150 + 1 + 149
  // characters are 450 + 3 + 447 = 900 bytes. A limit counted in bytes would give a much shorter
  // text.
  EXPECT_EQ(shortened.size(), 150 * 3 + 3 + 149 * 3);
}

// The Japanese texts write katakana half-width, as the window's own texts do: no letter of the
// full-width katakana block (U+30A1 to U+30FA, and the long vowel mark U+30FC) stands in a kind's
// wording or in a system reason. The middle dot U+30FB of the designed captions may.
TEST(Messages, JapaneseKatakanaIsHalfWidth) {
  // Finds full-width katakana by decoding three-byte UTF-8 sequences by hand. Stepping one byte at
  // a time does no harm: continuation bytes lie between 0x80 and 0xBF, so in valid UTF-8 the lead
  // byte 0xE3 cannot turn up inside another character.
  const auto fullWidthKatakana = [](std::string_view text) {
    // Written as i + 2 < size and not i < size - 2, because the unsigned subtraction would wrap
    // round for texts shorter than two bytes, among them the empty wording of kNoStatus.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
      // Where char is signed, the byte 0xE3 would be negative and never equal the constant; the
      // cast prevents that.
      const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
      // 0xE3 leads the code points U+3000 to U+3FFF, which include the katakana block. Half-width
      // katakana begins with 0xEF and is skipped here.
      if (byte(0) != 0xE3) continue;
      // The lead byte gives 0x3000 and each following byte six bits. For メ, the bytes E3 83 A1
      // give 0x3000 | 0x03 << 6 | 0x21 = 0x30E1, which is inside the range tested next.
      const unsigned point = 0x3000 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
      // Two conditions are needed because the permitted middle dot, U+30FB, lies between the last
      // letter and the long vowel mark.
      if ((point >= 0x30A1 && point <= 0x30FA) || point == 0x30FC) return true;
    }
    return false;
  };
  // These are assertions, so the test stops here if the detector is broken; one that found nothing
  // would let both loops below pass without checking anything.
  ASSERT_TRUE(fullWidthKatakana("メモリ"));  // the check itself
  ASSERT_FALSE(fullWidthKatakana("ﾒﾓﾘ・ｰ"));
  for (int i = 0; i < static_cast<int>(K::kCount); ++i) {
    const std::string_view text = MessageFormat(static_cast<K>(i), Language::kJapanese);
    EXPECT_FALSE(fullWidthKatakana(text)) << i << ": " << text;
  }
  // On x86 Linux the errno values end at 133, so the range takes them in and runs on into numbers
  // without a meaning, where the numbered fallback text is checked as well.
  for (int code = 1; code < 200; ++code) {
    const std::string text = SystemErrorText(code, Language::kJapanese);
    EXPECT_FALSE(fullWidthKatakana(text)) << code << ": " << text;
  }
}

TEST(Errors, StrToIntQuotesTheTextItCannotConvert) {
  // A leading minus sign belongs to the number and is not refused.
  EXPECT_EQ(StrToInt("-3"), -3);
  try {
    StrToInt("abc");
    // Reached only if StrToInt returns normally; without it the test would pass when nothing is
    // thrown. An exception of another type is not caught below and fails the test through the
    // framework.
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    // Both sides are C strings here, so EXPECT_EQ would compare addresses; EXPECT_STREQ compares
    // the characters. The text is the same as in the kNotAnInteger row of the table above.
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

}  // namespace
}  // namespace quillarno
