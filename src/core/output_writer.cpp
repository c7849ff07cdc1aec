/*
 * Turns an output list into files on disk, either one file or a numbered series. MakeM3uOutput
 * builds the list and hands it to WriteOutput, which refuses bad names first, checks the entry
 * lines, and only then composes and writes. In a division, the output count decides the numbering
 * and the share of each file, while the list itself decides when the loop ends. OutputFileNames
 * applies the same range and digit checks without writing, so the two must be changed together.
 */
#include "core/output_writer.h"

#include <algorithm>
#include <cstdint>

#include "core/audio_formats.h"
#include "util/errors.h"
#include "util/stru3.h"

namespace quillarno {
std::string CommentLine(const Settings& settings) { return "# " + settings.Comment; }

std::vector<std::string> HeaderLines(const Settings& settings) {
  if (!settings.ExtInf) return {CommentLine(settings)};
  return {"#EXTM3U", CommentLine(settings)};
}

int DivisionFileCount(int outputCount, int divideCount, RangeOwner owner) {
  // Must come before the division, which has no guard of its own against a divisor of 0.
  CheckRange(&Settings::DivideCount, divideCount, owner);
  // Rounds up without a sum that could overflow: 10 entries by 4 give 2 + 1 = 3, and 8 by 4 give
  // 2.
  return outputCount / divideCount + (outputCount % divideCount > 0 ? 1 : 0);
}

Message DivideInformation(bool fixListCount, int outputCount, int divideCount) {
  if (fixListCount) {
    return {MessageKind::kDividedIntoFiles, {DivisionFileCount(outputCount, divideCount)}};
  }
  CheckRange(&Settings::DivideCount, divideCount, RangeOwner::kWindow);
  const int quotient = outputCount / divideCount;
  std::string entries = std::to_string(quotient);
  // 10 entries in 4 files leave a remainder, so the text is "2-3"; 8 entries give "2".
  if (outputCount % divideCount != 0) entries += "-" + std::to_string(quotient + 1);
  return {MessageKind::kDividedIntoLists, {entries}};
}

int DividedFileTotal(const Settings& settings, int outputCount, RangeOwner owner) {
  if (settings.FixListCount) return DivisionFileCount(outputCount, settings.DivideCount, owner);
  // Files that would stay empty are not counted: 3 entries with DivideCount 5 make 3 files.
  // `owner` plays no part here, so callers check DivideCount themselves.
  return std::min(settings.DivideCount, outputCount);
}

std::int64_t LastFileNumber(const Settings& settings, int outputCount, RangeOwner owner) {
  // Widened before the addition, so that a StartNumber near the int maximum cannot overflow.
  // StartNumber 5 with 3 files gives 7.
  return std::int64_t{settings.StartNumber} + DividedFileTotal(settings, outputCount, owner) - 1;
}

bool DigitCheck(const Settings& settings, int outputCount, RangeOwner owner) {
  const std::int64_t last = LastFileNumber(settings, outputCount, owner);
  std::int64_t limit = 1;
  // With FigureCount 2 the limit becomes 100, so 99 passes and 100 fails. The product fits 64 bits
  // up to 18 digits.
  for (int i = 0; i < settings.FigureCount; ++i) limit *= 10;
  return last < limit;
}

std::string DividedFileName(std::string_view outputFileName, std::int64_t number, int figureCount,
                            PathSyntax syntax) {
  std::string name(FolderPart(outputFileName, syntax));
  name += FileBaseName(outputFileName, syntax);
  name += ZeroPad(std::to_string(number), figureCount);
  name += ExtensionPart(outputFileName, syntax);
  return name;
}

std::string FileText(std::span<const std::string> lines, std::string_view lineEnd) {
  // Summed first so that the text is allocated once.
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + lineEnd.size();
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

void RefuseMusicFileName(const std::string& fileName, const Settings& settings, PathSyntax syntax) {
  const std::string_view extension = ExtensionPart(fileName, syntax);
  // The extension includes its dot. Leaving here for an empty one also keeps substr(1) from
  // throwing.
  if (extension.size() <= 1) return;
  const std::string_view name = extension.substr(1);
  const auto is = [name](std::string_view known) { return EqualsAsciiNoCase(name, known); };
  // Tested before the music extensions, so that an "m3u" in ExtOther cannot refuse a playlist's
  // name.
  if (is("m3u") || is("m3u8")) return;
  const bool music =
      is("mp3") || is("mp4") ||
      std::any_of(std::begin(kOtherAudioExtensions), std::end(kOtherAudioExtensions), is) ||
      std::any_of(std::begin(kVideoExtensions), std::end(kVideoExtensions), is) ||
      std::any_of(settings.ExtOther.begin(), settings.ExtOther.end(), is);
  if (music) {
    throw IoError(Message(MessageKind::kMusicFileAsOutput,
                          {MessageValue::File(fileName), std::string(extension)}),
                  fileName, 0);
  }
}

std::vector<std::string> OutputFileNames(const std::string& fileName, int outputCount,
                                         const Settings& settings, PathSyntax syntax,
                                         RangeOwner ranges) {
  if (!settings.DividePlaylist) return {fileName};
  CheckRange(&Settings::DivideCount, settings.DivideCount, ranges);
  CheckRange(&Settings::FigureCount, settings.FigureCount, ranges);
  if (!DigitCheck(settings, outputCount, ranges)) return {};
  const int total = DividedFileTotal(settings, outputCount, ranges);
  std::vector<std::string> names;
  // A negative total would turn into a huge size without the max.
  names.reserve(static_cast<std::size_t>(std::max(total, 0)));
  for (int i = 0; i < total; ++i) {
    names.push_back(DividedFileName(fileName, std::int64_t{settings.StartNumber} + i,
                                    settings.FigureCount, syntax));
  }
  return names;
}

WriteReport WriteList(const std::string& fileName, std::span<const std::string> lines,
                      const Settings& settings) {
  return WriteTextFile(fileName, FileText(lines, LineEndText(settings.LineEnd)),
                       settings.MakeBackup ? Backup::Keep : Backup::None);
}

OutputResult WriteOutput(OutputList outputList, const std::string& fileName, int outputCount,
                         const Settings& settings, PathSyntax syntax, const Feedback& feedback,
                         const WrittenLinesCheck& check, RangeOwner ranges) {
  OutputResult result;
  RefuseMusicFileName(fileName, settings, syntax);
  const std::vector<std::string> header = HeaderLines(settings);
  // The list must have been built with the same ExtInf setting, or the pairs would be cut apart
  // and miscounted.
  const std::size_t linesPerEntry = settings.ExtInf ? 2 : 1;
  const auto checkLines = [&] {
    if (syntax != kHostSyntax || !check.wanted) return;
    const std::string_view folder = FolderPart(fileName, syntax);
    if (check.known == nullptr) {
      result.unfindable = FindUnfindableLines(outputList, folder);
      return;
    }
    const KnownFiles known(*check.known, folder);
    result.unfindable = FindUnfindableLines(outputList, folder, &known);
  };

  if (!settings.DividePlaylist) {
    // Runs before the header goes in, so that only entry lines are checked.
    checkLines();
    outputList.insert(outputList.begin(), header.begin(), header.end());
    WriteReport report = WriteList(fileName, outputList, settings);
    result.rewrittenInPlace = std::move(report.rewrittenInPlace);
    result.warnings = std::move(report.warnings);
    result.files.push_back(fileName);
    // With ExtInf on, 22 lines less 2 header lines make 10 entries.
    result.entries = (outputList.size() - header.size()) / linesPerEntry;
    feedback.ClearStatus();
    return result;
  }

  CheckRange(&Settings::DivideCount, settings.DivideCount, ranges);
  CheckRange(&Settings::FigureCount, settings.FigureCount, ranges);
  if (!DigitCheck(settings, outputCount, ranges)) {
    result.digitCheckFailed = true;
    feedback.SetStatus(MessageKind::kDigitsTooFew);
    return result;
  }

  // Must precede the loop, which moves the strings out of the list.
  checkLines();
  std::int64_t number = settings.StartNumber;
  std::size_t next = 0;  // lines before it have moved into a file
  std::vector<std::string> part;
  std::vector<std::string> texts;
  // An empty list writes no file here, whereas the undivided branch still writes one with its
  // header.
  for (int k = 0; next < outputList.size(); ++k, ++number) {
    // Counted in entries, not lines. 10 entries with DivideCount 4 give 3, 3, 2, 2 as a file
    // count, or 4, 4, 2 as a list count, the last cut short by the list's end.
    std::size_t quota;
    if (settings.FixListCount) {
      quota = static_cast<std::size_t>(settings.DivideCount);
    } else {
      // As even as possible: the first (outputCount mod DivideCount) files get one line more.
      quota = static_cast<std::size_t>(outputCount / settings.DivideCount +
                                       (outputCount % settings.DivideCount > k ? 1 : 0));
      // A quota of 0 would leave `next` in place and the loop would never end.
      if (quota == 0) break;  // only when the list is longer than OutputCount
    }
    // Multiplying by linesPerEntry keeps an #EXTINF line and its path in the same file.
    const std::size_t end = std::min(outputList.size(), next + quota * linesPerEntry);
    part.assign(header.begin(), header.end());
    std::move(outputList.begin() + static_cast<std::ptrdiff_t>(next),
              outputList.begin() + static_cast<std::ptrdiff_t>(end), std::back_inserter(part));
    result.files.push_back(DividedFileName(fileName, number, settings.FigureCount, syntax));
    texts.push_back(FileText(part, LineEndText(settings.LineEnd)));
    result.entries += (end - next) / linesPerEntry;
    next = end;
  }
  // All files at once: one flush for the lot instead of one per file.
  std::vector<TextFile> files;
  files.reserve(texts.size());
  // Names and texts match by index because each round of the loop above adds one of both.
  for (std::size_t i = 0; i < texts.size(); ++i) files.push_back({result.files[i], texts[i]});
  WriteReport report = WriteTextFiles(files, settings.MakeBackup ? Backup::Keep : Backup::None);
  result.rewrittenInPlace = std::move(report.rewrittenInPlace);
  result.warnings = std::move(report.warnings);
  // Reached only when the write did not throw; after an IoError the earlier status text stays.
  feedback.ClearStatus();
  return result;
}

OutputResult MakeM3uOutput(const Workspace& workspace, const WrittenLinesCheck& check) {
  workspace.SetStatus(MessageKind::kWritingOutput);
  OutputList outputList = BuildOutputList(workspace);
  // The progress of reading the tags took the status text meanwhile.
  if (NeedsTrackInfo(workspace.settings)) workspace.SetStatus(MessageKind::kWritingOutput);
  // The workspace is passed a second time as the Feedback that receives the status text.
  return WriteOutput(std::move(outputList), workspace.OutputFileName, workspace.OutputCount,
                     workspace.settings, workspace.syntax, workspace, check, workspace.ranges);
}

}  // namespace quillarno
