// The dialogs' geometry for their font: factors, rectangles and the growth
// of wrapped labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/DialogScale.h"
#include "support/ui/DialogFit.h"

namespace lockwell {
namespace {

// Under the system general font, both factors are exactly 1 and a rectangle comes back unchanged.
// With ScaledAppFont(1.5) in scope, both factors are expected within 0.1 of 1.5.
TEST(DialogScaleTest, TheDefaultFontKeepsTheTemplateAndALargerOneScalesIt) {
  QDialog plain;
  EXPECT_EQ(plain.font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  EXPECT_EQ(DialogScale(plain).XFactor(), 1.0);
  EXPECT_EQ(DialogScale(plain).YFactor(), 1.0);
  EXPECT_EQ(DialogScale(plain).Rect(QRect(11, 8, 334, 68)), QRect(11, 8, 334, 68));

  testing::ScaledAppFont font(1.5);
  QDialog large;
  const DialogScale scale(large);
  EXPECT_NEAR(scale.XFactor(), 1.5, 0.1);
  EXPECT_NEAR(scale.YFactor(), 1.5, 0.1);
  // Scaled by their edges, controls that touched still touch.
  const QRect left(11, 274, 90, 24), right(101, 274, 90, 24);
  EXPECT_EQ(scale.Rect(left).right() + 1, scale.Rect(right).left());
  EXPECT_EQ(scale.Rect(left).bottom(), scale.Rect(right).bottom());
}

// A label that is 120 wide and 20 tall needs heightForWidth(120) pixels. GrowWrappedLabels must
// return the difference and shift the dialog around it.
TEST(DialogScaleTest, AWrappedLabelGrowsAndWhatLiesBelowMovesDown) {
  QDialog dialog;
  dialog.setFixedSize(200, 120);
  auto* text = new QLabel(
      QStringLiteral("A sentence long enough to need three or four lines in a narrow label."), &dialog);
  text->setWordWrap(true);
  text->setGeometry(10, 10, 120, 20);
  auto* beside = new QPushButton(QStringLiteral("OK"), &dialog);
  beside->setGeometry(140, 10, 50, 24);
  auto* below = new QPushButton(QStringLiteral("Cancel"), &dialog);
  below->setGeometry(10, 40, 80, 24);
  auto* frame = new QGroupBox(&dialog);  // a frame drawn around both
  frame->setGeometry(4, 4, 192, 70);

  const int needed = text->heightForWidth(120);
  // Guards the premise: if the text fit in 20 pixels, nothing would grow.
  ASSERT_GT(needed, 20);
  const int growth = DialogScale::GrowWrappedLabels(dialog);
  EXPECT_EQ(growth, needed - 20);
  EXPECT_EQ(text->geometry(), QRect(10, 10, 120, needed));
  // A control in the label's band stays put, one wholly below moves by the growth, and one
  // spanning the label's bottom edge stretches.
  EXPECT_EQ(beside->geometry(), QRect(140, 10, 50, 24)) << "beside the label: stays";
  EXPECT_EQ(below->geometry(), QRect(10, 40 + growth, 80, 24)) << "below: moves down";
  EXPECT_EQ(frame->geometry(), QRect(4, 4, 192, 70 + growth)) << "across the edge: grows";
  EXPECT_EQ(dialog.size(), QSize(200, 120 + growth));
  EXPECT_EQ(dialog.maximumSize(), dialog.minimumSize()) << "still of fixed size";
  // A second pass finds the label already fitting, so the call is safe to repeat.
  EXPECT_EQ(DialogScale::GrowWrappedLabels(dialog), 0) << "once it fits, nothing moves";
}

}  // namespace
}  // namespace lockwell
