#include "filedrop/file_drop.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <utility>

#include "filedrop/exception_handler.h"
#include "util/errors.h"
#include "util/path_parts.h"
#include "util/split_text.h"

namespace quillarno {
namespace {

constexpr const char* kUriListType = "text/uri-list";

bool CarriesLocalFiles(const QMimeData& data) {
  return data.hasFormat(kUriListType) && !LocalFilesFromUriList(data.data(kUriListType)).empty();
}

// The child that receives the drops of `widget`: a line edit fills an editable combo box, and a
// scroll area (a table) is covered by its viewport.
QWidget* DropReceiver(QWidget& widget) {
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) return combo->lineEdit();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget)) return area->viewport();
  return nullptr;
}

// A drop from the file manager only lends its files: a move would let it delete them.
void AcceptAsCopy(QDropEvent& event) {
  if (event.possibleActions() & Qt::CopyAction) {
    event.setDropAction(Qt::CopyAction);
    event.accept();
  } else {
    event.acceptProposedAction();
  }
}

}  // namespace

std::vector<std::string> LocalFilesFromUriList(const QByteArray& uriList) {
  std::vector<std::string> files;
  std::string_view text(uriList.constData(), static_cast<std::size_t>(uriList.size()));
  while (text.ends_with('\0')) text.remove_suffix(1);  // some sources send the list as a C string
  ForEachLine(text, [&files](std::string_view line, std::string_view) {
    if (line.starts_with('#')) return;
    if (auto file = LocalFileOfUrl(line)) files.push_back(std::move(*file));
  });
  return files;
}

TFileDrop::TFileDrop(QObject* owner) : QObject(owner) {}

TFileDrop::~TFileDrop() { UnhookWindow(); }

void TFileDrop::SetAccept(bool accept) {
  if (accept == accept_) return;
  accept_ = accept;
  if (hooked_) hooked_->setAcceptDrops(accept);
  if (hookedReceiver_) hookedReceiver_->setAcceptDrops(accept);
}

void TFileDrop::SetControl(QWidget* control) {
  UnhookWindow();
  QObject::disconnect(controlWatch_);
  control_ = control;
  if (control)
    controlWatch_ = connect(control, &QObject::destroyed, this, &TFileDrop::ControlDestroyed);
  HookWindow();
}

void TFileDrop::Loaded() {
  if (!control_) SetControl(nullptr);
}

void TFileDrop::HookWindow() {
  if (designing_) return;
  QWidget* target = control_;
  if (!target) {
    auto* form = qobject_cast<QWidget*>(parent());
    if (!form || !form->isWindow()) throw Error(Message(MessageKind::kInvalidWindowHandle));
    target = form;
  }
  hooked_ = target;
  hookedReceiver_ = DropReceiver(*target);
  for (QWidget* widget : {hooked_.data(), hookedReceiver_.data()}) {
    if (!widget) continue;
    widget->installEventFilter(this);
    widget->setAcceptDrops(accept_);
  }
}

// A widget destroyed meanwhile is not touched: the guarded pointers have let go of it. Acceptance
// of drops is left as it is.
void TFileDrop::UnhookWindow() {
  if (designing_) return;
  if (hooked_) hooked_->removeEventFilter(this);
  if (hookedReceiver_) hookedReceiver_->removeEventFilter(this);
  hooked_ = nullptr;
  hookedReceiver_ = nullptr;
  dragCarriesFiles_ = false;
}

void TFileDrop::ControlDestroyed() {
  control_ = nullptr;
  accept_ = false;
}

// A drag that carries local files belongs to this component from its entry on: the widget itself
// never sees it, so a line edit does not insert the names as text. Every other drag passes.
bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
      type != QEvent::DragLeave) {
    return false;
  }
  if (!watched || (watched != hooked_.data() && watched != hookedReceiver_.data())) return false;
  auto& widget = static_cast<QWidget&>(*watched);
  bool consumed = false;
  Guarded(this, [&] {
    switch (type) {
      case QEvent::DragEnter:
        dragCarriesFiles_ = CarriesLocalFiles(*static_cast<QDragEnterEvent&>(*event).mimeData());
        [[fallthrough]];
      case QEvent::DragMove: {
        if (!dragCarriesFiles_) return;
        auto& move = static_cast<QDragMoveEvent&>(*event);
        consumed = true;
        if (accept_) {
          AcceptAsCopy(move);
        } else {
          move.ignore();
        }
        return;
      }
      case QEvent::Drop: {
        if (!std::exchange(dragCarriesFiles_, false)) return;
        auto& drop = static_cast<QDropEvent&>(*event);
        consumed = true;
        AcceptAsCopy(drop);
        QPoint point = drop.position().toPoint();
        if (&widget != hooked_.data()) point = widget.mapTo(hooked_, point);
        DropFiles(*drop.mimeData(), point);
        return;
      }
      default:
        dragCarriesFiles_ = false;
        return;
    }
  });
  return consumed;
}

// The drop ends as soon as this returns, and the source hears that it has been taken; the handler
// runs from the event loop right after. A handler that searched folders, pumping events, or showed
// a message box inside the drop would hold the file manager until it ended, and a window closed
// meanwhile would pull the drop's own state away beneath it.
void TFileDrop::DropFiles(const QMimeData& data, QPoint point) {
  if (!onFileDrop_) return;
  // The handler as it is now: it may replace itself or free the component while it runs.
  QMetaObject::invokeMethod(
      this,
      [this, handler = onFileDrop_, files = LocalFilesFromUriList(data.data(kUriListType)), point] {
        Guarded(this, [&] {
          handler(*this, static_cast<int>(files.size()), files, point.x(), point.y());
        });
      },
      Qt::QueuedConnection);
}

}  // namespace quillarno
