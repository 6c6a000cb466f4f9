/*
 * Installs an event filter that calls the callback when a resize changes the viewport's width. The
 * filter is a child of the viewport.
 */
#include "app/ui/ViewportResizeHook.h"

#include <QAbstractScrollArea>
#include <QResizeEvent>

namespace lockwell {

void ViewportResizeHook::Install(QAbstractScrollArea* area, std::function<void()> onWidthChange) {
  QWidget* viewport = area->viewport();
  viewport->installEventFilter(new ViewportResizeHook(viewport, std::move(onWidthChange)));
}

ViewportResizeHook::ViewportResizeHook(QObject* parent, std::function<void()> onWidthChange)
    : QObject(parent), onWidthChange_(std::move(onWidthChange)) {}

bool ViewportResizeHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    // A change of height alone, say from 300 to 280 pixels at the same width, calls nothing.
    if (resize->size().width() != resize->oldSize().width()) onWidthChange_();
  }
  // The base filter's result is returned, so the viewport still handles the resize itself.
  return QObject::eventFilter(watched, event);
}

}  // namespace lockwell
