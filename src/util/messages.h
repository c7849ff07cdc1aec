#pragma once
// Messages kept apart from their wording: what happened (a MessageKind) and the values that tell
// it (texts, numbers, file names, system error codes). The wording of every kind in every language
// is in one place, message_texts.cpp. Core and input raise errors and set status texts as messages
// and never word them: the window shows a message in the user's language, the command line in
// English.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillarno {

enum class Language { kEnglish, kJapanese };

// What a message says; the values each kind takes are listed in message_texts.cpp, where "{0}",
// "{1}"... in a text stand for the values in that order.
enum class MessageKind {
  // A text or a value that a command needs as a number.
  kNotAnInteger,
  kValueOutOfRange,
  kSettingOutOfRange,
  kOutputCountBeyondWindow,  // the window, after a drop
  kListIndexOutOfBounds,
  kRandomRange,
  kPlayRateNotAnInteger,
  kPlayRateNotAnIntegerFromPlaylist,
  // The output list.
  kNoEntries,
  kNoEntryCanBeTaken,
  // What could not be done to a file (IoError); a reason and a note may follow.
  kCannotOpenFile,
  kCannotReadFile,
  kCannotCreateFile,
  kCannotWriteFile,
  kCannotReplaceFile,
  kCannotBackUpFile,
  kCannotCreateFolder,
  kCannotTellWorkingFolder,
  kCannotTellProgramFile,
  kCannotOpenInput,
  kCannotWriteTo,
  kWrittenFolderNotFlushed,
  kMusicFileAsOutput,
  kSameFileInOneRun,
  // Reasons of the program's own, and notes, that follow a file failure.
  kNotARegularFile,
  kFileLargerThan,
  kFolderAllowsNoNewFile,
  kFileImmutable,
  kNoReaderOfFifo,
  kNothingChanged,
  kPartlyWritten,
  kNotPutBack,
  kAllWritten,
  kLinkNotFollowed,
  kOutputBeingWritten,
  // Initialisation files.
  kNotAnIniKey,
  kIniValueWithLineBreak,
  // Playlists.
  kIncludesTooDeep,
  kPlaylistTooLarge,
  kPlaylistIncludesItself,
  // Folder searches.
  kTooManyFiles,
  // The extensions dialog, of the names it leaves out.
  kExtensionsOfOwnBoxes,
  kNotFileExtensions,
  // Lines of a written playlist that no player finds from where the playlist lies.
  kUnfindableLines,
  kUnfindableLinesSeePathOption,  // quillarno-cli, for a style that writes relative lines
  kUnfindableLinesWritten,        // the window, after an output
  kNamesWithLineBreak,
  // Relative lines that the system and players that fold ".." by name read differently.
  kLinesReadTwoWays,         // quillarno-cli
  kLinesReadTwoWaysWritten,  // the window, after an output
  // What a search or a read left out.
  kFoldersNotRead,                     // quillarno-cli
  kFoldersNotReadShown,                // the window
  kFormatFiles,                        // one format in a list: "120 flac"
  kOtherFormatsLeftOut,                // quillarno-cli
  kOtherFormatsLeftOutShown,           // the window
  kPlaylistEntriesNoFile,              // quillarno-cli
  kPlaylistEntriesNoFileShown,         // the window
  kPlaylistLinesOtherExtensions,       // quillarno-cli
  kPlaylistLinesOtherExtensionsShown,  // the window
  // The command line's notes.
  kRewrittenInPlace,
  // What a write could not keep of a file it replaced (WriteReport's warnings).
  kOwnerNotKept,
  kOwnersNotKept,
  // The window.
  kInvalidWindowHandle,
  kOutOfMemory,
  kUnknownFailure,
  kSettingsUnreadable,
  kPositionNotSaved,
  // Where a Wayland compositor places the window: what the window commands did instead.
  kSizeSavedNotPosition,
  kSizeFittedNotPosition,
  kWindowNotMoved,
  kSettingsNotSaved,
  kNoEditor,
  kEditorNotStarted,
  kHelpMissing,
  // The type column of the file dialogs.
  kFileTypeFolder,
  kFileTypeDrive,
  kFileTypeLink,
  kFileTypeUnknown,
  kFileTypePlaylist,
  kFileTypeOfExtension,
  kFileTypeFile,
  // A folder search that found nothing while the folders hold files of another format.
  kNoFilesOfChosenExtensions,
  kNoExtensionChosen,

  // Status texts while a command runs and after it. The status bar emptied is kNoStatus.
  kNoStatus,
  kSearchingFolder,
  kListingFiles,
  kReadingTags,
  kWritingOutput,
  kSavingList,
  kDigitsTooFew,
  kNotAPlaylist,
  kStopSearch,  // the status bar's clickable text while a search runs
  kSearchStopped,
  kStopOutput,  // the same while an output reads the files' tags
  kOutputStopped,
  // The division information on the output page.
  kDividedIntoFiles,
  kDividedIntoLists,

  // quillarno-cli's reports, and what the programs write on standard error.
  kWroteNoFile,
  kWroteOneFile,
  kWroteFiles,
  kSavedList,
  kNoMusicFilesFound,
  kDigitsNeeded,
  kStandardOutput,
  kWarning,
  kNote,
  kTryHelp,
  kUnknownOption,
  kFailureNotReported,
  kOutOfMemoryWhile,
  // What quillarno-cli was doing, for kOutOfMemoryWhile.
  kDoingStart,
  kDoingGather,
  kDoingPrint,
  kDoingSave,
  kDoingOutput,

  // The form of the main window: its captions, pages and menus, each short enough for its
  // control at the designed size.
  kCaptionInput,
  kCaptionOutput,
  kPageOrder,
  kOrderShuffle,
  kOrderRandomize,
  kOrderInOrder,
  kPathNoPath,
  kPathRelativeToInput,
  kPathRelativeToOutput,
  kPathAbsolute,
  kCaptionMakeBackup,
  kCaptionUsePercent,
  kCaptionOutputCount,
  kCaptionCursorPercent,
  kPageSearch,
  kCaptionSearchSubFolder,
  kCaptionSearchedExtensions,
  kCaptionNoDuplication,
  kPageDivision,
  kCaptionOutputDivision,
  kCaptionFixListCount,
  kCaptionFixFileCount,
  // After the division count, as the radio buttons choose.
  kCaptionDivideByLists,
  kCaptionDivideIntoFiles,
  // The division information before its first update.
  kCaptionDivideInformation,
  kPageNumbering,
  kCaptionFigure,
  kCaptionStartNumber,
  kColumnFile,
  kColumnPercent,
  kMenuFile,
  kItemInputFile,
  kItemInputFolder,
  kItemOutputFile,
  kItemMakeM3u,
  kItemSave,
  kItemExit,
  kMenuEdit,
  kItemClear,
  kItemChangePercent,
  kItemFitFileCount,
  kItemOpenOutputFile,
  kMenuWindow,
  kItemFitByResizing,
  kItemFitByMoving,
  kItemSavePosition,
  kMenuSettings,
  kItemEditor,
  kItemSaveSettings,
  kItemSpreadArtists,
  kItemExtInf,
  kItemExtOther,
  kMenuHelp,
  kItemContents,
  kItemAbout,
  // The file dialogs: their titles, and their filters as "description|mask|...".
  kDialogInputFile,
  kFilterInputFile,
  kDialogInputFolder,
  kDialogOutputFile,
  kFilterOutputFile,
  kFilterEditor,
  kDialogSaveList,
  kFilterSaveList,
  // The other windows and dialogs.
  kAbout,
  kPercentDialogTitle,
  kPercentDialogTitleCaption,
  kButtonOk,
  kButtonCancel,
  kExtensionsDialogTitle,
  kExtensionsDialogCaption,
  kExtensionsDialogMore,
  kHelpWindowTitle,

  kCount  // the number of kinds, not a kind
};

// One value of a message.
class MessageValue {
 public:
  enum class Type { kText, kNumber, kSystemError };

  // A text, shown as it is.
  MessageValue(std::string text) : type_(Type::kText), text_(std::move(text)) {}
  MessageValue(std::string_view text) : MessageValue(std::string(text)) {}
  MessageValue(const char* text) : MessageValue(std::string(text)) {}
  // A number, in decimal digits.
  template <std::integral T>
  MessageValue(T number) : type_(Type::kNumber), number_(static_cast<std::int64_t>(number)) {}

  // A file name as messages show it (NameForMessage).
  static MessageValue File(std::string_view name);
  // The system's reason for an error code (errno), worded in the message's language.
  static MessageValue SystemError(int code);

  Type type() const { return type_; }
  const std::string& text() const { return text_; }
  std::int64_t number() const { return number_; }

  std::string Text(Language language) const;

 private:
  MessageValue(Type type, std::int64_t number) : type_(type), number_(number) {}

  Type type_;
  std::string text_;
  std::int64_t number_ = 0;
};

class Message {
 public:
  Message(MessageKind kind, std::vector<MessageValue> values = {})
      : kind_(kind), values_(std::move(values)) {}

  MessageKind kind() const { return kind_; }
  const std::vector<MessageValue>& values() const { return values_; }

  // The wording of the kind in `language` with the values put in.
  std::string Text(Language language) const;

 private:
  MessageKind kind_;
  std::vector<MessageValue> values_;
};

// A file name as a message shows it: its control characters escaped (EscapeControls), and a name
// of more than 300 characters shortened to 300 by a "…" in its middle.
std::string NameForMessage(std::string_view name);

// The wording of `kind` in `language`, "{0}", "{1}"... marking the values.
std::string_view MessageFormat(MessageKind kind, Language language);

// What stands between the items of a list in a message's value ("mp3・mp4", "mp3, mp4").
std::string_view ListSeparator(Language language);

// The system's reason for the error code `code` (errno).
std::string SystemErrorText(int code, Language language);

}  // namespace quillarno
