// Runs a callback whenever a scroll area's viewport changes its width.
//
// A list's viewport narrows after its rows are in, when the vertical scroll
// bar appears (and widens when it goes); column widths computed from the
// width before that overflow by the bar's width and bring up a horizontal
// scroll bar.  The lists recompute their columns from here instead.
#pragma once

#include <QObject>
#include <functional>

class QAbstractScrollArea;

namespace lockwell {

class ViewportResizeHook : public QObject {
 public:
  // Owned by `area`'s viewport.
  static void Install(QAbstractScrollArea* area, std::function<void()> onWidthChange);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ViewportResizeHook(QObject* parent, std::function<void()> onWidthChange);

  std::function<void()> onWidthChange_;
};

}  // namespace lockwell
