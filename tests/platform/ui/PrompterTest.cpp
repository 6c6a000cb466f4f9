/*
 * Checks the prompting layer. QtPrompter must show a message box with the caption, no icon and the
 * requested buttons, and map the click, Enter or Escape to an answer. ScriptedPrompter must replay
 * queued answers in order, record each request, and fall back to cautious answers, noting a
 * problem, when a dialog is left unanswered or the queue is empty. ControlIds must find nested
 * widgets by numeric id and optional type.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/ui/ControlIds.h"
#include "platform/ui/QtPrompter.h"
#include "support/ui/ScriptedPrompter.h"

namespace lockwell {
namespace {

struct SeenBox {
  QString title, text;
  // The default differs from the expected NoIcon, so a box that was never seen cannot pass the
  // icon check by accident.
  QMessageBox::Icon icon = QMessageBox::Warning;
  QMessageBox::StandardButtons buttons;
};

// Answers the next message box the program opens, as a person would, and
// notes what it looked like.
void AnswerNextBox(SeenBox& seen, std::function<void(QMessageBox&)> act) {
  // A zero-delay timer fires once the modal box's own event loop is running, so the box is then
  // the active modal widget. seen is captured by reference; this is sound because Message blocks
  // until the box is answered.
  QTimer::singleShot(0, [&seen, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed ASSERT here returns only from the lambda, so act is skipped and the box stays open.
    ASSERT_NE(box, nullptr);
    seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
    act(*box);
  });
}

// Escape answers No. Enter answers Yes with plain YesNo, but No with YesNoDefaultNo, because Enter
// presses the default button.
TEST(QtPrompterTest, MessageBoxesHaveCaptionNoIconAndTheirButtons) {
  struct Case {
    const char* name;
    Prompter::Buttons buttons;
    std::function<void(QMessageBox&)> act;
    Prompter::Answer answer;
    QMessageBox::StandardButtons shown;
  } cases[] = {
      {"notice", Prompter::Buttons::Ok, [](QMessageBox& b) { b.button(QMessageBox::Ok)->click(); },
       Prompter::Answer::Ok, QMessageBox::Ok},
      {"confirm yes", Prompter::Buttons::YesNo, [](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); },
       Prompter::Answer::Yes, QMessageBox::Yes | QMessageBox::No},
      {"confirm no", Prompter::Buttons::YesNo, [](QMessageBox& b) { b.button(QMessageBox::No)->click(); },
       Prompter::Answer::No, QMessageBox::Yes | QMessageBox::No},
      {"escape does not go ahead", Prompter::Buttons::YesNo,
       [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Prompter::Answer::No,
       QMessageBox::Yes | QMessageBox::No},
      {"enter goes ahead", Prompter::Buttons::YesNo,
       [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, Prompter::Answer::Yes,
       QMessageBox::Yes | QMessageBox::No},
      {"enter keeps what is there", Prompter::Buttons::YesNoDefaultNo,
       [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, Prompter::Answer::No,
       QMessageBox::Yes | QMessageBox::No},
      {"yes when the default is no", Prompter::Buttons::YesNoDefaultNo,
       [](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, Prompter::Answer::Yes,
       QMessageBox::Yes | QMessageBox::No},
  };
  QtPrompter prompter;
  for (const auto& c : cases) {
    SeenBox seen;
    AnswerNextBox(seen, c.act);
    const auto answer =
        prompter.Message(nullptr, "Confirm Delete", "Delete <b>2</b> accounts?  Really.", c.buttons);
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(seen.title, "Confirm Delete") << c.name;
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon) << c.name;
    EXPECT_EQ(seen.buttons, c.shown) << c.name;
    // The text arrives as given, markup and double space included.
    EXPECT_EQ(seen.text, "Delete <b>2</b> accounts?  Really.") << c.name;
  }
}

// A dialog with an OK button named as the program's dialogs name theirs.
struct NameDialog : QDialog {
  NameDialog() {
    setWindowTitle("Name");
    // This object name is what ScriptedPrompter records as a dialog request's text, as checked at
    // the end of the next test.
    setObjectName("nameDialog");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
};

// Four queued responses are consumed in order. The fourth script never closes its dialog, so the
// prompter rejects and hides it and records one problem.
TEST(ScriptedPrompterTest, AnswersInOrderAndReportsWhatItWasNotToldToAnswer) {
  ScriptedPrompter prompter;
  prompter.QueueAnswer(Prompter::Answer::Yes);
  prompter.QueueDialogOk();
  prompter.QueueDialogCancel();
  prompter.QueueDialog([](QDialog&) {});  // forgets to end the dialog

  EXPECT_EQ(prompter.Message(nullptr, "Confirm Delete", "Sure?", Prompter::Buttons::YesNo),
            Prompter::Answer::Yes);
  NameDialog first, second, third, fourth;
  EXPECT_EQ(prompter.RunDialog(first), QDialog::Accepted);
  EXPECT_EQ(prompter.RunDialog(second), QDialog::Rejected);
  EXPECT_TRUE(prompter.Problems().isEmpty());

  EXPECT_EQ(prompter.RunDialog(third), QDialog::Rejected);
  EXPECT_FALSE(third.isVisible());
  EXPECT_EQ(prompter.Problems().size(), 1);

  // Nothing left in the queue: the cautious answers, each one noted.
  EXPECT_EQ(prompter.Message(nullptr, "Confirm Delete", "Sure?", Prompter::Buttons::YesNo),
            Prompter::Answer::No);
  EXPECT_EQ(prompter.RunDialog(fourth), QDialog::Rejected);
  // One problem from the unfinished script and one for each of the two unqueued requests.
  EXPECT_EQ(prompter.Problems().size(), 3);
  // Six requests: two messages and four dialogs. Index 1 is the first dialog.
  ASSERT_EQ(prompter.Requests().size(), 6u);
  EXPECT_TRUE(prompter.Requests()[1].isDialog);
  EXPECT_EQ(prompter.Requests()[1].text, "nameDialog");
}

TEST(ControlIdsTest, FindsNestedControlsByIdAndType) {
  QWidget window;
  auto* panel = new QWidget(&window);
  auto* button = new QPushButton("OK", panel);
  auto* label = new QLabel(panel);
  ControlIds::Set(button, 1);
  ControlIds::Set(label, 1049);

  // Without a type, any widget with the id matches. With a type, a widget of another type is
  // skipped, so id 1 asked as a QLabel gives null.
  EXPECT_EQ(ControlIds::Find(&window, 1), button);
  EXPECT_EQ(ControlIds::Find<QLabel>(&window, 1049), label);
  EXPECT_EQ(ControlIds::Find<QLabel>(&window, 1), nullptr);
  EXPECT_EQ(ControlIds::Find(&window, 2), nullptr);
  // A widget that was never given an id reports -1.
  EXPECT_EQ(ControlIds::Of(panel), -1);
  // The id is kept in the widget's "controlId" property.
  EXPECT_EQ(button->property("controlId").toInt(), 1);
}

}  // namespace
}  // namespace lockwell
