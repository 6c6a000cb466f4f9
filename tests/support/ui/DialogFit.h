// Test helper, not program code: whether a window shows its whole text, at
// the default application font and with it enlarged as users with high-DPI
// screens or poor sight set it.
//
// A case is a factory that builds the window (with whatever fixture it
// needs); FitFaultsAtEveryScale builds it once per font scale, shows it and
// measures it:
//   - a visible word-wrapped label is as high as its text needs at its width
//     (heightForWidth), a single-line one as wide and high as its sizeHint;
//   - a visible check box is as wide as its sizeHint, a push button as its
//     text and the style's margins around it (the sizeHint, without the
//     least width the style gives every button);
//   - a visible line edit or combo box is as high as its sizeHint;
//   - every visible widget lies inside the window.
#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace lockwell::testing {

// The application font sizes a window must fit: the default and the two
// enlargements users pick.
inline constexpr double kFontScales[] = {1.0, 1.25, 1.5};

// Sets the application font to the present one times `factor` (before a
// window is built, so that it takes it) and restores the old font after.
class ScaledAppFont {
 public:
  explicit ScaledAppFont(double factor);
  ~ScaledAppFont();
  ScaledAppFont(const ScaledAppFont&) = delete;
  ScaledAppFont& operator=(const ScaledAppFont&) = delete;

 private:
  QFont old_;
};

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

struct WindowCase {
  const char* name;
  WindowFactory make;
  // Runs after the window is shown, before it is measured (a wizard turns
  // to one of its pages); may be empty.
  std::function<void(QWidget&)> prepare;
};

// One line per fault of the shown `window` ("promptText: text needs 52 px
// of height, has 34"); empty when everything fits.
QStringList FitFaults(QWidget& window);

// FitFaults of the case's window at each of kFontScales, each line starting
// with the scale.
QStringList FitFaultsAtEveryScale(const WindowCase& windowCase);

// The faults as one line per fault, for a failure message.
std::string Describe(const QStringList& faults);

}  // namespace lockwell::testing
