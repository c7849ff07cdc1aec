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

WindowBounds RectToBounds(const Rect& rect) {
  return {rect.Top, rect.Left, Saturate(Wide{rect.Right} - rect.Left),
          Saturate(Wide{rect.Bottom} - rect.Top)};
}

Rect BoundsToRect(const WindowBounds& bounds) {
  return {bounds.Left, bounds.Top, Saturate(Wide{bounds.Left} + bounds.Width),
          Saturate(Wide{bounds.Top} + bounds.Height)};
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
  const std::pair<double, Rect> bands[] = {
      {area(top, width), {0, 0, Saturate(width), Saturate(top)}},
      {area(left, height), {0, 0, Saturate(left), Saturate(height)}},
      {area(right, height), {Saturate(width - right), 0, Saturate(width), Saturate(height)}},
      {area(bottom, width), {0, Saturate(height - bottom), Saturate(width), Saturate(height)}},
  };
  const auto* widest =
      std::max_element(std::begin(bands), std::end(bands),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  if (widest->first <= 0) return report;
  report.TaskbarRect = widest->second;
  report.AlwaysOnTop = true;
  return report;
}

DesktopGeometry::DesktopGeometry(DesktopQuery query) : query_(std::move(query)) {}

void DesktopGeometry::UpdateWorkArea() {
  const DesktopReport report = query_ ? query_() : DesktopReport{};
  TaskbarAutoHide = report.AutoHide;
  TaskbarAlwaysOnTop = report.AlwaysOnTop;
  TaskbarRect = report.TaskbarRect;
  ScreenRect = {0, 0, report.ScreenWidth, report.ScreenHeight};

  // The first test that holds tells the edge; an all-zero rectangle is a top taskbar of no
  // height.
  WorkArea = ScreenRect;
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
  const WindowBounds area = RectToBounds(FittingArea());
  const WindowBounds w = RectToBounds(window);
  Wide width = w.Width, height = w.Height, x = w.Left, y = w.Top;
  width = std::min<Wide>(width, area.Width);
  height = std::min<Wide>(height, area.Height);
  if (x < area.Left) {
    x = area.Left;
  } else if (x + width > Wide{area.Left} + area.Width) {
    x = Wide{area.Left} + area.Width - width;
  }
  if (y < area.Top) {
    y = area.Top;
  } else if (y + height > Wide{area.Top} + area.Height) {
    y = Wide{area.Top} + area.Height - height;
  }
  return BoundsToRect({Saturate(y), Saturate(x), Saturate(width), Saturate(height)});
}

Rect DesktopGeometry::FitByResizing(const Rect& window) {
  UpdateWorkArea();
  const Rect area = FittingArea();
  Rect result = window;
  result.Left = std::max(result.Left, area.Left);
  result.Right = std::min(result.Right, area.Right);
  result.Top = std::max(result.Top, area.Top);
  result.Bottom = std::min(result.Bottom, area.Bottom);
  return result;
}

bool DesktopGeometry::IsInsideWorkArea(const Rect& window) {
  UpdateWorkArea();
  return window.Top >= WorkArea.Top && window.Left >= WorkArea.Left &&
         window.Right <= WorkArea.Right && window.Bottom <= WorkArea.Bottom;
}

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

ScreenFitting::ScreenFitting(const ScreenArea& screen)
    : origin_(screen.screen),
      geometry_([screen] { return ReportFromAvailableArea(screen.screen, screen.available); }) {}

Rect ScreenFitting::ToScreen(const Rect& r) const {
  return {Saturate(Wide{r.Left} - origin_.Left), Saturate(Wide{r.Top} - origin_.Top),
          Saturate(Wide{r.Right} - origin_.Left), Saturate(Wide{r.Bottom} - origin_.Top)};
}

Rect ScreenFitting::FromScreen(const Rect& r) const {
  return {Saturate(Wide{r.Left} + origin_.Left), Saturate(Wide{r.Top} + origin_.Top),
          Saturate(Wide{r.Right} + origin_.Left), Saturate(Wide{r.Bottom} + origin_.Top)};
}

Rect ScreenFitting::FitByMoving(const Rect& window) {
  return FromScreen(geometry_.FitByMoving(ToScreen(window)));
}

Rect ScreenFitting::FitByResizing(const Rect& window) {
  return FromScreen(geometry_.FitByResizing(ToScreen(window)));
}

bool ScreenFitting::IsInsideWorkArea(const Rect& window) {
  return geometry_.IsInsideWorkArea(ToScreen(window));
}

Rect ScreenFitting::StartupPlacement(const Rect& stored) {
  return IsInsideWorkArea(stored) ? stored : FitByMoving(stored);
}

}  // namespace quillarno
