#pragma once
// Choosing the output file: by a drop on the output box, or in the save dialog.

#include <string>
#include <vector>

#include "core/workspace.h"

namespace quillarno {

// Only the first dropped name counts. A ".m3u" name becomes the output file; a folder gives the
// file DefaultName in it, or, while DefaultName is empty, the folder's name with the extension
// ".m3u"; anything else is refused in the status text (kNotAPlaylist) and the output file stays.
void FDOutputFileFileDrop(Workspace& workspace, const std::vector<std::string>& files);

// The folder the save dialog opens in: the folder of the output file `outputFileName` (the output
// box's text), without its final separator unless that is the root's; empty while there is no
// output file (the dialog keeps its own).
std::string OutputDialogFolder(std::string_view outputFileName, PathSyntax syntax = kHostSyntax);

}  // namespace quillarno
