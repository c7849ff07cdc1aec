#include "core/settings_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace quillarno {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(SettingsFilePath, InstalledInTheUsersConfigurationPortableBesideItself) {
  TempDir dir;
  const std::string home = dir.file("home/u"), config = dir.file("home/u/.config");
  const std::string inConfig = config + "/quillarno/quillarno.ini";
  // Every folder below is writable: only where the program lies decides.
  for (const char* folder : {"home/u/.local/bin", "opt/q/bin", "opt/q/share/quillarno", "portable",
                             "tools/bin", "build/src/app", "usr/bin/x"}) {
    std::filesystem::create_directories(dir.file(folder));
  }
  struct {
    std::string executable;
    std::string expect;
  } cases[] = {
      {"/usr/bin/quillarno", inConfig},
      {"/usr/local/bin/quillarno", inConfig},
      {"/usr/local/bin/quillarno-cli", inConfig},
      {dir.file("home/u/.local/bin/quillarno"), inConfig},
      // A prefix of its own, as cmake --install makes one: share/quillarno beside bin.
      {dir.file("opt/q/bin/quillarno"), inConfig},
      // Portable copies: a folder of its own, also one named bin; the build tree.
      {dir.file("portable/quillarno"), dir.file("portable/quillarno.ini")},
      {dir.file("portable/renamed.bin"), dir.file("portable/renamed.ini")},
      {dir.file("tools/bin/quillarno"), dir.file("tools/bin/quillarno.ini")},
      {dir.file("build/src/app/quillarno"), dir.file("build/src/app/quillarno.ini")},
      // Neither /usr/bin's sub-folders nor /usr itself are a bin under a prefix.
      {dir.file("usr/bin/x/quillarno"), dir.file("usr/bin/x/quillarno.ini")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    EXPECT_EQ(SettingsFilePath(c.executable, config, home), c.expect);
    EXPECT_EQ(SettingsFilePath(c.executable, config + "/", home + "/"), c.expect);
  }
  EXPECT_FALSE(IsInstalledProgram("/usr/quillarno", home));
  EXPECT_FALSE(IsInstalledProgram("/bin", home));
  EXPECT_FALSE(IsInstalledProgram(dir.file("home/u/.local/bin/quillarno"), dir.file("home/v")));

  // A file that an earlier version left beside an installed program stays in use until the
  // configuration folder has one.
  const std::string installed = dir.file("home/u/.local/bin/quillarno");
  WriteFile(installed + ".ini", "[Program]\r\nShuffle=2\r\n");
  EXPECT_EQ(SettingsFilePath(installed, config, home), installed + ".ini");
  WriteFile(inConfig, "");
  EXPECT_EQ(SettingsFilePath(installed, config, home), inConfig);
}

TEST(SettingsFilePath, PortableCopyWhereItsFolderCannotBeWritten) {
  testing::RunUnprivileged([] {
    TempDir own;
    const std::string portable = own.file("bin/quillarno");
    WriteFile(portable, "");
    ::chmod(own.file("bin").c_str(), 0555);
    EXPECT_EQ(SettingsFilePath(portable, "/home/u/.config", "/home/u"),
              "/home/u/.config/quillarno/quillarno.ini");
    EXPECT_EQ(SettingsFilePath(portable, "/c/", "/home/u"), "/c/quillarno/quillarno.ini");
    // A settings file there that may be written is used even in a folder that cannot be
    // written; one that cannot be written is not.
    ::chmod(own.file("bin").c_str(), 0755);
    WriteFile(own.file("bin/quillarno.ini"), "");
    ::chmod(own.file("bin").c_str(), 0555);
    EXPECT_EQ(SettingsFilePath(portable, "/home/u/.config", "/home/u"),
              own.file("bin/quillarno.ini"));
    ::chmod(own.file("bin/quillarno.ini").c_str(), 0444);
    ::chmod(own.file("bin").c_str(), 0755);
    EXPECT_EQ(SettingsFilePath(portable, "/home/u/.config", "/home/u"),
              "/home/u/.config/quillarno/quillarno.ini");
  });
}

TEST(SettingsFilePath, UserConfigFolderFollowsTheEnvironment) {
  const auto restore = [](const char* name, const char* old) {
    old ? ::setenv(name, old, 1) : ::unsetenv(name);
  };
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string keptXdg = oldXdg ? oldXdg : "", keptHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
  EXPECT_EQ(UserConfigFolder(), "/xdg");
  EXPECT_EQ(UserHomeFolder(), "/home/u");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not a full path: ignored
  EXPECT_EQ(UserConfigFolder(), "/home/u/.config");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserConfigFolder(), "/home/u/.config");

  restore("XDG_CONFIG_HOME", oldXdg ? keptXdg.c_str() : nullptr);
  restore("HOME", oldHome ? keptHome.c_str() : nullptr);
}

}  // namespace
}  // namespace quillarno
