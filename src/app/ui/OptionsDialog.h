// Edit > Options: how long a copied password stays on the clipboard, the
// idle lock and locking with the screen.  The dialog only edits an
// AppOptions; the window stores them and puts them into effect after OK.
#pragma once

#include <QDialog>

#include "app/Settings.h"

class QCheckBox;
class QSpinBox;

namespace lockwell {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClipboardSecondsId = 1061;
  static constexpr int kIdleLockMinutesId = 1062;
  static constexpr int kLockOnScreenLockId = 1063;
  static constexpr int kOkId = 1;
  static constexpr int kCancelId = 2;
  static constexpr char kCaption[] = "Options";
  // Told when OK could not store the options.
  static constexpr char kNotStored[] =
      "The options could not be stored in your settings.  They apply until Lockwell/PC ends.";

  OptionsDialog(const AppOptions& options, QWidget* owner);

  // The options as the controls show them.
  AppOptions Options() const;

 private:
  QSpinBox* clipboardSeconds_;
  QSpinBox* idleLockMinutes_;
  QCheckBox* lockOnScreenLock_;
};

}  // namespace lockwell
