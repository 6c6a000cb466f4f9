/*
 * Turns a stored database entry into display text: "Palm User: " entries decode as Windows-1252,
 * and all other entries decode as file names.
 */
#include "app/open/DatabaseEntryText.h"

#include "app/Settings.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/FileNameText.h"

namespace lockwell {

QString DatabaseEntryText(std::string_view entry) {
  if (entry.starts_with(kPalmUserPrefix)) return Cp1252::ToQString(entry);
  return FileNameText::Show(entry);
}

}  // namespace lockwell
