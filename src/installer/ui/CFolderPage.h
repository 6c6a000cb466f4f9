// Where the desktop program and the conduit go.  The default is the
// program-files folder with "Lockwell" added; "Browse..." picks a folder
// under which "Lockwell" is always added.  Buttons: Back, and Next while the
// folder text is not empty.
//
// Next takes the folder as InstallFolder (installer/InstallFolder.h) makes
// it: absolute, "~" expanded; the field then shows it so.  A folder it
// refuses, or one whose text holds U+FFFD (bytes that were not UTF-8 when
// it was read), keeps the page with the reason under the field.  While
// "InstallPath" names an installation whose folder exists, a line under the
// field says where it is; it does not stop the installation.
#pragma once

#include <QString>

#include "installer/ui/InstallerPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lockwell {

class CFolderPage : public InstallerPage {
  Q_OBJECT

 public:
  static constexpr int kFolderId = 1008;
  static constexpr int kBrowseId = 1009;
  static constexpr int kRefusalId = 1010;
  static constexpr int kInstalledId = 1011;

  explicit CFolderPage(InstallerContext& context, QWidget* parent = nullptr);

  void initializePage() override;
  bool isComplete() const override;
  bool validatePage() override;
  void cleanupPage() override;
  int nextId() const override;

  // The default installation folder: the program-files folder, "/" and
  // "Lockwell".
  static std::string DefaultFolder();
  // The folder chosen in the browser with "/" and "Lockwell" added.
  static QString ProductFolderUnder(const QString& chosen);

 private:
  void Browse();
  void Store();
  // The field's folder, resolved; false with the reason shown when refused.
  bool Resolve(std::string& folder);
  void ShowRefusal(const QString& text);

  QLineEdit* folder_;
  QPushButton* browse_;
  QLabel* refusal_;
  QLabel* installed_;
  bool initialised_ = false;
};

}  // namespace lockwell
