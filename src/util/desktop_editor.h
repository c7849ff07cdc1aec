#pragma once
// Which program opens a text file for the user: the editor the user chose, or the desktop's
// default application for plain text, or a common text editor found on the PATH.

#include <optional>
#include <string>
#include <vector>

namespace quillarno {

// A program and its arguments, to be started as a separate process without a shell.
struct EditorCommand {
  std::string program;
  std::vector<std::string> arguments;
  bool operator==(const EditorCommand&) const = default;
};

// Where the desktop keeps its choices and where programs are found (the XDG base folders and
// PATH), each list in order of precedence.
struct DesktopEnvironment {
  std::string configHome;               // $XDG_CONFIG_HOME, or ~/.config
  std::vector<std::string> configDirs;  // $XDG_CONFIG_DIRS, or /etc/xdg
  std::string dataHome;                 // $XDG_DATA_HOME, or ~/.local/share
  std::vector<std::string> dataDirs;    // $XDG_DATA_DIRS, or /usr/local/share, /usr/share
  std::vector<std::string> path;        // $PATH
  std::vector<std::string> desktops;    // $XDG_CURRENT_DESKTOP, in lower case

  static DesktopEnvironment FromProcess();
};

// The text editors looked for on the PATH when the desktop names none, in this order.
extern const std::vector<std::string> kCommonTextEditors;

// The desktop's default application for "text/plain" (the [Default Applications] of the
// mimeapps.list files), as the command that opens `file`: the Exec line of its desktop entry with
// `file` in place of its file or URL field code, or after it when it has none. Entries that run
// in a terminal, or that cannot be found, are passed over. Nothing when no entry serves.
std::optional<EditorCommand> DesktopTextEditor(const DesktopEnvironment& env,
                                               const std::string& file);

// The full path of the first of kCommonTextEditors found on the PATH.
std::optional<std::string> TextEditorOnPath(const DesktopEnvironment& env);

// The command that opens `file`: `editor` with `file` as its one argument; with an empty `editor`
// the default editor ("Notepad.exe" on Windows; elsewhere DesktopTextEditor, else
// TextEditorOnPath). Nothing when there is no editor at all.
std::optional<EditorCommand> EditorCommandFor(const std::string& editor, const std::string& file,
                                              const DesktopEnvironment& env);

// Starts the command as a separate process in a session of its own, its arguments passed as they
// are (bytes, no shell), and returns at once; the program is looked up on the PATH unless it
// holds a "/". Returns 0, or the error code when it cannot be started (ENOENT for a program that
// does not exist). The process is reaped when it ends; nobody waits for it.
int StartDetached(const EditorCommand& command);

// The words of a desktop entry's Exec value: split at blanks; inside "..." quoting a backslash
// makes the next of the characters " ` $ and backslash literal. Field codes are kept as words.
std::vector<std::string> SplitExecLine(const std::string& exec);

}  // namespace quillarno
