// Windows-1252 <-> UTF-8 for the command-line program.
//
// Text in the database is 8-bit Windows-1252; the terminal, arguments and
// exported files are UTF-8.  The conversion and its refusals are the
// platform codec's, so `lockwell` refuses a character with the window's
// sentence.
#pragma once

#include "platform/Cp1252Codec.h"

namespace lockwell {

using Cp1252Text = Cp1252Codec;

}  // namespace lockwell
