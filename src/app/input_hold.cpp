#include "app/input_hold.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <utility>

namespace quillarno {
namespace {

// As a click from the window system gives the focus (QApplication does so for those alone): the
// widget under `global`, or the nearest of its parents in its window that takes the focus by a
// click.
void FocusAsAClickDoes(QPoint global) {
  for (QWidget* w = QApplication::widgetAt(global); w != nullptr; w = w->parentWidget()) {
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
    if (w->isWindow()) return;
  }
}

bool IsMouseButtonPress(const QEvent& event) {
  return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
}

}  // namespace

InputHold::InputHold(QWidget& window, QWidget& stopText, QAction& stopAction,
                     std::function<void()> stop)
    : window_(window), stopText_(stopText), stopAction_(stopAction), stop_(std::move(stop)) {}

InputHold::~InputHold() {
  if (holding_ > 0) QCoreApplication::instance()->removeEventFilter(this);
}

InputHold::Holding::Holding(InputHold& hold) : hold_(hold) {
  if (hold_.holding_++ == 0) QCoreApplication::instance()->installEventFilter(&hold_);
}

InputHold::Holding::~Holding() {
  if (--hold_.holding_ == 0) QCoreApplication::instance()->removeEventFilter(&hold_);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
  if (Passes(watched, event)) return false;
  return true;
}

bool InputHold::Passes(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Shortcut:
      if (watched == &stopAction_) return true;
      break;
    case QEvent::ShortcutOverride:
      return true;  // it only asks whether the key is a shortcut, which waits if it is one
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (!watched->isWindowType()) return true;
      static_cast<QDropEvent*>(event)->setDropAction(Qt::IgnoreAction);
      event->ignore();
      return false;
    case QEvent::InputMethod:
      break;
    default:
      // Input reaches a window first, which hands it to its widgets: it is held there.
      if (!event->isInputEvent() || !watched->isWindowType()) return true;
      if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
          watched == window_.windowHandle()) {
        if (event->type() == QEvent::KeyPress) stop_();
        return false;
      }
      if (OnStopText(*event)) return true;
      break;
  }
  Hold(watched, *event);
  return false;
}

void InputHold::Hold(QObject* receiver, const QEvent& event) {
  const QPointer<QObject> to(receiver);
  if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick ||
      event.type() == QEvent::MouseButtonRelease || event.type() == QEvent::MouseMove) {
    // Made anew when it is sent: Qt's mouse events share the state of the mouse's one point,
    // which the mouse's later events change.
    const auto& m = static_cast<const QMouseEvent&>(event);
    // A move with no button held only points: the next one points again.
    if (m.type() == QEvent::MouseMove && m.buttons() == Qt::NoButton) return;
    held_.push_back([to, type = m.type(), position = m.position(), scene = m.scenePosition(),
                     global = m.globalPosition(), button = m.button(), buttons = m.buttons(),
                     modifiers = m.modifiers(), device = QPointer(m.pointingDevice()),
                     time = m.timestamp()] {
      if (!to || !device) return;
      if (type == QEvent::MouseButtonPress) FocusAsAClickDoes(global.toPoint());
      QMouseEvent again(type, position, scene, global, button, buttons, modifiers, device);
      again.setTimestamp(time);
      QCoreApplication::sendEvent(to, &again);
    });
    return;
  }
  if (event.type() == QEvent::Wheel) {
    const auto& w = static_cast<const QWheelEvent&>(event);
    held_.push_back([to, position = w.position(), global = w.globalPosition(),
                     pixels = w.pixelDelta(), angle = w.angleDelta(), buttons = w.buttons(),
                     modifiers = w.modifiers(), phase = w.phase(), inverted = w.inverted(),
                     device = QPointer(w.pointingDevice())] {
      if (!to || !device) return;
      QWheelEvent again(position, global, pixels, angle, buttons, modifiers, phase, inverted,
                        Qt::MouseEventNotSynthesized, device);
      QCoreApplication::sendEvent(to, &again);
    });
    return;
  }
  held_.push_back([to, again = std::shared_ptr<QEvent>(event.clone())] {
    if (to) QCoreApplication::sendEvent(to, again.get());
  });
}

bool InputHold::OnStopText(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      break;
    default:
      return false;
  }
  const QPoint global = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
  const bool over =
      stopText_.isVisible() && stopText_.rect().contains(stopText_.mapFromGlobal(global));
  if (IsMouseButtonPress(event)) {
    pressedOnStopText_ = over;
    return over;
  }
  if (event.type() == QEvent::MouseButtonRelease)
    return std::exchange(pressedOnStopText_, false) || over;
  return over || pressedOnStopText_;
}

void InputHold::Release() {
  // Queued one after another, each after what the event loop holds already.
  for (std::function<void()>& send : std::exchange(held_, {})) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(send), Qt::QueuedConnection);
  }
}

}  // namespace quillarno
