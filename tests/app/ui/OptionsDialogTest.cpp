// Edit > Options: the dialog shows the stored options (or the defaults),
// OK stores what it shows and the window acts on it; Cancel stores nothing.
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include "WindowFixture.h"
#include "app/Settings.h"
#include "app/ui/CommandIds.h"
#include "app/ui/OptionsDialog.h"
#include "platform/Registry.h"

namespace lockwell::testing {
namespace {

struct Shown {
  int clipboardSeconds = -1;
  int idleLockMinutes = -1;
  bool lockOnScreenLock = false;
};

class OptionsDialogTest : public WindowTest {
 protected:
  static QSpinBox* Field(QDialog& dialog, int id) { return ControlIds::Find<QSpinBox>(&dialog, id); }

  // Runs Edit > Options: notes what the dialog shows, then, with `entered`,
  // enters those values and clicks OK, or without, clicks Cancel.  With
  // `thenTold`, a message follows and is answered OK.
  Shown RunOptions(const std::optional<AppOptions>& entered, bool thenTold = false) {
    Shown shown;
    prompter_.QueueDialog([&](QDialog& dialog) {
      shown.clipboardSeconds = Field(dialog, OptionsDialog::kClipboardSecondsId)->value();
      shown.idleLockMinutes = Field(dialog, OptionsDialog::kIdleLockMinutesId)->value();
      auto* check = ControlIds::Find<QCheckBox>(&dialog, OptionsDialog::kLockOnScreenLockId);
      shown.lockOnScreenLock = check->isChecked();
      int button = OptionsDialog::kCancelId;
      if (entered) {
        Field(dialog, OptionsDialog::kClipboardSecondsId)->setValue(int(entered->clipboardSeconds));
        Field(dialog, OptionsDialog::kIdleLockMinutesId)->setValue(int(entered->idleLockMinutes));
        check->setChecked(entered->lockOnScreenLock);
        button = OptionsDialog::kOkId;
      }
      ControlIds::Find<QPushButton>(&dialog, button)->click();
    });
    if (thenTold) prompter_.QueueAnswer(Prompter::Answer::Ok);
    window_->RunCommand(command::kOptions);
    return shown;
  }

  static bool Stored(const char* name) {
    RegistryKey key;
    RegistryValue value;
    return Registry::OpenKey(Hive::CurrentUser, kSettingsKeyPath, RegistryAccess::Read, key) ==
               RegistryStatus::Ok &&
           key.QueryValue(name, 4, value) == RegistryStatus::Ok;
  }
};

TEST_F(OptionsDialogTest, WithNothingStoredTheDefaultsShowAndCancelStoresNothing) {
  MakeWindow();
  const Shown shown = RunOptions(std::nullopt);
  EXPECT_EQ(shown.clipboardSeconds, 10);
  EXPECT_EQ(shown.idleLockMinutes, 0);
  EXPECT_TRUE(shown.lockOnScreenLock);
  for (const char* name : {"ClipboardSeconds", "IdleLockMinutes", "LockOnScreenLock"}) {
    EXPECT_FALSE(Stored(name)) << name;
  }
  EXPECT_EQ(window_->Clipboard().TimeoutSeconds(), 10);
}

TEST_F(OptionsDialogTest, OkStoresTheValuesAndTheNextStartReadsThem) {
  MakeWindow();
  RunOptions(AppOptions{45, 7, false});
  EXPECT_EQ(ReadAppOptions(), (AppOptions{45, 7, false}));
  EXPECT_EQ(window_->Clipboard().TimeoutSeconds(), 45) << "acted on at once";

  // A new window, as at the next start.
  MakeWindow();
  EXPECT_EQ(window_->Clipboard().TimeoutSeconds(), 45);
  const Shown shown = RunOptions(std::nullopt);
  EXPECT_EQ(shown.clipboardSeconds, 45);
  EXPECT_EQ(shown.idleLockMinutes, 7);
  EXPECT_FALSE(shown.lockOnScreenLock);
}

// Settings that cannot be written are not a silent no: the user is told,
// and the window uses what was chosen for the rest of the run.
TEST_F(OptionsDialogTest, OptionsThatCannotBeStoredAreSaidSoAndStillApply) {
  MakeWindow();
  WriteWhole(folder_ / "a-file", "x");
  folder_.Set("LOCKWELL_REGISTRY_DIR", folder_ / "a-file/registry");
  const size_t asked = prompter_.Requests().size();
  RunOptions(AppOptions{45, 7, false}, /*thenTold=*/true);
  ASSERT_EQ(prompter_.Requests().size(), asked + 2);
  EXPECT_EQ(prompter_.Requests().back().caption, OptionsDialog::kCaption);
  EXPECT_EQ(prompter_.Requests().back().text, OptionsDialog::kNotStored);
  EXPECT_EQ(window_->Clipboard().TimeoutSeconds(), 45);
}

}  // namespace
}  // namespace lockwell::testing
