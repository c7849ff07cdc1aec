/*
 * Finds the frame around a window and uses it to fit a dialog onto a screen. With an X11
 * connection the frame is read from a window property by blocking XCB requests; otherwise Qt's
 * frame margins serve. AskFrameBeforeShowing checks that the window manager supports the request,
 * sends it and polls the property, while FitIntoScreen takes what ReportedFrame tells of the
 * owner, or no margins.
 */
#include "app/window_frame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef QUILLARNO_XCB
#include <xcb/xcb.h>
#endif

namespace quillarno {
namespace {

#ifdef QUILLARNO_XCB

// Null without an application object or on a platform other than X11; the callers then fall back
// to Qt's margins.
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The 0 lets the server create a name it doesn't know, so a valid atom says nothing about support;
// that is looked up in _NET_SUPPORTED.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The 32-bit items of a property of `window`, at most `count`.
std::vector<std::uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type, std::uint32_t count) {
  std::vector<std::uint32_t> items;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, count), nullptr);
  if (reply && reply->format == 32) {
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The length is in bytes, hence the division by 4. A property that isn't set has format 0 and
    // leaves the list empty.
    items.assign(values, values + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return items;
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  const xcb_window_t root = reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
  std::free(reply);
  return root;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom in device pixels.
std::optional<QMargins> FrameExtents(xcb_connection_t* c, xcb_window_t window, qreal ratio) {
  const std::vector<std::uint32_t> e =
      Property(c, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
  if (e.size() != 4) return std::nullopt;
  const auto logical = [ratio](std::uint32_t v) { return int(std::lround(v / ratio)); };
  // QMargins takes left, top, right, bottom, so the second and third items change places: 4, 4,
  // 48, 4 at ratio 2 gives left 2, top 24, right 2, bottom 2.
  return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
}

#endif

qreal RatioOf(QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle ? handle->devicePixelRatio() : window.devicePixelRatio();
}

}  // namespace

bool FrameComesFromWindowManager() {
#ifdef QUILLARNO_XCB
  return X11Connection() != nullptr;
#else
  return false;
#endif
}

std::optional<QMargins> ReportedFrame(QWidget& window) {
#ifdef QUILLARNO_XCB
  if (xcb_connection_t* c = X11Connection()) {
    // Unlike winId(), internalWinId() creates no native window; 0 means there is none yet.
    if (!window.internalWinId()) return std::nullopt;
    return FrameExtents(c, static_cast<xcb_window_t>(window.internalWinId()), RatioOf(window));
  }
#endif
  const QWindow* handle = window.windowHandle();
  if (!handle) return std::nullopt;
  return handle->frameMargins();
}

std::optional<QMargins> AskFrameBeforeShowing(QWidget& window, int waitMs) {
  window.winId();  // creates the native window, not yet shown
#ifdef QUILLARNO_XCB
  if (xcb_connection_t* c = X11Connection()) {
    const auto xid = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = RootOf(c, xid);
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<std::uint32_t> supported =
        Property(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE ||
        std::find(supported.begin(), supported.end(), request) == supported.end()) {
      return std::nullopt;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xid;
    message.type = request;
    // Sent to the root window with the substructure masks, which is where a window manager
    // listens; message.window names the window that is meant.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The answer is a property of the window: asked for again until it is there.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      // Read before the clock is checked, so even a wait of 0 gets one look at the property.
      if (auto frame = FrameExtents(c, xid, RatioOf(window))) return frame;
      if (clock.elapsed() >= waitMs) return std::nullopt;
      QThread::msleep(5);
    }
  }
#endif
  static_cast<void>(waitMs);  // elsewhere the platform knows the frame at once
  return ReportedFrame(window);
}

void FitIntoScreen(QWidget& dialog, QWidget* owner) {
  QWidget* ownerWindow = owner ? owner->window() : nullptr;
  const QScreen* screen = ownerWindow ? ownerWindow->screen() : dialog.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The dialog's frame is the owner's as its window manager reports it, the best known before
  // the dialog has one.
  const QMargins frame =
      ownerWindow ? ReportedFrame(*ownerWindow).value_or(QMargins()) : QMargins();
  // An area of 1920x1040 and a frame of 2, 30, 2, 2 (left, top, right, bottom) leave 1916x1008;
  // the lower limit of 1x1 keeps the size valid when the frame outgrows the area.
  const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
  dialog.ensurePolished();
  // A size set explicitly is kept; adjustSize would replace it.
  if (!dialog.testAttribute(Qt::WA_Resized)) dialog.adjustSize();
  // The minimum goes down first, since resize never goes below it.
  dialog.setMinimumSize(dialog.minimumSize().boundedTo(room));
  dialog.resize(dialog.size().boundedTo(room));
  QRect outer(QPoint(), dialog.size().grownBy(frame));
  outer.moveCenter(ownerWindow ? ownerWindow->geometry().center() : area.center());
  // The right and bottom edges first: a dialog wider or taller than the area keeps its left and
  // top edges on it.
  outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
  outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
  dialog.move(outer.topLeft());  // a window's position is that of its frame
}

}  // namespace quillarno
