/*
 * Reads the tags of the drawn entries once each, then reorders the output lines by artist and puts
 * #EXTINF lines between them, as the settings ask. Entries are reduced to distinct tracks, and
 * paths, infos and artistOfTrack are all indexed by track number. The vector track leads from a
 * line to its track, so it has to be rearranged along with the lines.
 */
#include "core/track_lines.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/artist_spread.h"
#include "core/track_info.h"

namespace quillarno {

std::vector<std::string> AddTrackInfo(const SpecifiedList& list, std::span<const std::size_t> drawn,
                                      std::vector<std::string> lines,
                                      const TrackInfoSource& readTrackInfo,
                                      const Settings& settings, PathSyntax syntax) {
  // The entries drawn, each once, and for each line the one it names.
  std::vector<std::size_t> entries(drawn.begin(), drawn.end());
  // Sorted so that duplicates become neighbours for unique and lower_bound can search: drawn 5, 2,
  // 5 gives entries 2, 5 and track 1, 0, 1.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  std::vector<std::string> paths;
  paths.reserve(entries.size());
  for (const std::size_t e : entries) paths.push_back(list.Entry(e).Path);
  std::vector<std::uint32_t> track(drawn.size());
  for (std::size_t j = 0; j < drawn.size(); ++j) {
    track[j] = static_cast<std::uint32_t>(
        std::lower_bound(entries.begin(), entries.end(), drawn[j]) - entries.begin());
  }

  std::vector<TrackInfo> infos;
  if (readTrackInfo && !paths.empty()) {
    infos = readTrackInfo(paths);
    // Infos are matched to paths by position alone, so a shorter answer would be read past its end
    // below.
    if (infos.size() != paths.size()) throw std::logic_error("track info missing for some files");
  } else {
    for (const std::string& path : paths) {
      infos.push_back(UnreadableTrackInfo(path, syntax));
    }
  }

  // Read after the tags: the options may have changed while they were read.
  if (settings.SpreadArtists) {
    std::unordered_map<std::string, std::uint32_t> artists;
    std::vector<std::uint32_t> artistOfTrack(paths.size());
    for (std::size_t t = 0; t < paths.size(); ++t) {
      const std::string key = ArtistKey(infos[t], paths[t], syntax);
      // Artists are numbered from 0 in order of first appearance; try_emplace leaves a known key's
      // number alone, so equal keys share one group.
      artistOfTrack[t] =
          artists.try_emplace(key, static_cast<std::uint32_t>(artists.size())).first->second;
    }
    std::vector<std::uint32_t> groups(drawn.size());
    for (std::size_t j = 0; j < drawn.size(); ++j) groups[j] = artistOfTrack[track[j]];
    const std::vector<std::uint32_t> order = SpreadOrder(groups);
    std::vector<std::string> spread(lines.size());
    std::vector<std::uint32_t> spreadTrack(track.size());
    for (std::size_t j = 0; j < order.size(); ++j) {
      // order[j] is the old position of the line that goes to j. Each line is moved out, which
      // relies on order naming no position twice.
      spread[j] = std::move(lines[order[j]]);
      spreadTrack[j] = track[order[j]];
    }
    lines = std::move(spread);
    track = std::move(spreadTrack);
  }
  // Lines and track agree here whether or not the spread ran, so the pairing below holds in both
  // cases.
  if (!settings.ExtInf) return lines;

  std::vector<std::string> output;
  output.reserve(2 * lines.size());
  for (std::size_t j = 0; j < lines.size(); ++j) {
    output.push_back(ExtInfLine(infos[track[j]], paths[track[j]], syntax));
    output.push_back(std::move(lines[j]));
  }
  return output;
}

}  // namespace quillarno
