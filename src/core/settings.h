#pragma once
// The user's options: one field per key of the settings file, named by the key, with the key's
// default as its initialiser (SettingKeys() in setting_keys.h says where each is stored, which
// control shows it, which options of quillarno-cli set it and the ranges of its values). The
// window keeps this record current from its controls; the core reads a field at the moment it
// uses it.

#include <string>
#include <vector>

namespace quillarno {

// The value of a list option while no item of its list is selected.
inline constexpr int kNoSelection = -1;

// How the output list is drawn from the specified list.
enum OrderMode : int {
  omShuffle = 0,    // random passes over the whole list
  omRandomize = 1,  // independent random picks
  omInOrder = 2,    // list order, again from the start
};

// How an entry's path is written in the output.
enum PathStyle : int {
  psNoPath = 0,            // the bare file name
  psRelativeToInput = 1,   // relative to the text of the input box
  psRelativeToOutput = 2,  // relative to the folder of the output file
  psAbsolute = 3,          // the full path as listed
  psUrl = 4,               // a percent-encoded "file://" URL (quillarno-cli only)
};

// How the lines of the files the program writes end.
enum LineEndStyle : int {
  leCrLf = 0,  // carriage return and line feed
  leLf = 1,    // line feed alone, for players that read the CR as part of the name
};

// The bytes that end every line in `style`.
constexpr const char* LineEndText(LineEndStyle style) { return style == leLf ? "\n" : "\r\n"; }

struct Settings {
  // [Position]: the window's bounds.
  int Top = 0;
  int Left = 0;
  int Width = 361;
  int Height = 359;

  // [Program]
  OrderMode Shuffle = omShuffle;  // kNoSelection while no item is selected
  bool UsePercent = false;        // play rates filter omShuffle and omInOrder
  PathStyle Path = psNoPath;      // kNoSelection while no item is selected
  std::string Editor;             // empty: the default editor
  bool MakeBackup = true;         // keep a ".bak" of each replaced output file
  bool CursorPercent = false;     // the arrow keys change play rates
  bool SpreadArtists = false;     // no two neighbours of the output list by one artist

  // [SearchOption]
  bool AddSubFolder = true;   // search sub-folders too
  bool NoDuplication = true;  // refuse a path that is already listed
  bool Extm3u = false;
  bool Extmp3 = true;
  bool Extmp4 = true;
  // More extensions for the folder search and the table ("flac", "ogg": lower case, without the
  // "."); the settings file's ExtOther, a comma-separated list, set in the window's extensions
  // dialog or by editing the file.
  std::vector<std::string> ExtOther;

  // [OutputOption]
  bool DividePlaylist = false;  // write several numbered files
  bool FixListCount = true;     // DivideCount is entries per file (true) or the number of files
  int DivideCount = 100;        // entries per file or number of files
  int FigureCount = 1;          // digits of the sequence number
  int StartNumber = 1;          // first sequence number
  bool ExtInf = false;          // "#EXTM3U" first, and an "#EXTINF" line before every entry
  // Line ends of the output files and the saved list; the settings file's LineEnd ("CRLF" or
  // "LF"), set by editing the file only.
  LineEndStyle LineEnd = leCrLf;

  // [Other]: set by editing the file only.
  std::string Comment;  // follows "# " on the first line of every output file
  int PageSize = 5;     // large step of play-rate changes
  std::string DefaultName;
  std::string DefaultDir;
};

}  // namespace quillarno
