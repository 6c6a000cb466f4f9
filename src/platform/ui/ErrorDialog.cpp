#include "platform/ui/ErrorDialog.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/ControlIds.h"
#include "platform/ui/DialogScale.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/SecretText.h"
#include "storage/ErrorReport.h"

namespace lockwell {
namespace {

// The template, in pixels, as drawn with the detail box shown.
constexpr int kWidth = 440;
constexpr QRect kSummaryRect(8, 8, 336, 64);
constexpr QRect kOkRect(352, 8, 80, 24);
constexpr QRect kDetailsRect(352, 40, 80, 24);
constexpr QRect kDetailRect(8, 80, 424, 136);
constexpr int kGap = 8;
constexpr int kFullHeight = kDetailRect.y() + kDetailRect.height() + kGap;
// The summary and detail boxes grow to show this many lines at most; they
// scroll beyond.
constexpr int kSummaryMostLines = 12;
constexpr int kDetailMostLines = 16;

const char* const kDetailsMore = "Details >";
const char* const kDetailsLess = "< Details";

QPlainTextEdit* MakeTextBox(QWidget* parent, const char* name, int id, const QRect& rect) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(name);
  ControlIds::Set(box, id);
  box->setReadOnly(true);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setGeometry(rect);
  return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int id, const QString& text, const QRect& rect) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  ControlIds::Set(button, id);
  button->setGeometry(rect);
  return button;
}

}  // namespace

ErrorDialog::ErrorDialog(const ErrorList& list, QWidget* owner)
    : QDialog(owner),
      list_(list),
      summary_(MakeTextBox(this, "summaryText", kSummaryId, kSummaryRect)),
      ok_(MakeButton(this, "okButton", kOkId, QStringLiteral("OK"), kOkRect)),
      details_(
          MakeButton(this, "detailsButton", kDetailsId, QString::fromLatin1(kDetailsMore), kDetailsRect)),
      detail_(MakeTextBox(this, "detailText", kDetailId, kDetailRect)) {
  setObjectName("errorDialog");
  setWindowTitle(QStringLiteral("Lockwell Error"));
  setFixedSize(kWidth, kFullHeight);
  ok_->setDefault(true);
  details_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(details_, &QPushButton::clicked, this, &ErrorDialog::ToggleDetails);

  std::string summary = list_.Summary();
  summary_->setPlainText(FileNameText::ShowMessage(summary));
  WipeString(summary);
  // The report ends its lines with CR LF; the box breaks lines at LF alone.
  SecureString report = ErrorReport::Build(list_);
  QString text = FileNameText::ShowMessage(report.view());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  detail_->setPlainText(text);
  SecretText::Wipe(text);

  DialogScale::Fit(*this);
  FitLines(summary_, kSummaryMostLines);
  FitLines(detail_, kDetailMostLines);
  LayOut();
}

void ErrorDialog::FitLines(QPlainTextEdit* box, int mostLines) {
  // The box wraps at the width its frame, its scroll bar and the document's
  // margins leave; the lines are measured as the box will break them.
  const QFontMetrics metrics(box->font());
  const int margin = static_cast<int>(std::ceil(box->document()->documentMargin()));
  const int frame = box->frameWidth();
  const int textWidth = box->width() - 2 * frame - box->verticalScrollBar()->sizeHint().width() - 2 * margin;
  if (textWidth <= 0) return;
  const QRect text =
      metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, box->toPlainText());
  // The measure counts the leading between lines, not after the last one.
  const long measured = std::lround(double(text.height() + metrics.leading()) / metrics.lineSpacing());
  const int lines = std::clamp(static_cast<int>(measured), 1, mostLines);
  // The box scrolls unless its last line ends a margin and a pixel above
  // the bottom of its view, below the top margin.
  const int wanted = lines * metrics.lineSpacing() + 3 * margin + 1 + 2 * frame;
  const int growth = wanted - box->height();
  if (growth <= 0) return;
  const QRect old = box->geometry();
  box->resize(box->width(), wanted);
  DialogScale::OpenBelow(*this, box, old, growth);
}

void ErrorDialog::ToggleDetails() {
  detailsWanted_ = !detailsWanted_;
  details_->setText(QString::fromLatin1(detailsWanted_ ? kDetailsLess : kDetailsMore));
  LayOut();
}

void ErrorDialog::LayOut() {
  const int step = detail_->height() + DialogScale(*this).Y(kGap);
  if (detailsWanted_ && !laidOutShown_) {
    setFixedSize(width(), height() + step);
    detail_->show();
    laidOutShown_ = true;
  } else if (!detailsWanted_ && laidOutShown_) {
    detail_->hide();
    setFixedSize(width(), height() - step);
    laidOutShown_ = false;
  }
}

void ShowErrors(Prompter& prompter, QWidget* owner, const ErrorList& list) {
  ErrorDialog dialog(list, owner);
  prompter.RunDialog(dialog);
}

}  // namespace lockwell
