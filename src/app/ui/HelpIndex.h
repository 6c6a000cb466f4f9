// Help > Index: opens "help/readme.html" under the installation folder with
// the desktop's default program.  Where setup recorded no installation
// folder, a Debian package's help is looked for relative to the program's
// own folder: /usr/bin/LockwellPC finds /usr/share/lockwell/help/readme.html.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace lockwell {

class Prompter;

class HelpIndex {
 public:
  static constexpr const char* kHelpFile = "help/readme.html";
  static constexpr const char* kMissingText = "Could not find help file.";
  static constexpr const char* kMissingCaption = "Lockwell Help";
  static constexpr const char* kPackagedHelp = "../share/lockwell/help/readme.html";

  // Opens the help file through `open` (whose result is not checked), or,
  // when the installation folder is unknown, says so in a message box.
  static void Show(Prompter& prompter, QWidget* owner, const std::function<void(const QUrl&)>& open);
  // The help file's address for the installation folder `installPath`
  // (the folder's bytes as setup recorded them, ending with a separator); empty
  // for an empty folder.
  static QUrl Location(const std::string& installPath);
  // The packaged help file's address for a program in `programFolder`;
  // empty when there is no such file.
  static QUrl PackagedLocation(const QString& programFolder);
};

}  // namespace lockwell
