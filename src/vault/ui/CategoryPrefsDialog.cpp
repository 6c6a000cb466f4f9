/*
 * Runs the preferences dialog for one category or for the defaults. Edit gives the dialog its
 * database and category, and Initialise picks the preferences key and builds rules_ from the table
 * before the dialog runs. Each button and list handler passes its change to rules_, then redraws
 * from rules_.Working() through Refresh, which shows the columns, the labels and the enabled
 * states. The column list's header serves as a strip of clickable sections, and a pixmap below it
 * marks the selected one. OK converts the five default label boxes, stores the working preferences
 * under rules_.Key() and saves the table.
 */
#include "vault/ui/CategoryPrefsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <utility>

#include "palmdb/CategoryConstants.h"
#include "platform/ui/ControlIds.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogScale.h"
#include "platform/ui/ErrorDialog.h"
#include "platform/ui/Prompter.h"
#include "storage/ErrorList.h"
#include "vault/CategoryPrefsTable.h"
#include "vault/LockwellDatabase.h"
#include "vault/ui/BlankText.h"
#include "vault/ui/ChooseLabelDialog.h"

namespace lockwell {
namespace {

// 307 x 276 dialog units.
constexpr int kWidth = 460;
constexpr int kHeight = 448;

constexpr QRect kDefaultGroupRect(8, 4, 444, 60);
constexpr QRect kUseDefaultRect(20, 28, 250, 22);
// Widened to the left so that its text fits with the style's margins.
constexpr QRect kEditDefaultsRect(272, 27, 168, 24);

constexpr QRect kColumnsGroupRect(8, 70, 444, 124);
constexpr QRect kColumnsRect(20, 92, 420, 44);
constexpr int kMarkerY = 138;
constexpr QSize kMarkerSize(16, 16);
constexpr QRect kMoveLeftRect(20, 160, 96, 24);
constexpr QRect kAddColumnRect(128, 160, 96, 24);
constexpr QRect kRemoveColumnRect(236, 160, 96, 24);
constexpr QRect kMoveRightRect(344, 160, 96, 24);

constexpr QRect kLabelsGroupRect(8, 200, 214, 204);
constexpr QRect kLabelsRect(20, 222, 190, 108);
constexpr QRect kUpRect(20, 338, 90, 24);
constexpr QRect kAddLabelRect(120, 338, 90, 24);
constexpr QRect kRemoveLabelRect(20, 370, 90, 24);
constexpr QRect kDownRect(120, 370, 90, 24);

constexpr QRect kDefaultLabelsGroupRect(230, 200, 222, 204);
constexpr int kDefaultLabelTop = 224;
constexpr int kDefaultLabelStep = 34;
constexpr int kDefaultLabelStaticX = 242;
constexpr QSize kDefaultLabelStaticSize(56, 22);
constexpr int kDefaultLabelX = 302;
constexpr QSize kDefaultLabelSize(138, 24);

constexpr QRect kOkRect(282, 414, 80, 24);
constexpr QRect kCancelRect(372, 414, 80, 24);

QPushButton* Button(QWidget* parent, const char* text, const char* name, int id, const QRect& rect) {
  auto* button = ControlIds::Place(new QPushButton(QString::fromLatin1(text), parent), name, id, rect);
  // With autoDefault off, a focused button does not take over Enter; only OK, set as default in
  // the constructor, answers it.
  button->setAutoDefault(false);
  return button;
}

QGroupBox* Group(QWidget* parent, const char* title, const char* name, int id, const QRect& rect) {
  // The group boxes are frames drawn behind their controls, not their
  // parents, so every control keeps an enabled state of its own.
  auto* group = ControlIds::Place(new QGroupBox(QString::fromLatin1(title), parent), name, id, rect);
  group->lower();
  return group;
}

QStringList ToQStrings(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << Cp1252::ToQString(text);
  return list;
}

}  // namespace

int CategoryPrefsDialog::Edit(Prompter& prompter, QWidget* parent, LockwellDatabase& database,
                              uint32_t category) {
  // SetDatabase and SetCategory must come before Initialise, which reads both.
  CategoryPrefsDialog dialog(prompter, parent);
  dialog.SetDatabase(database);
  dialog.SetCategory(category);
  // A failed Initialise returns Rejected without showing the dialog. Its errors have already been
  // shown, except when no database is set.
  if (!dialog.Initialise()) return QDialog::Rejected;
  return prompter.RunDialog(dialog);
}

CategoryPrefsDialog::CategoryPrefsDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      defaultGroup_(Group(this, "Default Preferences", "defaultGroup", kDefaultGroupId, kDefaultGroupRect)),
      useDefault_(ControlIds::Place(new QCheckBox(QStringLiteral("Use default category preferences"), this),
                                    "useDefaultCheck", kUseDefaultId, kUseDefaultRect)),
      editDefaults_(Button(this, "Edit Default Preferences...", "editDefaultsButton", kEditDefaultsId,
                           kEditDefaultsRect)),
      columnsGroup_(Group(this, "Show These Fields", "columnsGroup", kColumnsGroupId, kColumnsGroupRect)),
      columns_(ControlIds::Place(new QTreeWidget(this), "columnList", kColumnsId, kColumnsRect)),
      marker_(ControlIds::Place(new QLabel(this), "columnMarker", kMarkerId,
                                QRect(QPoint(0, kMarkerY), kMarkerSize))),
      moveLeft_(Button(this, "Move Left", "moveLeftButton", kMoveLeftId, kMoveLeftRect)),
      addColumn_(Button(this, "Add...", "addColumnButton", kAddColumnId, kAddColumnRect)),
      removeColumn_(Button(this, "Remove", "removeColumnButton", kRemoveColumnId, kRemoveColumnRect)),
      moveRight_(Button(this, "Move Right", "moveRightButton", kMoveRightId, kMoveRightRect)),
      labelsGroup_(Group(this, "Available Labels", "labelsGroup", kLabelsGroupId, kLabelsGroupRect)),
      labels_(ControlIds::Place(new QListWidget(this), "labelList", kLabelsId, kLabelsRect)),
      up_(Button(this, "Up", "upButton", kUpId, kUpRect)),
      addLabel_(Button(this, "Add...", "addLabelButton", kAddLabelId, kAddLabelRect)),
      removeLabel_(Button(this, "Remove", "removeLabelButton", kRemoveLabelId, kRemoveLabelRect)),
      down_(Button(this, "Down", "downButton", kDownId, kDownRect)),
      defaultLabelsGroup_(Group(this, "Default Labels", "defaultLabelsGroup", kDefaultLabelsGroupId,
                                kDefaultLabelsGroupRect)),
      ok_(Button(this, "OK", "okButton", kOkId, kOkRect)),
      cancel_(Button(this, "Cancel", "cancelButton", kCancelId, kCancelRect)) {
  setObjectName("categoryPrefsDialog");
  setFixedSize(kWidth, kHeight);
  for (int n = 0; n < 5; ++n) {
    // Rows step 34 down from 224, so the third row (n = 2) sits at y = 292, with its caption one
    // pixel lower.
    const int y = kDefaultLabelTop + n * kDefaultLabelStep;
    const QByteArray number = QByteArray::number(n + 1);
    defaultLabelStatics_[n] =
        ControlIds::Place(new QLabel(QStringLiteral("Label %1:").arg(n + 1), this),
                          QByteArray("defaultLabelStatic" + number).constData(), kDefaultLabelStaticIds[n],
                          QRect(QPoint(kDefaultLabelStaticX, y + 1), kDefaultLabelStaticSize));
    defaultLabels_[n] =
        ControlIds::Place(new QComboBox(this), QByteArray("defaultLabelCombo" + number).constData(),
                          kDefaultLabelIds[n], QRect(QPoint(kDefaultLabelX, y), kDefaultLabelSize));
    defaultLabels_[n]->setEditable(true);
    defaultLabels_[n]->setInsertPolicy(QComboBox::NoInsert);
  }
  // Runs once every control has its template rectangle.
  DialogScale::Fit(*this);

  // A list view with columns and no rows: only its header is of use.
  columns_->setRootIsDecorated(false);
  columns_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columns_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columns_->setSelectionMode(QAbstractItemView::NoSelection);
  QHeaderView* header = columns_->header();
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  // Widths stay as computed: the dividers can not be dragged.
  header->setSectionResizeMode(QHeaderView::Fixed);
  // A minimum of 1 lets the computed shares stand even when many columns make them narrow.
  header->setMinimumSectionSize(1);

  marker_->setPixmap(QPixmap(QStringLiteral(":/lockwell/vault/column_marker.png")));
  marker_->setAlignment(Qt::AlignCenter);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);

  connect(useDefault_, &QCheckBox::clicked, this, &CategoryPrefsDialog::OnUseDefaultToggled);
  connect(editDefaults_, &QPushButton::clicked, this, &CategoryPrefsDialog::OnEditDefaults);
  connect(header, &QHeaderView::sectionClicked, this, &CategoryPrefsDialog::OnColumnClicked);
  connect(moveLeft_, &QPushButton::clicked, this, [this] { OnMoveColumn(-1); });
  connect(moveRight_, &QPushButton::clicked, this, [this] { OnMoveColumn(1); });
  connect(addColumn_, &QPushButton::clicked, this, &CategoryPrefsDialog::OnAddColumn);
  connect(removeColumn_, &QPushButton::clicked, this, &CategoryPrefsDialog::OnRemoveColumn);
  connect(labels_, &QListWidget::currentRowChanged, this, &CategoryPrefsDialog::OnLabelSelected);
  connect(up_, &QPushButton::clicked, this, [this] { OnMoveLabel(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMoveLabel(1); });
  connect(addLabel_, &QPushButton::clicked, this, &CategoryPrefsDialog::OnAddLabel);
  connect(removeLabel_, &QPushButton::clicked, this, &CategoryPrefsDialog::OnRemoveLabel);
  connect(ok_, &QPushButton::clicked, this, &CategoryPrefsDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool CategoryPrefsDialog::Initialise() {
  ErrorList errors;
  if (database_ == nullptr) return false;
  uint32_t key = CategoryPrefsTable::defaultPrefsKey;
  // kDefaults skips the lookup and keeps the default preferences key.
  if (category_ != kDefaults && !database_->getCategoryPrefsKey(errors, category_, key)) {
    ShowErrors(prompter_, parentWidget(), errors);
    return false;
  }
  // rules_ is replaced as a whole, so each Initialise starts from the table's stored preferences
  // for the key.
  rules_ = CategoryPrefsRules(database_->categoryPrefsTable(), key);

  QString name = QStringLiteral("Default");
  if (!rules_.EditingDefaults()) {
    std::string categoryName;
    if (!database_->GetCategoryName(errors, category_, categoryName)) {
      ShowErrors(prompter_, parentWidget(), errors);
      return false;
    }
    name = Cp1252::ToQString(categoryName);
  }
  setWindowTitle(name + QStringLiteral(" Category Preferences"));
  // With true, the default label boxes are filled from the working preferences and not from their
  // current text.
  Refresh(true);
  return true;
}

void CategoryPrefsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The list view's client area is final once the dialog is shown.
  ShowColumns();
}

void CategoryPrefsDialog::Refresh(bool takeDefaults) {
  ShowColumns();
  ShowLabels(takeDefaults);
  ApplyEnableRules();
}

void CategoryPrefsDialog::ShowColumns() {
  const std::vector<std::string>& shown = rules_.Working().shownFields;
  const int count = static_cast<int>(shown.size());
  columns_->setColumnCount(count);
  columns_->setHeaderLabels(ToQStrings(shown));
  // The first column twice as wide as each of the others.
  const int client = columns_->contentsRect().width();
  QHeaderView* header = columns_->header();
  for (int i = 0; i < count; ++i) {
    // The first section takes two shares and each other section one, out of count + 1 shares. For
    // a client width of 400 and 3 columns, that gives 800 / 4 = 200, then 100 and 100.
    header->resizeSection(i, (i == 0 ? client * 2 : client) / (count + 1));
  }
  // The marker is placed after the widths change, since it centres on the selected section.
  PlaceMarker();
}

void CategoryPrefsDialog::PlaceMarker() {
  const int selected = rules_.SelectedColumn();
  if (selected < 0) {
    marker_->hide();
    return;
  }
  const QHeaderView* header = columns_->header();
  // The centre is in dialog coordinates: the list's x, plus its contents offset, plus the
  // section's position in the viewport, plus half the section's width.
  const int centre = columns_->x() + columns_->contentsRect().x() +
                     header->sectionViewportPosition(selected) + header->sectionSize(selected) / 2;
  // Only x changes; y stays where the constructor put it.
  marker_->move(centre - marker_->width() / 2, marker_->y());
  marker_->show();
}

void CategoryPrefsDialog::ShowLabels(bool takeDefaults) {
  const CategoryPrefs& working = rules_.Working();
  const QStringList items = ToQStrings(working.availableLabels);
  {
    // The blocker keeps the rebuild from emitting currentRowChanged into OnLabelSelected, which
    // would change the selection in rules_.
    const QSignalBlocker blocker(labels_);
    labels_->clear();
    labels_->addItems(items);
    labels_->setCurrentRow(rules_.SelectedLabel());
  }
  QStringList blankShownEmpty;
  // The available list shows a stored blank as it is, while the default label boxes' lists show it
  // as empty.
  for (const std::string& label : working.availableLabels) blankShownEmpty << BlankText::Shown(label);
  for (int n = 0; n < 5; ++n) {
    QComboBox* box = defaultLabels_[n];
    // Without takeDefaults, the text the user typed is read before clear and so survives the
    // rebuild.
    const QString text = takeDefaults ? BlankText::Shown(working.defaultLabels[n]) : box->currentText();
    box->clear();
    box->addItems(blankShownEmpty);
    // No item is selected, so the box's text is exactly the kept text and not the first item.
    box->setCurrentIndex(-1);
    box->setEditText(text);
  }
}

void CategoryPrefsDialog::ApplyEnableRules() {
  const CategoryPrefsEnabled on = rules_.Enabled();
  {
    const QSignalBlocker blocker(useDefault_);
    // The check mark follows the working preferences on every refresh.
    useDefault_->setChecked(rules_.Working().useDefault);
  }
  // The groups are only frames and not parents, so each control is enabled on its own.
  defaultGroup_->setEnabled(on.defaults);
  useDefault_->setEnabled(on.defaults);
  editDefaults_->setEnabled(on.defaults);

  columnsGroup_->setEnabled(on.columns);
  columns_->setEnabled(on.columns);
  addColumn_->setEnabled(on.columns);
  removeColumn_->setEnabled(on.removeColumn);
  moveLeft_->setEnabled(on.moveLeft);
  moveRight_->setEnabled(on.moveRight);

  labelsGroup_->setEnabled(on.labels);
  labels_->setEnabled(on.labels);
  addLabel_->setEnabled(on.labels);
  up_->setEnabled(on.up);
  down_->setEnabled(on.down);
  removeLabel_->setEnabled(on.removeLabel);
  defaultLabelsGroup_->setEnabled(on.labels);
  for (int n = 0; n < 5; ++n) {
    defaultLabelStatics_[n]->setEnabled(on.labels);
    defaultLabels_[n]->setEnabled(on.labels);
  }
}

void CategoryPrefsDialog::OnUseDefaultToggled(bool checked) {
  rules_.SetUseDefault(checked);
  Refresh();
}

void CategoryPrefsDialog::OnEditDefaults() {
  // The nested dialog's result is ignored, and the refresh runs after OK and Cancel alike.
  Edit(prompter_, this, *database_, kDefaults);
  // Taken afresh, the defaults' labels replace whatever the boxes show.
  Refresh(rules_.TakeDefaultsAgain(database_->categoryPrefsTable()));
}

void CategoryPrefsDialog::OnColumnClicked(int column) {
  // Selecting a column only moves the marker and updates the enabled states; the columns are not
  // rebuilt.
  rules_.SelectColumn(column);
  PlaceMarker();
  ApplyEnableRules();
}

void CategoryPrefsDialog::OnLabelSelected(int row) {
  rules_.SelectLabel(row);
  ApplyEnableRules();
}

void CategoryPrefsDialog::OnMoveColumn(int step) {
  // Refresh runs only when rules_ accepts the move.
  if (rules_.MoveColumn(step)) Refresh();
}

void CategoryPrefsDialog::OnAddColumn() {
  std::string chosen;
  // AddColumn runs only when a label was chosen, and Refresh only when rules_ accepts it.
  if (ChooseLabel(rules_.ColumnChoices(), chosen) && rules_.AddColumn(std::move(chosen))) Refresh();
}

void CategoryPrefsDialog::OnRemoveColumn() {
  if (rules_.RemoveColumn()) Refresh();
}

void CategoryPrefsDialog::OnMoveLabel(int step) {
  if (rules_.MoveLabel(step)) Refresh();
}

void CategoryPrefsDialog::OnAddLabel() {
  std::string chosen;
  // The choices offered are the working list's available labels.
  if (ChooseLabel(rules_.Working().availableLabels, chosen) && rules_.AddLabel(std::move(chosen))) Refresh();
}

void CategoryPrefsDialog::OnRemoveLabel() {
  if (rules_.RemoveLabel()) Refresh();
}

bool CategoryPrefsDialog::ChooseLabel(const std::vector<std::string>& choices, std::string& chosen) {
  ChooseLabelDialog dialog(prompter_, this);
  dialog.SetChoices(choices);
  if (prompter_.RunDialog(dialog) != QDialog::Accepted) return false;
  // On cancel, chosen is left as it was.
  chosen = dialog.GetLabel();
  return true;
}

void CategoryPrefsDialog::accept() {
  std::array<std::string, 5> typed;
  for (int n = 0; n < 5; ++n) {
    QString refusal;
    // The first box whose text won't convert ends OK with a message and the focus on that box; the
    // dialog stays open and nothing is stored.
    if (!Cp1252::FromQString(defaultLabels_[n]->currentText(), typed[n], refusal)) {
      prompter_.Message(this, windowTitle(), refusal, Prompter::Buttons::Ok);
      defaultLabels_[n]->setFocus();
      return;
    }
    // An empty box is stored as the single blank.
    typed[n] = BlankText::Stored(std::move(typed[n]));
  }
  // As typed: the colon is added when a record's field is set.
  rules_.SetDefaultLabels(std::move(typed));
  database_->storeCategoryPrefs(rules_.Key(), rules_.Working());
  ErrorList errors;
  // A failed save shows its errors, but the dialog is still accepted.
  if (!database_->saveCategoryPrefs(errors)) ShowErrors(prompter_, this, errors);
  QDialog::accept();
}

}  // namespace lockwell
