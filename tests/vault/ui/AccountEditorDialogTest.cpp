/*
 * Drives the account editor dialog through its control IDs on records of a test vault whose
 * category 2 has label lists of its own, and checks what the dialog shows, what OK and Cancel
 * store back into the record, when a category change reloads the labels, the password generator
 * reached from a value box's context menu, and the layout after a resize. A ScriptedPrompter is
 * handed to each dialog: a test queues answers or dialog scripts before acting, then reads back
 * the requests and problems it saw. Each case builds its record afresh with NewRecord or Existing,
 * and the static helpers read labels, values and the category from the record itself rather than
 * from the controls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>
#include <string>

#include "platform/ui/ControlIds.h"
#include "support/ui/ScriptedPrompter.h"
#include "vault/LockwellRecord.h"
#include "vault/ui/AccountEditorDialog.h"
#include "vault/ui/OpenVault.h"
#include "vault/ui/PasswordGeneratorDialog.h"

namespace lockwell {
namespace {

using D = AccountEditorDialog;
using testing::OpenVault;
using Labels = std::array<std::string, 5>;

// The stored defaults of the five rows; " " is how an empty label is kept, and the tests below
// expect it to show as an empty box.
const Labels kBuiltInDefaults = {"Login:", "Pwd:", "URL:", " ", " "};
// What a reset to the category set up in SetUp must leave in the record.
const Labels kBusinessDefaults = {"ID:", "PIN:", "Email:", " ", " "};

// Finds the child of type T carrying control ID `id` and adds a failure naming the ID when there
// is none.
template <typename T>
T* Control(QWidget& dialog, int id) {
  T* control = ControlIds::Find<T>(&dialog, id);
  EXPECT_NE(control, nullptr) << id;
  return control;
}
// Shorthands for each control by its ID; Label and Value take a row from 0 to 4.
QComboBox* Category(QWidget& d) { return Control<QComboBox>(d, D::kCategoryId); }
QLineEdit* Title(QWidget& d) { return Control<QLineEdit>(d, D::kTitleId); }
QComboBox* Label(QWidget& d, int n) { return Control<QComboBox>(d, D::kLabelIds[n]); }
QPlainTextEdit* Value(QWidget& d, int n) { return Control<QPlainTextEdit>(d, D::kValueIds[n]); }
QPlainTextEdit* Note(QWidget& d) { return Control<QPlainTextEdit>(d, D::kNoteId); }
void ClickOk(QWidget& d) { Control<QPushButton>(d, D::kOkId)->click(); }

// Every entry of `box` in list order, so whole category or label lists can be compared at once.
QStringList Items(QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

class AccountEditorTest : public ::testing::Test {
 protected:
  // Category 2 gets four available labels instead of the built-in twelve, so a switch to it shows
  // in both the label texts and the size of each list.
  void SetUp() override {
    // Business has labels of its own; Personal follows the defaults.
    CategoryPrefs business = CategoryPrefs::BuiltInDefaults();
    business.availableLabels = {"ID:", "PIN:", "Email:", " "};
    business.defaultLabels = kBusinessDefaults;
    vault_.db().storeCategoryPrefs(2, business);
  }

  // A new account as the New command prepares it: Unfiled, default labels.
  LockwellRecord NewRecord() {
    LockwellRecord record(errors_, &vault_.db(), true);
    for (int n = 0; n < 5; ++n) record.setField(errors_, n, kBuiltInDefaults[n], "");
    return record;
  }

  // A Personal account with CR LF breaks in the note and in row 4, a stored blank label in row 3
  // and a label outside the defaults, so each display conversion has something to act on.
  LockwellRecord Existing() {
    LockwellRecord record(errors_, &vault_.db(), true);
    record.SetCategory(errors_, OpenVault::kPersonal);
    record.setTitle(errors_, "Bank");
    record.setNote(errors_, "line 1\r\nline 2");
    record.setField(errors_, 0, "Login:", "joe");
    record.setField(errors_, 1, "Pwd:", "s3cret");
    record.setField(errors_, 2, "URL:", "https://bank");
    record.setField(errors_, 3, " ", "");
    record.setField(errors_, 4, "Phone:", "555\r\n556");
    return record;
  }

  // Read from the record, not the dialog, so a test sees what a reset or OK actually stored.
  static Labels LabelsOf(const LockwellRecord& record) {
    Labels labels;
    ErrorList errors;
    SecureString label, value;
    for (int n = 0; n < 5; ++n) {
      record.getField(errors, n, label, value);
      labels[n] = std::string(label.view());
    }
    return labels;
  }
  static std::string ValueOf(const LockwellRecord& record, int n) {
    ErrorList errors;
    SecureString label, value;
    record.getField(errors, n, label, value);
    return std::string(value.view());
  }
  static uint32_t CategoryOf(LockwellRecord& record) {
    ErrorList errors;
    // Starts at 99 so a failed read shows as a value no test expects.
    uint32_t category = 99;
    record.GetCategory(errors, category);
    return category;
  }

  OpenVault vault_;
  ErrorList errors_;
  ScriptedPrompter prompter_;
};

TEST_F(AccountEditorTest, ShowsTheAccountAndItsCategory) {
  LockwellRecord record = Existing();
  D dialog(record, vault_.db(), false, prompter_, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Edit Lockwell Account");
  EXPECT_EQ(Items(Category(dialog)), QStringList({"Business", "Personal", "Unfiled"}))
      << "by name, Unfiled last, as the main window lists them";
  EXPECT_EQ(Category(dialog)->currentText(), "Personal");
  EXPECT_EQ(Title(dialog)->text(), "Bank");
  // The stored CR LF shows as a single line break.
  EXPECT_EQ(Note(dialog)->toPlainText(), "line 1\nline 2");
  const char* labels[] = {"Login:", "Pwd:", "URL:", "", "Phone:"};  // the stored blank shows empty
  const char* values[] = {"joe", "s3cret", "https://bank", "", "555\n556"};
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(Label(dialog, n)->currentText(), labels[n]) << n;
    EXPECT_EQ(Value(dialog, n)->toPlainText(), values[n]) << n;
    // Each label box offers the whole built-in list when the category has none of its own.
    EXPECT_EQ(Items(Label(dialog, n)).size(), 12) << "built-in available labels";
  }
  // Filling the controls at open does not count as the user touching the dialog.
  EXPECT_FALSE(dialog.Touched());
  EXPECT_TRUE(prompter_.Problems().isEmpty());

  // The adding flag selects the other caption and shows the New command's Unfiled category.
  LockwellRecord added = NewRecord();
  D adding(added, vault_.db(), true, prompter_, nullptr);
  EXPECT_EQ(adding.windowTitle(), "Add Lockwell Account");
  EXPECT_EQ(Category(adding)->currentText(), "Unfiled");
}

// A category change resets the labels only while adding and before the
// user typed anything.
TEST_F(AccountEditorTest, CategoryChangeResetsLabelsOnlyWhileAddingUntouched) {
  struct Case {
    const char* name;
    bool adding;
    std::function<void(QWidget&)> before;  // what the user does first
    bool reset;
  } cases[] = {
      {"adding untouched", true, [](QWidget&) {}, true},
      {"adding, label picked from the list", true,
       [](QWidget& d) { QTest::keyClick(Label(d, 3), Qt::Key_Down); }, true},
      {"adding, one character in the title", true, [](QWidget& d) { QTest::keyClicks(Title(d), "x"); },
       false},
      {"adding, one character in a value", true, [](QWidget& d) { QTest::keyClicks(Value(d, 4), "x"); },
       false},
      {"adding, one character in the note", true, [](QWidget& d) { QTest::keyClicks(Note(d), "x"); }, false},
      {"adding, one character in a label box", true,
       [](QWidget& d) { QTest::keyClicks(Label(d, 2)->lineEdit(), "x"); }, false},
      {"editing untouched", false, [](QWidget&) {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockwellRecord record = c.adding ? NewRecord() : Existing();
    // A value put into the record before the dialog opens: a reset empties every value box, while
    // without one OK keeps it.
    if (c.adding) record.setField(errors_, 1, "Pwd:", "typed before");
    const Labels labelsBefore = LabelsOf(record);
    D dialog(record, vault_.db(), c.adding, prompter_, nullptr);
    dialog.show();
    c.before(dialog);
    // Only typing into a box marks the dialog touched; a label picked from the list with the arrow
    // key does not, and the editing case never types.
    EXPECT_EQ(dialog.Touched(), !c.reset && c.adding);
    // Kept from before the category change to show that no reset left the typed or picked label
    // alone.
    const QString pickedOrTyped = Label(dialog, 3)->currentText();
    Category(dialog)->setCurrentIndex(Category(dialog)->findText("Business"));

    if (c.reset) {
      // The reset writes the new defaults into the record at once, before any OK.
      EXPECT_EQ(LabelsOf(record), kBusinessDefaults);
      for (int n = 0; n < 5; ++n) {
        // The stored blank default shows as an empty box.
        const std::string shown = kBusinessDefaults[n] == " " ? "" : kBusinessDefaults[n];
        EXPECT_EQ(Label(dialog, n)->currentText().toStdString(), shown) << n;
        EXPECT_EQ(Items(Label(dialog, n)), QStringList({"ID:", "PIN:", "Email:", ""})) << n;
        EXPECT_TRUE(Value(dialog, n)->toPlainText().isEmpty()) << n;
      }
      // Reloading the controls is not typing: a second change resets again.
      Category(dialog)->setCurrentIndex(Category(dialog)->findText("Personal"));
      EXPECT_EQ(LabelsOf(record), kBuiltInDefaults);
      EXPECT_FALSE(dialog.Touched());
    } else {
      EXPECT_EQ(LabelsOf(record), labelsBefore);
      EXPECT_EQ(Label(dialog, 3)->currentText(), pickedOrTyped);
      // Twelve entries means the boxes kept the built-in list rather than the four of the new
      // category.
      EXPECT_EQ(Items(Label(dialog, 0)).size(), 12) << "the lists stay the first category's";
    }
    ClickOk(dialog);
    // OK stores the category the box shows: Personal after the reset case switched back, Business
    // in the others.
    EXPECT_EQ(CategoryOf(record), c.reset ? OpenVault::kPersonal : OpenVault::kBusiness);
    if (!c.reset) {
      // The value set before opening survives OK when no reset emptied the boxes.
      EXPECT_EQ(ValueOf(record, 1), c.adding ? "typed before" : "s3cret");
    }
  }
  EXPECT_TRUE(prompter_.Problems().isEmpty()) << prompter_.Problems().join("; ").toStdString();
}

TEST_F(AccountEditorTest, OkStoresTheTextsAsTheRecordKeepsThem) {
  LockwellRecord record = NewRecord();
  D dialog(record, vault_.db(), true, prompter_, nullptr);
  dialog.show();
  Label(dialog, 0)->setEditText("User");  // no colon
  Label(dialog, 1)->setEditText("");      // empty
  Label(dialog, 2)->setEditText(" ");     // no label
  QTest::keyClicks(Value(dialog, 0), "joe");
  Value(dialog, 1)->setFocus();
  QTest::keyClicks(Value(dialog, 1), "a");
  QTest::keyClick(Value(dialog, 1), Qt::Key_Return);  // Enter is a new line, not OK
  QTest::keyClicks(Value(dialog, 1), "b");
  // Two characters above 0x7F and a plain line feed, to check how the note is encoded when stored.
  Note(dialog)->setPlainText(QString::fromUtf8("caf\u00e9\n\u20ac"));
  ASSERT_TRUE(dialog.isVisible());
  ClickOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  SecureString text;
  record.getTitle(errors_, text);
  EXPECT_EQ(text.view(), " ") << "an empty title is stored as one blank";
  record.getNote(errors_, text);
  // Each character is stored as one byte, 0xE9 and 0x80, and the line feed becomes CR LF.
  EXPECT_EQ(text.view(), "caf\xE9\r\n\x80");
  // A colon is added to "User", and both the empty and the single blank label are stored as one
  // blank.
  EXPECT_EQ(LabelsOf(record), (Labels{"User:", " ", " ", " ", " "}));
  EXPECT_EQ(ValueOf(record, 0), "joe");
  EXPECT_EQ(ValueOf(record, 1), "a\r\nb");
  // OK marks the record's plaintext as changed, which Cancel must not do.
  EXPECT_TRUE(record.plaintextChanged());
  // Every control is emptied once the dialog is done.
  EXPECT_TRUE(Title(dialog)->text().isEmpty());
  EXPECT_TRUE(Note(dialog)->toPlainText().isEmpty());
  for (int n = 0; n < 5; ++n) {
    EXPECT_TRUE(Value(dialog, n)->toPlainText().isEmpty()) << n;
    EXPECT_TRUE(Label(dialog, n)->currentText().isEmpty()) << n;
  }
}

// The blank a label or title left empty is stored as never shows in its box,
// so typing into the box that looks empty stores what was typed.
TEST_F(AccountEditorTest, AStoredBlankShowsAsAnEmptyBoxAndTypingThereStoresNoBlank) {
  LockwellRecord record = Existing();
  // The blank that an empty title is stored as.
  record.setTitle(errors_, " ");
  D dialog(record, vault_.db(), false, prompter_, nullptr);
  dialog.show();
  EXPECT_TRUE(Title(dialog)->text().isEmpty());
  EXPECT_TRUE(Label(dialog, 3)->currentText().isEmpty());
  // The list's blank choice is shown as an empty entry, never as " ".
  EXPECT_TRUE(Items(Label(dialog, 3)).contains("")) << "the blank choice shows empty too";
  EXPECT_FALSE(Items(Label(dialog, 3)).contains(" "));
  Label(dialog, 3)->lineEdit()->setFocus();
  // Typing into the empty-looking box must store "PIN:", with no leading blank and with the colon
  // added.
  QTest::keyClicks(Label(dialog, 3)->lineEdit(), "PIN");
  QTest::keyClicks(Title(dialog), "Safe");
  ClickOk(dialog);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(LabelsOf(record), (Labels{"Login:", "Pwd:", "URL:", "PIN:", "Phone:"}));
  SecureString title;
  record.getTitle(errors_, title);
  EXPECT_EQ(title.view(), "Safe");
}

TEST_F(AccountEditorTest, CancelAndRefusedTextLeaveTheRecordAlone) {
  const AccountFields before = Existing().fields();
  {
    LockwellRecord record = Existing();
    // Cleared first so that only the dialog could set it again.
    record.setPlaintextChanged(false);
    D dialog(record, vault_.db(), false, prompter_, nullptr);
    dialog.show();
    QTest::keyClicks(Title(dialog), " changed");
    // Index 0 is Business in the by-name list, so Cancel must also discard a category change.
    Category(dialog)->setCurrentIndex(0);
    Control<QPushButton>(dialog, D::kCancelId)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(record.plaintextChanged());
    EXPECT_EQ(CategoryOf(record), OpenVault::kPersonal);
    // Neither field set orders before the other, so they are equal.
    EXPECT_FALSE(record.fields() < before || before < record.fields());
  }
  {
    LockwellRecord record = Existing();
    record.setPlaintextChanged(false);
    D dialog(record, vault_.db(), false, prompter_, nullptr);
    dialog.show();
    // The answer to the refusal message is queued before OK, which shows it.
    prompter_.QueueAnswer(Prompter::Answer::Ok);
    QTest::keyClicks(Title(dialog), " new");
    // U+2603 has no stored form, so OK must refuse the text.
    Value(dialog, 2)->setPlainText(QString::fromUtf8("\u2603 snow"));
    ClickOk(dialog);
    // After a refusal the dialog stays open and the record is unchanged.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompter_.Requests().size(), 1u);
    EXPECT_EQ(prompter_.Requests()[0].caption, "Edit Lockwell Account");
    EXPECT_TRUE(
        prompter_.Requests()[0].text.startsWith("The character \"\u2603\" (U+2603) cannot be stored."));
    EXPECT_EQ(dialog.focusWidget(), Value(dialog, 2)) << "the refused field gets the focus";
    EXPECT_FALSE(record.plaintextChanged());
    EXPECT_FALSE(record.fields() < before || before < record.fields());
    // Fixed, it goes through.
    Value(dialog, 2)->setPlainText("snow");
    ClickOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ValueOf(record, 2), "snow");
  }
}

// Right-clicks `box` and picks "Generate Password..." from the menu that
// opens; false when the menu or the entry was not there.
bool PickGenerateFromContextMenu(QPlainTextEdit& box) {
  // The timer is queued before the event is sent so that it runs while the menu the event opens is
  // showing, and the lambda finds it as the active popup.
  bool picked = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    QAction* generate = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == D::kGeneratePasswordText) generate = action;
    }
    // The box's own entries stay, the generator comes last.
    const bool keepsOwn = menu->actions().size() > 2;
    // The menu is closed in every case; the entry is triggered only when it is present and last.
    menu->close();
    if (generate != nullptr && keepsOwn && menu->actions().last() == generate) {
      picked = true;
      generate->trigger();
    }
  });
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, box.viewport()->mapToGlobal(at));
  QApplication::sendEvent(box.viewport(), &event);
  // Set by the lambda, which has already run by the time sendEvent returns if the menu opened.
  return picked;
}

TEST_F(AccountEditorTest, GeneratePasswordFromAValueBoxMenuReplacesThatBoxOnly) {
  LockwellRecord record = Existing();
  D dialog(record, vault_.db(), false, prompter_, nullptr);
  dialog.show();
  QString generated;
  // The script sets the length to 30 first, so the password it reads back is the one shown for
  // that length, then presses OK.
  prompter_.QueueDialog([&](QDialog& generator) {
    ControlIds::Find<QSpinBox>(&generator, PasswordGeneratorDialog::kLengthId)->setValue(30);
    generated = ControlIds::Find<QLineEdit>(&generator, PasswordGeneratorDialog::kPasswordId)->text();
    generator.findChild<QPushButton*>("okButton")->click();
  });
  ASSERT_TRUE(PickGenerateFromContextMenu(*Value(dialog, 1)));
  ASSERT_EQ(prompter_.Requests().size(), 1u);
  EXPECT_EQ(prompter_.Requests()[0].caption, "Generate Password");
  EXPECT_EQ(generated.size(), 30);
  EXPECT_EQ(Value(dialog, 1)->toPlainText(), generated);
  EXPECT_TRUE(dialog.Touched());
  // Only the right-clicked box receives the password.
  for (int n : {0, 2, 4}) EXPECT_NE(Value(dialog, n)->toPlainText(), generated) << n;
  ClickOk(dialog);
  EXPECT_EQ(ValueOf(record, 1), generated.toStdString());
  EXPECT_EQ(ValueOf(record, 0), "joe");

  // Cancel in the generator leaves the box and the record as they were.
  LockwellRecord other = Existing();
  D second(other, vault_.db(), false, prompter_, nullptr);
  second.show();
  // The generator's Cancel must leave the box's text and the touched state as they were.
  prompter_.QueueDialogCancel();
  ASSERT_TRUE(PickGenerateFromContextMenu(*Value(second, 1)));
  EXPECT_EQ(Value(second, 1)->toPlainText(), "s3cret");
  EXPECT_FALSE(second.Touched());
  EXPECT_TRUE(prompter_.Problems().isEmpty()) << prompter_.Problems().join("\n").toStdString();
  // Every queued answer and script was used.
  EXPECT_EQ(prompter_.Unused(), 0u);
}

TEST_F(AccountEditorTest, ResizingFollowsTheRowArithmetic) {
  LockwellRecord record = Existing();
  D dialog(record, vault_.db(), false, prompter_, nullptr);
  dialog.show();
  // The dialog opens at its initial size, which the cases below also treat as the smallest size
  // allowed.
  EXPECT_EQ(dialog.size(), QSize(D::kInitialWidth, D::kInitialHeight));

  struct Case {
    QSize asked, got;
    int rowHeight;  // g = (B - T - 4) * 14 / 100 with T = 62, B = H - 28
  } cases[] = {
      {{327, 366}, {327, 366}, 38},  // (338 - 62 - 4) * 14 / 100 = 38.08
      {{500, 600}, {500, 600}, 70},  // (572 - 62 - 4) * 14 / 100 = 70.84
      {{200, 100}, {327, 366}, 38},  // never below the first size
      {{400, 1000}, {400, 1000}, 126},
  };
  for (const auto& c : cases) {
    dialog.resize(c.asked);
    QCoreApplication::processEvents();
    const int w = c.got.width(), h = c.got.height();
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_EQ(dialog.size(), c.got);
    // Rows start 4 pixels below the title box.
    const int top = Title(dialog)->geometry().bottom() + 1 + 4;
    const QRect ok = Control<QPushButton>(dialog, D::kOkId)->geometry();
    const QRect cancel = Control<QPushButton>(dialog, D::kCancelId)->geometry();
    // Both buttons end 4 pixels above the bottom edge, and Cancel 4 pixels from the right.
    EXPECT_EQ(ok.bottom() + 1, h - 4);
    EXPECT_EQ(cancel.bottom() + 1, h - 4);
    EXPECT_EQ(cancel.right() + 1, w - 4);
    EXPECT_EQ(ok.x(), 163) << "OK keeps its x";
    EXPECT_EQ(Category(dialog)->geometry().right() + 1, w - 4);
    EXPECT_EQ(Control<QWidget>(dialog, D::kCategoryStaticId)->geometry().right() + 1,
              Category(dialog)->geometry().x() - 8);
    EXPECT_EQ(Title(dialog)->geometry().right() + 1, w - 4);
    // The row height is 14% of the space from the top of the rows to 4 pixels above OK, truncated:
    // at 400x1000 OK starts at 972, (972 - 62 - 4) * 14 / 100 = 126.84, so rows are 126 apart.
    EXPECT_EQ((ok.y() - top - 4) * 14 / 100, c.rowHeight);
    for (int n = 0; n < 5; ++n) {
      EXPECT_EQ(Label(dialog, n)->geometry().y(), top + n * c.rowHeight) << n;
      const QRect value = Value(dialog, n)->geometry();
      EXPECT_EQ(value.y(), top + n * c.rowHeight) << n;
      // A value box is 4 pixels shorter than its row, which leaves a gap between rows.
      EXPECT_EQ(value.height(), c.rowHeight - 4) << n;
      EXPECT_EQ(value.right() + 1, w - 4) << n;
    }
    const QRect note = Note(dialog)->geometry();
    // The note and its label take the sixth row position and the note stretches down to 8 pixels
    // above OK.
    EXPECT_EQ(Control<QWidget>(dialog, D::kNoteStaticId)->geometry().y(), top + 5 * c.rowHeight);
    EXPECT_EQ(note.y(), top + 5 * c.rowHeight);
    EXPECT_EQ(note.bottom() + 1, ok.y() - 8);
    EXPECT_EQ(note.right() + 1, w - 4);
  }
}

}  // namespace
}  // namespace lockwell
