// The tag reader on any bytes, under any of the extensions by which TagLib chooses a format
// class (the first byte of the input picks it): reading never crashes, hangs or fails, and gives
// an artist and a title of one line each.

#include <taglib/tdebuglistener.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_folder.h"
#include "input/tag_reader.h"

namespace {

constexpr const char* kExtensions[] = {"mp3", "m4a", "flac", "ogg", "opus", "wav", "aiff", "wma",
                                       "ape", "wv",  "mpc",  "spx", "tta",  "oga", "mp4"};

// TagLib's notes on what it cannot parse would fill the log.
class Quiet : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

bool OneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  TagLib::setDebugListener(&quiet);
  if (size == 0) return 0;
  const std::string path = quillarno::fuzzing::FuzzFolder() + "input." +
                           kExtensions[data[0] % (sizeof kExtensions / sizeof *kExtensions)];
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  const quillarno::TrackInfo info = quillarno::ReadTrackInfo(path);
  if (!OneLine(info.artist) || !OneLine(info.title) || info.length < -1) std::abort();
  std::remove(path.c_str());
  return 0;
}
