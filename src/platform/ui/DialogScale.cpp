/*
 * Turns the dialogs' template pixels into pixels for the font the dialog is drawn with. Two
 * factors, one for width and one for height, come from comparing the font's letter width and line
 * height with the platform default font's; both are at least 1. Fit scales every direct child and
 * the dialog's size by these factors, then lets GrowWrappedLabels give word-wrapped labels the
 * height their text needs. Each grown label has OpenBelow push down the controls beneath it,
 * stretch any frame enclosing it, and lengthen the dialog.
 */
#include "platform/ui/DialogScale.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace lockwell {
namespace {

// The letters whose average width is the font's horizontal unit, as Windows
// measures a dialog font.
const char* const kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

double AverageLetterWidth(const QFont& font) {
  // The 52 letters of kLetters are measured as one string and averaged.
  return QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(kLetters)) / 52.0;
}

double LineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// The platform's default font: what the application font is until the
// program or the user sets another, and what the templates' pixels fit.
QFont DefaultFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

// std::lround rounds halves away from zero: 10 px at factor 1.25 is 12.5 and becomes 13.
int Scaled(int pixels, double factor) { return static_cast<int>(std::lround(pixels * factor)); }

std::vector<QWidget*> Children(const QWidget& dialog) {
  std::vector<QWidget*> children;
  // Only direct children are scaled, since grandchildren sit in coordinates relative to a parent
  // that is scaled itself. Child windows are skipped because they are not placed within the
  // dialog.
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow()) children.push_back(child);
  }
  return children;
}

bool HasFixedHeight(const QWidget& widget) { return widget.minimumHeight() == widget.maximumHeight(); }

}  // namespace

DialogScale::DialogScale(const QWidget& dialog) : DialogScale(dialog.font()) {}

DialogScale::DialogScale(const QFont& font) {
  const QFont base = DefaultFont();
  // A font whose letters average 9 px against a default of 7.2 px gives 1.25. A smaller font would
  // give less than 1 and is held at 1.
  x_ = std::max(1.0, AverageLetterWidth(font) / AverageLetterWidth(base));
  y_ = std::max(1.0, LineHeight(font) / LineHeight(base));
}

int DialogScale::X(int pixels) const { return Scaled(pixels, x_); }

int DialogScale::Y(int pixels) const { return Scaled(pixels, y_); }

QPoint DialogScale::Point(const QPoint& point) const { return {X(point.x()), Y(point.y())}; }

QSize DialogScale::Size(const QSize& size) const { return {X(size.width()), Y(size.height())}; }

QRect DialogScale::Rect(const QRect& rect) const {
  const int left = X(rect.x());
  const int top = Y(rect.y());
  // Right and bottom edges are scaled on their own, not as width and height. For x 10 and width 10
  // at 1.25 the left edge becomes 13 and the right edge 25, so the width is 12 and a neighbour
  // starting at template x 20 still touches it.
  return {left, top, X(rect.x() + rect.width()) - left, Y(rect.y() + rect.height()) - top};
}

void DialogScale::Fit(QWidget& dialog) {
  const DialogScale scale(dialog);
  for (QWidget* child : Children(dialog)) child->setGeometry(scale.Rect(child->geometry()));
  // A dialog with equal minimum and maximum size is treated as fixed-size and keeps that fixed
  // size, scaled.
  if (dialog.minimumSize() == dialog.maximumSize()) {
    dialog.setFixedSize(scale.Size(dialog.minimumSize()));
  } else {
    dialog.setMinimumSize(scale.Size(dialog.minimumSize()));
    dialog.resize(scale.Size(dialog.size()));
  }
  GrowWrappedLabels(dialog);
}

int DialogScale::GrowWrappedLabels(QWidget& dialog) {
  std::vector<QLabel*> labels;
  for (QWidget* child : Children(dialog)) {
    auto* label = qobject_cast<QLabel*>(child);
    if (label != nullptr && label->wordWrap() && !label->isHidden()) labels.push_back(label);
  }
  // Top to bottom: growing a label only moves the ones below it further down.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const QLabel* a, const QLabel* b) { return a->y() < b->y(); });
  int total = 0;
  for (QLabel* label : labels) {
    // heightForWidth gives the height the label's text needs at its current, already scaled width;
    // a label that is tall enough is left alone.
    const int growth = label->heightForWidth(label->width()) - label->height();
    if (growth <= 0) continue;
    const QRect old = label->geometry();
    label->resize(label->width(), label->height() + growth);
    OpenBelow(dialog, label, old, growth);
    total += growth;
  }
  return total;
}

void DialogScale::OpenBelow(QWidget& dialog, const QWidget* grown, const QRect& old, int growth) {
  const int edge = old.y() + old.height();
  for (QWidget* child : Children(dialog)) {
    if (child == grown) continue;
    // The position tested is the child's current one, already shifted by labels grown earlier in
    // the top-to-bottom order.
    if (child->y() >= edge) {
      child->move(child->x(), child->y() + growth);
    } else if (child->geometry().contains(old)) {
      child->resize(child->width(), child->height() + growth);
    }
  }
  if (HasFixedHeight(dialog)) {
    dialog.setFixedHeight(dialog.height() + growth);
  } else {
    dialog.setMinimumHeight(dialog.minimumHeight() + growth);
    dialog.resize(dialog.width(), dialog.height() + growth);
  }
}

}  // namespace lockwell
