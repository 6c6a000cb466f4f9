// A database entry (app/Settings.h) as the user sees it, in the open
// dialog's list and the window title: a "Palm User: " entry reads its
// HotSync user name as Windows-1252, like every other text from the
// handheld; any other entry names a file, and reads as a file name
// (platform/ui/FileNameText.h).
#pragma once

#include <QString>
#include <string_view>

namespace lockwell {

QString DatabaseEntryText(std::string_view entry);

}  // namespace lockwell
