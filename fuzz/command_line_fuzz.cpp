// quillarno-cli's arguments on any bytes (NUL separates them): parsing fails only with the
// program's own errors, and a command line it accepts never asks for a wrong file: an output
// name is never empty, the comment holds no line break, every number lies in its range, and some
// extension is asked for.
// A --settings FILE argument names no file here: its bytes are the settings text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/setting_keys.h"
#include "core/settings_file.h"
#include "util/errors.h"
#include "util/ini_file.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace {

// True when `value` lies in the command line's range of the key of `field`.
bool Holds(int quillarno::Settings::*field, int value) {
  return quillarno::KeyOf(field).ranges->commandLine.Holds(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillarno;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const auto load = [](const std::string& settingsText) {
    return LoadSettings(IniFile(settingsText), WindowBounds{});
  };
  CommandLine cl;
  try {
    cl = ParseCommandLine(args, load);
  } catch (const UsageError&) {
    return 0;
  } catch (const Error&) {
    return 0;
  }
  if (cl.help || cl.version) return 0;
  const Settings& s = cl.settings;
  const bool sound = (!cl.output || !cl.output->empty()) &&
                     (!cl.saveList || !cl.saveList->empty()) && !cl.inputs.empty() &&
                     !HasLineBreak(s.Comment) && s.Shuffle >= 0 && s.Shuffle <= 2 && s.Path >= 0 &&
                     s.Path <= psUrl && (s.LineEnd == leCrLf || s.LineEnd == leLf) &&
                     Holds(&Settings::DivideCount, s.DivideCount) &&
                     Holds(&Settings::FigureCount, s.FigureCount) &&
                     Holds(&Settings::StartNumber, s.StartNumber) &&
                     (s.Extm3u || s.Extmp3 || s.Extmp4 || !s.ExtOther.empty() || cl.settingsFile) &&
                     (!cl.count || kOutputCountRanges.commandLine.Holds(*cl.count));
  if (!sound) std::abort();
  return 0;
}
