// A list box (non-editable combo box) that, closed, shows a current text too
// long for it elided in the middle, so that both ends stay readable ("PC
// Database: desk.lwdb (/home/…/Safe/desk.lwdb)"), and offers the whole text
// as its tooltip.  The items, currentText() and the open list keep the full
// texts; only the painting of the closed box shortens.
#pragma once

#include <QComboBox>

namespace lockwell {

class ElidedComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit ElidedComboBox(QWidget* parent);

  // The text the closed box shows at its present width and font.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lockwell
