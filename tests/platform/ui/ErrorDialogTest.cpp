/*
 * Checks the error dialog built from an ErrorList. The summary box shows the records' detail text,
 * and a Details button reveals a report box while growing the dialog by that box's height plus 8.
 * The report comes from ErrorReport::Build, which the test expects in CRLF form with carriage
 * returns stripped in the box. Stored Windows-1252 text and file-system path bytes must be decoded
 * for display. ShowErrors must run the dialog through a Prompter. Both boxes must grow with long
 * text, up to a limit, at every font scale.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/ControlIds.h"
#include "platform/ui/ErrorDialog.h"
#include "storage/DatabaseFile.h"
#include "storage/ErrorReport.h"
#include "storage/ModuleRegistry.h"
#include "support/ui/DialogFit.h"
#include "support/ui/ScriptedPrompter.h"

namespace lockwell {
namespace {

// Opening a file that is not there: the record file's own report of it.
void FailToOpenMissingFile(ErrorList& errors) {
  // The parent folder does not exist, so opening fails, and the DatabaseFile constructor adds its
  // own record to errors.
  const auto path = std::filesystem::temp_directory_path() / "lockwell-no-such-dir" / "missing.lwdb";
  uint32_t headerSize = 0;
  DatabaseFile file(errors, path.string(), DatabaseFile::kOpenExisting, headerSize);
}

class ErrorDialogTest : public ::testing::Test {
 protected:
  static QPlainTextEdit* Box(QDialog& dialog, int id) {
    return ControlIds::Find<QPlainTextEdit>(&dialog, id);
  }
  static QPushButton* Button(QDialog& dialog, int id) { return ControlIds::Find<QPushButton>(&dialog, id); }
  // Splits on '\n' alone, since the box holds no '\r'.
  static QStringList DetailLines(QDialog& dialog) {
    return Box(dialog, ErrorDialog::kDetailId)->toPlainText().split(QLatin1Char('\n'));
  }
  // An inline static registers the test module once, when the fixture's statics are initialised.
  // Records appended with module_ show that module's name in the report.
  static inline int32_t module_ = RegisterModule("Tallmark Test Module");
};

TEST_F(ErrorDialogTest, MissingFileShowsItsTextAndOnDemandItsRecord) {
  ErrorList errors;
  FailToOpenMissingFile(errors);
  ASSERT_EQ(errors.Size(), 1u);
  const ErrorRecord& record = **errors.begin();
  // The code is pinned so the detail lines below can expect it in hex with its severity word.
  ASSERT_EQ(record.Code(), 0x80020005u);
  const QString detail = QString::fromStdString(record.Detail());

  ErrorDialog dialog(errors);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Lockwell Error");
  // With a single record, the summary is just that record's detail text.
  EXPECT_EQ(Box(dialog, ErrorDialog::kSummaryId)->toPlainText(), detail);
  EXPECT_FALSE(Box(dialog, ErrorDialog::kDetailId)->isVisible());
  EXPECT_EQ(Button(dialog, ErrorDialog::kDetailsId)->text(), "Details >");

  QTest::mouseClick(Button(dialog, ErrorDialog::kDetailsId), Qt::LeftButton);
  EXPECT_TRUE(Box(dialog, ErrorDialog::kDetailId)->isVisible());
  EXPECT_EQ(Button(dialog, ErrorDialog::kDetailsId)->text(), "< Details");
  // The report ends each record with a blank line and the whole text with a line break. Splitting
  // "...Detail\n\n" on '\n' therefore yields the two trailing empty strings.
  EXPECT_EQ(DetailLines(dialog),
            (QStringList{"Module: Tallmark Database Library", "Error Code: 80020005 (Error)",
                         "Error Detail: " + detail, "", ""}));
  dialog.hide();
}

TEST_F(ErrorDialogTest, DetailsMovesTheBottomEdgeByTheBoxHeightPlusEightAndBack) {
  ErrorList errors;
  errors.Append(module_, 0x80010000u, "Could not open.");
  ErrorDialog dialog(errors);
  dialog.show();
  QPushButton* details = Button(dialog, ErrorDialog::kDetailsId);
  const QSize first = dialog.size();
  const int h = Box(dialog, ErrorDialog::kDetailId)->height();

  QTest::mouseClick(details, Qt::LeftButton);
  // Opening grows only the height, by exactly the box height plus 8. Closing must restore the
  // first size exactly, not approximately.
  EXPECT_EQ(dialog.size(), QSize(first.width(), first.height() + h + 8));
  const QRect box = Box(dialog, ErrorDialog::kDetailId)->geometry();
  EXPECT_LE(box.bottom(), dialog.height()) << "the box fits in the grown dialog";

  QTest::mouseClick(details, Qt::LeftButton);
  EXPECT_EQ(dialog.size(), first);
  EXPECT_FALSE(Box(dialog, ErrorDialog::kDetailId)->isVisible());
  EXPECT_EQ(details->text(), "Details >");
  dialog.hide();
}

TEST_F(ErrorDialogTest, RecordsFollowInListOrder) {
  ErrorList errors;
  errors.Append(module_, 0x80020005u, "Couldn't open database file: No such file or directory");
  errors.Append(RegisterModule("Tallmark Lockwell Application"), 0x80010000u, "The database was not found.");
  // Records appear in append order, four CRLF lines each, the last one blank.
  EXPECT_EQ(std::string(ErrorReport::Build(errors).view()),
            "Module: Tallmark Test Module\r\n"
            "Error Code: 80020005 (Error)\r\n"
            "Error Detail: Couldn't open database file: No such file or directory\r\n"
            "\r\n"
            "Module: Tallmark Lockwell Application\r\n"
            "Error Code: 80010000 (Error)\r\n"
            "Error Detail: The database was not found.\r\n"
            "\r\n");

  ErrorDialog dialog(errors);
  EXPECT_EQ(Box(dialog, ErrorDialog::kSummaryId)->toPlainText(),
            "Couldn't open database file: No such file or directory (The database was not found.)");
  EXPECT_FALSE(Box(dialog, ErrorDialog::kDetailId)->toPlainText().contains(QLatin1Char('\r')));
}

TEST_F(ErrorDialogTest, EmptyListAndWindowsTextShowAsTheyShould) {
  ErrorList empty;
  // An empty list yields an empty report and two blank boxes, not a stray separator.
  EXPECT_TRUE(ErrorReport::Build(empty).empty());
  ErrorDialog blank(empty);
  EXPECT_TRUE(Box(blank, ErrorDialog::kSummaryId)->toPlainText().isEmpty());
  EXPECT_TRUE(Box(blank, ErrorDialog::kDetailId)->toPlainText().isEmpty());

  ErrorList errors;
  // Bytes 0xE9, 0x93 and 0x94 are read as Windows-1252: é and the curly quotes.
  errors.Append(module_, 0x80010000u, "Caf\xE9 \x93quoted\x94");
  ErrorDialog dialog(errors);
  EXPECT_EQ(Box(dialog, ErrorDialog::kSummaryId)->toPlainText(),
            QStringLiteral("Caf\u00E9 \u201Cquoted\u201D"));

  // A file name in a message is the file system's bytes: shown as the
  // locale reads them, as the file manager shows it.
  ErrorList named;
  // The path bytes here are UTF-8, so the expected ü and é hold when the locale reads UTF-8. The
  // same bytes read as Windows-1252 would give two characters each.
  named.Append(module_, 0x80010000u, "Couldn't open database file /home/j\xC3\xBCrgen/caf\xC3\xA9.lwdb");
  ErrorDialog withName(named);
  EXPECT_EQ(Box(withName, ErrorDialog::kSummaryId)->toPlainText(),
            QStringLiteral("Couldn't open database file /home/j\u00FCrgen/caf\u00E9.lwdb"));
  EXPECT_TRUE(Box(withName, ErrorDialog::kDetailId)->toPlainText().contains(QStringLiteral("j\u00FCrgen")));
}

TEST_F(ErrorDialogTest, ShowErrorsRunsTheDialogThroughThePrompterAndKeepsTheList) {
  ErrorList errors;
  errors.Append(module_, 0x40010000u, "Some records were re-sorted.");
  ScriptedPrompter prompter;
  QStringList seen;
  // The script runs while the dialog is shown. It opens the details, records the lines, then
  // presses OK so the prompter sees the dialog end as asked.
  prompter.QueueDialog([&](QDialog& dialog) {
    QTest::mouseClick(Button(dialog, ErrorDialog::kDetailsId), Qt::LeftButton);
    seen = DetailLines(dialog);
    QTest::mouseClick(Button(dialog, ErrorDialog::kOkId), Qt::LeftButton);
  });

  ShowErrors(prompter, nullptr, errors);

  EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
  ASSERT_EQ(prompter.Requests().size(), 1u);
  EXPECT_EQ(prompter.Requests()[0].caption, "Lockwell Error");
  // A code with the 0x4 high nibble is labelled Warning rather than Error.
  EXPECT_TRUE(seen.contains("Error Code: 40010000 (Warning)"));
  // Showing the errors does not clear the list.
  EXPECT_EQ(errors.Size(), 1u);
}

// A sentence of about a line and a half in the summary box.
std::string Sentences(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    if (n > 0) text += "  ";
    text += "The database could not be read because another program holds it open for writing.";
  }
  return text;
}

// The summary box shows a long summary whole, up to about twelve lines, and
// scrolls beyond; the detail box and the bottom edge move down with it.  The
// detail box likewise shows its report whole, up to about sixteen lines.
TEST_F(ErrorDialogTest, SummaryAndDetailsGrowToShowTheirWholeTextUpToTheirMostLines) {
  struct Case {
    const char* name;
    int sentences;
    bool whole;  // the whole text is in view, no scrolling
  } cases[] = {
      {"one line", 0, true},
      {"several lines", 5, true},
      {"more than twelve lines", 20, false},
  };
  // Every case runs at every scale in kFontScales, under a fresh ScaledAppFont.
  for (double scale : testing::kFontScales) {
    testing::ScaledAppFont font(scale);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      ErrorList errors;
      errors.Append(module_, 0x80010000u, c.sentences == 0 ? "Could not open." : Sentences(c.sentences));
      ErrorDialog dialog(errors);
      dialog.show();
      // Lets the boxes lay out and wrap their text before the scroll ranges are read.
      QApplication::processEvents();
      QPlainTextEdit* summary = Box(dialog, ErrorDialog::kSummaryId);
      const int lineHeight = summary->fontMetrics().lineSpacing();
      if (c.whole) {
        EXPECT_EQ(summary->verticalScrollBar()->maximum(), 0);
      } else {
        EXPECT_GT(summary->verticalScrollBar()->maximum(), 0);
        // About twelve lines: the viewport must fall between 11 and 13 line spacings.
        EXPECT_GE(summary->viewport()->height(), 11 * lineHeight);
        EXPECT_LE(summary->viewport()->height(), 13 * lineHeight);
      }
      QPushButton* details = Button(dialog, ErrorDialog::kDetailsId);
      EXPECT_LE(details->geometry().bottom(), dialog.height());
      const int closed = dialog.height();
      QTest::mouseClick(details, Qt::LeftButton);
      const QRect detail = Box(dialog, ErrorDialog::kDetailId)->geometry();
      EXPECT_GT(detail.top(), summary->geometry().bottom());
      EXPECT_LT(detail.bottom(), dialog.height());
      // The dialog grows by more than the box height, leaving room for the gap between the boxes.
      EXPECT_GT(dialog.height(), closed + detail.height());
      QApplication::processEvents();
      const int detailScroll = Box(dialog, ErrorDialog::kDetailId)->verticalScrollBar()->maximum();
      if (c.whole) {
        EXPECT_EQ(detailScroll, 0) << "the report shows whole";
      } else {
        EXPECT_GT(detailScroll, 0);
      }
      dialog.hide();
    }
  }
}

TEST_F(ErrorDialogTest, ShowsItsWholeTextAtEveryFontSize) {
  ErrorList errors;
  errors.Append(module_, 0x80010000u, Sentences(3));
  errors.Append(module_, 0x80010001u, "The database was not found.");
  // The third member is empty, so the dialog is checked as first shown. The second case clicks
  // Details before the fit check.
  const testing::WindowCase shown = {"error", [&] { return std::make_unique<ErrorDialog>(errors); }, {}};
  const testing::WindowCase detailed = {
      "error with details", [&] { return std::make_unique<ErrorDialog>(errors); },
      [](QWidget& dialog) {
        QTest::mouseClick(Button(static_cast<QDialog&>(dialog), ErrorDialog::kDetailsId), Qt::LeftButton);
      }};
  for (const auto& c : {shown, detailed}) {
    const QStringList faults = testing::FitFaultsAtEveryScale(c);
    EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << testing::Describe(faults);
  }
}

}  // namespace
}  // namespace lockwell
