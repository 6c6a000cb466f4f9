/*
 * Checks the password generator dialog: its opening state, that every drawn password obeys the
 * chosen length and character classes, that Generate or any option change draws a new one, how it
 * behaves with no class chosen, and what Run hands back. Controls are found by id, and Fault
 * checks a shown password against an options case, so one check serves every test. Each option
 * change draws at once, so reading the password field right after setting the controls sees a
 * password made under those options.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <string>

#include "platform/ui/ControlIds.h"
#include "support/ui/ScriptedPrompter.h"
#include "vault/ui/PasswordGeneratorDialog.h"

namespace lockwell {
namespace {

using D = PasswordGeneratorDialog;

template <typename T>
T* Control(QWidget& dialog, int id) {
  // A missing control records a failure naming its id, but null is still returned.
  T* control = ControlIds::Find<T>(&dialog, id);
  EXPECT_NE(control, nullptr) << id;
  return control;
}
QSpinBox* Length(QWidget& d) { return Control<QSpinBox>(d, D::kLengthId); }
QCheckBox* Box(QWidget& d, int id) { return Control<QCheckBox>(d, id); }
QString Shown(QWidget& d) { return Control<QLineEdit>(d, D::kPasswordId)->text(); }
QString Entropy(QWidget& d) { return Control<QLabel>(d, D::kEntropyId)->text(); }
QPushButton* Button(QWidget& d, int id) { return Control<QPushButton>(d, id); }

// Printable ASCII other than letters and digits, from 0x21 to 0x7E; space (0x20) is not counted.
bool IsSymbol(QChar c) { return c.unicode() >= 0x21 && c.unicode() <= 0x7E && !c.isLetterOrNumber(); }

// One set of options and, where it was worked out by hand, the expected entropy label.
struct OptionsCase {
  const char* name;
  int length;
  bool upper, lower, digits, symbols, lookAlike;
  const char* entropy;  // the label's text, or null where not worked out by hand
};

// Sets the controls as a user would; each change draws a new password.
void Choose(QWidget& d, const OptionsCase& c) {
  Length(d)->setValue(c.length);
  Box(d, D::kUpperId)->setChecked(c.upper);
  Box(d, D::kLowerId)->setChecked(c.lower);
  Box(d, D::kDigitsId)->setChecked(c.digits);
  Box(d, D::kSymbolsId)->setChecked(c.symbols);
  Box(d, D::kLookAlikeId)->setChecked(c.lookAlike);
}

// What is wrong with `password` under the options of `c`, or empty.
std::string Fault(const QString& password, const OptionsCase& c) {
  // Returns the first fault found, as text for the failure message.
  if (password.size() != c.length) return "length " + std::to_string(password.size());
  bool seen[4] = {};
  for (QChar ch : password) {
    // Letters and digits count only below 0x80, so an accented or non-Latin letter counts as an
    // unchosen character.
    const bool classes[4] = {ch.isUpper() && ch.unicode() < 0x80, ch.isLower() && ch.unicode() < 0x80,
                             ch.isDigit() && ch.unicode() < 0x80, IsSymbol(ch)};
    const bool chosen[4] = {c.upper, c.lower, c.digits, c.symbols};
    bool allowed = false;
    for (int i = 0; i < 4; ++i) {
      // A character may match more than one class; each chosen class it matches is marked as seen.
      if (classes[i] && chosen[i]) allowed = seen[i] = true;
    }
    if (!allowed) return "unchosen character " + QString(ch).toStdString();
    if (c.lookAlike && QString::fromLatin1(D::kLookAlikes).contains(ch))
      return "look-alike " + QString(ch).toStdString();
  }
  const bool chosen[4] = {c.upper, c.lower, c.digits, c.symbols};
  const int classCount = c.upper + c.lower + c.digits + c.symbols;
  for (int i = 0; i < 4; ++i) {
    // Each chosen class is required only when the length leaves room for all of them. With four
    // classes and length 1, no class is required, and the single character need only belong to a
    // chosen class.
    if (chosen[i] && !seen[i] && c.length >= classCount) return "class " + std::to_string(i) + " missing";
  }
  return {};
}

TEST(PasswordGeneratorDialogTest, OpensWithSixteenCharactersOfEveryClass) {
  ScriptedPrompter prompter;
  D dialog(prompter, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Generate Password");
  EXPECT_EQ(Length(dialog)->value(), 16);
  EXPECT_EQ(Length(dialog)->minimum(), 1);
  EXPECT_EQ(Length(dialog)->maximum(), 255);
  for (int id : {D::kUpperId, D::kLowerId, D::kDigitsId, D::kSymbolsId})
    EXPECT_TRUE(Box(dialog, id)->isChecked());
  EXPECT_FALSE(Box(dialog, D::kLookAlikeId)->isChecked());
  EXPECT_TRUE(Control<QLineEdit>(dialog, D::kPasswordId)->isReadOnly());
  // The default options: 16 characters drawn from all four classes, with look-alikes allowed.
  EXPECT_EQ(Fault(Shown(dialog), {"default", 16, true, true, true, true, false, nullptr}), "");
  EXPECT_TRUE(Button(dialog, D::kUseId)->isEnabled());
  EXPECT_TRUE(Entropy(dialog).startsWith("Entropy: ")) << Entropy(dialog).toStdString();
  EXPECT_TRUE(prompter.Problems().isEmpty());
}

// Every password drawn under a choice holds only the chosen characters, at
// the chosen length, and each chosen class at least once.
TEST(PasswordGeneratorDialogTest, PasswordsFollowTheChosenOptions) {
  const OptionsCase cases[] = {
      // 16 x log2(10) = 53.15
      {"digits only", 16, false, false, true, false, false, "Entropy: 53 bits"},
      // 10 x log2(26) = 47.0
      {"lower only", 10, false, true, false, false, false, "Entropy: 47 bits"},
      // 8 digits less 0 and 1: 8 x log2(8) = 24
      {"digits without look-alikes", 8, false, false, true, false, true, "Entropy: 24 bits"},
      {"upper and symbols", 20, true, false, false, true, false, nullptr},
      {"all without look-alikes", 40, true, true, true, true, true, nullptr},
      {"one character of four classes", 1, true, true, true, true, false, nullptr},
      {"the longest", 255, true, true, true, false, false, nullptr},
  };
  ScriptedPrompter prompter;
  for (const OptionsCase& c : cases) {
    D dialog(prompter, nullptr);
    Choose(dialog, c);
    // Thirty draws per case make it unlikely that a password meets a class rule by luck; the first
    // check is of the password Choose already drew.
    for (int draw = 0; draw < 30; ++draw) {
      ASSERT_EQ(Fault(Shown(dialog), c), "") << c.name << ": " << Shown(dialog).toStdString();
      Button(dialog, D::kGenerateId)->click();
    }
    if (c.entropy != nullptr) {
      EXPECT_EQ(Entropy(dialog), c.entropy) << c.name;
    }
    EXPECT_TRUE(Button(dialog, D::kUseId)->isEnabled()) << c.name;
  }
  // The box takes no length beyond the generator's.
  D dialog(prompter, nullptr);
  // 300 is above the box's maximum, so the box clamps to 255 and the password drawn is 255
  // characters long.
  Length(dialog)->setValue(300);
  EXPECT_EQ(Shown(dialog).size(), 255);
  EXPECT_TRUE(prompter.Problems().isEmpty());
}

TEST(PasswordGeneratorDialogTest, GenerateAndEveryChangeDrawAgain) {
  ScriptedPrompter prompter;
  D dialog(prompter, nullptr);
  const QString first = Shown(dialog);
  Button(dialog, D::kGenerateId)->click();
  const QString second = Shown(dialog);
  // Two 16-character draws from the full character set match only by a tiny chance.
  EXPECT_NE(second, first) << "same options, a new draw";
  Box(dialog, D::kSymbolsId)->setChecked(false);
  EXPECT_NE(Shown(dialog), second);
  EXPECT_EQ(Fault(Shown(dialog), {"no symbols", 16, true, true, true, false, false, nullptr}), "");
}

TEST(PasswordGeneratorDialogTest, NoClassChosenSaysWhyAndDisablesUse) {
  ScriptedPrompter prompter;
  D dialog(prompter, nullptr);
  // Shown so that isVisible below tells whether accept closed the dialog.
  dialog.show();
  for (int id : {D::kUpperId, D::kLowerId, D::kDigitsId, D::kSymbolsId}) Box(dialog, id)->setChecked(false);
  // With no class chosen, the field is emptied rather than keeping the last password.
  EXPECT_EQ(Shown(dialog), "");
  EXPECT_FALSE(Button(dialog, D::kUseId)->isEnabled());
  EXPECT_EQ(Entropy(dialog), "No character class was chosen to draw a password from.");
  dialog.accept();  // as a shortcut might
  // accept is refused while there is no password, so the dialog stays open.
  EXPECT_TRUE(dialog.isVisible()) << "nothing to use";
  Button(dialog, D::kGenerateId)->click();
  EXPECT_EQ(Shown(dialog), "");
  // One class back, and all is well again.
  Box(dialog, D::kDigitsId)->setChecked(true);
  EXPECT_EQ(Fault(Shown(dialog), {"digits", 16, false, false, true, false, false, nullptr}), "");
  EXPECT_TRUE(Button(dialog, D::kUseId)->isEnabled());
  EXPECT_TRUE(prompter.Problems().isEmpty()) << "said in the dialog, not in a message box";
}

TEST(PasswordGeneratorDialogTest, UseHandsOverTheShownPasswordAndCancelNothing) {
  ScriptedPrompter prompter;
  QString shown;
  QLineEdit* field = nullptr;
  // The script runs inside Run; it changes the length and records the shown password before
  // pressing Use.
  prompter.QueueDialog([&](QDialog& d) {
    Length(d)->setValue(24);
    shown = Shown(d);
    field = Control<QLineEdit>(d, D::kPasswordId);
    Button(d, D::kUseId)->click();
    EXPECT_EQ(field->text(), "") << "the field is wiped when the dialog is done";
  });
  SecureString out("old");
  // Run returns true on Use and replaces out with the shown password as Latin-1 bytes, 24 of them
  // for the length chosen.
  ASSERT_TRUE(D::Run(prompter, nullptr, out));
  EXPECT_EQ(out.size(), 24u);
  EXPECT_EQ(QString::fromLatin1(out.data(), static_cast<int>(out.size())), shown);

  prompter.QueueDialog([](QDialog& d) { Button(d, D::kCancelId)->click(); });
  SecureString kept("kept");
  // Cancel, whether by its button or by the prompter cancelling the dialog, returns false and
  // leaves the target as it was.
  EXPECT_FALSE(D::Run(prompter, nullptr, kept));
  EXPECT_EQ(kept.view(), "kept");
  prompter.QueueDialogCancel();
  EXPECT_FALSE(D::Run(prompter, nullptr, kept));
  EXPECT_EQ(kept.view(), "kept");
  EXPECT_TRUE(prompter.Problems().isEmpty());
}

}  // namespace
}  // namespace lockwell
