// The wording of every message, one table per language, and the system's reasons for error codes.
//
// To add a kind of message: add it to MessageKind (util/messages.h), then add its line at the same
// place in kEnglish and in kJapanese below (the build fails while a table is out of order or
// short), with "{0}", "{1}"... for the values in the order the code passes them; both languages
// use every value. Throw it as Error(Message(MessageKind::kNew, {values...})), or as one of the
// derived errors, or show it as a status text (Feedback::SetStatus); tests/util/messages_test.cpp
// holds a row for each kind in both languages.
//
// The Japanese texts write katakana half-width as the window's own texts do.

#include <cerrno>
#include <cstring>
#include <string>

#include "util/messages.h"

namespace quillarno {
namespace {

// One line of a table: a kind and its text. MessageFormat finds a text by its position alone and
// never compares kinds, so the kind is there for InKindOrder to check at compile time and for a
// reader to find the line. Both members can be set at compile time, so the tables are constexpr
// and need no set-up when the program starts.
struct Wording {
  // Must equal the line's own position in its table: position 0 holds kNotAnInteger, the
  // enumerator of value 0, position 1 holds kValueOutOfRange, and so on.
  MessageKind kind;
  // Views a string literal, which lives as long as the program, so MessageFormat hands the view
  // out without a copy. Message::Text replaces a brace, one digit and a closing brace, so a text
  // can use at most ten values, {0} to {9}; "{10}" would be shown as it stands. A number beyond
  // the values passed puts in nothing, so a wrong number here loses a value without any error.
  std::string_view text;
};

using K = MessageKind;

// The number in braces is the value's place in the code's list, not its place in the sentence, so
// a text may use values in another order. kNoFilesOfChosenExtensions given "mp3", "flac" and 120
// becomes "No mp3 (120 flac): ...", and kCannotBackUpFile names the backup, {1}, before the file,
// {0}. Renumbering a text to read 0, 1, 2 would swap its values. Neighbouring literals without a
// comma are joined into one text, so the space at the end of a broken line is part of the wording
// and keeps two words apart.
constexpr Wording kEnglish[] = {
    {K::kNotAnInteger, "'{0}' is not a valid integer value"},
    {K::kValueOutOfRange, "Value {0} must be between {1} and {2}"},
    {K::kSettingOutOfRange, "{0} {1} is not within {2} to {3}"},
    {K::kOutputCountBeyondWindow,
     "{0} files were added, and the list holds {1}: more than Entries can be (at most {2}); "
     "quillarno-cli writes lists of any length"},
    {K::kListIndexOutOfBounds, "list index out of bounds ({0})"},
    {K::kRandomRange, "Random needs a range of at least 1, not {0}"},
    {K::kPlayRateNotAnInteger, "The play rate '{0}' of \"{1}\" is not a valid integer value"},
    {K::kPlayRateNotAnIntegerFromPlaylist,
     "The play rate '{0}' of \"{1}\" is not a valid integer value (it comes from a play-rate line "
     "of the playlist \"{2}\")"},
    {K::kNoEntries, "no files are listed"},
    {K::kNoEntryCanBeTaken,
     "no listed file has a play rate of 1 or more, so nothing can be output"},
    {K::kCannotOpenFile, "cannot open file \"{0}\""},
    {K::kCannotReadFile, "cannot read file \"{0}\""},
    {K::kCannotCreateFile, "cannot create file \"{0}\""},
    {K::kCannotWriteFile, "cannot write file \"{0}\""},
    {K::kCannotReplaceFile, "cannot replace file \"{0}\""},
    {K::kCannotBackUpFile, "cannot make the backup \"{1}\" of \"{0}\""},
    {K::kCannotCreateFolder, "cannot create folder \"{0}\""},
    {K::kCannotTellWorkingFolder, "cannot tell the working folder \"{0}\""},
    {K::kCannotTellProgramFile, "cannot tell the program's file \"{0}\""},
    {K::kCannotOpenInput, "cannot open input \"{0}\""},
    {K::kCannotWriteTo, "cannot write \"{0}\""},
    {K::kWrittenFolderNotFlushed, "\"{0}\" was written, but its folder could not be flushed"},
    {K::kMusicFileAsOutput,
     "will not write a playlist over \"{0}\": \"{1}\" is the extension of music files"},
    {K::kSameFileInOneRun,
     "will not write one file twice in one run: \"{0}\" and \"{1}\" are the same file; nothing "
     "was written"},
    {K::kNotARegularFile, "not a regular file"},
    {K::kFileLargerThan, "larger than {0} bytes"},
    {K::kFolderAllowsNoNewFile, "its folder allows no new file; nothing was changed"},
    {K::kFileImmutable, "it is immutable or append-only"},
    {K::kNoReaderOfFifo, "no program is reading this FIFO"},
    {K::kNothingChanged, "nothing was changed: the {0} files and their backups are as they were"},
    {K::kPartlyWritten,
     "{0} of the {1} files, all that are no device or FIFO, had been replaced and stay so; a write "
     "through a device or FIFO cannot be undone"},
    {K::kNotPutBack, "{0} of the {1} files had been replaced and could not be put back"},
    {K::kAllWritten, "all {0} files were written"},
    {K::kLinkNotFollowed,
     "the link \"{0}\" is not followed: it lies in a folder that every user may write to, and "
     "belongs neither to you nor to the folder's owner"},
    {K::kOutputBeingWritten, "another run of the program is writing this output; waited {0} s"},
    {K::kNotAnIniKey, "[{0}] {1} cannot be a section and key of an initialisation file"},
    {K::kIniValueWithLineBreak,
     "the value of {1} in [{0}] holds a line break and cannot be stored"},
    {K::kIncludesTooDeep, "Includes nested deeper than {0} levels at playlist \"{1}\""},
    {K::kPlaylistTooLarge,
     "Playlist \"{0}\" expands to more than {1} lines or {2} MB with its includes"},
    {K::kPlaylistIncludesItself, "Playlist \"{0}\" includes itself (included again by \"{1}\")"},
    {K::kTooManyFiles, "more files found than one search can hold"},
    {K::kExtensionsOfOwnBoxes,
     "{0}: chosen by their own boxes (Search → Extensions searched in folders), not here"},
    {K::kNotFileExtensions, "{0}: no file extension, left out"},
    {K::kUnfindableLines,
     "{0} of {1} lines name no file from the folder of \"{2}\"; players will skip them"},
    {K::kUnfindableLinesSeePathOption,
     "{0} of {1} lines name no file from the folder of \"{2}\"; players will skip them (see "
     "--path)"},
    // Short enough for the status bar of the designed window.
    {K::kUnfindableLinesWritten, "{0} of {1} lines not found from the output file (path style?)"},
    // Short enough for the status bar of the designed window.
    {K::kNamesWithLineBreak, "{0} file(s) left out: line breaks in their names"},
    {K::kLinesReadTwoWays,
     "{0} of {1} lines name another file, or none, in players that fold \"..\" by name (VLC, "
     "audacious, MPD), as the folder of \"{2}\" is reached through a link; --path absolute or "
     "--path url serves every player"},
    // Short enough for the status bar of the designed window.
    {K::kLinesReadTwoWaysWritten, "{0} of {1} lines read two ways via a link: use Absolute paths"},
    {K::kRewrittenInPlace,
     "\"{0}\" was rewritten in place, as its folder takes no new file; had the program been "
     "stopped while it wrote, the file would have been damaged"},
    {K::kOwnerNotKept,
     "the owner and group of \"{0}\" ({1}:{2}) could not be kept: it now belongs to {3}:{4}"},
    {K::kOwnersNotKept,
     "the owner and group ({2}:{3}) of {0} files, the first \"{1}\", could not be kept: they now "
     "belong to {4}:{5}"},
    // The exact text of this failure, whatever the language.
    {K::kInvalidWindowHandle, "Invalidate Window Handle in FileDrop"},
    {K::kOutOfMemory, "out of memory"},
    {K::kUnknownFailure, "an unknown failure occurred"},
    {K::kSettingsUnreadable,
     "the settings file cannot be read, so the program started with the default settings: {0}"},
    {K::kPositionNotSaved, "cannot save the position: {0}"},
    // Short enough for the status bar of the designed window.
    {K::kSizeSavedNotPosition, "Size saved; the compositor places the window (Wayland)"},
    {K::kSizeFittedNotPosition, "Size fitted; the compositor places the window (Wayland)"},
    {K::kWindowNotMoved, "Not moved: the compositor places the window (Wayland)"},
    {K::kSettingsNotSaved, "cannot save the settings: {0}"},
    {K::kNoEditor, "no editor found to open the file"},
    {K::kEditorNotStarted, "cannot start the editor {0}: {1}"},
    {K::kHelpMissing, "the help file is missing"},
    {K::kFileTypeFolder, "Folder"},
    {K::kFileTypeDrive, "Drive"},
    {K::kFileTypeLink, "Shortcut"},
    {K::kFileTypeUnknown, "Unknown"},
    {K::kFileTypePlaylist, "Playlist"},
    {K::kFileTypeOfExtension, "{0} file"},  // the extension in capitals: "MP3 file"
    {K::kFileTypeFile, "File"},
    // Short enough for the status bar of the designed window.
    {K::kNoFilesOfChosenExtensions, "No {0} ({2} {1}): Settings → Other extensions"},
    {K::kNoExtensionChosen, "Nothing chosen ({1} {0}): Settings → Other extensions"},
    {K::kNoStatus, ""},
    // The progress word after the folder: a terminal's line is cut from its front.
    {K::kSearchingFolder, "{0}: searching"},
    {K::kListingFiles, "{0}: listing files"},
    {K::kReadingTags, "Reading tags {0}/{1}"},
    {K::kWritingOutput, "Writing the m3u file..."},
    {K::kSavingList, "Saving..."},
    {K::kDigitsTooFew, "The file numbers do not fit their digits"},
    {K::kNotAPlaylist, "The output file {0} has no m3u extension"},
    {K::kStopSearch, "Stop search"},
    {K::kSearchStopped, "The search was stopped"},
    {K::kStopOutput, "Stop output"},
    {K::kOutputStopped, "The m3u output was stopped"},
    {K::kDividedIntoFiles, "Divided into {0} files"},
    {K::kDividedIntoLists, "{0} entries per file"},
    {K::kWroteNoFile, "Wrote 0 files, {0} entries"},
    {K::kWroteOneFile, "Wrote 1 file, {0} entries: {1}"},
    {K::kWroteFiles, "Wrote {0} files, {1} entries: {2} ... {3}"},
    {K::kSavedList, "Saved {0} entries: {1}"},
    {K::kNoMusicFilesFound, "no music files found in {0}"},
    {K::kDigitsNeeded, "the file numbers {0} to {1} need {2} digits, but --digits is {3}"},
    {K::kStandardOutput, "standard output"},
    {K::kWarning, "warning: {0}"},
    {K::kNote, "note: {0}"},
    {K::kTryHelp, "Try '{0} --help' for more information."},
    {K::kUnknownOption, "unknown option '{0}' (a file whose name begins with '-' goes after '--')"},
    {K::kFailureNotReported, "a failure could not be reported"},
    {K::kOutOfMemoryWhile, "out of memory while {0}"},
    {K::kDoingStart, "starting"},
    {K::kDoingGather, "gathering the inputs"},
    {K::kDoingPrint, "printing the list"},
    {K::kDoingSave, "saving the list"},
    {K::kDoingOutput, "making the output"},
    {K::kCaptionInput, "Input"},
    {K::kCaptionOutput, "Output"},
    {K::kPageOrder, "Shuffle/Random"},
    {K::kOrderShuffle, "Shuffle"},
    {K::kOrderRandomize, "Randomize"},
    {K::kOrderInOrder, "In order"},
    {K::kPathNoPath, "Names only"},
    {K::kPathRelativeToInput, "Relative to the input folder"},
    {K::kPathRelativeToOutput, "Relative to the output file"},
    {K::kPathAbsolute, "Absolute paths"},
    {K::kCaptionMakeBackup, "Make backups"},
    {K::kCaptionUsePercent, "Use play rates"},
    {K::kCaptionOutputCount, "Entries"},
    {K::kCaptionCursorPercent, "Left/Right set the rate"},
    {K::kPageSearch, "Search"},
    {K::kCaptionSearchSubFolder, "Search subfolders"},
    {K::kCaptionSearchedExtensions, "Extensions searched in folders"},
    {K::kCaptionNoDuplication, "Skip duplicate files"},
    {K::kPageDivision, "Division"},
    {K::kCaptionOutputDivision, "Divide the output file"},
    {K::kCaptionFixListCount, "By entries"},
    {K::kCaptionFixFileCount, "By files"},
    {K::kCaptionDivideByLists, "entries per file"},
    {K::kCaptionDivideIntoFiles, "files"},
    {K::kCaptionDivideInformation, "Divided into files"},
    {K::kPageNumbering, "Numbering"},
    {K::kCaptionFigure, "digits in the sequence number"},
    {K::kCaptionStartNumber, "is the first number"},
    {K::kColumnFile, "Files"},
    {K::kColumnPercent, "Play rate"},
    {K::kMenuFile, "File(&F)"},
    {K::kItemInputFile, "Input files(&I)..."},
    {K::kItemInputFolder, "Input folder(&D)..."},
    {K::kItemOutputFile, "Output file(&O)..."},
    {K::kItemMakeM3u, "Write m3u(&M)"},
    {K::kItemSave, "Save(&S)..."},
    {K::kItemExit, "Exit(&E)"},
    {K::kMenuEdit, "Edit(&E)"},
    {K::kItemClear, "Clear(&C)"},
    {K::kItemChangePercent, "Change play rate(&P)..."},
    {K::kItemFitFileCount, "Output as many as listed(&S)"},
    {K::kItemOpenOutputFile, "Open the output in the editor(&O)"},
    {K::kMenuWindow, "Window(&W)"},
    {K::kItemFitByResizing, "Fit by resizing(&S)"},
    {K::kItemFitByMoving, "Fit by moving(&M)"},
    {K::kItemSavePosition, "Save position(&P)"},
    {K::kMenuSettings, "Settings(&S)"},
    {K::kItemEditor, "Editor to open files(&E)..."},
    {K::kItemSaveSettings, "Save settings(&S)"},
    {K::kItemSpreadArtists, "No artist twice in a row(&A)"},
    {K::kItemExtInf, "Write track info (#EXTINF)(&I)"},
    {K::kItemExtOther, "Other extensions(&X)..."},
    {K::kMenuHelp, "Help(&H)"},
    {K::kItemContents, "Contents(&C)"},
    {K::kItemAbout, "About(&A)"},
    {K::kDialogInputFile, "Choose input files"},
    {K::kFilterInputFile, "Playlist files (*.m3u)|*.m3u|All files (*.*)|*.*"},
    {K::kDialogInputFolder, "Choose the input folder"},
    {K::kDialogOutputFile, "Choose the output file"},
    {K::kFilterOutputFile, "Playlist files (*.m3u)|*.m3u"},
    {K::kFilterEditor, "Editor programs (*.exe)|*.exe"},
    {K::kDialogSaveList, "Save the list as a playlist"},
    {K::kFilterSaveList, "Playlist files (*.m3u)|*.m3u|All files (*.*)|*.*"},
    {K::kAbout, "Quillarno Version {0}\n\rm3u playlist maker"},
    {K::kPercentDialogTitle, "Change the play rate"},
    {K::kPercentDialogTitleCaption, "Title: "},
    {K::kButtonOk, "OK"},
    {K::kButtonCancel, "Cancel"},
    {K::kExtensionsDialogTitle, "Other extensions"},
    {K::kExtensionsDialogCaption, "Other extensions for folder searches and drops on the table:"},
    {K::kExtensionsDialogMore, "More (separated by commas):"},
    {K::kHelpWindowTitle, "Quillarno Help"},
};

// Each text takes the same value numbers as its English line, but Japanese word order often turns
// them round: kPartlyWritten and kNotPutBack name the total {1} before the part {0}, where English
// says "{0} of the {1}". The kDoing texts are nouns, because kOutOfMemoryWhile adds the rest of
// the phrase straight after the value: "開始" gives "開始中にﾒﾓﾘが不足しました", while English puts "starting"
// after "while". In the menus the letter after "&" is the same as in the English table, and the
// masks in the file filters are the same too, so change those in both tables together.
constexpr Wording kJapanese[] = {
    {K::kNotAnInteger, "'{0}' は有効な整数値ではありません"},
    {K::kValueOutOfRange, "値 {0} は {1} から {2} の範囲にありません"},
    {K::kSettingOutOfRange, "{0} の値 {1} は {2} から {3} の範囲にありません"},
    {K::kOutputCountBeyondWindow,
     "{0} 件のﾌｧｲﾙを追加し、ﾘｽﾄは {1} 件になりました。出力ﾘｽﾄ数 は {2} までです (quillarno-cli "
     "は件数の制限なく出力できます)"},
    {K::kListIndexOutOfBounds, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲外です ({0})"},
    {K::kRandomRange, "乱数の範囲は 1 以上でなければなりません ({0} が指定されました)"},
    {K::kPlayRateNotAnInteger, "\"{1}\" の再生率 '{0}' は有効な整数値ではありません"},
    {K::kPlayRateNotAnIntegerFromPlaylist,
     "\"{1}\" の再生率 '{0}' は有効な整数値ではありません (ﾌﾟﾚｲﾘｽﾄ \"{2}\" の再生率の行によるもの"
     "です)"},
    {K::kNoEntries, "指定ﾌｧｲﾙがありません"},
    {K::kNoEntryCanBeTaken, "再生率が1以上のﾌｧｲﾙがないため出力できません"},
    {K::kCannotOpenFile, "ﾌｧｲﾙ \"{0}\" を開けません"},
    {K::kCannotReadFile, "ﾌｧｲﾙ \"{0}\" を読み込めません"},
    {K::kCannotCreateFile, "ﾌｧｲﾙ \"{0}\" を作成できません"},
    {K::kCannotWriteFile, "ﾌｧｲﾙ \"{0}\" に書き込めません"},
    {K::kCannotReplaceFile, "ﾌｧｲﾙ \"{0}\" を置き換えられません"},
    {K::kCannotBackUpFile, "ﾌｧｲﾙ \"{0}\" のﾊﾞｯｸｱｯﾌﾟ \"{1}\" を作成できません"},
    {K::kCannotCreateFolder, "ﾌｫﾙﾀﾞ \"{0}\" を作成できません"},
    {K::kCannotTellWorkingFolder, "作業ﾌｫﾙﾀﾞ \"{0}\" を調べられません"},
    {K::kCannotTellProgramFile, "ﾌﾟﾛｸﾞﾗﾑのﾌｧｲﾙ \"{0}\" を調べられません"},
    {K::kCannotOpenInput, "入力 \"{0}\" を開けません"},
    {K::kCannotWriteTo, "\"{0}\" に書き込めません"},
    {K::kWrittenFolderNotFlushed,
     "\"{0}\" は書き込みましたが、そのﾌｫﾙﾀﾞの変更をﾃﾞｨｽｸに書き出せませんでした"},
    {K::kMusicFileAsOutput, "\"{0}\" にはﾌﾟﾚｲﾘｽﾄを書き込みません: \"{1}\" は音楽ﾌｧｲﾙの拡張子です"},
    {K::kSameFileInOneRun,
     "1 回の実行で同じﾌｧｲﾙに 2 度は書き込みません: \"{0}\" と \"{1}\" は同じﾌｧｲﾙです。何も書き込"
     "んでいません"},
    {K::kNotARegularFile, "通常のﾌｧｲﾙではありません"},
    {K::kFileLargerThan, "{0} ﾊﾞｲﾄより大きいﾌｧｲﾙです"},
    {K::kFolderAllowsNoNewFile, "ﾌｫﾙﾀﾞに新しいﾌｧｲﾙを作れません。何も変更していません"},
    {K::kFileImmutable, "変更できない属性 (immutable または append-only) が付いています"},
    {K::kNoReaderOfFifo, "この FIFO を読んでいるﾌﾟﾛｸﾞﾗﾑがありません"},
    {K::kNothingChanged, "何も変更していません。{0} 個のﾌｧｲﾙもそのﾊﾞｯｸｱｯﾌﾟも元のままです"},
    {K::kPartlyWritten,
     "{1} 個のﾌｧｲﾙのうちﾃﾞﾊﾞｲｽでも FIFO でもない {0} 個は置き換えたままです。ﾃﾞﾊﾞｲｽや FIFO "
     "への書き込みは元に戻せません"},
    {K::kNotPutBack, "{1} 個のﾌｧｲﾙのうち {0} 個は置き換えた後、元に戻せませんでした"},
    {K::kAllWritten, "{0} 個のﾌｧｲﾙはすべて書き込みました"},
    {K::kLinkNotFollowed,
     "ﾘﾝｸ \"{0}\" はたどりません: 誰でも書き込めるﾌｫﾙﾀﾞにあり、所有者があなたでもﾌｫﾙﾀﾞの所有者で"
     "もありません"},
    {K::kOutputBeingWritten, "ﾌﾟﾛｸﾞﾗﾑの別の実行がこの出力を書き込んでいます。{0} 秒待ちました"},
    {K::kNotAnIniKey, "[{0}] {1} は初期化ﾌｧｲﾙのｾｸｼｮﾝとｷｰにできません"},
    {K::kIniValueWithLineBreak, "[{0}] の {1} の値は改行を含むため保存できません"},
    {K::kIncludesTooDeep, "ﾌﾟﾚｲﾘｽﾄ \"{1}\" でｲﾝｸﾙｰﾄﾞの入れ子が {0} 段を超えています"},
    {K::kPlaylistTooLarge, "ﾌﾟﾚｲﾘｽﾄ \"{0}\" はｲﾝｸﾙｰﾄﾞを含めると {1} 行または {2} MB を超えます"},
    {K::kPlaylistIncludesItself,
     "ﾌﾟﾚｲﾘｽﾄ \"{0}\" が自分自身をｲﾝｸﾙｰﾄﾞしています (\"{1}\" から再びｲﾝｸﾙｰﾄﾞされています)"},
    {K::kTooManyFiles, "1 回の検索で扱える数を超えるﾌｧｲﾙが見つかりました"},
    {K::kExtensionsOfOwnBoxes,
     "{0} は 検索ｵﾌﾟｼｮﾝ → ﾌｫﾙﾀﾞ検索対象拡張子 のﾁｪｯｸで選びます (ここには加えません)"},
    {K::kNotFileExtensions, "{0} は拡張子ではないため加えません"},
    {K::kUnfindableLines,
     "\"{2}\" のﾌｫﾙﾀﾞから {1} 行のうち {0} 行のﾌｧｲﾙが見つかりません。ﾌﾟﾚｰﾔｰはそれらを飛ばしま"
     "す"},
    {K::kUnfindableLinesSeePathOption,
     "\"{2}\" のﾌｫﾙﾀﾞから {1} 行のうち {0} 行のﾌｧｲﾙが見つかりません。ﾌﾟﾚｰﾔｰはそれらを飛ばしま"
     "す (--path を確認してください)"},
    {K::kUnfindableLinesWritten, "{1} 件中 {0} 件は出力先から見つかりません (ﾊﾟｽ指定を確認)"},
    {K::kNamesWithLineBreak, "名前に改行を含む {0} ﾌｧｲﾙは追加できません"},
    {K::kLinesReadTwoWays,
     "\"{2}\" のﾌｫﾙﾀﾞはﾘﾝｸを経由するため、{1} 行のうち {0} 行は \"..\" を名前でたどるﾌﾟﾚｰﾔｰ "
     "(VLC、audacious、MPD) では別のﾌｧｲﾙを指すか、何も指しません。--path absolute か --path url "
     "ならどのﾌﾟﾚｰﾔｰでも同じです"},
    {K::kLinesReadTwoWaysWritten, "{1} 件中 {0} 件はﾘﾝｸで読み方が変わる (絶対ﾊﾟｽ推奨)"},
    {K::kRewrittenInPlace,
     "\"{0}\" はﾌｫﾙﾀﾞに新しいﾌｧｲﾙを作れないため、その場で書き直しました。書き込みの途中で"
     "止められていれば、ﾌｧｲﾙは壊れていました"},
    {K::kOwnerNotKept,
     "\"{0}\" の所有者とｸﾞﾙｰﾌﾟ ({1}:{2}) を保てませんでした。今は {3}:{4} のﾌｧｲﾙです"},
    {K::kOwnersNotKept,
     "{0} 個のﾌｧｲﾙ (最初は \"{1}\") の所有者とｸﾞﾙｰﾌﾟ ({2}:{3}) を保てませんでした。今は {4}:{5} "
     "のﾌｧｲﾙです"},
    {K::kInvalidWindowHandle, "Invalidate Window Handle in FileDrop"},
    {K::kOutOfMemory, "ﾒﾓﾘが不足しています"},
    {K::kUnknownFailure, "不明なｴﾗｰが発生しました"},
    {K::kSettingsUnreadable, "設定ﾌｧｲﾙを読み込めないため既定の設定で開始しました: {0}"},
    {K::kPositionNotSaved, "位置を保存できません: {0}"},
    {K::kSizeSavedNotPosition, "ｻｲｽﾞを保存しました。位置はｺﾝﾎﾟｼﾞﾀが決めます (Wayland)"},
    {K::kSizeFittedNotPosition, "ｻｲｽﾞを合わせました。位置はｺﾝﾎﾟｼﾞﾀが決めます (Wayland)"},
    {K::kWindowNotMoved, "移動できません。位置はｺﾝﾎﾟｼﾞﾀが決めます (Wayland)"},
    {K::kSettingsNotSaved, "設定を保存できません: {0}"},
    {K::kNoEditor, "ﾌｧｲﾙを開くｴﾃﾞｨﾀが見つかりません"},
    {K::kEditorNotStarted, "ｴﾃﾞｨﾀ {0} を起動できません: {1}"},
    {K::kHelpMissing, "ﾍﾙﾌﾟﾌｧｲﾙが見つかりません"},
    {K::kFileTypeFolder, "ﾌｫﾙﾀﾞ"},
    {K::kFileTypeDrive, "ﾄﾞﾗｲﾌﾞ"},
    {K::kFileTypeLink, "ｼｮｰﾄｶｯﾄ"},
    {K::kFileTypeUnknown, "不明"},
    {K::kFileTypePlaylist, "ﾌﾟﾚｲﾘｽﾄ"},
    {K::kFileTypeOfExtension, "{0} ﾌｧｲﾙ"},
    {K::kFileTypeFile, "ﾌｧｲﾙ"},
    {K::kNoFilesOfChosenExtensions, "{0} なし ({1} {2} 件): 設定→その他の拡張子 で追加"},
    {K::kNoExtensionChosen, "拡張子の指定なし ({0} {1} 件): 設定→その他の拡張子 で追加"},
    {K::kNoStatus, ""},
    {K::kSearchingFolder, "{0} 検索中"},
    {K::kListingFiles, "{0} ﾌｧｲﾙ検索中"},
    {K::kReadingTags, "曲情報を読み込み中 {0}/{1}"},
    {K::kWritingOutput, "m3uﾌｧｲﾙ出力中..."},
    {K::kSavingList, "保存中..."},
    {K::kDigitsTooFew, "出力番号が桁数に収まりません"},
    {K::kNotAPlaylist, "出力ﾌｧｲﾙの {0} は拡張子が m3u ではありません"},
    {K::kStopSearch, "検索中止"},
    {K::kSearchStopped, "検索を中止しました"},
    {K::kStopOutput, "出力中止"},
    {K::kOutputStopped, "m3u出力を中止しました"},
    {K::kDividedIntoFiles, "{0} ﾌｧｲﾙに分割されます"},
    {K::kDividedIntoLists, "{0} ﾘｽﾄに分割されます"},
    {K::kWroteNoFile, "0 ﾌｧｲﾙ、{0} 件を書き込みました"},
    {K::kWroteOneFile, "1 ﾌｧｲﾙ、{0} 件を書き込みました: {1}"},
    {K::kWroteFiles, "{0} ﾌｧｲﾙ、{1} 件を書き込みました: {2} ... {3}"},
    {K::kSavedList, "{0} 件を保存しました: {1}"},
    {K::kNoMusicFilesFound, "{0} に音楽ﾌｧｲﾙが見つかりません"},
    {K::kDigitsNeeded, "出力番号 {0} から {1} には {2} 桁が必要ですが、--digits は {3} です"},
    {K::kStandardOutput, "標準出力"},
    {K::kWarning, "警告: {0}"},
    {K::kNote, "注意: {0}"},
    {K::kTryHelp, "詳しくは '{0} --help' を見てください。"},
    {K::kUnknownOption, "不明なｵﾌﾟｼｮﾝ '{0}' です ('-' で始まる名前のﾌｧｲﾙは '--' の後に書きます)"},
    {K::kFailureNotReported, "ｴﾗｰを報告できませんでした"},
    {K::kOutOfMemoryWhile, "{0}中にﾒﾓﾘが不足しました"},
    {K::kDoingStart, "開始"},
    {K::kDoingGather, "入力の収集"},
    {K::kDoingPrint, "一覧の出力"},
    {K::kDoingSave, "一覧の保存"},
    {K::kDoingOutput, "出力の作成"},
    {K::kCaptionInput, "入力ﾌｫﾙﾀﾞ"},
    {K::kCaptionOutput, "出力ﾌｧｲﾙ"},
    {K::kPageOrder, "ｼｬｯﾌﾙ・ﾗﾝﾀﾞﾏｲｽﾞ"},
    {K::kOrderShuffle, "ｼｬｯﾌﾙする"},
    {K::kOrderRandomize, "ﾗﾝﾀﾞﾏｲｽﾞする"},
    {K::kOrderInOrder, "順序通り"},
    {K::kPathNoPath, "ﾊﾟｽ名を含めない"},
    {K::kPathRelativeToInput, "入力ﾌｫﾙﾀﾞからの相対ﾊﾟｽ"},
    {K::kPathRelativeToOutput, "出力ﾌｧｲﾙからの相対ﾊﾟｽ"},
    {K::kPathAbsolute, "絶対ﾊﾟｽ"},
    {K::kCaptionMakeBackup, "ﾊﾞｯｸｱｯﾌﾟを作成する"},
    {K::kCaptionUsePercent, "再生率を考慮する"},
    {K::kCaptionOutputCount, "出力ﾘｽﾄ数"},
    {K::kCaptionCursorPercent, "左右矢印で再生率を変更する"},
    {K::kPageSearch, "検索ｵﾌﾟｼｮﾝ"},
    {K::kCaptionSearchSubFolder, "ｻﾌﾞﾌｫﾙﾀﾞも検索する"},
    {K::kCaptionSearchedExtensions, "ﾌｫﾙﾀﾞ検索対象拡張子"},
    {K::kCaptionNoDuplication, "重複ﾌｧｲﾙはﾘｽﾄｱｯﾌﾟしない"},
    {K::kPageDivision, "出力分割"},
    {K::kCaptionOutputDivision, "出力ﾌｧｲﾙを分割する"},
    {K::kCaptionFixListCount, "出力ﾘｽﾄ数一定"},
    {K::kCaptionFixFileCount, "出力ﾌｧｲﾙ数一定"},
    {K::kCaptionDivideByLists, "ﾘｽﾄで分割する"},
    {K::kCaptionDivideIntoFiles, "ﾌｧｲﾙに分割する"},
    {K::kCaptionDivideInformation, "ﾌｧｲﾙに分割されます"},
    {K::kPageNumbering, "連番規則"},
    {K::kCaptionFigure, "桁の連番を付加する"},
    {K::kCaptionStartNumber, "番から開始する"},
    {K::kColumnFile, "指定ﾌｧｲﾙ"},
    {K::kColumnPercent, "再生率"},
    {K::kMenuFile, "ﾌｧｲﾙ(&F)"},
    {K::kItemInputFile, "入力ﾌｧｲﾙ指定(&I)..."},
    {K::kItemInputFolder, "入力ﾌｫﾙﾀﾞ指定(&D)..."},
    {K::kItemOutputFile, "出力ﾌｧｲﾙ指定(&O)..."},
    {K::kItemMakeM3u, "m3u出力(&M)"},
    {K::kItemSave, "保存(&S)..."},
    {K::kItemExit, "終了(&E)"},
    {K::kMenuEdit, "編集(&E)"},
    {K::kItemClear, "ｸﾘｱ(&C)"},
    {K::kItemChangePercent, "再生率変更(&P)..."},
    {K::kItemFitFileCount, "出力ﾌｧｲﾙ数を指定ﾌｧｲﾙ数に合わせる(&S)"},
    {K::kItemOpenOutputFile, "出力ﾌｧｲﾙをｴﾃﾞｨﾀで開く(&O)"},
    {K::kMenuWindow, "ｳｨﾝﾄﾞｳ(&W)"},
    {K::kItemFitByResizing, "ﾘｻｲｽﾞでﾌｨｯﾄ(&S)"},
    {K::kItemFitByMoving, "ﾘﾑｰﾌﾞでﾌｨｯﾄ(&M)"},
    {K::kItemSavePosition, "位置保存(&P)"},
    {K::kMenuSettings, "設定(&S)"},
    {K::kItemEditor, "ﾌｧｲﾙを開くｴﾃﾞｨﾀ(&E)..."},
    {K::kItemSaveSettings, "設定保存(&S)"},
    {K::kItemSpreadArtists, "同じｱｰﾃｨｽﾄを続けない(&A)"},
    {K::kItemExtInf, "曲情報を出力する(#EXTINF)(&I)"},
    {K::kItemExtOther, "その他の拡張子(&X)..."},
    {K::kMenuHelp, "ﾍﾙﾌﾟ(&H)"},
    {K::kItemContents, "目次(&C)"},
    {K::kItemAbout, "ﾊﾞｰｼﾞｮﾝ情報(&A)"},
    {K::kDialogInputFile, "入力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
    {K::kFilterInputFile, "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ　(*.*)|*.*"},
    {K::kDialogInputFolder, "入力ﾌｫﾙﾀﾞ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
    {K::kDialogOutputFile, "出力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾎﾞｯｸｽ"},
    {K::kFilterOutputFile, "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u"},
    {K::kFilterEditor, "ｴﾃﾞｨﾀﾌｧｲﾙ (*.exe)|*.exe"},
    {K::kDialogSaveList, "ｵﾘｼﾞﾅﾙﾌﾟﾚｲﾘｽﾄ保存ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
    {K::kFilterSaveList, "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ (*.*)|*.*"},
    {K::kAbout, "Quillarno Version {0}\n\rm3uﾌﾟﾚｲﾘｽﾄ作成ﾂｰﾙ"},
    {K::kPercentDialogTitle, "再生率変更ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ"},
    {K::kPercentDialogTitleCaption, "ﾀｲﾄﾙ: "},
    {K::kButtonOk, "OK"},
    {K::kButtonCancel, "Cancel"},
    {K::kExtensionsDialogTitle, "その他の拡張子"},
    {K::kExtensionsDialogCaption, "ﾌｫﾙﾀﾞ検索と表へのﾄﾞﾛｯﾌﾟで m3u・mp3・mp4 のほかに加える拡張子:"},
    {K::kExtensionsDialogMore, "そのほか (ｶﾝﾏ区切り):"},
    {K::kHelpWindowTitle, "Quillarno ﾍﾙﾌﾟ"},
};

// Tells at compile time whether a table can be indexed by kind: it has one line for each value
// below kCount, and line i holds kind i. The enumerators of MessageKind have no values of their
// own, so they count up from 0 and kCount is their number. The table is taken by reference to an
// array, which lets N be deduced from its initialiser; as a pointer it would lose its length. Only
// kinds are compared: an empty text, a wrong value number or a text under the wrong kind passes,
// and is left to the tests.
template <std::size_t N>
constexpr bool InKindOrder(const Wording (&table)[N]) {
  // The loop alone would accept a table that ends too early, since it looks only at the lines that
  // exist; MessageFormat would then read past the end for the last kinds. A surplus line is
  // refused here as well.
  if (N != static_cast<std::size_t>(MessageKind::kCount)) return false;
  // With N equal to kCount, each i in this loop is the value of a real kind, so the cast below
  // gives an enumerator and never kCount itself.
  for (std::size_t i = 0; i < N; ++i) {
    // One comparison for each place finds swapped, repeated and misplaced lines alike. If the
    // first two lines changed places, table[0].kind would be kValueOutOfRange, whose value is 1,
    // and the check would fail at i = 0. A repeated kind fails at the latest at its second place,
    // as one kind cannot equal two positions.
    if (table[i].kind != static_cast<MessageKind>(i)) return false;
  }
  // Reached only when the length and each position agree, which is what the unsearched lookup in
  // MessageFormat relies on.
  return true;
}
// Stops the build instead of letting messages appear with the wrong words. A kind put into the
// middle of the enumeration moves up the value of each kind after it, so both tables need their
// new line at that same place in the same change; a line added at the end would not do.
static_assert(InKindOrder(kEnglish), "kEnglish must hold every MessageKind, in its order");
// Checked apart from the English table so that the compiler's error names the table to mend.
// Passing both checks also means that the two tables have equal length, so one bound in
// MessageFormat serves both languages.
static_assert(InKindOrder(kJapanese), "kJapanese must hold every MessageKind, in its order");

// The system's reasons in Japanese for the error codes that file work, searches and starting a
// program meet; the English ones are the C library's own.
struct Reason {
  // An errno value, given by its macro because the numbers differ between systems. Unlike the kind
  // in Wording it is compared at run time, so its place in the table carries no meaning.
  int code;
  // The finished sentence, with no values to put in: SystemErrorText returns it whole, and
  // Message::Text does not look for "{0}" in the text of a value.
  std::string_view japanese;
};

// Searched from the front by SystemErrorText, so the order is free and the first of two equal
// codes would win. No build check guards this table: a code left out is not an error but falls
// back to a text with its number. Some errno names share one value on Linux, so the EAGAIN line
// also serves EWOULDBLOCK and the ENOTSUP line EOPNOTSUPP; a further line for such a twin would
// never be reached. The reason for ENOMEM is worded like kOutOfMemory in kJapanese, and only care
// keeps the two alike.
constexpr Reason kJapaneseReasons[] = {
    {EPERM, "操作が許可されていません"},
    {ENOENT, "そのようなﾌｧｲﾙやﾌｫﾙﾀﾞはありません"},
    {EINTR, "ｼｽﾃﾑｺｰﾙが中断されました"},
    {EIO, "入出力ｴﾗｰです"},
    {ENXIO, "そのようなﾃﾞﾊﾞｲｽやｱﾄﾞﾚｽはありません"},
    {E2BIG, "引数ﾘｽﾄが長すぎます"},
    {ENOEXEC, "実行形式ｴﾗｰです"},
    {EBADF, "不正なﾌｧｲﾙ記述子です"},
    {EAGAIN, "ﾘｿｰｽが一時的に利用できません"},
    {ENOMEM, "ﾒﾓﾘが不足しています"},
    {EACCES, "許可がありません"},
    {EBUSY, "ﾃﾞﾊﾞｲｽまたはﾘｿｰｽが使用中です"},
    {EEXIST, "ﾌｧｲﾙが既に存在します"},
    {EXDEV, "別のﾌｧｲﾙｼｽﾃﾑへはﾘﾝｸできません"},
    {ENODEV, "そのようなﾃﾞﾊﾞｲｽはありません"},
    {ENOTDIR, "ﾌｫﾙﾀﾞではありません"},
    {EISDIR, "ﾌｫﾙﾀﾞです"},
    {EINVAL, "無効な引数です"},
    {ENFILE, "ｼｽﾃﾑで開いているﾌｧｲﾙが多すぎます"},
    {EMFILE, "開いているﾌｧｲﾙが多すぎます"},
    {ETXTBSY, "ﾃｷｽﾄﾌｧｲﾙが使用中です"},
    {EFBIG, "ﾌｧｲﾙが大きすぎます"},
    {ENOSPC, "ﾃﾞﾊﾞｲｽに空き領域がありません"},
    {ESPIPE, "不正なｼｰｸです"},
    {EROFS, "読み取り専用のﾌｧｲﾙｼｽﾃﾑです"},
    {EMLINK, "ﾘﾝｸが多すぎます"},
    {EPIPE, "ﾊﾟｲﾌﾟが切断されました"},
    {ERANGE, "計算結果が範囲外です"},
    {ENAMETOOLONG, "ﾌｧｲﾙ名が長すぎます"},
    {ENOSYS, "機能が実装されていません"},
    {ENOTEMPTY, "ﾌｫﾙﾀﾞが空ではありません"},
    {ELOOP, "ｼﾝﾎﾞﾘｯｸﾘﾝｸの階層が多すぎます"},
    {EOVERFLOW, "値がﾃﾞｰﾀ型に対して大きすぎます"},
    {EILSEQ, "無効または不完全なﾏﾙﾁﾊﾞｲﾄ文字です"},
    {ENOTSUP, "ｻﾎﾟｰﾄされていない操作です"},
    {ETIMEDOUT, "時間切れになりました"},
    {ESTALE, "ﾌｧｲﾙﾊﾝﾄﾞﾙが古くなっています"},
    {EDQUOT, "ﾃﾞｨｽｸ使用量の制限を超えました"},
    {ECANCELED, "操作が取り消されました"},
};

}  // namespace

// Looks the text up by using the kind's value as the index, in constant time and without a search;
// the checks on InKindOrder above make that right. The result still holds its "{0}" marks, which
// Message::Text replaces. It views a literal in one of the tables, so it stays valid for the whole
// run and the caller need not copy it, but it is a view and should not be treated as a C string by
// length-unaware code.
std::string_view MessageFormat(MessageKind kind, Language language) {
  // The conversion to an unsigned type turns a negative value, which a cast could put into the
  // enumeration, into a very large one, so the single upper bound below catches it too.
  const auto index = static_cast<std::size_t>(kind);
  // kCount is an enumerator and can be passed like a kind, though it has no line: it and anything
  // above it get an empty view instead of a read past the table. Message::Text then gives an empty
  // text, and no error is raised.
  if (index >= static_cast<std::size_t>(MessageKind::kCount)) return {};
  // Japanese is chosen by name and any other value gets English. A third language added to
  // Language would therefore show English texts until a table and a case for it are added here;
  // ListSeparator and SystemErrorText choose in the same way and need the same change.
  return (language == Language::kJapanese ? kJapanese : kEnglish)[index].text;
}

// Meant for code that joins several items into one value before it builds the message. Such a
// value is plain text, which MessageValue::Text returns unchanged in whatever language it is asked
// for, so the joined list keeps the separator it was made with. Pass the language in which the
// message will be shown, or an English sentence will hold Japanese dots.
std::string_view ListSeparator(Language language) {
  // The dot stands without spaces, while the English separator brings its own space after the
  // comma, so the caller adds none. The dot is one character but takes three bytes in UTF-8; use
  // the size of the view, not 1, when cutting or measuring a joined list.
  return language == Language::kJapanese ? "・" : ", ";
}

// Words an errno value at the moment a message is shown: MessageValue keeps only the number and
// calls this from its Text, so one stored error can be read in either language. The code has to be
// saved by the caller right after the failure, since this function takes it as a parameter and
// does not read errno. Each path returns a text that is not empty for an unknown code, with the
// number in it, so a rare failure can still be looked up.
std::string SystemErrorText(int code, Language language) {
  // This branch returns in each case, so a code without a Japanese line never falls through to the
  // English description and a message does not mix the languages.
  if (language == Language::kJapanese) {
    // A walk over a few dozen lines is enough here, as it runs only when an error is put into
    // words.
    for (const Reason& reason : kJapaneseReasons) {
      // The view is copied into a string of its own because the function also returns texts built
      // on the spot, which no view could outlive.
      if (reason.code == code) return std::string(reason.japanese);
    }
    // Keeps the number visible for a code the table does not hold: code 0, which has no line,
    // gives "ｼｽﾃﾑｴﾗｰ (番号 0)". Seeing this text for a code that users really meet is the sign to
    // add a line to kJapaneseReasons.
    return "ｼｽﾃﾑｴﾗｰ (番号 " + std::to_string(code) + ")";
  }
  // The C library's English description, whatever the process's locale.
  if (const char* description = ::strerrordesc_np(code)) return description;
  // strerrordesc_np, an extension of glibc, returns a null pointer for a number it does not know,
  // and a std::string must not be built from null; hence the test above and this text of our own.
  // For a number such as 9999 the result is "Unknown error 9999".
  return "Unknown error " + std::to_string(code);
}

}  // namespace quillarno
