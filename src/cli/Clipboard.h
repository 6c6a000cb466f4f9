// The desktop clipboard, for `lockwell clip`, through the programs the
// desktop provides:
//
//   display                      put              read back                  clear
//   Wayland (WAYLAND_DISPLAY)    wl-copy          wl-paste -n                wl-copy --clear
//   X11 (DISPLAY)                xclip -selection clipboard [-o]             xclip with no input
//                                xsel --clipboard --input / --output         xsel --clipboard --clear
//
// Wayland is used when WAYLAND_DISPLAY is set and both wl-copy and wl-paste
// are on the PATH; otherwise xclip, then xsel, when DISPLAY is set.
//
// The text reaches the program through a pipe to its standard input, never
// its command line or its environment, which other users can read.  Each
// program runs in a process group of its own, so a Ctrl-C meant for lockwell
// does not end the program that holds the clipboard (lockwell clears it
// itself), and is given five seconds to finish; its exit status is checked
// and the first line of its standard error names a failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/SecureString.h"

namespace lockwell {

class Clipboard {
 public:
  // Picks the programs for this session's display.  False, with `error`
  // saying what is missing, when there is no display or no program.
  bool Find(std::string& error);
  // The program used, for messages ("xclip").
  const std::string& Name() const { return name_; }

  // Replaces the clipboard's text with `text`.
  bool Put(std::string_view text, std::string& error) const;
  // The clipboard's text.  A failure is also how xclip and wl-paste answer
  // a clipboard that holds no text.  `text` is empty after a failure.
  bool Read(SecureString& text, std::string& error) const;
  // Empties the clipboard.
  bool Clear(std::string& error) const;

 private:
  std::string name_;
  std::vector<std::string> put_;    // reads the text on its standard input
  std::vector<std::string> read_;   // writes the text on its standard output
  std::vector<std::string> clear_;  // given no input
};

}  // namespace lockwell
