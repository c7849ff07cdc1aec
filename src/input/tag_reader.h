#pragma once
// Reading the tags of music files with TagLib (MP3's ID3, FLAC's and Ogg's Vorbis comments, MP4's
// atoms and the other formats TagLib knows): artist, title and length, for the #EXTINF lines and
// the artist spread of the output. Plain C++; the only part of the program that links TagLib.

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/track_info.h"
#include "core/workspace.h"

namespace quillarno {

// The TrackInfo of one file, read on the calling thread: its artist and title (as one line of
// UTF-8 each) and its length in whole seconds, -1 where TagLib finds no audio. A file TagLib
// cannot open as music, one in which it finds neither audio nor an artist or title, anything but a
// regular file, and a file that TagLib would read beyond the budget of tag_stream.h (16 MiB, 256
// KiB of it in small blocks, 4096 reads and seeks) or whose structure its parsers would recurse
// into or inflate without bound give UnreadableTrackInfo. The file is opened once, read-only and
// without waiting. Never throws.
TrackInfo ReadTrackInfo(const std::string& path);

// For tests: `hook` is called with the path just before each file is opened (empty: none).
void SetTagOpenHookForTesting(std::function<void(const std::string& path)> hook);

// The tags read in one run of the program, kept by path: each file is read once.
class TrackInfoCache {
 public:
  // `threads`: the workers that read (WorkerThreads, kTagReaderStackSize); 0: one per processor,
  // at most kMaxThreads. Where no worker can start, the calling thread reads.
  explicit TrackInfoCache(unsigned threads = 0);
  TrackInfoCache(const TrackInfoCache&) = delete;
  TrackInfoCache& operator=(const TrackInfoCache&) = delete;

  static constexpr unsigned kMaxThreads = 8;

  // The TrackInfo of each path, in order. Files not read before are read by the workers, while
  // the calling thread shows TrackInfoProgress in the status of `feedback` and lets its events
  // run every few tens of milliseconds, so that the window stays responsive; before and after the
  // reading the window paints and takes a stop (PumpPaint). What a pump throws (a cancel) stops
  // the workers and passes on; the files read until then stay known.
  std::vector<TrackInfo> Read(const std::vector<std::string>& paths, const Feedback& feedback);

  // A source for the workspace's readTrackInfo that reads through this cache and reports through
  // `feedback` (the workspace's own); both must outlive its use.
  TrackInfoSource SourceFor(const Feedback& feedback);

  std::size_t size() const { return known_.size(); }
  unsigned threads() const { return threads_; }

 private:
  // Reads `unread` on the workers into known_; the progress counts `knownBefore` of `files` as
  // done from the start.
  void ReadFiles(const std::vector<const std::string*>& unread, std::size_t knownBefore,
                 std::size_t files, const Feedback& feedback);

  unsigned threads_;
  std::unordered_map<std::string, TrackInfo> known_;
};

}  // namespace quillarno
