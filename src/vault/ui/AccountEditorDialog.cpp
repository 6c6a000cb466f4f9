/*
 * Builds and runs the account editor for one record. The constructor creates the controls, fills
 * the label lists and the category box from the database, and loads the record's texts with
 * loading_ set. Only after that does it connect the change signals. Typing sets touched_ through
 * OnTyped; while adding and untouched, a category change rewrites the record's labels and values
 * and reloads the boxes. OK reads every box through wiping strings and writes the record, done
 * wipes the boxes whatever the result, and LayOut places the controls for each client size from
 * the scaled template geometry.
 */
#include "vault/ui/AccountEditorDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <memory>
#include <string>

#include "platform/ui/ControlIds.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogScale.h"
#include "platform/ui/ErrorDialog.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/SecretText.h"
#include "storage/ErrorList.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"
#include "vault/ui/BlankText.h"
#include "vault/ui/CategoryOrder.h"
#include "vault/ui/PasswordGeneratorDialog.h"

namespace lockwell {
namespace {

// Template geometry in pixels (client 327 x 366), scaled for the dialog's
// font (DialogScale).  Everything that the resize rules move is recomputed
// in LayOut; the rest stays here.
// Widened to the left (it ends 8 px before the box) so that "Category:" fits.
constexpr QSize kCategoryStaticSize(60, 20);
constexpr int kCategoryStaticY = 9;
constexpr QSize kCategorySize(140, 24);
constexpr int kCategoryY = 6;
constexpr QRect kTitleStaticRect(4, 37, 40, 20);
constexpr int kTitleX = 48;
constexpr int kTitleY = 36;
constexpr int kTitleHeight = 22;
constexpr int kLabelX = 4;
constexpr QSize kLabelSize(86, 24);
constexpr int kValueX = 94;
constexpr QSize kNoteStaticSize(40, 20);
constexpr int kNoteStaticX = 4;
constexpr int kNoteX = 94;
constexpr QSize kButtonSize(76, 24);
constexpr int kOkX = 163;

// In memory a line ends with CR LF; the text edits end lines with LF.
SecureString WithoutCr(std::string_view text) {
  SecureString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only when an LF follows it, so "a\r\nb" becomes "a\nb", while a lone CR, as
    // in "a\rb", is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

SecureString WithCr(std::string_view text) {
  SecureString out;
  // The reserve is only headroom for the added CRs, one per eight bytes; push_back grows the
  // string further if the text has more lines.
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    // Every LF gets a CR before it, so "a\nb" becomes "a\r\nb".
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// The title and the labels: a stored blank shows as an empty box.
void ShowText(QLineEdit& edit, std::string_view bytes) {
  QString text = BlankText::Shown(bytes);
  edit.setText(text);
  SecretText::Wipe(text);
}

void ShowText(QPlainTextEdit& edit, std::string_view bytes) {
  const SecureString lines = WithoutCr(bytes);
  // Line ends become LF before the conversion, so the box shows no CR characters.
  QString text = Cp1252::ToQString(lines.view());
  edit.setPlainText(text);
  SecretText::Wipe(text);
}

void ShowText(QComboBox& box, std::string_view bytes) {
  QString text = BlankText::Shown(bytes);
  box.setEditText(text);
  SecretText::Wipe(text);
}

QLabel* Static(QWidget* parent, const char* text, const char* name, int id) {
  auto* label = ControlIds::Name(new QLabel(QString::fromLatin1(text), parent), name, id);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPlainTextEdit* MultiLine(QWidget* parent, const char* name, int id) {
  auto* edit = ControlIds::Name(new QPlainTextEdit(parent), name, id);
  // Enter starts a new line; Tab moves on to the next control, as in any
  // dialog.
  edit->setTabChangesFocus(true);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return edit;
}

}  // namespace

AccountEditorDialog::AccountEditorDialog(LockwellRecord& record, LockwellDatabase& database, bool adding,
                                         Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      record_(record),
      database_(database),
      adding_(adding),
      prompter_(prompter),
      categoryStatic_(Static(this, "Category:", "categoryStatic", kCategoryStaticId)),
      category_(ControlIds::Name(new QComboBox(this), "categoryCombo", kCategoryId)),
      titleStatic_(Static(this, "Title:", "titleStatic", kTitleStaticId)),
      title_(ControlIds::Name(new QLineEdit(this), "titleEdit", kTitleId)),
      noteStatic_(nullptr),
      note_(nullptr),
      ok_(ControlIds::Name(new QPushButton(QStringLiteral("OK"), this), "okButton", kOkId)),
      cancel_(ControlIds::Name(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton", kCancelId)) {
  setObjectName("accountEditorDialog");
  for (int n = 0; n < kFieldCount; ++n) {
    const QByteArray suffix = QByteArray::number(n + 1);
    labels_[n] =
        ControlIds::Name(new QComboBox(this), QByteArray("labelCombo" + suffix).constData(), kLabelIds[n]);
    labels_[n]->setEditable(true);
    // With NoInsert, Enter in a label box does not add the typed text to its list; the list stays
    // as FillLabelLists built it.
    labels_[n]->setInsertPolicy(QComboBox::NoInsert);
    values_[n] = MultiLine(this, QByteArray("valueEdit" + suffix).constData(), kValueIds[n]);
    values_[n]->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda captures the row number, so each value box's menu acts on its own row.
    connect(values_[n], &QWidget::customContextMenuRequested, this,
            [this, n](const QPoint& at) { ShowValueMenu(n, at); });
  }
  noteStatic_ = Static(this, "Note:", "noteStatic", kNoteStaticId);
  note_ = MultiLine(this, "noteEdit", kNoteId);
  // Tab order follows the rows, top to bottom.
  setTabOrder(category_, title_);
  QWidget* previous = title_;
  for (int n = 0; n < kFieldCount; ++n) {
    setTabOrder(previous, labels_[n]);
    setTabOrder(labels_[n], values_[n]);
    previous = values_[n];
  }
  setTabOrder(previous, note_);
  setTabOrder(note_, ok_);
  setTabOrder(ok_, cancel_);
  // Cancel never becomes the default button, even when it has focus.
  ok_->setDefault(true);
  cancel_->setAutoDefault(false);

  setWindowTitle(QString::fromLatin1(adding_ ? kAddCaption : kEditCaption));
  setWindowIcon(QApplication::windowIcon());
  setSizeGripEnabled(true);

  // loading_ stays set while the constructor fills the controls, so nothing loaded here counts as
  // typing.
  loading_ = true;
  uint32_t category = 0;
  ErrorList errors;
  if (record_.GetCategory(errors, category)) {
    // The lists are rebuilt before LoadFields, which then sets each label box's text over its new
    // list.
    FillLabelLists(category);
  } else {
    // If the category can't be read, the label lists stay empty, but the categories and the texts
    // are still loaded.
    ShowErrors(prompter_, parent, errors);
  }
  FillCategories();
  LoadFields();
  loading_ = false;

  const QSize initial = DialogScale(*this).Size(QSize(kInitialWidth, kInitialHeight));
  resize(initial);
  // The template size is also the least size, so LayOut never gets less room than the template
  // gives.
  setMinimumSize(initial);
  LayOut(initial.width(), initial.height());

  // Connected only after loading and layout, so the constructor's own changes reach neither
  // OnTyped nor OnCategoryChanged.
  connect(title_, &QLineEdit::textEdited, this, &AccountEditorDialog::OnTyped);
  connect(note_, &QPlainTextEdit::textChanged, this, &AccountEditorDialog::OnTyped);
  for (int n = 0; n < kFieldCount; ++n) {
    connect(values_[n], &QPlainTextEdit::textChanged, this, &AccountEditorDialog::OnTyped);
    // Typing in the box only: a label picked from the list changes the
    // text without an edit.
    connect(labels_[n]->lineEdit(), &QLineEdit::textEdited, this, &AccountEditorDialog::OnTyped);
  }
  connect(category_, &QComboBox::currentIndexChanged, this, &AccountEditorDialog::OnCategoryChanged);
  connect(ok_, &QPushButton::clicked, this, &AccountEditorDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  title_->setFocus();
}

// Wipes the boxes even when the dialog is destroyed without ending through done.
AccountEditorDialog::~AccountEditorDialog() { WipeControls(); }

void AccountEditorDialog::FillLabelLists(uint32_t category) {
  ErrorList errors;
  for (int n = 0; n < kFieldCount; ++n) {
    std::vector<std::string> available;
    // A failing lookup shows its errors and stops; rows already done keep their new lists, and
    // later rows keep their old ones.
    if (!database_.getAvailableLabels(errors, category, n, available)) {
      ShowErrors(prompter_, parentWidget(), errors);
      return;
    }
    QStringList items;
    for (const std::string& label : available) items << BlankText::Shown(label);
    labels_[n]->clear();
    labels_[n]->addItems(items);
    // No item is selected, so the box's text comes from LoadFields and not from the first label in
    // the list.
    labels_[n]->setCurrentIndex(-1);
  }
}

void AccountEditorDialog::FillCategories() {
  ErrorList errors;
  std::vector<std::string> names;
  std::vector<uint32_t> numbers;
  category_->clear();
  categoryNumbers_.clear();
  // On failure both the box and categoryNumbers_ stay empty, so OK and OnCategoryChanged find no
  // index to use.
  if (!database_.ListCategories(errors, names, numbers)) {
    ShowErrors(prompter_, parentWidget(), errors);
    return;
  }
  // In the main window's order, so that a category is found where the user
  // sees it there.
  std::vector<CategoryEntry> entries;
  // Stops at the shorter list, so each entry pairs a name with the number at the same position.
  for (size_t i = 0; i < names.size() && i < numbers.size(); ++i) {
    entries.push_back({Cp1252::ToQString(names[i]), numbers[i]});
  }
  CategoryOrder::Sort(entries);
  for (const CategoryEntry& entry : entries) {
    category_->addItem(entry.name);
    // categoryNumbers_ is filled in the sorted order, which keeps it parallel to the box's items.
    categoryNumbers_.push_back(entry.id);
  }
  uint32_t category = 0;
  std::string name;
  if (!record_.GetCategory(errors, category) || !database_.GetCategoryName(errors, category, name)) {
    ShowErrors(prompter_, parentWidget(), errors);
    return;
  }
  // The record's category is found by its exact name; with no match, findText gives -1 and no item
  // is selected.
  category_->setCurrentIndex(category_->findText(Cp1252::ToQString(name), Qt::MatchExactly));
}

void AccountEditorDialog::LoadFields() {
  // The previous loading_ is restored on every exit, so a call made while already loading leaves
  // it set.
  const bool wasLoading = loading_;
  loading_ = true;
  ErrorList errors;
  SecureString text;
  if (!record_.getTitle(errors, text)) {
    ShowErrors(prompter_, parentWidget(), errors);
    loading_ = wasLoading;
    return;
  }
  ShowText(*title_, text.view());
  if (!record_.getNote(errors, text)) {
    ShowErrors(prompter_, parentWidget(), errors);
    loading_ = wasLoading;
    return;
  }
  ShowText(*note_, text.view());
  SecureString label;
  for (int n = 0; n < kFieldCount; ++n) {
    // A failing field ends the loop, and the rows after it keep whatever text they had.
    if (!record_.getField(errors, n, label, text)) {
      ShowErrors(prompter_, parentWidget(), errors);
      break;
    }
    ShowText(*labels_[n], label.view());
    ShowText(*values_[n], text.view());
  }
  loading_ = wasLoading;
}

void AccountEditorDialog::OnTyped() {
  // touched_ is set only here and never cleared, so one edit marks the dialog for good.
  if (!loading_) touched_ = true;
}

void AccountEditorDialog::ShowValueMenu(int field, const QPoint& at) {
  QPlainTextEdit& box = *values_[field];
  // A scroll area reports the position in its viewport's coordinates.
  const std::unique_ptr<QMenu> menu(box.createStandardContextMenu(at));
  menu->addSeparator();
  QAction* generate = menu->addAction(QString::fromLatin1(kGeneratePasswordText));
  generate->setObjectName("generatePasswordAction");
  connect(generate, &QAction::triggered, this, [this, field] { GeneratePasswordInto(field); });
  // exec blocks until the menu closes; the unique_ptr then deletes the menu together with the
  // added action.
  menu->exec(box.viewport()->mapToGlobal(at));
}

void AccountEditorDialog::GeneratePasswordInto(int field) {
  SecureString password;
  // A cancelled generator changes nothing.
  if (!PasswordGeneratorDialog::Run(prompter_, this, password)) return;
  // Typed by the user in effect: the text changes and the dialog is touched.
  QString text = Cp1252::ToQString(password.view());
  values_[field]->setPlainText(text);
  SecretText::Wipe(text);
  values_[field]->setFocus();
}

void AccountEditorDialog::OnCategoryChanged(int index) {
  // Only while adding and before any typing; index changes made during loading come from the
  // dialog itself.
  if (loading_ || !adding_ || touched_) return;
  // Rejects -1, which the box reports when it has no current item, and any index beyond
  // categoryNumbers_.
  if (index < 0 || static_cast<size_t>(index) >= categoryNumbers_.size()) return;
  const uint32_t category = categoryNumbers_[index];
  ErrorList errors;
  if (!record_.SetCategory(errors, category)) {
    ShowErrors(prompter_, this, errors);
    // Errors are shown and cleared at each step, so one failure does not stop the remaining fields
    // and is not shown twice.
    errors.Clear();
  }
  for (int n = 0; n < kFieldCount; ++n) {
    std::string label;
    // Each field gets the category's default label and an empty value; when the default label
    // can't be read, setField is skipped for that row.
    if (!database_.getDefaultLabel(errors, category, n, label) || !record_.setField(errors, n, label, "")) {
      ShowErrors(prompter_, this, errors);
      errors.Clear();
    }
  }
  // The reload puts new text into the boxes, and loading_ keeps those changes from setting
  // touched_.
  loading_ = true;
  FillLabelLists(category);
  LoadFields();
  loading_ = false;
}

void AccountEditorDialog::accept() {
  // Everything is read first, so that a refused character changes nothing.
  QString refusal;
  SecureString title, note, lines;
  std::array<SecureString, kFieldCount> labels, values;
  QWidget* refused = nullptr;
  if (!SecretText::Read(*title_, title, refusal)) refused = title_;
  // The loop ends at the first refused text, and refused names the box that gets the focus back.
  for (int n = 0; n < kFieldCount && refused == nullptr; ++n) {
    if (!SecretText::Read(*labels_[n]->lineEdit(), labels[n], refusal)) refused = labels_[n];
    if (refused == nullptr && !SecretText::Read(*values_[n], lines, refusal)) refused = values_[n];
    values[n] = WithCr(lines.view());
  }
  if (refused == nullptr && !SecretText::Read(*note_, lines, refusal)) refused = note_;
  note = WithCr(lines.view());
  // The shared read buffer is wiped before the refusal check.
  lines.wipe();
  if (refused != nullptr) {
    prompter_.Message(this, windowTitle(), refusal, Prompter::Buttons::Ok);
    refused->setFocus();
    return;
  }

  // The setters' errors are of no use to the user here: the record takes
  // any text, and the category comes from the database's own list.
  ErrorList ignored;
  const int index = category_->currentIndex();
  // An index outside the list, such as -1 when no category is chosen, leaves the record's category
  // as it was.
  if (index >= 0 && static_cast<size_t>(index) < categoryNumbers_.size()) {
    record_.SetCategory(ignored, categoryNumbers_[index]);
  }
  // An empty title is stored as the single blank that BlankText shows as an empty box.
  record_.setTitle(ignored, title.empty() ? std::string_view(" ") : title.view());
  record_.setNote(ignored, note.view());
  for (int n = 0; n < kFieldCount; ++n) record_.setField(ignored, n, labels[n].view(), values[n].view());
  QDialog::accept();
}

void AccountEditorDialog::done(int result) {
  // Runs for OK and Cancel alike, so the boxes are emptied before the dialog closes.
  WipeControls();
  QDialog::done(result);
}

void AccountEditorDialog::WipeControls() {
  // Set so that the textChanged signals from wiping do not set touched_.
  loading_ = true;
  SecretText::WipeEdit(*title_);
  SecretText::WipeEdit(*note_);
  for (int n = 0; n < kFieldCount; ++n) {
    SecretText::WipeEdit(*labels_[n]->lineEdit());
    SecretText::WipeEdit(*values_[n]);
  }
  loading_ = false;
}

void AccountEditorDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut(event->size().width(), event->size().height());
}

void AccountEditorDialog::LayOut(int width, int height) {
  const DialogScale s(*this);
  const int right = width - s.X(kMargin);
  const QSize categorySize = s.Size(kCategorySize);
  const QSize categoryStaticSize = s.Size(kCategoryStaticSize);
  const QPoint categoryAt(right - categorySize.width(), s.Y(kCategoryY));
  category_->setGeometry(QRect(categoryAt, categorySize));
  // At template size with a scale of one, right is 327 - 4 = 323, the box starts at 323 - 140 =
  // 183, and the label at 183 - 8 - 60 = 115.
  categoryStatic_->setGeometry(
      QRect(QPoint(categoryAt.x() - s.X(8) - categoryStaticSize.width(), s.Y(kCategoryStaticY)),
            categoryStaticSize));
  titleStatic_->setGeometry(s.Rect(kTitleStaticRect));
  const QRect titleRow = s.Rect(QRect(kTitleX, kTitleY, 0, kTitleHeight));
  title_->setGeometry(titleRow.x(), titleRow.y(), right - titleRow.x(), titleRow.height());

  const QSize buttonSize = s.Size(kButtonSize);
  // The buttons are anchored to the bottom edge. OK keeps a fixed x, and Cancel is aligned to the
  // right edge.
  const int buttonTop = height - s.Y(kMargin) - buttonSize.height();
  ok_->setGeometry(QRect(QPoint(s.X(kOkX), buttonTop), buttonSize));
  cancel_->setGeometry(QRect(QPoint(right - buttonSize.width(), buttonTop), buttonSize));

  const int top = titleRow.y() + titleRow.height() + s.Y(4);  // T
  const int bottom = buttonTop;                               // B
  // Each of the five rows gets 14 percent of the room between T and B, less 4, which is 70 percent
  // in all; the note takes the rest. At template size with a scale of one, B = 366 - 4 - 24 = 338,
  // T = 36 + 22 + 4 = 62, and rowHeight = 272 * 14 / 100 = 38.
  const int rowHeight = (bottom - top - s.Y(4)) * 14 / 100;
  const int valueX = s.X(kValueX);
  for (int n = 0; n < kFieldCount; ++n) {
    const int y = top + n * rowHeight;
    labels_[n]->setGeometry(QRect(QPoint(s.X(kLabelX), y), s.Size(kLabelSize)));
    // Each value box is 4 shorter than its row, leaving a gap; that is 34 in the example.
    values_[n]->setGeometry(valueX, y, right - valueX, rowHeight - s.Y(4));
  }
  // The note starts below the fifth row: 62 + 5 * 38 = 252 in the example, with height 338 - 8 -
  // 252 = 78.
  const int noteTop = top + 5 * rowHeight;
  const int noteX = s.X(kNoteX);
  noteStatic_->setGeometry(QRect(QPoint(s.X(kNoteStaticX), noteTop), s.Size(kNoteStaticSize)));
  note_->setGeometry(noteX, noteTop, right - noteX, bottom - s.Y(8) - noteTop);
}

}  // namespace lockwell
