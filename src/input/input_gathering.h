#pragma once
// Turning an input folder into entries: its music files and playlists (and those of all its
// sub-folders when the option says so), in the order of their full paths, letter case aside.

#include <string>

#include "core/workspace.h"

namespace quillarno {

// Status texts: a folder entered by the walk, and a folder whose files are listed.
inline constexpr std::string_view kSearchingFolder = " 検索中";
inline constexpr std::string_view kSearchingFiles = " ﾌｧｲﾙ検索中";

// Shows `folder` followed by " 検索中" and lets waiting events run once.
void ShowSearchProgress(const Workspace& workspace, const std::string& folder);

// Adds the files of `folder` (a full path, with or without its final separator) to the list:
// the folders to search (the folder, then every folder below it, depth first, when AddSubFolder
// is on) are listed for "*.m3u" and "*.m3u8", "*.mp3", "*.mp4" as Extm3u, Extmp3, Extmp4 say at
// each folder, and for the extensions of ExtOther;
// the found files, sorted and without duplicates, are added in that order, a playlist with its
// entries and their play rates, any other file with "100". The status text shows each folder and
// events run once per folder, never per file. Then the folder, with its final separator, is
// remembered. A playlist that cannot be read ends the gathering with its error: the entries added
// before it stay, and the folder is not remembered. The status text keeps its last progress text.
void GatherFolder(Workspace& workspace, std::string folder);

// Adds `folder` to the input history unless it is there (SamePath in the workspace's syntax),
// and makes it the input box's text.
void RememberInputFolder(Workspace& workspace, const std::string& folder);

}  // namespace quillarno
