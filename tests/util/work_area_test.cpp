/*
 * Checks the arithmetic that keeps a window on the usable part of a screen, clear of a taskbar or
 * panels. DesktopGeometry gets its facts from a callback that returns a DesktopReport, so a test
 * can describe a desktop as plain numbers without a real screen. ReportFromAvailableArea builds
 * such a report from a screen and its available area, and the result is fed back into
 * DesktopGeometry. ScreenFitting works on a ScreenArea instead, which ScreenOf picks from a list
 * by the window's position. Most checks are tables of cases, with the case name put in the trace
 * of a failure.
 */
#include "util/work_area.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace quillarno {

// GoogleTest finds this printer by the argument's type, a lookup that does not see into an unnamed
// namespace, so it has to stand outside the one below. Without it a failed comparison would show a
// Rect as raw bytes.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The defaults describe a visible bar that stays on top. Only then do the cases below keep a
// window off the bar: with autoHide set or alwaysOnTop cleared, WorkArea still excludes the band
// but windows are fitted to the full 1024 x 768.
DesktopReport Screen1024(Rect taskbar, bool autoHide = false, bool alwaysOnTop = true) {
  return {taskbar, autoHide, alwaysOnTop, 1024, 768};
}

// The bar overhangs the screen by 2 pixels at the left, right and bottom, so only its top edge,
// 738, shapes the work area {0, 0, 1024, 738}.
const Rect kBottomBar{-2, 738, 1026, 770};

TEST(DesktopGeometry, WorkAreaAndFitting) {
  enum Op { kMoving, kResizing, kInside };
  struct {
    const char* name;
    DesktopReport desktop;
    Rect workArea;
    Op op;
    Rect window;
    Rect expect;  // for kInside: Left 1 when inside, 0 when not
  } cases[] = {
      // clang-format off
      {"bottom, move", Screen1024(kBottomBar), {0, 0, 1024, 738}, kMoving,
       {900, 600, 1261, 959}, {663, 379, 1024, 738}},
      {"bottom, resize", Screen1024(kBottomBar), {0, 0, 1024, 738}, kResizing,
       {900, 600, 1261, 959}, {900, 600, 1024, 738}},
      {"bottom, resize a window wholly outside", Screen1024(kBottomBar), {0, 0, 1024, 738},
       kResizing, {1100, 100, 1461, 459}, {1100, 100, 1024, 459}},
      {"top, inside", Screen1024({-2, -2, 1026, 30}), {0, 30, 1024, 768}, kInside,
       {100, 400, 461, 759}, {1}},
      {"top, move leaves it", Screen1024({-2, -2, 1026, 30}), {0, 30, 1024, 768}, kMoving,
       {100, 400, 461, 759}, {100, 400, 461, 759}},
      {"left, move", Screen1024({-2, -2, 62, 770}), {62, 0, 1024, 768}, kMoving,
       {10, 100, 371, 459}, {62, 100, 423, 459}},
      {"left, inside", Screen1024({-2, -2, 62, 770}), {62, 0, 1024, 768}, kInside,
       {620, 100, 981, 459}, {1}},
      {"left, move leaves it", Screen1024({-2, -2, 62, 770}), {62, 0, 1024, 768}, kMoving,
       {620, 100, 981, 459}, {620, 100, 981, 459}},
      {"right", Screen1024({994, -2, 1026, 770}), {0, 0, 994, 768}, kInside,
       {0, 0, 994, 768}, {1}},
      {"bottom hiding, move", Screen1024(kBottomBar, true), {0, 0, 1024, 738}, kMoving,
       {900, 600, 1261, 959}, {663, 409, 1024, 768}},
      {"bottom hiding, over the band", Screen1024(kBottomBar, true), {0, 0, 1024, 738}, kInside,
       {0, 500, 361, 859}, {0}},
      {"bottom, not on top", Screen1024(kBottomBar, false, false), {0, 0, 1024, 738}, kResizing,
       {900, 600, 1261, 959}, {900, 600, 1024, 768}},
      {"larger than the area", Screen1024(kBottomBar), {0, 0, 1024, 738}, kMoving,
       {-50, -50, 1200, 900}, {0, 0, 1024, 738}},
      {"no answer", Screen1024({}, false, false), {0, 0, 1024, 768}, kInside,
       {0, 0, 1024, 768}, {1}},
      {"no answer at all", {}, {0, 0, 0, 0}, kMoving, {10, 10, 20, 20}, {0, 0, 0, 0}},
      // A tall, narrow rectangle that ends above the bottom edge is a top taskbar.
      {"tall narrow", Screen1024({0, 0, 62, 700}), {0, 700, 1024, 768}, kInside,
       {0, 700, 10, 710}, {1}},
      // Absurd positions saturate instead of wrapping.
      {"far right", Screen1024(kBottomBar), {0, 0, 1024, 738}, kMoving,
       {kMax - 10, kMax - 10, kMax, kMax}, {1014, 728, 1024, 738}},
      {"far left", Screen1024(kBottomBar), {0, 0, 1024, 738}, kMoving,
       {kMin, kMin, kMin + 10, kMin + 10}, {0, 0, 10, 10}},
      {"huge", Screen1024(kBottomBar), {0, 0, 1024, 738}, kMoving, {kMin, kMin, kMax, kMax},
       {0, 0, 1024, 738}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback refers to the table row, which outlives this geometry; a fresh geometry for
    // each row keeps state from leaking between cases.
    DesktopGeometry geometry([&] { return c.desktop; });
    switch (c.op) {
      case kMoving:
        // Moving keeps the size and shifts the window by the least that fits: 361 x 359 at (900,
        // 600) goes to Left 1024 - 361 = 663 and Top 738 - 359 = 379. A window larger than the
        // area is cut down to it.
        EXPECT_EQ(geometry.FitByMoving(c.window), c.expect);
        break;
      case kResizing:
        // Resizing clips the edges one by one and does not move the window. One wholly to the
        // right of the area therefore comes out inverted, with Left 1100 and Right 1024, and the
        // table expects just that.
        EXPECT_EQ(geometry.FitByResizing(c.window), c.expect);
        break;
      case kInside:
        // A window that fills the work area exactly counts as inside, as the "right" case shows.
        EXPECT_EQ(geometry.IsInsideWorkArea(c.window), c.expect.Left == 1);
        break;
    }
    EXPECT_EQ(geometry.WorkArea, c.workArea);
    // The report holds only a width and a height, so the screen rectangle starts at the origin.
    EXPECT_EQ(geometry.ScreenRect, (Rect{0, 0, c.desktop.ScreenWidth, c.desktop.ScreenHeight}));
  }
}

TEST(DesktopGeometry, AsksTheDesktopAtEveryCall) {
  DesktopReport desktop = Screen1024(kBottomBar);
  // The capture must be by reference: with a copy, the change to AutoHide below would never reach
  // the geometry.
  DesktopGeometry geometry([&] { return desktop; });
  const Rect window{0, 500, 361, 859};
  EXPECT_EQ(geometry.FitByMoving(window), (Rect{0, 379, 361, 738}));
  desktop.AutoHide = true;
  // The window is 359 high. Above the visible bar its top is 738 - 359 = 379; once the bar hides,
  // the whole screen counts and it is 768 - 359 = 409.
  EXPECT_EQ(geometry.FitByMoving(window), (Rect{0, 409, 361, 768}));
  EXPECT_TRUE(geometry.TaskbarAutoHide);
}

TEST(WindowBounds, ConvertsAndSaturates) {
  // WindowBounds lists top before left, then width and height, while Rect starts with left. The
  // width here is 1261 - 900 = 361.
  EXPECT_EQ(RectToBounds({900, 600, 1261, 959}), (WindowBounds{600, 900, 361, 359}));
  EXPECT_EQ(BoundsToRect({600, 900, 361, 359}), (Rect{900, 600, 1261, 959}));
  EXPECT_EQ(BoundsToRect({kMax, kMax - 5, 100, 100}), (Rect{kMax - 5, kMax, kMax, kMax}));
  // A negative width passes through unchanged, giving a Right of -100 that lies left of Left.
  EXPECT_EQ(BoundsToRect({kMin, 0, -100, 1}), (Rect{0, kMin, -100, kMin + 1}));
  // The true width, kMax - kMin, does not fit in 32 bits, so it stops at kMax.
  EXPECT_EQ(RectToBounds({kMin, kMin, kMax, kMax}), (WindowBounds{kMin, kMin, kMax, kMax}));
}

TEST(ReportFromAvailableArea, TheWidestBandBecomesTheTaskbar) {
  struct {
    const char* name;
    Rect screen, available;
    Rect taskbar;
    Rect workArea;  // what UpdateWorkArea makes of the report
  } cases[] = {
      // clang-format off
      {"bottom", {0, 0, 1024, 768}, {0, 0, 1024, 738}, {0, 738, 1024, 768}, {0, 0, 1024, 738}},
      {"top", {0, 0, 1024, 768}, {0, 30, 1024, 768}, {0, 0, 1024, 30}, {0, 30, 1024, 768}},
      {"left", {0, 0, 1024, 768}, {62, 0, 1024, 768}, {0, 0, 62, 768}, {62, 0, 1024, 768}},
      {"right", {0, 0, 1024, 768}, {0, 0, 994, 768}, {994, 0, 1024, 768}, {0, 0, 994, 768}},
      {"none", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {}, {0, 0, 1024, 768}},
      {"screen not at the origin", {1920, 0, 3840, 1080}, {1920, 0, 3840, 1040},
       {0, 1040, 1920, 1080}, {0, 0, 1920, 1040}},
      {"top bar and a wider left dock", {0, 0, 1920, 1080}, {70, 32, 1920, 1080},
       {0, 0, 70, 1080}, {70, 0, 1920, 1080}},
      {"top bar and a narrow left dock", {0, 0, 1920, 1080}, {10, 32, 1920, 1080},
       {0, 0, 1920, 32}, {0, 32, 1920, 1080}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The report is relative to the screen's own corner: a screen at x = 1920 yields a taskbar
    // that starts at 0. One report can hold one band, so a 70-pixel dock wins over a 32-pixel top
    // bar, and a 10-pixel dock loses to it.
    const DesktopReport report = ReportFromAvailableArea(c.screen, c.available);
    EXPECT_EQ(report.TaskbarRect, c.taskbar);
    // With no band the taskbar is an empty Rect and the on-top flag is off.
    EXPECT_EQ(report.AlwaysOnTop, c.taskbar != Rect{});
    EXPECT_FALSE(report.AutoHide);
    DesktopGeometry geometry([&] { return report; });
    geometry.UpdateWorkArea();
    EXPECT_EQ(geometry.WorkArea, c.workArea);
    EXPECT_EQ(geometry.FittingArea(), c.workArea);
  }
}

TEST(ScreenFitting, PlacesOnTheScreenThatHoldsTheWindowsCentre) {
  // A primary 1024 x 768 screen with a 30-pixel bar along the bottom, and a second screen to its
  // right with a bar along its top.
  const std::vector<ScreenArea> screens = {
      {{0, 0, 1024, 768}, {0, 0, 1024, 738}},
      {{1024, 0, 2944, 1080}, {1024, 32, 2944, 1080}},
  };
  struct {
    const char* name;
    Rect window;
    Rect placed, moved, resized;
  } cases[] = {
      // clang-format off
      {"maximised bounds", {-4, -4, 1028, 742}, {0, 0, 1024, 738}, {0, 0, 1024, 738},
       {0, 0, 1024, 738}},
      {"inside", {100, 100, 461, 459}, {100, 100, 461, 459}, {100, 100, 461, 459},
       {100, 100, 461, 459}},
      {"over the bottom bar", {100, 600, 461, 959}, {100, 379, 461, 738}, {100, 379, 461, 738},
       {100, 600, 461, 738}},
      {"second screen, under its top bar", {1500, 10, 1861, 369}, {1500, 32, 1861, 391},
       {1500, 32, 1861, 391}, {1500, 32, 1861, 369}},
      {"nowhere: the primary screen", {-5000, -5000, -4639, -4641}, {0, 0, 361, 359},
       {0, 0, 361, 359}, {0, 0, -4639, -4641}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ScreenOf falls back to the first entry when the window's centre is on no screen, so the
    // primary screen must lead the list. Each screen here has a single bar, for which both work
    // area rules give the same result, so the rule can be left out.
    ScreenFitting fitting(ScreenOf(screens, c.window));
    EXPECT_EQ(fitting.StartupPlacement(c.window), c.placed);
    EXPECT_EQ(fitting.FitByMoving(c.window), c.moved);
    // For the window at -5000 only Left and Top are raised to 0; Right and Bottom already lie
    // below their limits and stay negative.
    EXPECT_EQ(fitting.FitByResizing(c.window), c.resized);
  }
}

// A top bar of 32 pixels and a left dock of 64 on a 1024 x 768 screen. The desktop's own
// available area keeps a window clear of both; the taskbar band rule (Windows) keeps only the
// wider band, the dock.
TEST(ScreenFitting, TheWorkAreaRuleOfEachPlatform) {
  const ScreenArea panels = {{0, 0, 1024, 768}, {64, 32, 1024, 768}};
  // Starts at the screen's corner, so it overlaps both the bar and the dock and is outside the
  // work area under either rule.
  const Rect stored = {0, 0, 361, 359};
  struct {
    const char* name;
    WorkAreaRule rule;
    Rect workArea, placed, resized;
  } cases[] = {
      // clang-format off
      {"available area", WorkAreaRule::kAvailableArea, {64, 32, 1024, 768}, {64, 32, 425, 391},
       {64, 32, 361, 359}},
      {"taskbar band", WorkAreaRule::kTaskbarBand, {64, 0, 1024, 768}, {64, 0, 425, 359},
       {64, 0, 361, 359}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenFitting fitting(panels, c.rule);
    EXPECT_EQ(fitting.WorkArea(), c.workArea);
    EXPECT_EQ(fitting.FittingArea(), c.workArea);
    EXPECT_FALSE(fitting.IsInsideWorkArea(stored));
    // Placement shifts the window by the width of the kept bands: Left 0 becomes 64 and Right 361
    // becomes 425, while Top moves to 32 only under the available area rule.
    EXPECT_EQ(fitting.StartupPlacement(stored), c.placed);
    EXPECT_EQ(fitting.FitByResizing(stored), c.resized);
  }
}

}  // namespace
}  // namespace quillarno
