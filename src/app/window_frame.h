#pragma once
// The frame that the window manager draws around a top-level window, as the window manager itself
// tells it, so that the window's outer bounds can be set and read exactly. On X11 that is the
// window's _NET_FRAME_EXTENTS property; a window manager that supports it can be asked for it
// before the window is mapped (_NET_REQUEST_FRAME_EXTENTS). Elsewhere Qt's own frame margins.
// Margins are in the window's device-independent pixels.

#include <QMargins>
#include <QWidget>
#include <optional>

namespace quillarno {

// True where a window manager of its own draws the frame and tells it (X11): the frame is known
// only once it has told it. Elsewhere Qt knows the frame from the start.
bool FrameComesFromWindowManager();

// The frame as the window manager reports it now; nothing while it has told none (not yet, or it
// draws no frame it would tell of).
std::optional<QMargins> ReportedFrame(QWidget& window);

// Before the window is first shown: creates its native window and asks the window manager for
// the frame it will draw, waiting at most `waitMs` for the answer. Nothing when the window
// manager cannot be asked or did not answer in time.
std::optional<QMargins> AskFrameBeforeShowing(QWidget& window, int waitMs);

// Before a dialog (or a second window) is first shown: its size cut to the work area of the
// screen of `owner` (or its own), less the frame the owner's window manager draws, and its place
// over the owner's centre moved inside that area. A dialog larger than the area is shrunk, its
// minimum size with it.
void FitIntoScreen(QWidget& dialog, QWidget* owner);

}  // namespace quillarno
