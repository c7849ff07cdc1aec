#pragma once
// The screen, the desktop's taskbar and the work area it leaves free, and the fitting of a window
// rectangle into the usable part of the screen, by moving it or by cutting it.
//
// The desktop is asked through a query passed in, so the module knows nothing of the window
// system. Sums that would leave the 32-bit range stop at its ends.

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

// What the desktop tells about its taskbar and the primary screen. A desktop that tells nothing
// leaves it all zero: no taskbar, so the whole screen is free.
struct DesktopReport {
  Rect TaskbarRect;  // may reach a little past the screen's edges
  bool AutoHide = false;
  bool AlwaysOnTop = false;
  std::int32_t ScreenWidth = 0, ScreenHeight = 0;
};
using DesktopQuery = std::function<DesktopReport()>;

// A report for a desktop that tells only the primary screen's rectangle and the part of it that
// windows may use: the widest band along one edge by which `available` is smaller becomes an
// always-on-top taskbar that does not hide. Rectangles are in the same (any) coordinates; the
// report's are relative to the screen's top left corner.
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

// The fitting of DesktopGeometry on one screen of a desktop that may have several, in global
// coordinates: the screen's available area stands in for the taskbar's report, and rectangles are
// taken relative to the screen's top left corner and back.
class ScreenFitting {
 public:
  explicit ScreenFitting(const ScreenArea& screen);

  Rect FitByMoving(const Rect& window);
  Rect FitByResizing(const Rect& window);
  bool IsInsideWorkArea(const Rect& window);
  // Where a window whose stored bounds are `stored` opens: there, when that lies inside the work
  // area; otherwise moved inside the fitting area.
  Rect StartupPlacement(const Rect& stored);

 private:
  Rect ToScreen(const Rect& r) const;
  Rect FromScreen(const Rect& r) const;

  Rect origin_;
  DesktopGeometry geometry_;
};

}  // namespace quillarno
