/*
 * Computes the part of a screen that windows may use and moves or cuts rectangles to fit it,
 * working in 64 bits and clamping results to 32. DesktopGeometry keeps the desktop's last answer
 * in its fields: its fitting and testing methods refresh them first, while FittingArea only reads
 * them, so UpdateWorkArea has to run before it. ScreenFitting settles its areas once, in the
 * constructor, either directly from the available area or by passing ReportFromAvailableArea
 * through a temporary DesktopGeometry. Both classes hand the rectangle work to MoveInside, CutTo
 * and LiesInside.
 */
#include "util/work_area.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace quillarno {
namespace {

using Wide = std::int64_t;

std::int32_t Saturate(Wide value) {
  return static_cast<std::int32_t>(std::clamp<Wide>(value, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// A span wider than 32 bits is cut short, so the way back through BoundsToRect may not restore
// Right: Left -2147483648 with Right 2147483647 gives Width 2147483647, and then Right -1.
WindowBounds RectToBounds(const Rect& rect) {
  return {rect.Top, rect.Left, Saturate(Wide{rect.Right} - rect.Left),
          Saturate(Wide{rect.Bottom} - rect.Top)};
}

Rect BoundsToRect(const WindowBounds& bounds) {
  return {bounds.Left, bounds.Top, Saturate(Wide{bounds.Left} + bounds.Width),
          Saturate(Wide{bounds.Top} + bounds.Height)};
}

Rect MoveInside(const Rect& window, const Rect& area) {
  const WindowBounds a = RectToBounds(area);
  const WindowBounds w = RectToBounds(window);
  Wide width = w.Width, height = w.Height, x = w.Left, y = w.Top;
  // The size is limited before the position: an oversized window then ends exactly at the area's
  // left or top edge, where its full size would push x or y out past it. With an area 1920 wide, a
  // window from 1800 to 2200 keeps its width of 400 and moves to x = 1520.
  width = std::min<Wide>(width, a.Width);
  height = std::min<Wide>(height, a.Height);
  if (x < a.Left) {
    x = a.Left;
  } else if (x + width > Wide{a.Left} + a.Width) {
    x = Wide{a.Left} + a.Width - width;
  }
  if (y < a.Top) {
    y = a.Top;
  } else if (y + height > Wide{a.Top} + a.Height) {
    y = Wide{a.Top} + a.Height - height;
  }
  return BoundsToRect({Saturate(y), Saturate(x), Saturate(width), Saturate(height)});
}

Rect CutTo(const Rect& window, const Rect& area) {
  Rect result = window;
  result.Left = std::max(result.Left, area.Left);
  result.Right = std::min(result.Right, area.Right);
  result.Top = std::max(result.Top, area.Top);
  result.Bottom = std::min(result.Bottom, area.Bottom);
  return result;
}

bool LiesInside(const Rect& window, const Rect& area) {
  return window.Top >= area.Top && window.Left >= area.Left && window.Right <= area.Right &&
         window.Bottom <= area.Bottom;
}

DesktopReport ReportFromAvailableArea(const Rect& screen, const Rect& available) {
  const Wide width = Wide{screen.Right} - screen.Left;
  const Wide height = Wide{screen.Bottom} - screen.Top;
  DesktopReport report;
  report.ScreenWidth = Saturate(width);
  report.ScreenHeight = Saturate(height);

  // Each edge's band as (area, rectangle relative to the screen), in the order in which
  // UpdateWorkArea tells the edges apart; the first of the widest wins.
  const Wide top = Wide{available.Top} - screen.Top;
  const Wide left = Wide{available.Left} - screen.Left;
  const Wide right = Wide{screen.Right} - available.Right;
  const Wide bottom = Wide{screen.Bottom} - available.Bottom;
  // Areas in double: the products of two 33-bit differences may not fit 64 bits.
  const auto area = [](Wide thickness, Wide length) {
    return thickness > 0 && length > 0
               ? static_cast<double>(thickness) * static_cast<double>(length)
               : 0.0;
  };
  // Each band spans the full length of its edge, so that only the matching test in UpdateWorkArea
  // holds. On a 1920x1080 screen, a top panel of 30 (57600 pixels) loses to a left one of 60
  // (64800), and the top one is then not subtracted.
  const std::pair<double, Rect> bands[] = {
      {area(top, width), {0, 0, Saturate(width), Saturate(top)}},
      {area(left, height), {0, 0, Saturate(left), Saturate(height)}},
      {area(right, height), {Saturate(width - right), 0, Saturate(width), Saturate(height)}},
      {area(bottom, width), {0, Saturate(height - bottom), Saturate(width), Saturate(height)}},
  };
  const auto* widest =
      std::max_element(std::begin(bands), std::end(bands),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  // With no band the taskbar stays all zero and not on top, which makes both areas the whole
  // screen.
  if (widest->first <= 0) return report;
  report.TaskbarRect = widest->second;
  report.AlwaysOnTop = true;
  return report;
}

DesktopGeometry::DesktopGeometry(DesktopQuery query) : query_(std::move(query)) {}

void DesktopGeometry::UpdateWorkArea() {
  // Calling an empty std::function would throw, so a missing query counts as an all-zero report.
  const DesktopReport report = query_ ? query_() : DesktopReport{};
  TaskbarAutoHide = report.AutoHide;
  TaskbarAlwaysOnTop = report.AlwaysOnTop;
  TaskbarRect = report.TaskbarRect;
  ScreenRect = {0, 0, report.ScreenWidth, report.ScreenHeight};

  // The first test that holds tells the edge; an all-zero rectangle is a top taskbar of no
  // height.
  WorkArea = ScreenRect;
  // The comparisons are strict, so a taskbar reaching past the screen's edges is still placed
  // correctly. On 1920x1080, one at Left -2, Top 1040, Right 1922, Bottom 1082 fails the first
  // three tests, and the last sets WorkArea.Bottom to 1040.
  if (TaskbarRect.Bottom < WorkArea.Bottom) {
    WorkArea.Top = TaskbarRect.Bottom;
  } else if (TaskbarRect.Right < WorkArea.Right) {
    WorkArea.Left = TaskbarRect.Right;
  } else if (TaskbarRect.Left > WorkArea.Left) {
    WorkArea.Right = TaskbarRect.Left;
  } else if (TaskbarRect.Top > WorkArea.Top) {
    WorkArea.Bottom = TaskbarRect.Top;
  }
}

Rect DesktopGeometry::FittingArea() const {
  return TaskbarAlwaysOnTop && !TaskbarAutoHide ? WorkArea : ScreenRect;
}

Rect DesktopGeometry::FitByMoving(const Rect& window) {
  UpdateWorkArea();
  return MoveInside(window, FittingArea());
}

Rect DesktopGeometry::FitByResizing(const Rect& window) {
  UpdateWorkArea();
  return CutTo(window, FittingArea());
}

bool DesktopGeometry::IsInsideWorkArea(const Rect& window) {
  UpdateWorkArea();
  return LiesInside(window, WorkArea);
}

// The result refers into `screens` and is valid only as long as that element. Right and Bottom are
// exclusive, so a centre at x = 1920 belongs to the screen starting there, not to the one ending
// there.
const ScreenArea& ScreenOf(const std::vector<ScreenArea>& screens, const Rect& window) {
  const Wide x = (Wide{window.Left} + window.Right) / 2;
  const Wide y = (Wide{window.Top} + window.Bottom) / 2;
  for (const ScreenArea& s : screens) {
    if (x >= s.screen.Left && x < s.screen.Right && y >= s.screen.Top && y < s.screen.Bottom) {
      return s;
    }
  }
  return screens.front();
}

namespace {

Rect Moved(const Rect& r, Wide dx, Wide dy) {
  return {Saturate(r.Left + dx), Saturate(r.Top + dy), Saturate(r.Right + dx),
          Saturate(r.Bottom + dy)};
}

}  // namespace

ScreenFitting::ScreenFitting(const ScreenArea& screen, WorkAreaRule rule) {
  if (rule == WorkAreaRule::kAvailableArea) {
    workArea_ = fittingArea_ = screen.available;
    return;
  }
  // The band rule works in the screen's own coordinates.
  DesktopGeometry geometry(
      [&screen] { return ReportFromAvailableArea(screen.screen, screen.available); });
  // The constructor of DesktopGeometry does not ask the desktop, so without this call both areas
  // would be empty.
  geometry.UpdateWorkArea();
  workArea_ = Moved(geometry.WorkArea, screen.screen.Left, screen.screen.Top);
  fittingArea_ = Moved(geometry.FittingArea(), screen.screen.Left, screen.screen.Top);
}

// A stored window larger than the work area fails the test and is shrunk as well as moved. Under
// either rule the two areas are equal here, since a reported band is on top and does not hide.
Rect ScreenFitting::StartupPlacement(const Rect& stored) const {
  return IsInsideWorkArea(stored) ? stored : FitByMoving(stored);
}

}  // namespace quillarno
