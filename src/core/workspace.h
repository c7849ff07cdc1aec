#pragma once
// What the commands of the main window read and change: the options, the specified list, the
// texts of the input and output boxes with the input history, and the output count. The window
// keeps it current from its controls; the command line fills it from its arguments.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/entry_path.h"
#include "core/setting_keys.h"
#include "core/settings.h"
#include "core/specified_list.h"
#include "core/track_info.h"
#include "util/messages.h"
#include "util/path_parts.h"

namespace quillarno {

// Receives a status text for the status bar, as a message that each front end words in its own
// language (kNoStatus empties it).
using StatusSink = std::function<void(const Message&)>;
// Lets the window handle the events that are waiting (repaint, input) once. It may throw
// CommandCancelled to stop the command that pumps.
using EventPump = std::function<void()>;

// What an event pump throws when the command that runs it must stop (the window is closing, or
// the user cancelled): a search or a reading of tags ends there and adds nothing of its own.
struct CommandCancelled {};

// How often a command that lets events run shows its progress at most: the tag reader pumps
// events at this pace, and the window's status label follows a running command no more often.
inline constexpr std::chrono::milliseconds kFeedbackInterval{40};

// Where a command reports while it runs: the status bar and the two event pumps, any of which may
// be empty. Functions that only report take this part of the workspace.
struct Feedback {
  StatusSink status;     // may be empty
  EventPump pumpEvents;  // may be empty
  // Lets the window repaint and take a stop (Escape, its stop text, a close request), while a
  // step runs that no other command may come into (the sort of a search, the adding of its
  // entries, a reading of tags): every other input waits until the command ends. It may throw
  // CommandCancelled. Cheap enough to be called every few thousand items: the window lets its
  // events run every few milliseconds only. May be empty.
  EventPump paintPump;

  void SetStatus(const Message& message) const {
    if (status) status(message);
  }
  void ClearStatus() const { SetStatus(MessageKind::kNoStatus); }
  void PumpEvents() const {
    if (pumpEvents) pumpEvents();
  }
  void PumpPaint() const {
    if (paintPump) paintPump();
  }
};

struct Workspace : Feedback {
  explicit Workspace(PathSyntax pathSyntax = kHostSyntax)
      : list(settings, pathSyntax), syntax(pathSyntax) {}
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  Settings settings;
  SpecifiedList list;
  std::string InputFolder;                  // the text of the input box
  std::vector<std::string> InputHistory;    // the input box's drop-down items, in first use order
  std::string OutputFileName;               // the text of the output box
  int OutputCount = 0;                      // lines of the output list (kOutputCountRanges)
  PathSyntax syntax;                        // how the path texts are written
  TrackInfoSource readTrackInfo;            // the files' tags; empty: what their paths tell
  RangeOwner ranges = RangeOwner::kWindow;  // whose ranges the values keep to

  // What the entries' lines are written relative to, as the options and the boxes say now.
  EntryPathContext EntryPaths() const {
    return {settings.Path, InputFolder, OutputFileName, syntax};
  }
};

}  // namespace quillarno
