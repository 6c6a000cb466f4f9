// The password generator: a new random password for an account field.
//
// A view over vault/PasswordGenerator, the same generator as `lockwell
// generate`: the length, the character classes, whether look-alike
// characters are left out.  Every change of an option draws a new password
// at once, and Generate draws another with the same options; the password
// is shown in a read-only field with its entropy.  A choice the generator
// refuses (no class at all) leaves the field empty, says why where the
// entropy stands and disables Use.
//
// The password lives in a wiping string; the field's text is wiped when the
// dialog ends, and the password too unless Use hands it over.  Opened for
// the clipboard rather than for a field (Edit > Password Generator), the
// button says Copy; what it hands over is the same.
//
//   SecureString password;
//   if (PasswordGeneratorDialog::Run(prompter, owner, password)) ...
#pragma once

#include <QDialog>

#include "storage/SecureString.h"
#include "vault/PasswordGenerator.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lockwell {

class Prompter;

class PasswordGeneratorDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kLengthId = 1201;
  static constexpr int kUpperId = 1202;
  static constexpr int kLowerId = 1203;
  static constexpr int kDigitsId = 1204;
  static constexpr int kSymbolsId = 1205;
  static constexpr int kLookAlikeId = 1206;
  static constexpr int kPasswordId = 1207;
  static constexpr int kEntropyId = 1208;
  static constexpr int kGenerateId = 1209;
  static constexpr int kUseId = 1;
  static constexpr int kCancelId = 2;
  static constexpr int kDefaultLength = 16;
  // Characters easily taken for one another when read off a screen or
  // typed on the handheld: 0 O o, 1 l I |.
  static constexpr const char* kLookAlikes = "0Oo1lI|";
  static constexpr const char* kCaption = "Generate Password";

  // Where the password goes: into a field (Use) or onto the clipboard (Copy).
  enum class For { kField, kClipboard };

  // Runs the dialog through `prompter`.  On Use the password replaces what
  // `out` held and the answer is true; on Cancel `out` is left as it was.
  static bool Run(Prompter& prompter, QWidget* owner, SecureString& out, For purpose = For::kField);

  PasswordGeneratorDialog(Prompter& prompter, QWidget* owner, For purpose = For::kField);
  ~PasswordGeneratorDialog() override;

  // The options the controls show now.
  PasswordPolicy Policy() const;
  // After Use: hands the password over (the dialog's copy is emptied).
  void TakePassword(SecureString& out);

  void accept() override;
  void done(int result) override;

 private:
  // Draws a new password by the controls' options and shows it.
  void Regenerate();
  void ShowPassword();

  Prompter& prompter_;
  SecureString password_;
  QSpinBox* length_;
  QCheckBox* upper_;
  QCheckBox* lower_;
  QCheckBox* digits_;
  QCheckBox* symbols_;
  QCheckBox* lookAlike_;
  QLineEdit* passwordEdit_;
  QLabel* entropy_;
  QPushButton* generate_;
  QPushButton* use_;
  QPushButton* cancel_;
};

}  // namespace lockwell
