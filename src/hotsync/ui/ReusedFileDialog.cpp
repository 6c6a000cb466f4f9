#include "hotsync/ui/ReusedFileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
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
  // A destroyed dialog takes its name completion's popup list with it; a
  // kept one must close it, or the list of the last name typed stays on
  // the screen over the window.
  for (QCompleter* completer : dialog_.findChildren<QCompleter*>()) completer->popup()->hide();
  dialog_.hide();
  dialog_.setParent(nullptr, dialog_.windowFlags());
}

}  // namespace lockwell
