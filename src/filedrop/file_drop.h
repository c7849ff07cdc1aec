#pragma once
// TFileDrop makes one widget accept files dropped from the desktop's file manager and reports
// each drop as one OnFileDrop call: the number of names, the names (local path bytes, in the
// order of the drop, whole) and the drop point in the watched widget's coordinates. The drop is
// taken and finished at once; the call follows from the event loop right after, so that nothing
// the handler does (a long search, a message box) holds the file manager. A component destroyed
// before then makes no call.
//
// The watched widget is Control(), or, while Control() is null, the owner when the owner is a
// window (a form). The component watches it, and the child that receives its drops (the line
// edit of an editable combo box, the viewport of a scroll area such as a table), by an event
// filter: hooking installs the filter, unhooking removes it. Accept() switches whether the
// watched widget takes drops. A drag that carries local files is the component's alone (a line edit
// never inserts the names as text); every other drag reaches the widget as before.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QMimeData;

namespace quillarno {

// The local files named by a drop's raw "text/uri-list" bytes: each "file:" line (with an empty
// host, "localhost" or no host part) percent-decoded to path bytes, in order; comment lines, other
// schemes, other hosts and names holding a zero byte are left out.
std::vector<std::string> LocalFilesFromUriList(const QByteArray& uriList);

class TFileDrop : public QObject {
  Q_OBJECT

 public:
  // Sender, Num, Files, X, Y. The names are only lent for the call.
  using FileDropEvent = std::function<void(TFileDrop& sender, int num,
                                           const std::vector<std::string>& files, int x, int y)>;

  // Not hooked yet; Accept() is true. The owner also owns the component (QObject parent).
  explicit TFileDrop(QObject* owner);
  ~TFileDrop() override;

  bool Accept() const { return accept_; }
  // Takes effect at once while hooked; otherwise at the next hooking.
  void SetAccept(bool accept);

  QWidget* Control() const { return control_; }
  // Unhooks, takes the control (null for the owner form), and hooks again, also when `control` is
  // the present one. Throws Error(MessageKind::kInvalidWindowHandle) when `control` is null and the
  // owner is no form; the component is then unhooked and has no control.
  void SetControl(QWidget* control);

  void SetOnFileDrop(FileDropEvent handler) { onFileDrop_ = std::move(handler); }

  // Once the owner has been built: a component without a control hooks its owner form.
  virtual void Loaded();

  // In design mode the component never hooks or unhooks; only its fields change.
  void SetDesigning(bool designing) { designing_ = designing; }
  bool Designing() const { return designing_; }

  // The widget whose drops are delivered now; null while not hooked.
  QWidget* HookedWidget() const { return hooked_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Delivers one drop: takes the names of `data` now and calls the handler with them and `point`
  // (the watched widget's coordinates) from the event loop.
  virtual void DropFiles(const QMimeData& data, QPoint point);
  virtual void HookWindow();
  virtual void UnhookWindow();

 private:
  void ControlDestroyed();

  bool accept_ = true;
  bool designing_ = false;
  QWidget* control_ = nullptr;
  FileDropEvent onFileDrop_;
  QPointer<QWidget> hooked_;          // the watched widget while hooked
  QPointer<QWidget> hookedReceiver_;  // the child that receives its drops, when it has one
  QMetaObject::Connection controlWatch_;
  bool dragCarriesFiles_ = false;  // the drag in progress over the hooked widgets names files
};

}  // namespace quillarno
