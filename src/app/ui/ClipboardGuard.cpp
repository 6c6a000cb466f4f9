#include "app/ui/ClipboardGuard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/ui/Cp1252.h"
#include "platform/ui/SecretText.h"

namespace lockwell {

ClipboardGuard::ClipboardGuard(std::unique_ptr<SecondTicker> ticker) : ticker_(std::move(ticker)) {}

ClipboardGuard::~ClipboardGuard() {
  QObject::disconnect(watch_);
  if (ticker_) ticker_->Stop();
}

void ClipboardGuard::SetTicker(std::unique_ptr<SecondTicker> ticker) {
  if (ticker_) ticker_->Stop();
  ticker_ = std::move(ticker);
  if (secondsLeft_ > 0 && ticker_) ticker_->Start([this] { OnSecond(); });
}

bool ClipboardGuard::Put(std::string_view password) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  QString text = Cp1252::ToQString(password);
  // The clipboard owns the data from here on and holds the text until it is
  // emptied; our own copy goes at once.
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kSecretHintType), QByteArray(kSecretHint));
  QObject::disconnect(watch_);
  clipboard->clear();
  clipboard->setMimeData(data);
  placed_ = data;
  watch_ = QObject::connect(clipboard, &QClipboard::dataChanged, [this] { OnClipboardChanged(); });
  SecretText::Wipe(text);
  copied_ = SecureString(password);
  if (ticker_) ticker_->Stop();
  SetSecondsLeft(timeoutSeconds_);
  if (timeoutSeconds_ > 0 && ticker_) ticker_->Start([this] { OnSecond(); });
  return true;
}

void ClipboardGuard::Release() {
  QObject::disconnect(watch_);
  if (!copied_.empty()) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) HoldsCopied(*clipboard, true);
  }
  Forget();
}

bool ClipboardGuard::HoldsCopied(QClipboard& clipboard, bool clear) const {
  QString held = clipboard.text();
  QString ours = Cp1252::ToQString(copied_.view());
  const bool same = held == ours;
  // Emptied before the wipe: `held` shares the clipboard's buffer until
  // then, and a shared buffer is not overwritten.
  if (same && clear) clipboard.clear();
  SecretText::Wipe(held);
  SecretText::Wipe(ours);
  return same;
}

void ClipboardGuard::Forget() {
  QObject::disconnect(watch_);
  placed_ = nullptr;
  copied_.wipe();
  if (ticker_) ticker_->Stop();
  SetSecondsLeft(0);
}

void ClipboardGuard::OnClipboardChanged() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    Forget();
    return;
  }
  if (clipboard->mimeData() == placed_) return;
  // A clipboard manager may take the clipboard over and offer the same
  // text: the password is still there, and the countdown goes on to remove
  // it.  Any other text means the password is gone.
  if (!HoldsCopied(*clipboard, false)) Forget();
}

void ClipboardGuard::OnSecond() {
  if (secondsLeft_ <= 1) {
    Release();
    return;
  }
  SetSecondsLeft(secondsLeft_ - 1);
}

void ClipboardGuard::SetSecondsLeft(int seconds) {
  if (seconds == secondsLeft_) return;
  secondsLeft_ = seconds;
  if (listener_) listener_(seconds);
}

}  // namespace lockwell
