#pragma once
// Where the settings file lives: beside a portable copy of the program, or in the user's
// configuration folder for an installed one.

#include <string>

namespace quillarno {

// True when `executable` is an installed program: it lies in a "bin" folder whose parent, the
// prefix, is /usr, /usr/local or `homeFolder`/.local, or holds share/quillarno (what
// cmake --install puts beside bin under any prefix).
bool IsInstalledProgram(const std::string& executable, const std::string& homeFolder);

// The settings file of the executable `executable`.
// - An installed program (IsInstalledProgram) keeps it in the user's configuration folder:
//   "quillarno/quillarno.ini" in `configFolder`, even where its bin folder can be written. A file
//   left beside it by an earlier version is used as long as there is none in `configFolder`.
// - A portable copy (a folder of its own, the build tree too) keeps it beside itself, its path
//   with the extension ".ini", where that file can be written (it exists and may be written, or
//   it does not exist and its folder may be written); otherwise in `configFolder` as above.
std::string SettingsFilePath(const std::string& executable, const std::string& configFolder,
                             const std::string& homeFolder);

// The user's configuration folder: $XDG_CONFIG_HOME when it is a full path, otherwise
// "$HOME/.config".
std::string UserConfigFolder();

// The user's home folder: $HOME, otherwise the one of the user's account; empty when neither is
// known.
std::string UserHomeFolder();

// SettingsFilePath for this program and this user.
std::string SettingsFilePath();

}  // namespace quillarno
