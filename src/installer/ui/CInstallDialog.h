// The progress window of the installation.  Once it is on screen it runs the
// installation and ends with Accepted when every step succeeded, Rejected
// after a fatal failure.  It has no buttons and cannot be closed meanwhile:
// the window manager is asked for a title without a close box or window
// menu.  An item too long for the status line loses its middle, so that a
// path keeps its file name.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "installer/InstallObserver.h"
#include "installer/InstallOptions.h"

class QFontMetrics;
class QLabel;
class QProgressBar;

namespace lockwell {

class HotSyncBinding;
class Prompter;

class CInstallDialog : public QDialog, public InstallObserver {
  Q_OBJECT

 public:
  static constexpr int kProgressId = 1012;
  static constexpr int kPercentId = 1013;
  static constexpr int kStatusId = 1014;

  CInstallDialog(InstallOptions& options, HotSyncBinding& binding, Prompter& prompter,
                 QWidget* parent = nullptr);

  // Each state the window showed, in order: the bar's position, the
  // percentage label, the status line as shown and the item it shows.
  struct Shown {
    int position;
    QString percent;
    QString status;
    QString item;
  };
  const std::vector<Shown>& History() const { return history_; }

  // `item` as it fits in `width` pixels: whole, or with the middle of its
  // folders left out (the file name kept), or else with its own middle
  // left out.
  static QString Shorten(const QString& item, const QFontMetrics& metrics, int width);

  void SetRange(int maximum) override;
  void ReportProgress(int number, const std::string* text) override;
  void ShowMessage(const std::string& caption, const std::string& text) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void RunInstallation();
  // Shows `item` on the status line, shortened in the middle to its width.
  void ShowItem(const QString& item);

  InstallOptions& options_;
  HotSyncBinding& binding_;
  Prompter& prompter_;
  QLabel* percent_;
  QProgressBar* bar_;
  QLabel* status_;
  QString item_;
  bool started_ = false;
  bool finished_ = false;
  std::vector<Shown> history_;
};

}  // namespace lockwell
