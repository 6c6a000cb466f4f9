#include "platform/ui/FileNameText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringDecoder>

#include "platform/ui/Cp1252.h"
#include "platform/ui/SecretText.h"

namespace lockwell {
namespace {

QString Decode(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// True when `folder` holds a name other than `component` that the locale
// reads as the same text.
bool HoldsUnreadableTwin(const std::string& folder, std::string_view component) {
  DIR* listing = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (listing == nullptr) return false;
  const QString shown = Decode(component);
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != component && Decode(name) == shown) {
      found = true;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

}  // namespace

QString FileNameText::Show(std::string_view bytes) { return Decode(bytes); }

QString FileNameText::ShowMessage(std::string_view bytes) {
  QStringDecoder locale(QStringDecoder::System, QStringDecoder::Flag::Stateless);
  QString text = locale.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!locale.hasError()) return text;
  SecretText::Wipe(text);
  return Cp1252::ToQString(bytes);
}

bool FileNameText::FromQString(const QString& name, std::string& bytes, QString& refusal) {
  refusal.clear();
  bytes = QFile::encodeName(name).toStdString();
  // Only a text holding the replacement character can stand for bytes the
  // locale could not read.
  if (!name.contains(QChar(QChar::ReplacementCharacter)) || Exists(bytes)) return true;
  // The first component that is not there under the encoded bytes is the
  // one to look for in its folder; nothing after it can be there.
  std::string folder = bytes.front() == '/' ? "" : ".";
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('/', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view component = std::string_view(bytes).substr(start, end - start);
    if (!component.empty()) {
      const std::string path = folder + "/" + std::string(component);
      if (!Exists(path)) {
        if (!HoldsUnreadableTwin(folder, component)) return true;
        refusal = QStringLiteral(
                      "The name of \"%1\" holds characters this system cannot show, so it cannot be "
                      "chosen here.  Rename it, or give its path on the LockwellPC command line.")
                      .arg(Decode(component));
        bytes.clear();
        return false;
      }
      folder = path;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace lockwell
