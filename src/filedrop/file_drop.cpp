#include "filedrop/file_drop.h"

namespace quillarno {

std::vector<std::string> LocalFilesFromUriList(const QByteArray&) { return {}; }  // to be written

TFileDrop::TFileDrop(QObject* owner) : QObject(owner) {}
TFileDrop::~TFileDrop() = default;
void TFileDrop::SetAccept(bool accept) { accept_ = accept; }
void TFileDrop::SetControl(QWidget* control) { control_ = control; }
void TFileDrop::Loaded() {}
bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
  return QObject::eventFilter(watched, event);
}
void TFileDrop::DropFiles(const QMimeData&, QPoint) {}
void TFileDrop::HookWindow() {}
void TFileDrop::UnhookWindow() {}
void TFileDrop::ControlDestroyed() {}

}  // namespace quillarno
