// The texts of a freedesktop desktop entry that need escaping: string
// values, and the arguments of Exec=.  Shared by the shell-link stand-in
// (menu entries) and the installer's file-type entry, which must quote a
// program path the same way.
#pragma once

#include <string>

namespace lockwell::DesktopEntryText {

// A string value: a backslash, line ends and tabs escaped, and a blank that
// starts the value written "\s", so that it is not taken for padding.
std::string EscapeValue(const std::string& text);

// One argument of Exec=: quoted when it holds a reserved character, with a
// backslash before " ` $ and \ inside the quotes, and "%" doubled so that it
// is not taken for a field code.  Escape the whole Exec value afterwards.
std::string ExecArgument(const std::string& argument);

}  // namespace lockwell::DesktopEntryText
