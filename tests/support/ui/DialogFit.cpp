/*
 * Measures a shown window's visible widgets against what their content asks for, collecting one
 * text line per misfit. FitFaults visits every visible descendant that belongs to the window
 * itself and checks that it lies inside the window. It then applies the check for the widget's
 * kind: labels by wrapped height or sizeHint, buttons by width, and line edits and combo boxes by
 * height. FitFaultsAtEveryScale repeats this for each font scale. ScaledAppFont sets the
 * application font before the factory builds the window and restores it afterwards.
 */
#include "support/ui/DialogFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace lockwell::testing {
namespace {

// Falls back to the class name when the widget has no object name.
QString NameOf(const QWidget& widget) {
  const QString name = widget.objectName();
  return name.isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : name;
}

void CheckLabel(const QLabel& label, QStringList& faults) {
  // A wrapped label is judged by heightForWidth at its current width; any other label is judged by
  // both dimensions of its sizeHint.
  if (label.wordWrap()) {
    const int needed = label.heightForWidth(label.width());
    if (needed > label.height()) {
      faults << QStringLiteral("%1: text needs %2 px of height, has %3")
                    .arg(NameOf(label))
                    .arg(needed)
                    .arg(label.height());
    }
    return;
  }
  const QSize hint = label.sizeHint();
  if (hint.width() > label.width() || hint.height() > label.height()) {
    faults << QStringLiteral("%1: text needs %2 x %3 px, has %4 x %5")
                  .arg(NameOf(label))
                  .arg(hint.width())
                  .arg(hint.height())
                  .arg(label.width())
                  .arg(label.height());
  }
}

// A push button's text with the margins the style puts around it.  Its
// sizeHint says more for short texts: the Fusion style gives every button
// with text at least 80 px, whatever the text, and the templates' OK and
// Cancel buttons are 76 px at the default font.
int PushButtonNeeds(const QPushButton& button) {
  const QStyle& style = *button.style();
  // As an example, a 40 px text with a 6 px button margin and a 2 px frame width needs 40 + 6 + 4
  // = 50 px. An auto-default button adds two indicator widths.
  const int text = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
  // What the common style adds to the text, as sizeHint asks it.
  int needed = text + style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
               2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
  if (button.autoDefault())
    needed += 2 * style.pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, &button);
  return needed;
}

void CheckWidth(const QWidget& widget, QStringList& faults) {
  const auto* push = qobject_cast<const QPushButton*>(&widget);
  // Push buttons use PushButtonNeeds. Check boxes and other buttons use their sizeHint width.
  const int needed = push != nullptr ? PushButtonNeeds(*push) : widget.sizeHint().width();
  if (needed > widget.width()) {
    faults << QStringLiteral("%1: needs %2 px of width, has %3")
                  .arg(NameOf(widget))
                  .arg(needed)
                  .arg(widget.width());
  }
}

void CheckHeight(const QWidget& widget, QStringList& faults) {
  const int needed = widget.sizeHint().height();
  if (needed > widget.height()) {
    faults << QStringLiteral("%1: needs %2 px of height, has %3")
                  .arg(NameOf(widget))
                  .arg(needed)
                  .arg(widget.height());
  }
}

void CheckInside(QWidget& window, const QWidget& widget, QStringList& faults) {
  // Maps the widget's origin into window coordinates; a widget that is even partly clipped is a
  // fault.
  const QRect where(widget.mapTo(&window, QPoint(0, 0)), widget.size());
  if (!window.rect().contains(where)) {
    faults << QStringLiteral("%1: at (%2, %3) %4 x %5, outside the %6 x %7 window")
                  .arg(NameOf(widget))
                  .arg(where.x())
                  .arg(where.y())
                  .arg(where.width())
                  .arg(where.height())
                  .arg(window.width())
                  .arg(window.height());
  }
}

}  // namespace

ScaledAppFont::ScaledAppFont(double factor) : old_(QApplication::font()) {
  QFont font = old_;
  // Point-sized fonts scale by point size. Pixel-sized ones are rounded, so 13 px at 1.25 becomes
  // 16 px.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * factor);
  } else {
    font.setPixelSize(qRound(font.pixelSize() * factor));
  }
  QApplication::setFont(font);
}

ScaledAppFont::~ScaledAppFont() { QApplication::setFont(old_); }

QStringList FitFaults(QWidget& window) {
  QStringList faults;
  // findChildren searches recursively, so widgets nested in layouts and group boxes are included.
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    // Pop-ups (a combo box's list) are windows of their own.
    if (widget->window() != &window || !widget->isVisible()) continue;
    CheckInside(window, *widget, faults);
    if (auto* label = qobject_cast<QLabel*>(widget)) CheckLabel(*label, faults);
    if (qobject_cast<QAbstractButton*>(widget) != nullptr) CheckWidth(*widget, faults);
    // A combo box's own line edit is skipped, because the combo box's height is checked on its
    // own.
    if (qobject_cast<QLineEdit*>(widget) != nullptr &&
        qobject_cast<QComboBox*>(widget->parent()) == nullptr) {
      CheckHeight(*widget, faults);
    }
    if (qobject_cast<QComboBox*>(widget) != nullptr) CheckHeight(*widget, faults);
  }
  return faults;
}

QStringList FitFaultsAtEveryScale(const WindowCase& windowCase) {
  QStringList faults;
  for (double scale : kFontScales) {
    // The window is declared after the font guard, so it is destroyed before the old font comes
    // back.
    ScaledAppFont font(scale);
    std::unique_ptr<QWidget> window = windowCase.make();
    // Only the layouts' requests are delivered: a window that starts work
    // once shown (the installation's progress window) must not start it.
    window->show();
    // Lays out the window again after prepare, since the page it turns to may change the geometry.
    // Each fault is then prefixed, as in "1.25x: okButton: ...".
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (windowCase.prepare) {
      windowCase.prepare(*window);
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    for (const QString& fault : FitFaults(*window)) faults << QStringLiteral("%1x: %2").arg(scale).arg(fault);
    window->hide();
  }
  return faults;
}

// Joins the faults with newlines, giving one fault per line.
std::string Describe(const QStringList& faults) { return faults.join(QLatin1Char('\n')).toStdString(); }

}  // namespace lockwell::testing
