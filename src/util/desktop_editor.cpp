/*
 * Works out the command that opens a file in a text editor, and starts such a command without a
 * shell. EditorCommandFor prefers the editor it is given; outside Windows it then asks
 * DesktopTextEditor and after that TextEditorOnPath. Both search in a DesktopEnvironment handed to
 * them, which FromProcess fills from the environment variables. A mimeapps.list file yields
 * desktop entry ids, an id leads to an entry file, and that entry's Exec line, cut up by
 * SplitExecLine, becomes an EditorCommand. A list or entry that does not serve is passed over and
 * the search goes on.
 */
#include "util/desktop_editor.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "util/filedir.h"
#include "util/ini_file.h"
#include "util/split_text.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

// getenv returns null for an unset variable, which std::string must not be built from; unset and
// empty thus look the same to the callers.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The items of a list such as $PATH or a desktop entry's list value, the empty ones left out.
std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> items;
  ForEachItem(text, separator, [&items](std::string_view item) {
    if (!item.empty()) items.emplace_back(item);
  });
  return items;
}

// A folder list variable, or its default when unset or empty; only full paths count.
std::vector<std::string> Folders(const char* name, std::vector<std::string> fallback) {
  std::vector<std::string> folders;
  for (std::string& folder : SplitList(Variable(name), ':')) {
    // With "share:/opt/share" only "/opt/share" is kept; if no item is a full path, the fallback
    // takes over as a whole.
    if (folder.starts_with('/')) folders.push_back(std::move(folder));
  }
  return folders.empty() ? fallback : folders;
}

std::string Folder(const char* name, const std::string& fallback) {
  const std::string value = Variable(name);
  return value.starts_with('/') ? value : fallback;
}

// A desktop entry or mimeapps.list file, read as a key file of their dialect; nothing when it
// cannot be read.
std::optional<IniFile> ReadKeyFile(const std::string& file) {
  if (!FileExists(file)) return std::nullopt;
  try {
    // The bound is 1 MiB (1 << 20 bytes); a larger file makes ReadWholeFile throw, so it counts as
    // unreadable like any other failure here.
    return IniFile(ReadWholeFile(file, nullptr, 1 << 20), IniDialect::kDesktopEntry);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool IsExecutable(const std::string& path) {
  // access() also grants X_OK on a folder that may be searched, so FileExists has to rule folders
  // out first.
  return FileExists(path) && ::access(path.c_str(), X_OK) == 0;
}

// The desktop entry `id` (a file name such as "org.gnome.TextEditor.desktop") in the data folders.
std::optional<IniFile> FindDesktopEntry(const DesktopEnvironment& env, const std::string& id) {
  // The id becomes part of a path below, so one with a "/" could lead out of the applications
  // folders.
  if (id.find('/') != std::string::npos) return std::nullopt;
  std::vector<std::string> folders = {env.dataHome};
  folders.insert(folders.end(), env.dataDirs.begin(), env.dataDirs.end());
  for (const std::string& folder : folders) {
    // The first readable entry wins, so one in dataHome hides an entry of the same id in dataDirs,
    // even if CommandOfEntry then turns it down.
    if (auto entry = ReadKeyFile(folder + "/applications/" + id)) return entry;
  }
  return std::nullopt;
}

// The command of a desktop entry for `file`, unless it cannot serve.
std::optional<EditorCommand> CommandOfEntry(const IniFile& entry, const std::string& file) {
  const auto value = [&entry](const char* key) {
    return entry.Value("Desktop Entry", key).value_or("");
  };
  if (value("Terminal") == "true" || value("Hidden") == "true") return std::nullopt;
  std::vector<std::string> words = SplitExecLine(value("Exec"));
  if (words.empty()) return std::nullopt;
  EditorCommand command{words.front(), {}};
  bool placed = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "%f" || word == "%F" || word == "%u" || word == "%U") {
      // Only the first field code is replaced by the file; a second one is dropped, so the file is
      // never passed twice.
      if (!placed) command.arguments.push_back(file);
      placed = true;
    } else if (word.size() == 2 && word[0] == '%') {
      continue;  // %i, %c, %k and the deprecated codes stand for nothing here
    } else {
      std::string literal;
      for (std::size_t k = 0; k < word.size(); ++k) {
        // Skips the first of two percent signs, so that the second is copied once: "a%%b" becomes
        // "a%b".
        if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') ++k;
        literal += word[k];
      }
      command.arguments.push_back(std::move(literal));
    }
  }
  if (!placed) command.arguments.push_back(file);
  return command;
}

}  // namespace

const std::vector<std::string> kCommonTextEditors = {
    "gnome-text-editor", "gedit",   "kate",  "kwrite", "mousepad", "pluma", "xed",
    "featherpad",        "leafpad", "geany", "gvim"};

DesktopEnvironment DesktopEnvironment::FromProcess() {
  const std::string home = Variable("HOME");
  DesktopEnvironment env;
  env.configHome = Folder("XDG_CONFIG_HOME", home + "/.config");
  env.configDirs = Folders("XDG_CONFIG_DIRS", {"/etc/xdg"});
  env.dataHome = Folder("XDG_DATA_HOME", home + "/.local/share");
  env.dataDirs = Folders("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
  env.path = SplitList(Variable("PATH"), ':');
  for (std::string desktop : SplitList(Variable("XDG_CURRENT_DESKTOP"), ':')) {
    // Lower case matches the names DesktopTextEditor builds: "ubuntu:GNOME" leads to
    // "ubuntu-mimeapps.list" and then "gnome-mimeapps.list".
    for (char& c : desktop) c = AsciiLower(c);
    env.desktops.push_back(std::move(desktop));
  }
  return env;
}

std::optional<EditorCommand> DesktopTextEditor(const DesktopEnvironment& env,
                                               const std::string& file) {
  // The mimeapps.list files, most important first: per desktop, then plain, in the configuration
  // folders and then in the data folders' applications/.
  std::vector<std::string> lists;
  // For the desktop "gnome" and the folder "/etc/xdg" this adds "/etc/xdg/gnome-mimeapps.list",
  // then "/etc/xdg/mimeapps.list". The order of the calls below is therefore the order of
  // precedence.
  const auto addFolder = [&](const std::string& folder) {
    for (const std::string& desktop : env.desktops) {
      lists.push_back(folder + "/" + desktop + "-mimeapps.list");
    }
    lists.push_back(folder + "/mimeapps.list");
  };
  addFolder(env.configHome);
  for (const std::string& folder : env.configDirs) addFolder(folder);
  addFolder(env.dataHome + "/applications");
  for (const std::string& folder : env.dataDirs) addFolder(folder + "/applications");

  for (const std::string& list : lists) {
    const auto defaults = ReadKeyFile(list);
    const auto ids =
        defaults ? defaults->Value("Default Applications", "text/plain") : std::nullopt;
    // A list that is absent or names nothing for text/plain does not end the search; the next one
    // is asked.
    if (!ids) continue;
    for (const std::string& id : SplitList(*ids, ';')) {
      const auto entry = FindDesktopEntry(env, id);
      if (!entry) continue;
      if (auto command = CommandOfEntry(*entry, file)) return command;
    }
  }
  return std::nullopt;
}

std::optional<std::string> TextEditorOnPath(const DesktopEnvironment& env) {
  // Editors form the outer loop, so their order outweighs that of the folders: "gedit" in the last
  // PATH folder is chosen over "kate" in the first.
  for (const std::string& editor : kCommonTextEditors) {
    for (const std::string& folder : env.path) {
      const std::string candidate = folder + "/" + editor;
      if (IsExecutable(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<EditorCommand> EditorCommandFor(const std::string& editor, const std::string& file,
                                              const DesktopEnvironment& env) {
  // The whole string is taken as the program and is not split, so a path with blanks works but
  // options in it would not.
  if (!editor.empty()) return EditorCommand{editor, {file}};
#ifdef _WIN32
  (void)env;
  return EditorCommand{"Notepad.exe", {file}};
#else
  if (auto command = DesktopTextEditor(env, file)) return command;
  if (auto program = TextEditorOnPath(env)) return EditorCommand{*program, {file}};
  return std::nullopt;
#endif
}

int StartDetached(const EditorCommand& command) {
  if (command.program.empty()) return ENOENT;
  std::vector<std::string> words = {command.program};
  words.insert(words.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  // The pointers in argv point into the strings of `words`, which is complete by now; adding to it
  // later could move the strings and leave argv dangling.
  for (std::string& word : words) {
    // The started program sees each argument only up to its first NUL, so a word that holds one
    // would arrive cut short.
    if (word.find('\0') != std::string::npos) return EINVAL;
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // posix_spawnp returns its error code instead of setting errno, so the result is kept and handed
  // on after the attributes are freed.
  const int error = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return error;
  // Without a waitpid the ended editor would stay a zombie as long as this program runs. The
  // thread holds its own copy of `pid`, since it outlives this call, and waits again when a signal
  // interrupts it.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

// Goes through the text once with two flags: `quoted` makes blanks part of the word, and `inWord`
// tells an empty quoted word, which is kept, from a mere run of blanks. Quotes may begin inside a
// word: a "b c"d gives the words a and b cd. A quote left open runs to the end of the text.
std::vector<std::string> SplitExecLine(const std::string& exec) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        word += exec[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word is
      // gathered.
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == '"') {
        quoted = true;
      } else {
        word += c;
      }
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace quillarno
