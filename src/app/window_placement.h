#pragma once
// Where the main window stands on the desktop: its outer bounds (the frame that the window manager
// reports included), the fitting on the screen that holds the window's centre, and the start-up
// placement from the stored bounds, checked once more after the first show where the window
// manager tells its frame only then (X11).

#include <QElapsedTimer>
#include <QMargins>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "util/ini_file.h"
#include "util/work_area.h"

namespace quillarno {

// Who decides where a top-level window stands on the desktop.
enum class Placer {
  kWindow,      // the window itself (X11, Windows): its position is set and read
  kCompositor,  // a Wayland compositor: the window tells its size only, and knows no position
};

// The placer on the platform Qt runs on.
Placer PlatformPlacer();

class WindowPlacement {
 public:
  using Screens = std::function<std::vector<ScreenArea>()>;

  // Places `window`, which must outlive the placement. `screens` gives the screens of the desktop,
  // the primary one first; empty: the screens Qt reports.
  WindowPlacement(QWidget& window, Screens screens, Placer placer = PlatformPlacer());

  // True where the compositor places the window (kCompositor): the commands below then set the
  // size alone, and the position that OuterBounds gives means nothing.
  bool CompositorPlaces() const { return placer_ == Placer::kCompositor; }

  // The window's outer bounds now.
  Rect OuterBounds() const;
  // Before the window is first shown: the bounds stored in `settings` (the keys of Position),
  // fitted into the work area; without a stored position, or where the compositor places the
  // window, only the size is applied. Failures of the later check go to the error box.
  void PlaceAtStartup(const IniFile& settings);
  // At each show of the window: the first one starts the check of the start-up placement, or,
  // where the compositor places the window, gives it the stored size with the frame that its
  // decorations turned out to take.
  void Shown();
  // "ﾘｻｲｽﾞでﾌｨｯﾄ(&S)": the edges outside the work area are pulled in; a window wholly outside it is
  // moved in instead. Where the compositor places the window: a window larger than the work area
  // is made as large as the area.
  void FitByResizing();
  // "ﾘﾑｰﾌﾞでﾌｨｯﾄ(&M)": the window keeps its size and moves into the work area; nothing where the
  // compositor places the window.
  void FitByMoving();

 private:
  QMargins FrameMargins() const;
  void SetOuterBounds(const Rect& bounds, const QMargins& frame);
  ScreenFitting FittingFor(const Rect& bounds) const;
  void CheckPlacement();

  // The outer size, at most that of the work area, where the compositor places the window.
  QSize SizeInWorkArea(QSize outer) const;

  QWidget& window_;
  Screens screens_;
  Placer placer_;
  // Where the compositor places the window: the outer size the start-up placement gave it, set
  // again at the first show, once the frame of its decorations is known.
  std::optional<QSize> startupSize_;
  // The outer bounds the start-up placement gave the window; none when the window manager chose
  // its position.
  std::optional<Rect> startupTarget_;
  // After the first show, where the frame comes from the window manager: the placement checked
  // once the frame is told and the window has settled.
  QTimer* placementCheck_ = nullptr;
  QElapsedTimer placementClock_;  // since the first show; invalid before it
  QRect checkedClient_;
  QMargins checkedFrame_;
};

}  // namespace quillarno
