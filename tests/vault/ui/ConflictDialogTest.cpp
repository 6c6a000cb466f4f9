/*
 * Checks the conflict dialog that asks for the old passphrase: its fixed texts and controls, what
 * the static Ask returns for each way a user can answer, the refusal of a character a passphrase
 * cannot hold, and how the typed passphrase is handed over. Most cases queue a script on a
 * ScriptedPrompter, which runs it when the dialog is shown and feeds queued answers to the message
 * boxes the dialog then raises. The prompter records every request, so afterwards a case can check
 * both the result and each question that was asked.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/ControlIds.h"
#include "support/ui/ScriptedPrompter.h"
#include "vault/ui/ConflictDialog.h"

namespace lockwell {
namespace {

using Choice = ConflictDialog::Choice;
using Answer = Prompter::Answer;

// Looks the passphrase field up by its control id and returns null if the dialog has no such
// control, so a caller that goes on to use it must check it first.
QLineEdit* PassphraseEdit(QDialog& dialog) {
  return ControlIds::Find<QLineEdit>(&dialog, ConflictDialog::kOldPassphraseId);
}
QPushButton* Button(QDialog& dialog, int id) { return ControlIds::Find<QPushButton>(&dialog, id); }

TEST(ConflictDialogTest, ShowsItsTextsAndControls) {
  ScriptedPrompter prompter;
  ConflictDialog dialog(prompter, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Lockwell Conflict");
  // The title bar offers no close button, which leaves Escape, OK and Delete as the ways out.
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

  QStringList texts;
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (const char* text : {ConflictDialog::kExplanation, ConflictDialog::kAdvice, ConflictDialog::kPrompt,
                           ConflictDialog::kDeleteHint}) {
    EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
  }
  // Pins the prompt word for word as well as through the constants above, so a change to a
  // constant itself is also caught.
  EXPECT_TRUE(texts.contains(
      "Please enter your OLD passphrase.  This is the passphrase you were using BEFORE you changed it."));

  QLineEdit* edit = PassphraseEdit(dialog);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->maxLength(), 255);
  ASSERT_NE(Button(dialog, ConflictDialog::kDeleteId), nullptr);
  EXPECT_EQ(Button(dialog, ConflictDialog::kDeleteId)->text(), "Delete...");
  ASSERT_NE(Button(dialog, ConflictDialog::kOkId), nullptr);
  // OK is the default button, which is why Enter in the field acts as OK in the cases below.
  EXPECT_TRUE(Button(dialog, ConflictDialog::kOkId)->isDefault());
}

// Escape's question, word for word.
const char* const kStopQuestion =
    "Stop updating the passphrase?  The accounts not yet updated stay as they are, and Lockwell will ask "
    "again the next time you open this database.";

// What the user does in the dialog, and what the caller gets back.
TEST(ConflictDialogTest, AnswersRetryDeleteOrCancel) {
  // One way through the dialog: the script the user plays, the answers to queue for the yes/no
  // questions it triggers, the text those questions must have, and the expected result and
  // candidate.
  struct Case {
    const char* name;
    std::function<void(QDialog&)> user;
    std::vector<Answer> confirmations;  // answers to the questions asked on the way
    const char* question;               // the text of each of those questions
    Choice choice;
    std::string passphrase;  // what the caller's candidate holds afterwards
  } cases[] = {
      {"typed and OK",
       [](QDialog& d) {
         QTest::keyClicks(PassphraseEdit(d), "old secret");
         Button(d, ConflictDialog::kOkId)->click();
       },
       {},
       nullptr,
       Choice::kRetry,
       "old secret"},
      {"Enter in the field is OK",
       [](QDialog& d) {
         QTest::keyClicks(PassphraseEdit(d), "pw");
         QTest::keyClick(PassphraseEdit(d), Qt::Key_Return);
       },
       {},
       nullptr,
       Choice::kRetry,
       "pw"},
      // An empty passphrase retries with the default key: the candidate
      // must become empty, not keep the earlier one.
      {"empty OK",
       [](QDialog& d) { Button(d, ConflictDialog::kOkId)->click(); },
       {},
       nullptr,
       Choice::kRetry,
       ""},
      {"Windows-1252 bytes",
       [](QDialog& d) {
         // The candidate holds one byte per character in Windows-1252, so "café€" becomes the five
         // bytes c, a, f, 0xE9, 0x80 rather than its UTF-8 form.
         PassphraseEdit(d)->setText(QString::fromUtf8("caf\u00e9\u20ac"));
         Button(d, ConflictDialog::kOkId)->click();
       },
       {},
       nullptr,
       Choice::kRetry,
       "caf\xE9\x80"},
      {"delete confirmed",
       [](QDialog& d) {
         QTest::keyClicks(PassphraseEdit(d), "typed");
         Button(d, ConflictDialog::kDeleteId)->click();
       },
       {Answer::Yes},
       ConflictDialog::kConfirmText,
       Choice::kDelete,
       "earlier"},
      {"delete refused keeps the typed text",
       [](QDialog& d) {
         QTest::keyClicks(PassphraseEdit(d), "typed");
         Button(d, ConflictDialog::kDeleteId)->click();
         // Refusing the delete leaves the dialog open with the typed text, so the OK that follows
         // retries with it and the candidate becomes "typed".
         EXPECT_TRUE(d.isVisible());
         EXPECT_EQ(PassphraseEdit(d)->text(), "typed");
         Button(d, ConflictDialog::kOkId)->click();
       },
       {Answer::No},
       ConflictDialog::kConfirmText,
       Choice::kRetry,
       "typed"},
      {"escape, and yes to stopping, gives up",
       [](QDialog& d) {
         QTest::keyClicks(PassphraseEdit(d), "typed");
         // Escape does not close the dialog at once: it first asks the stop question, and only a
         // Yes gives kCancel.
         QTest::keyClick(&d, Qt::Key_Escape);
       },
       {Answer::Yes},
       kStopQuestion,
       Choice::kCancel,
       "earlier"},
      {"escape, and no to stopping, keeps the typed text",
       [](QDialog& d) {
         QTest::keyClicks(PassphraseEdit(d), "typed");
         QTest::keyClick(&d, Qt::Key_Escape);
         EXPECT_TRUE(d.isVisible());
         EXPECT_EQ(PassphraseEdit(d)->text(), "typed");
         Button(d, ConflictDialog::kOkId)->click();
       },
       {Answer::No},
       kStopQuestion,
       Choice::kRetry,
       "typed"},
  };
  // Each case gets its own prompter, so no queued script or answer carries over. The candidate
  // starts as "earlier" to show whether Ask replaced it: kRetry overwrites it, while kDelete and
  // kCancel leave it as it was.
  for (const auto& c : cases) {
    ScriptedPrompter prompter;
    prompter.QueueDialog(c.user);
    for (Answer a : c.confirmations) prompter.QueueAnswer(a);
    SecureString candidate("earlier");
    EXPECT_EQ(ConflictDialog::Ask(prompter, nullptr, candidate), c.choice) << c.name;
    EXPECT_EQ(candidate.view(), c.passphrase) << c.name;
    EXPECT_TRUE(prompter.Problems().isEmpty())
        << c.name << ": " << prompter.Problems().join("; ").toStdString();
    // Unused must be zero, meaning every queued script and answer was consumed, so a question the
    // dialog failed to ask is caught as well as an extra one.
    EXPECT_EQ(prompter.Unused(), 0u) << c.name;
    size_t asked = 0;
    for (const auto& r : prompter.Requests()) {
      // Dialog requests are skipped, so only message boxes count as questions asked.
      if (r.isDialog) continue;
      ++asked;
      // Compares pointers, which works because the stop cases use the kStopQuestion object itself.
      // The stop question is captioned with the dialog's title, the delete confirmation with "Are
      // you sure?".
      const bool stopping = c.question == kStopQuestion;
      EXPECT_EQ(r.caption, stopping ? "Lockwell Conflict" : "Are you sure?") << c.name;
      EXPECT_EQ(r.text, QString::fromLatin1(c.question)) << c.name;
      EXPECT_EQ(r.buttons, Prompter::Buttons::YesNo) << c.name;
    }
    EXPECT_EQ(asked, c.confirmations.size()) << c.name;
  }
}

// Ω has no byte in the passphrase's encoding, so OK must raise a message and keep the dialog open
// for the user to replace the text. The queued Ok answers that message.
TEST(ConflictDialogTest, RefusesACharacterNoPassphraseCanHold) {
  ScriptedPrompter prompter;
  prompter.QueueDialog([](QDialog& d) {
    PassphraseEdit(d)->setText(QString::fromUtf8("\u03a9mega"));
    Button(d, ConflictDialog::kOkId)->click();
    EXPECT_TRUE(d.isVisible());
    PassphraseEdit(d)->setText("Omega");
    Button(d, ConflictDialog::kOkId)->click();
  });
  prompter.QueueAnswer(Answer::Ok);
  SecureString candidate;
  EXPECT_EQ(ConflictDialog::Ask(prompter, nullptr, candidate), Choice::kRetry);
  EXPECT_EQ(candidate.view(), "Omega");
  // Requests()[0] is the dialog itself and [1] the single message, which names the character and
  // its code point.
  ASSERT_EQ(prompter.Requests().size(), 2u);
  EXPECT_EQ(prompter.Requests()[1].caption, "Lockwell Conflict");
  EXPECT_TRUE(prompter.Requests()[1].text.startsWith("The character \"\u03a9\" (U+03A9) cannot be stored."));
}

// Runs the dialog directly rather than through Ask, so its state can be checked after it closes.
TEST(ConflictDialogTest, ClosingEmptiesTheFieldButKeepsTheAnswer) {
  ScriptedPrompter prompter;
  ConflictDialog dialog(prompter, nullptr);
  prompter.QueueDialog([](QDialog& d) {
    QTest::keyClicks(PassphraseEdit(d), "old");
    Button(d, ConflictDialog::kOkId)->click();
  });
  ASSERT_EQ(prompter.RunDialog(dialog), QDialog::Accepted);
  // The field is emptied once the dialog is done, yet the accepted passphrase stays available;
  // DeleteChosen stays false because OK closed the dialog.
  EXPECT_TRUE(PassphraseEdit(dialog)->text().isEmpty());
  EXPECT_FALSE(dialog.DeleteChosen());
  SecureString taken("x");
  // TakeOldPassphrase overwrites the target with the held passphrase, replacing "x" with "old".
  dialog.TakeOldPassphrase(taken);
  EXPECT_EQ(taken.view(), "old");
  dialog.TakeOldPassphrase(taken);  // handed over once; the dialog keeps no copy
  EXPECT_EQ(taken.view(), "");
}

}  // namespace
}  // namespace lockwell
