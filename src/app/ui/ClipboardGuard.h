// The password the program put on the system clipboard, and its removal.
//
// Copy Password places the text and remembers it; after the timeout, and
// whenever Close, Lock, Quit or closing the window call Release, the
// clipboard is emptied only while it still holds exactly that text, so a
// text another program put there meanwhile is left alone.  The remembered
// copy is kept in a wiping string.  A timeout of 0 seconds keeps the
// password there until Release.  When anyone else puts another text on the
// clipboard the password is forgotten at once and the countdown ends: there
// is nothing of ours left to remove.  The same text offered by another
// owner (a clipboard manager taking the clipboard over) is still ours.
//
// The text goes out with the hint "x-kde-passwordManagerHint: secret", by
// which clipboard managers (Klipper and others) know not to keep a history
// of it.
#pragma once

#include <QMetaObject>
#include <functional>
#include <memory>
#include <string_view>

#include "app/ui/SecondTicker.h"
#include "storage/SecureString.h"

class QClipboard;
class QMimeData;

namespace lockwell {

class ClipboardGuard {
 public:
  // Told the seconds left whenever they change; 0 when the countdown ends,
  // however it ends.
  using CountdownListener = std::function<void(int secondsLeft)>;

  static constexpr int kDefaultTimeoutSeconds = 10;
  static constexpr char kSecretHintType[] = "x-kde-passwordManagerHint";
  static constexpr char kSecretHint[] = "secret";

  explicit ClipboardGuard(std::unique_ptr<SecondTicker> ticker = SecondTicker::MakeTimerTicker());
  ~ClipboardGuard();
  ClipboardGuard(const ClipboardGuard&) = delete;
  ClipboardGuard& operator=(const ClipboardGuard&) = delete;

  // Empties the clipboard, puts `password` (Windows-1252 bytes) on it as
  // plain text marked secret, remembers it and starts the countdown.  False
  // when there is no clipboard.
  bool Put(std::string_view password);
  // When a password is remembered: empties the clipboard if its text is
  // still that password; forgets the password and ends the countdown in any
  // case.
  void Release();
  // The password still remembered (empty after Release).
  bool Remembers() const { return !copied_.empty(); }

  // Takes effect with the next Put.
  void SetTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds < 0 ? 0 : seconds; }
  int TimeoutSeconds() const { return timeoutSeconds_; }
  int SecondsLeft() const { return secondsLeft_; }
  void SetCountdownListener(CountdownListener listener) { listener_ = std::move(listener); }
  void SetTicker(std::unique_ptr<SecondTicker> ticker);

 private:
  void OnSecond();
  void SetSecondsLeft(int seconds);
  // The clipboard changed: unless it still holds our text, the password is
  // no longer there.
  void OnClipboardChanged();
  void Forget();
  // Whether the clipboard's text is the remembered password; if so and
  // `clear` is set, the clipboard is emptied.  The texts compared are wiped.
  bool HoldsCopied(QClipboard& clipboard, bool clear) const;

  SecureString copied_;
  // The data we put there last, told apart from anyone else's by address;
  // only compared, never read (the clipboard owns and deletes it).
  const QMimeData* placed_ = nullptr;
  QMetaObject::Connection watch_;
  std::unique_ptr<SecondTicker> ticker_;
  int timeoutSeconds_ = kDefaultTimeoutSeconds;
  int secondsLeft_ = 0;
  CountdownListener listener_;
};

}  // namespace lockwell
