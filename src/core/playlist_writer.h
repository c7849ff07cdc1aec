#pragma once
// Saving the specified list as an original playlist: every entry's full path in list order, with
// a "#Play%=" line wherever the play rate changes, so that reading it back restores the rates.

#include <string>
#include <string_view>

#include "core/specified_list.h"
#include "core/workspace.h"
#include "util/safe_write.h"

namespace quillarno {

// The text of the original playlist: before an entry whose play rate differs (as text) from the
// rate in force (at first "100"), an empty line and "#Play%=" with the rate; then the path. Every
// line ends in `lineEnd`; an empty list gives an empty text.
std::string OriginalPlaylistText(const SpecifiedList& list, std::string_view lineEnd = "\r\n");

// Writes the list to `fileName` (no backup), with the line ends of `settings`, and the status
// text kSavingList while it runs, emptied when it is done. A name with a music extension (in
// `syntax`) is refused (RefuseMusicFileName). On failure (IoError) the status text stays.
WriteReport SaveOriginalPlaylist(const SpecifiedList& list, const std::string& fileName,
                                 const Settings& settings, PathSyntax syntax,
                                 const Feedback& feedback);

}  // namespace quillarno
