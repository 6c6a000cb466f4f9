/*
 * Paints the closed box with its current text elided in the middle to fit the style's edit field,
 * and keeps the tooltip equal to the whole current text. paintEvent draws the frame first, then
 * the label with ShownText's result.
 */
#include "hotsync/ui/ElidedComboBox.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace lockwell {
namespace {

// The style draws the label inset by a pixel on either side.
constexpr int kLabelInset = 2;

}  // namespace

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {
  view()->setTextElideMode(Qt::ElideMiddle);
  // This runs on every change of the current text, so an index of -1 leaves an empty tooltip.
  connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) { setToolTip(text); });
}

QString ElidedComboBox::ShownText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // For example, a field 200 pixels wide with no icon leaves 198 pixels for the text, and a shown
  // icon takes its width plus a gap more.
  int width = field.width() - kLabelInset;
  if (!option.currentIcon.isNull()) width -= option.iconSize.width() + 4;
  return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, width);
}

void ElidedComboBox::paintEvent(QPaintEvent*) {
  // QComboBox's own painting, with the label's text shortened.
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace lockwell
