// File names between the file system's bytes and the QString of the widgets.
//
// A file name is the bytes the file system has, end to end; it is never
// converted to Windows-1252 as the database's texts are.  It is shown read
// in the locale's encoding (QFile::decodeName).  Bytes the locale cannot
// read show as the replacement character U+FFFD; a widget showing such a
// name keeps the bytes beside the text, so the file still opens.
//
// A name picked in one of Qt's file dialogs comes back as a QString only.
// When Qt made that text from bytes it could not read, encoding it again
// names another file: such a choice is refused with a sentence for the user
// instead of opening or creating the wrong file.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lockwell {

class FileNameText {
 public:
  // The name as the user sees it.
  static QString Show(std::string_view bytes);

  // A message of the program that may quote a file name (the error list of
  // a failed open, a notice about a recover copy): read in the locale's
  // encoding when the whole text reads in it, so that the name shows as
  // the file manager shows it; otherwise in Windows-1252, as the texts
  // from the database are kept.  Windows-1252 text outside ASCII seldom
  // reads as UTF-8.
  static QString ShowMessage(std::string_view bytes);

  // The bytes of `name` as a Qt widget gave it.  False, with `bytes`
  // emptied and `refusal` set, when a file or folder on the way is there
  // under bytes the locale cannot read, so that `name` stands for it but
  // does not name it.  A name with nothing on the disk behind it (a new
  // file) converts.
  static bool FromQString(const QString& name, std::string& bytes, QString& refusal);
};

}  // namespace lockwell
