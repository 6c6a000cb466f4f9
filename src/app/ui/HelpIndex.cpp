/*
 * Finds the help file and hands its address to a caller-supplied opener. The installation folder
 * read from settings is tried first, then the packaged location relative to the program's folder.
 * When neither gives an address, a message box says the file is missing.
 */
#include "app/ui/HelpIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/Settings.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/Prompter.h"

namespace lockwell {

QUrl HelpIndex::Location(const std::string& installPath) {
  if (installPath.empty()) return QUrl();
  // "InstallPath" is the installation folder's bytes, as setup wrote them.
  return QUrl::fromLocalFile(FileNameText::Show(installPath + kHelpFile));
}

QUrl HelpIndex::PackagedLocation(const QString& programFolder) {
  const QString path = QDir::cleanPath(programFolder + QLatin1Char('/') + QString::fromLatin1(kPackagedHelp));
  // Unlike Location, this checks that a regular file is there, so a missing package falls through
  // to the message.
  if (!QFileInfo(path).isFile()) return QUrl();
  return QUrl::fromLocalFile(path);
}

void HelpIndex::Show(Prompter& prompter, QWidget* owner, const std::function<void(const QUrl&)>& open) {
  QUrl location = Location(ReadInstallPath());
  if (location.isEmpty()) location = PackagedLocation(QCoreApplication::applicationDirPath());
  if (location.isEmpty()) {
    prompter.Message(owner, QString::fromLatin1(kMissingCaption), QString::fromLatin1(kMissingText),
                     Prompter::Buttons::Ok);
    return;
  }
  if (open) open(location);
}

}  // namespace lockwell
