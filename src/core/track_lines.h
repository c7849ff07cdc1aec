#pragma once
// What the files' tags add to the output list: the spread of each artist's entries and the
// #EXTINF line of every entry.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/specified_list.h"
#include "core/track_info.h"

namespace quillarno {

// The output list of the entries `drawn` of `list`, whose lines are `lines` (lines[i] the line of
// drawn[i]), with what the tags add. The tags of the entries drawn are read, each entry once,
// through `readTrackInfo`, which may let events run (from the paths alone when it is empty); the
// paths are taken before, so that a change of the list meanwhile changes nothing here. Then, as
// `settings` say at that moment: with SpreadArtists the lines are rearranged by SpreadOrder over
// their entries' ArtistKey, and with ExtInf each line follows its entry's ExtInfLine. Passes on
// what readTrackInfo throws.
std::vector<std::string> AddTrackInfo(const SpecifiedList& list, std::span<const std::size_t> drawn,
                                      std::vector<std::string> lines,
                                      const TrackInfoSource& readTrackInfo,
                                      const Settings& settings, PathSyntax syntax = kHostSyntax);

}  // namespace quillarno
