// The dialogs' geometry for the font they are drawn with.
//
// Every dialog places its controls at pixel rectangles taken from its Windows
// template at 1.5 px per horizontal and 1.625 px per vertical dialog unit:
// the factors of the default font.  A dialog unit is a share of the dialog
// font (a quarter of the letters' average width, an eighth of the line
// height), so a dialog drawn with another font (the application font
// enlarged for a high-DPI screen or for poor sight) scales those pixels by
// the ratio of its font's metrics to the default font's: horizontally by the
// average width of the letters, vertically by the line height.  At the
// default font both ratios are exactly 1 and the rectangles stay as written.
// The ratios never go below 1: a smaller font leaves the template as it is,
// since the styles' least button sizes do not shrink with it.
//
// Text still breaks differently from one font to the next, so a label that
// wraps may need more lines than the template gave it; Fit grows such
// labels and moves what lies below them down.
//
// Usage, at the end of a dialog's constructor that placed its controls and
// gave itself a fixed size in template pixels:
//   DialogScale::Fit(*this);
// A dialog that lays itself out again later (on a resize, on a toggle)
// computes with a DialogScale of its own: DialogScale(*this).Rect(kRect).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QFont;
class QWidget;

namespace lockwell {

class DialogScale {
 public:
  // The factors for `dialog`'s font.
  explicit DialogScale(const QWidget& dialog);
  // The factors for `font`.
  explicit DialogScale(const QFont& font);

  double XFactor() const { return x_; }
  double YFactor() const { return y_; }

  // Template pixels to pixels.  A rectangle is scaled by its edges, so two
  // controls that touched (or lined up) in the template still do.
  int X(int pixels) const;
  int Y(int pixels) const;
  QPoint Point(const QPoint& point) const;
  QSize Size(const QSize& size) const;
  QRect Rect(const QRect& rect) const;

  // Scales the geometry of `dialog`'s child widgets and its size (fixed, or
  // least and current when it has no fixed size) from template pixels, then
  // grows its wrapped labels (GrowWrappedLabels).  Call it once, after the
  // controls are placed.
  static void Fit(QWidget& dialog);

  // Gives each visible word-wrapped label among `dialog`'s children the
  // height its text needs at its width; whatever lies wholly below the
  // label's old bottom edge moves down by the growth, whatever encloses the
  // label (a group frame) grows by it, and so does the dialog; what stands
  // beside it stays.
  // Returns the total growth in pixels.
  static int GrowWrappedLabels(QWidget& dialog);

  // Grows `dialog` and moves or stretches its children as GrowWrappedLabels
  // does, for `grown`, which was at `old` and grew by `growth` pixels
  // downwards.  `grown` itself is left alone.
  static void OpenBelow(QWidget& dialog, const QWidget* grown, const QRect& old, int growth);

 private:
  double x_ = 1.0;
  double y_ = 1.0;
};

}  // namespace lockwell
