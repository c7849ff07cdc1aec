#pragma once
// Writing the output list: one file, or divided into files whose names carry a zero-filled
// sequence number; every file begins with the comment line, and a replaced file can be kept as
// its ".bak" backup.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_list.h"
#include "core/unfindable_lines.h"
#include "core/workspace.h"
#include "util/safe_write.h"

namespace quillarno {

// How the lines of an output are checked for files no player finds (UnfindableLines).
struct WrittenLinesCheck {
  bool wanted = true;  // false: nothing is checked, for a caller that would show nothing
  // The list the lines were drawn from, when its entries' files seen on disk may be taken as
  // found without a second look (a list gathered moments ago, not one kept for hours); nullptr:
  // every line is looked for.
  const SpecifiedList* known = nullptr;
};

// What one output command wrote.
struct OutputResult {
  std::vector<std::string> files;  // in the order written
  std::size_t entries = 0;         // entry lines written, comment lines not counted
  bool digitCheckFailed = false;   // refused: nothing written
  // The entry lines that no player finds from the output file's folder (host paths only).
  UnfindableLines unfindable;
  // Files rewritten where they stand, which a kill during the rewrite would have damaged.
  std::vector<std::string> rewrittenInPlace;
  // What the write could not keep of the files it replaced (WriteReport::warnings).
  std::vector<Message> warnings;
};

// Throws IoError (kMusicFileAsOutput) when `fileName` ends in the extension of a music or video
// file (".mp3", ".mp4", those of kOtherAudioExtensions and kVideoExtensions, and of ExtOther;
// letter case aside), whatever the search gathers: a playlist written there would replace a song
// or a film. A playlist's name (".m3u", ".m3u8") is never refused.
void RefuseMusicFileName(const std::string& fileName, const Settings& settings,
                         PathSyntax syntax = kHostSyntax);

// "# " followed by the comment of the settings.
std::string CommentLine(const Settings& settings);

// The lines that begin every output file: "#EXTM3U" when ExtInf is on, then the comment line.
std::vector<std::string> HeaderLines(const Settings& settings);

// The files of a division with a fixed list count: outputCount / divideCount, rounded up. Throws
// RangeError when divideCount lies outside the range that `owner` gives DivideCount.
int DivisionFileCount(int outputCount, int divideCount, RangeOwner owner = RangeOwner::kWindow);

// The division information: with a fixed list count the number of files (kDividedIntoFiles); with
// a fixed file count the entries per file (kDividedIntoLists: Q, or Q-Q+1 when they do not divide
// evenly).
Message DivideInformation(bool fixListCount, int outputCount, int divideCount);

// The number of files a division writes: DivisionFileCount with a fixed list count; with a fixed
// file count DivideCount, or outputCount when that is smaller.
int DividedFileTotal(const Settings& settings, int outputCount,
                     RangeOwner owner = RangeOwner::kWindow);

// The sequence number of the last file of the division: StartNumber + DividedFileTotal - 1.
std::int64_t LastFileNumber(const Settings& settings, int outputCount,
                            RangeOwner owner = RangeOwner::kWindow);

// True when the last sequence number of the division (LastFileNumber) has at most FigureCount
// digits; a last number of 0 or below passes.
bool DigitCheck(const Settings& settings, int outputCount, RangeOwner owner = RangeOwner::kWindow);

// The folder part, base name, ZeroPad(number, figureCount) and extension of outputFileName:
// C:\Lists\mix.m3u, 7, 3 gives C:\Lists\mix007.m3u.
std::string DividedFileName(std::string_view outputFileName, std::int64_t number, int figureCount,
                            PathSyntax syntax = kHostSyntax);

// The names of the files that WriteOutput writes for `outputCount` entries: `fileName`, or the
// files of its division (none where the digit check refuses it), DivideCount and FigureCount
// kept to the ranges `ranges` gives them (RangeError).
std::vector<std::string> OutputFileNames(const std::string& fileName, int outputCount,
                                         const Settings& settings, PathSyntax syntax = kHostSyntax,
                                         RangeOwner ranges = RangeOwner::kWindow);

// The lines, each followed by `lineEnd`.
std::string FileText(std::span<const std::string> lines, std::string_view lineEnd = "\r\n");

// Writes the lines as the whole file, with the line ends of the settings, keeping a backup of the
// file replaced when MakeBackup is on. Throws IoError.
WriteReport WriteList(const std::string& fileName, std::span<const std::string> lines,
                      const Settings& settings);

// Writes the output list, which it consumes, to the output file `fileName` (the output box's text)
// as `settings` say: the header lines, the division for `outputCount` lines with its numbering,
// the line ends and the backups. Sets the final status text: none when done, kDigitsTooFew when
// the digit check refuses. An output name with a music extension is refused first
// (RefuseMusicFileName). With ExtInf on, every entry is two lines of the list, its #EXTINF line
// and its path, which stay together. The entry lines are checked against the folder of the output
// file (UnfindableLines) before they are written, where `syntax` is the host's. The files of a
// division are written together, all or nothing (WriteTextFiles): when one cannot be written or
// replaced, none is, and the IoError says so.
// `check` says whether the lines are checked at all, and which files it may take as found.
// DivideCount and FigureCount must keep to the ranges `ranges` gives them (RangeError).
OutputResult WriteOutput(OutputList outputList, const std::string& fileName, int outputCount,
                         const Settings& settings, PathSyntax syntax, const Feedback& feedback,
                         const WrittenLinesCheck& check = {},
                         RangeOwner ranges = RangeOwner::kWindow);

// The output command: shows kWritingOutput, builds the output list from the workspace and writes
// it to its output file, its lines checked as `check` says. On failure the status text is
// kWritingOutput and the error passes on.
OutputResult MakeM3uOutput(const Workspace& workspace, const WrittenLinesCheck& check = {});

}  // namespace quillarno
