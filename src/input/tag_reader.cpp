#include "input/tag_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <unordered_set>

#include "input/tag_stream.h"
#include "util/parallel.h"
#include "util/path_parts.h"

namespace quillarno {
namespace {

std::function<void(const std::string&)>& OpenHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

TrackInfo ReadWithTagLib(TagStream& stream) {
  // Fast: the length from the headers (an MP3 without a frame index is estimated from its bit
  // rate), without scanning the whole file. FileRef chooses the format class by the extension of
  // the stream's name, the file's path, as for a file it opens itself.
  const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Fast);
  if (file.isNull() || stream.refused()) return UnreadableTrackInfo(stream.name());
  TrackInfo info;
  if (const TagLib::Tag* tag = file.tag()) {
    info.artist = OneLineText(tag->artist().to8Bit(true));
    info.title = OneLineText(tag->title().to8Bit(true));
  }
  const TagLib::AudioProperties* audio = file.audioProperties();
  const bool hasAudio = audio != nullptr && audio->sampleRate() > 0;
  // Rounded to the nearest second: a track of 2.64 s is 3 s long, not 2. A length that forged
  // headers make negative is unknown.
  if (hasAudio) {
    const long long milliseconds = audio->lengthInMilliseconds();  // a forged one may be any int
    info.length = milliseconds < 0 ? -1 : static_cast<int>((milliseconds + 500) / 1000);
  }
  if (!hasAudio && info.artist.empty() && info.title.empty()) {
    return UnreadableTrackInfo(stream.name());
  }
  return info;
}

}  // namespace

void SetTagOpenHookForTesting(std::function<void(const std::string& path)> hook) {
  OpenHook() = std::move(hook);
}

TrackInfo ReadTrackInfo(const std::string& path) {
  // A URL names no file here; TagLib would take it for a relative path.
  if (IsUrl(path)) return UnreadableTrackInfo(path);
  if (OpenHook()) OpenHook()(path);
  // Opened once, for reading only, and without waiting: what is checked is what is read, and a
  // named pipe or a device put in the file's place is refused instead of keeping a worker waiting
  // for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return UnreadableTrackInfo(path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !AtomsWithinBounds(fd, st.st_size)) {
    ::close(fd);
    return UnreadableTrackInfo(path);
  }
  std::optional<TagStream> stream;
  try {
    stream.emplace(fd, path, st.st_size);
  } catch (...) {
    ::close(fd);
    throw;
  }
  try {
    return ReadWithTagLib(*stream);
  } catch (...) {
    // A file that makes TagLib fail (out of memory on a forged size) is one it cannot read.
    return UnreadableTrackInfo(path);
  }
}

TrackInfoCache::TrackInfoCache(unsigned threads) : threads_(threads) {
  if (threads_ == 0) {
    threads_ = static_cast<unsigned>(
        std::min<std::size_t>(ThreadCount(WorkKind::kComputing), kMaxThreads));
  }
}

std::vector<TrackInfo> TrackInfoCache::Read(const std::vector<std::string>& paths,
                                            const Feedback& feedback) {
  // The files not known yet, each once; the progress counts the others as done.
  // Before and after the reading the window paints and takes a stop every few thousand files.
  std::vector<const std::string*> unread;
  std::size_t files = 0;
  {
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (i % 4096 == 4095) feedback.PumpPaint();
      if (!seen.insert(paths[i]).second) continue;
      ++files;
      if (!known_.contains(paths[i])) unread.push_back(&paths[i]);
    }
  }
  if (!unread.empty()) ReadFiles(unread, files - unread.size(), files, feedback);

  std::vector<TrackInfo> infos;
  infos.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i % 4096 == 4095) feedback.PumpPaint();
    infos.push_back(known_.at(paths[i]));
  }
  return infos;
}

void TrackInfoCache::ReadFiles(const std::vector<const std::string*>& unread,
                               std::size_t knownBefore, std::size_t files,
                               const Feedback& feedback) {
  std::vector<TrackInfo> read(unread.size());
  std::vector<char> finished(unread.size(), 0);  // each written by its worker only
  std::atomic<std::size_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  const auto readOne = [&] {
    const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
    if (k >= unread.size()) return false;
    read[k] = ReadTrackInfo(*unread[k]);
    finished[k] = 1;
    done.fetch_add(1, std::memory_order_relaxed);
    return true;
  };
  const auto showProgress = [&] {
    feedback.SetStatus(TrackInfoProgress(knownBefore + done.load(), files));
    feedback.PumpEvents();
  };

  WorkerThreads workers(WorkKind::kComputing, kTagReaderStackSize);
  // Keeps what was read; with `paint`, the window paints meanwhile, and a stop it takes then is
  // passed on once every file read is kept.
  const auto keep = [&](bool paint = false) {
    std::exception_ptr stopped;
    for (std::size_t k = 0; k < unread.size(); ++k) {
      if (finished[k]) known_.insert_or_assign(*unread[k], std::move(read[k]));
      if (paint && !stopped && k % 4096 == 4095) {
        try {
          feedback.PumpPaint();
        } catch (...) {
          stopped = std::current_exception();
        }
      }
    }
    if (stopped) std::rethrow_exception(stopped);
  };
  const auto joinAndKeep = [&](bool paint) {
    stop = true;
    try {
      workers.Join();
    } catch (...) {
      keep();
      throw;
    }
    keep(paint);
  };
  try {
    const std::size_t count = std::min<std::size_t>(threads_, unread.size());
    if (workers.Start(count, [&](std::size_t) {
          while (!stop.load(std::memory_order_relaxed) && readOne()) {
          }
        }) > 0) {
      while (!workers.WaitFor(kFeedbackInterval)) showProgress();
    } else {
      // No worker could start: the files are read here, the events let run between them.
      for (auto shown = std::chrono::steady_clock::now(); readOne();) {
        if (std::chrono::steady_clock::now() - shown >= kFeedbackInterval) {
          showProgress();
          shown = std::chrono::steady_clock::now();
        }
      }
    }
    showProgress();
  } catch (...) {
    joinAndKeep(false);
    throw;
  }
  joinAndKeep(true);
}

TrackInfoSource TrackInfoCache::SourceFor(const Feedback& feedback) {
  return [this, &feedback](const std::vector<std::string>& paths) { return Read(paths, feedback); };
}

}  // namespace quillarno
