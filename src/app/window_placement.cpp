#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "app/window_frame.h"
#include "core/settings_file.h"
#include "filedrop/exception_handler.h"

namespace quillarno {
namespace {

// How long the start-up placement waits for the window manager to tell the frame it will draw,
// and how long after showing it keeps asking what the frame turned out to be.
constexpr int kFrameAnswerMs = 1000;
constexpr int kPlacementCheckMs = 5000;
constexpr int kPlacementCheckIntervalMs = 25;

Rect ToRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The screens Qt reports, the primary one first.
std::vector<ScreenArea> QtScreens() {
  std::vector<ScreenArea> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  const auto add = [&screens](const QScreen* s) {
    screens.push_back({ToRect(s->geometry()), ToRect(s->availableGeometry())});
  };
  if (primary != nullptr) add(primary);
  for (const QScreen* s : QGuiApplication::screens()) {
    if (s != primary) add(s);
  }
  return screens;
}

}  // namespace

Placer PlatformPlacer() {
  return QGuiApplication::platformName().startsWith("wayland") ? Placer::kCompositor
                                                               : Placer::kWindow;
}

WindowPlacement::WindowPlacement(QWidget& window, Screens screens, Placer placer)
    : window_(window), screens_(screens ? std::move(screens) : QtScreens), placer_(placer) {}

QMargins WindowPlacement::FrameMargins() const {
  return ReportedFrame(window_).value_or(QMargins());
}

Rect WindowPlacement::OuterBounds() const {
  return ToRect(window_.geometry().marginsAdded(FrameMargins()));
}

void WindowPlacement::SetOuterBounds(const Rect& bounds, const QMargins& frame) {
  const WindowBounds b = RectToBounds(bounds);
  window_.setGeometry(b.Left + frame.left(), b.Top + frame.top(),
                      std::max(0, b.Width - frame.left() - frame.right()),
                      std::max(0, b.Height - frame.top() - frame.bottom()));
}

ScreenFitting WindowPlacement::FittingFor(const Rect& bounds) const {
  const std::vector<ScreenArea> screens = screens_();
  if (screens.empty()) return ScreenFitting({bounds, bounds});
  return ScreenFitting(ScreenOf(screens, bounds));
}

// Before the window is first shown. The frame is the one the window manager says it will draw,
// never a guess: the client area then makes the outer bounds come out as placed. Where the window
// manager can only tell its frame once the window is mapped, the placement is checked then.
void WindowPlacement::PlaceAtStartup(const IniFile& settings) {
  if (CompositorPlaces()) {
    // Only the size: the frame of the decorations is known once the window is shown.
    const Settings stored = LoadSettings(settings, RectToBounds(OuterBounds()));
    startupSize_ = SizeInWorkArea(QSize(stored.Width, stored.Height));
    window_.resize(startupSize_->shrunkBy(FrameMargins()).expandedTo(QSize(0, 0)));
    return;
  }
  const std::optional<QMargins> frame = AskFrameBeforeShowing(window_, kFrameAnswerMs);
  const QMargins f = frame.value_or(QMargins());
  // Keys that are not stored take the window's own outer bounds, as they are now.
  const Rect own = ToRect(window_.geometry().marginsAdded(f));
  const Settings stored = LoadSettings(settings, RectToBounds(own));
  const Rect rect = BoundsToRect({stored.Top, stored.Left, stored.Width, stored.Height});
  // A stored Top and Left come out the same whatever the window's own position is.
  const Settings elsewhere = LoadSettings(settings, {own.Top + 1, own.Left + 1, 0, 0});
  const bool positioned = elsewhere.Top == stored.Top && elsewhere.Left == stored.Left;
  if (positioned || !FrameComesFromWindowManager()) {
    startupTarget_ = FittingFor(rect).StartupPlacement(rect);
    SetOuterBounds(*startupTarget_, f);
  } else {
    // No stored position: the window manager chooses one, as for any new window; the size is
    // applied now and the position checked once the window is mapped.
    startupTarget_.reset();
    const WindowBounds b = RectToBounds(rect);
    window_.resize(std::max(0, b.Width - f.left() - f.right()),
                   std::max(0, b.Height - f.top() - f.bottom()));
  }
  if (FrameComesFromWindowManager()) {
    placementCheck_ = new QTimer(&window_);
    placementCheck_->setInterval(kPlacementCheckIntervalMs);
    QObject::connect(placementCheck_, &QTimer::timeout, &window_,
                     [this] { Guarded(&window_, [&] { CheckPlacement(); }); });
  }
}

// Once the window is mapped and the window manager has told its frame, the outer bounds are
// compared with the placement, once: a window manager that placed the window elsewhere is
// corrected once and then left alone.
void WindowPlacement::CheckPlacement() {
  const std::optional<QMargins> frame = ReportedFrame(window_);
  const bool exposed = window_.windowHandle() != nullptr && window_.windowHandle()->isExposed();
  const QRect client = window_.geometry();
  if (!exposed || !frame || client != checkedClient_ || *frame != checkedFrame_) {
    // Not known yet, or still changing: asked again at the next tick, until the deadline.
    checkedClient_ = client;
    checkedFrame_ = frame.value_or(QMargins());
    if (placementClock_.elapsed() >= kPlacementCheckMs) placementCheck_->stop();
    return;
  }
  placementCheck_->stop();
  const Rect outer = ToRect(client.marginsAdded(*frame));
  const Rect wanted = startupTarget_ ? *startupTarget_ : FittingFor(outer).StartupPlacement(outer);
  if (wanted != outer) SetOuterBounds(wanted, *frame);
}

void WindowPlacement::Shown() {
  if (startupSize_) {
    // The show event comes before the platform window shows, with its decorations.
    QTimer::singleShot(0, &window_, [this] {
      if (!startupSize_) return;
      window_.resize(startupSize_->shrunkBy(FrameMargins()).expandedTo(QSize(0, 0)));
      startupSize_.reset();
    });
  }
  if (placementCheck_ != nullptr && !placementClock_.isValid()) {
    placementClock_.start();
    placementCheck_->start();
  }
}

QSize WindowPlacement::SizeInWorkArea(QSize outer) const {
  const std::vector<ScreenArea> screens = screens_();
  if (screens.empty()) return outer;
  const Rect area = ScreenFitting(screens.front()).FittingArea();
  return outer.boundedTo(QSize(area.Right - area.Left, area.Bottom - area.Top));
}

void WindowPlacement::FitByResizing() {
  if (CompositorPlaces()) {
    const QMargins frame = FrameMargins();
    window_.resize(SizeInWorkArea(window_.size().grownBy(frame)).shrunkBy(frame));
    return;
  }
  const Rect outer = OuterBounds();
  ScreenFitting fitting = FittingFor(outer);
  Rect fitted = fitting.FitByResizing(outer);
  // A window wholly outside the area would have nothing left: it is moved in instead.
  if (fitted.Right <= fitted.Left || fitted.Bottom <= fitted.Top) {
    fitted = fitting.FitByMoving(outer);
  }
  SetOuterBounds(fitted, FrameMargins());
}

void WindowPlacement::FitByMoving() {
  if (CompositorPlaces()) return;
  const Rect outer = OuterBounds();
  SetOuterBounds(FittingFor(outer).FitByMoving(outer), FrameMargins());
}

}  // namespace quillarno
