/*
 * Builds the Options dialog around an AppOptions. The constructor's initializer list creates two
 * spin boxes and a check box from the given values, then adds a prompt label for each spin box,
 * adds OK and Cancel, and fixes the dialog's size. Options reads the current control values back
 * into a new AppOptions, and the dialog itself never writes options anywhere.
 */
#include "app/ui/OptionsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "platform/ui/ControlIds.h"
#include "platform/ui/DialogScale.h"

namespace lockwell {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 116;
// Rectangles are x, y, width, height inside the 400 by 116 dialog. The prompts span x 10 to 240,
// their fields 244 to 300, and the buttons stand in a column from x 314 to 390.
constexpr QRect kClipboardLabelRect(10, 12, 230, 30);
constexpr QRect kClipboardFieldRect(244, 14, 56, 26);
constexpr QRect kIdleLabelRect(10, 52, 230, 30);
constexpr QRect kIdleFieldRect(244, 54, 56, 26);
constexpr QRect kScreenLockRect(10, 90, 290, 20);
constexpr QRect kOkRect(314, 10, 76, 24);
constexpr QRect kCancelRect(314, 40, 76, 24);

QSpinBox* MakeNumberField(QWidget* parent, const char* name, int id, QRect rect, uint32_t value) {
  auto* field = ControlIds::Place(new QSpinBox(parent), name, id, rect);
  // The range is set before the value because a QSpinBox starts with the range 0 to 99 and clamps
  // setValue to it, so a stored 120 would otherwise show as 99.
  field->setRange(0, static_cast<int>(AppOptions::kMaxNumber));
  field->setValue(static_cast<int>(value));
  return field;
}

QLabel* MakePrompt(QWidget* parent, const char* text, const char* name, QRect rect, QWidget* buddy) {
  auto* label = ControlIds::Place(new QLabel(QString::fromLatin1(text), parent), name, -1, rect);
  // Word wrap breaks the long prompt inside its rectangle, and the buddy makes the &-marked letter
  // move focus to the field.
  label->setWordWrap(true);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

OptionsDialog::OptionsDialog(const AppOptions& options, QWidget* owner)
    : QDialog(owner),
      clipboardSeconds_(MakeNumberField(this, "clipboardSecondsEdit", kClipboardSecondsId,
                                        kClipboardFieldRect, options.clipboardSeconds)),
      idleLockMinutes_(MakeNumberField(this, "idleLockMinutesEdit", kIdleLockMinutesId, kIdleFieldRect,
                                       options.idleLockMinutes)),
      lockOnScreenLock_(ControlIds::Place(new QCheckBox(QStringLiteral("&Lock when the screen locks"), this),
                                          "lockOnScreenLockCheck", kLockOnScreenLockId, kScreenLockRect)) {
  setObjectName("optionsDialog");
  setWindowTitle(QString::fromLatin1(kCaption));
  MakePrompt(this,
             "&Clear the clipboard after N seconds (0: when the database closes):", "clipboardSecondsText",
             kClipboardLabelRect, clipboardSeconds_);
  MakePrompt(this, "Lock after N &minutes without input (0: never):", "idleLockMinutesText", kIdleLabelRect,
             idleLockMinutes_);
  lockOnScreenLock_->setChecked(options.lockOnScreenLock);
  auto* ok = ControlIds::Place(new QPushButton(QStringLiteral("OK"), this), "okButton", kOkId, kOkRect);
  auto* cancel = ControlIds::Place(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton", kCancelId,
                                   kCancelRect);
  // OK is the default button, so Enter accepts; Cancel loses auto-default, so focusing it does not
  // make Enter reject.
  ok->setDefault(true);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(kWidth, kHeight);
  DialogScale::Fit(*this);
  clipboardSeconds_->setFocus();
}

AppOptions OptionsDialog::Options() const {
  AppOptions options;
  // The spin boxes' minimum of 0 keeps these int-to-uint32_t casts from wrapping a negative value.
  options.clipboardSeconds = static_cast<uint32_t>(clipboardSeconds_->value());
  options.idleLockMinutes = static_cast<uint32_t>(idleLockMinutes_->value());
  options.lockOnScreenLock = lockOnScreenLock_->isChecked();
  return options;
}

}  // namespace lockwell
