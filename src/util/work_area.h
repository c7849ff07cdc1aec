#pragma once
// The screen, the desktop's taskbar and the work area it leaves free, and the fitting of a window
// rectangle into the usable part of the screen, by moving it or by cutting it.
//
// The desktop is asked through a query passed in, so the module knows nothing of the window
// system. Sums that would leave the 32-bit range stop at its ends.
//
// Windows has one taskbar, whose band along one edge of the primary screen makes the work area
// (DesktopGeometry). A Linux desktop may have several panels on any edges: there the work area of
// a screen is the part of it that the desktop leaves to windows, every panel subtracted
// (ScreenFitting with WorkAreaRule::kAvailableArea).

#include <cstdint>
#include <functional>
#include <vector>

namespace quillarno {

// Screen pixels; Right and Bottom lie just past the rectangle.
struct Rect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const Rect&) const = default;
};

// The same area as position and size, in the order of the stored window position.
struct WindowBounds {
  std::int32_t Top = 0, Left = 0, Width = 0, Height = 0;
  bool operator==(const WindowBounds&) const = default;
};

WindowBounds RectToBounds(const Rect& rect);
Rect BoundsToRect(const WindowBounds& bounds);

// The fitting rules over any area: the window moved as little as needed to lie inside `area`
// (shrunk only where it is larger); the window with every edge outside `area` pulled in to its
// edge; whether the window lies wholly inside `area`.
Rect MoveInside(const Rect& window, const Rect& area);
Rect CutTo(const Rect& window, const Rect& area);
bool LiesInside(const Rect& window, const Rect& area);

// What the desktop tells about its taskbar and the primary screen. A desktop that tells nothing
// leaves it all zero: no taskbar, so the whole screen is free.
struct DesktopReport {
  Rect TaskbarRect;  // may reach a little past the screen's edges
  bool AutoHide = false;
  bool AlwaysOnTop = false;
  std::int32_t ScreenWidth = 0, ScreenHeight = 0;
};
using DesktopQuery = std::function<DesktopReport()>;

// A report for a desktop that tells only a screen's rectangle and the part of it that windows may
// use: the widest band along one edge by which `available` is smaller becomes an always-on-top
// taskbar that does not hide. Rectangles are in the same (any) coordinates; the report's are
// relative to the screen's top left corner.
DesktopReport ReportFromAvailableArea(const Rect& screen, const Rect& available);

class DesktopGeometry {
 public:
  explicit DesktopGeometry(DesktopQuery query);

  // Asks the desktop again and refreshes every field below.
  void UpdateWorkArea();

  // The window moved as little as needed to lie inside the fitting area, and shrunk only where
  // it is larger than the area.
  Rect FitByMoving(const Rect& window);
  // The window with every edge outside the fitting area pulled in to the area's edge. A window
  // wholly outside gives a rectangle with Right left of Left or Bottom above Top.
  Rect FitByResizing(const Rect& window);
  // True when the window lies wholly inside WorkArea (not the fitting area).
  bool IsInsideWorkArea(const Rect& window);

  // WorkArea while the taskbar stays on top and does not hide itself; otherwise ScreenRect,
  // since windows may then cover the taskbar's band.
  Rect FittingArea() const;

  // As of the last UpdateWorkArea.
  Rect TaskbarRect;
  bool TaskbarAutoHide = false;
  bool TaskbarAlwaysOnTop = false;
  Rect ScreenRect;
  Rect WorkArea;  // ScreenRect less the taskbar's band along one edge

 private:
  DesktopQuery query_;
};

// One screen of the desktop in global coordinates: its rectangle and the part of it that windows
// may use.
struct ScreenArea {
  Rect screen;
  Rect available;
};

// The screen that holds the centre of `window`, else the first of `screens` (the primary one).
// `screens` must not be empty.
const ScreenArea& ScreenOf(const std::vector<ScreenArea>& screens, const Rect& window);

// Where the work area and the fitting area of a screen come from.
enum class WorkAreaRule {
  // Both are the screen's available area as the desktop reports it, every panel subtracted.
  kAvailableArea,
  // DesktopGeometry's rule: the widest band by which the available area is smaller becomes the
  // taskbar (ReportFromAvailableArea), whose band alone is cut off the screen.
  kTaskbarBand,
};
#ifdef _WIN32
inline constexpr WorkAreaRule kHostWorkAreaRule = WorkAreaRule::kTaskbarBand;
#else
inline constexpr WorkAreaRule kHostWorkAreaRule = WorkAreaRule::kAvailableArea;
#endif

// The fitting on one screen of a desktop that may have several, in global coordinates.
class ScreenFitting {
 public:
  explicit ScreenFitting(const ScreenArea& screen, WorkAreaRule rule = kHostWorkAreaRule);

  Rect WorkArea() const { return workArea_; }
  Rect FittingArea() const { return fittingArea_; }

  Rect FitByMoving(const Rect& window) const { return MoveInside(window, fittingArea_); }
  Rect FitByResizing(const Rect& window) const { return CutTo(window, fittingArea_); }
  bool IsInsideWorkArea(const Rect& window) const { return LiesInside(window, workArea_); }
  // Where a window whose stored bounds are `stored` opens: there, when that lies inside the work
  // area; otherwise moved inside the fitting area.
  Rect StartupPlacement(const Rect& stored) const;

 private:
  Rect workArea_;
  Rect fittingArea_;
};

}  // namespace quillarno
