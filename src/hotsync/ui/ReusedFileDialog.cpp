#include "hotsync/ui/ReusedFileDialog.h"

#include <QFileDialog>

namespace lockwell {
namespace {

QFileDialog& TheDialog() {
  // Never deleted, on purpose (see the header): deleting it writes
  // QtProject.conf.
  static QFileDialog* const dialog = new QFileDialog(nullptr);
  return *dialog;
}

}  // namespace

ReusedFileDialog::ReusedFileDialog(QWidget* owner) : dialog_(TheDialog()) {
  dialog_.setParent(owner, dialog_.windowFlags());
}

ReusedFileDialog::~ReusedFileDialog() {
  dialog_.hide();
  dialog_.setParent(nullptr, dialog_.windowFlags());
}

}  // namespace lockwell
