#pragma once
// The arguments of quillarno-cli: the inputs, what to do with the gathered list, and the options
// of the settings record.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings.h"
#include "util/errors.h"

namespace quillarno {

// A command line that cannot be used (unknown option, bad or missing value, nothing to do). Its
// texts are the command line's own, in English like its options.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  std::vector<std::string> inputs;          // as given
  std::optional<std::string> output;        // -o
  std::optional<std::string> saveList;      // --save-list
  std::optional<std::string> inputFolder;   // --input-folder
  std::optional<std::string> settingsFile;  // --settings
  std::optional<int> count;                 // --count
  std::optional<std::uint64_t> seed;        // --seed
  bool list = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  Settings settings;  // the defaults, or the settings file's record, with the options applied
};

// The record of a settings file named by --settings. Throws IoError when the file is missing or
// cannot be read.
Settings LoadSettingsFile(const std::string& fileName);

using SettingsLoader = std::function<Settings(const std::string& fileName)>;

// Throws UsageError with a message for the user, and what `load` throws.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const SettingsLoader& load = LoadSettingsFile);

// The text of --help.
std::string UsageText();

}  // namespace quillarno
