#include "core/settings_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "util/filedir.h"
#include "util/path_parts.h"

namespace quillarno {
namespace {

bool CanWrite(const std::string& file) {
  if (FileExists(file)) return ::access(file.c_str(), W_OK) == 0;
  const std::string folder(FolderPart(file));
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

}  // namespace

bool IsInstalledProgram(const std::string& executable, const std::string& homeFolder) {
  const std::string_view bin = WithoutFinalSeparators(FolderPart(executable));
  if (FileNamePart(bin) != "bin") return false;
  const std::string prefix(WithoutFinalSeparators(FolderPart(bin)));
  if (prefix == "/usr" || prefix == "/usr/local") return true;
  const std::string_view home = WithoutFinalSeparators(homeFolder);
  if (!home.empty() && prefix == std::string(home) + "/.local") return true;
  return IsFolder(prefix + "/share/quillarno");
}

std::string SettingsFilePath(const std::string& executable, const std::string& configFolder,
                             const std::string& homeFolder) {
  std::string inConfig = configFolder;
  if (!EndsWithSeparator(inConfig)) inConfig += PathSeparator();
  inConfig += "quillarno" + std::string(1, PathSeparator()) + "quillarno.ini";

  const std::string beside = ChangeExtension(executable, ".ini");
  // Beside a portable copy only where the file can be written: a file there that cannot be
  // written would refuse every save.
  if (!IsInstalledProgram(executable, homeFolder)) return CanWrite(beside) ? beside : inConfig;
  // Earlier versions kept an installed program's settings beside it too: such a file stays in
  // use until the user's configuration folder has one, so that no saved option is lost.
  if (!FileExists(inConfig) && FileExists(beside) && CanWrite(beside)) return beside;
  return inConfig;
}

std::string UserHomeFolder() {
  if (const char* env = std::getenv("HOME"); env && env[0] != '\0') return env;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return "";
}

std::string UserConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  std::string home = UserHomeFolder();
  if (!home.empty() && home.back() != '/') home += '/';
  return home + ".config";
}

std::string SettingsFilePath() {
  return SettingsFilePath(ExecutablePath(), UserConfigFolder(), UserHomeFolder());
}

}  // namespace quillarno
