// The one Qt file dialog of a run, lent to Browse and Create New in turn.
//
// Qt's file dialog writes its history, the last folder it showed and its
// layout to QtProject.conf in the user's configuration folder whenever one
// is destroyed (QFileDialog's destructor does it unconditionally, native
// dialog or not, and no option turns it off).  The program keeps no settings
// file of its own and must leave no record on disk of where the password
// databases live, so the dialog is made once and never destroyed: it is
// reused for every file question and lives, hidden, until the process ends.
// What it remembers (its history, the folder last shown) stays in memory for
// the run only.
//
// While lent, the dialog is a child window of `owner` (so it shows over it);
// it is given back, parentless and hidden, when the loan ends, so that the
// owner going away never takes it along.  The borrower sets every property
// it relies on: the dialog keeps what the previous borrower set.  One loan
// at a time, on the GUI thread.
#pragma once

class QFileDialog;
class QWidget;

namespace lockwell {

class ReusedFileDialog {
 public:
  explicit ReusedFileDialog(QWidget* owner);
  ~ReusedFileDialog();
  ReusedFileDialog(const ReusedFileDialog&) = delete;
  ReusedFileDialog& operator=(const ReusedFileDialog&) = delete;

  QFileDialog& Dialog() { return dialog_; }

 private:
  QFileDialog& dialog_;
};

}  // namespace lockwell
