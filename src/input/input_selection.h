#pragma once
// The ways input is named: items dropped on the input box, playlists chosen in the input dialog,
// files dropped on the table. Each works on the workspace and ends by setting the output count.

#include <cstddef>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "input/input_gathering.h"

namespace quillarno {

// Sets the output count; throws RangeError outside the window's range of it (kOutputCountRanges).
void SetOutputCount(Workspace& workspace, std::size_t count);

// What the items given as input held besides what they gave.
struct InputSummary {
  // The files of other audio formats in the folders searched (GatherResult), summed, the most
  // first.
  std::vector<FormatCount> otherFormats;
  // Those of them in the folders that gave no file; empty when every folder gave files.
  std::vector<FormatCount> otherFormatsWhereNothingFound;
  UnreadFolders unread;         // of every folder searched
  PlaylistLines playlistLines;  // of every playlist read, given or found in a folder

  void Add(const GatherResult& gathered);
};

// Adds each item to the list, in order: a folder is gathered, a playlist is read (whatever Extm3u
// says) and its folder remembered, anything else is ignored. A playlist that cannot be read stops
// here with its error; so does a cancel of the event pump.
InputSummary AddInputItems(Workspace& workspace, const std::vector<std::string>& files);

// Items opened as the input in the window (dropped on the input box, chosen in the folder dialog,
// named on the program's command line): AddInputItems, then the output count becomes the number
// of entries and the status text is emptied. A cancel (CommandCancelled) passes on once the output
// count follows the entries of the items before it. More entries than the output count can be give
// a RangeError (kOutputCountBeyondWindow) that says how many files were added and the limit.
InputSummary OpenInputItems(Workspace& workspace, const std::vector<std::string>& files);

// Files chosen in the input dialog: the playlists among them are read in order, the output count
// becomes the number of entries (as OpenInputItems says), and the folder of the first file is
// remembered.
InputSummary ReadChosenInputFiles(Workspace& workspace, const std::vector<std::string>& files);

// The clear command: forgets every registered path, empties the input history, the input and
// output boxes and the list, and sets the output count to 0.
void ClearWorkspace(Workspace& workspace);

// Files dropped on the table: those with an accepted extension other than ".m3u" are added with
// "100"; unless UsePercent is on, the output count becomes the number of entries (as
// OpenInputItems says).
void FDmp3FileDrop(Workspace& workspace, const std::vector<std::string>& files);

}  // namespace quillarno
