// The open flow end to end under the offscreen platform: the real
// open-database, error and conflict dialogs answered through the scripted
// Prompter, HotSync users from the Palm Desktop simulator, databases built
// the way a HotSync leaves them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "app/OpenSequence.h"
#include "app/Settings.h"
#include "app/open/OpenDatabaseFlow.h"
#include "app/open/RecoveryOffer.h"
#include "cli/HandheldStyle.h"
#include "hotsync/ui/DialogScripts.h"
#include "hotsync/ui/PleaseWaitWindow.h"
#include "palmdb/CategoryConstants.h"
#include "platform/ui/ControlIds.h"
#include "support/TempDir.h"
#include "support/VaultFixture.h"
#include "support/ui/PrompterChecks.h"
#include "support/ui/ScriptedPrompter.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"
#include "vault/ui/ConflictDialog.h"

namespace lockwell::testing {
namespace {

// Each title the flow sets is appended to `titles` in order. Tests compare the list to check
// whether the flow set a title, and which one, before it tried a file.
class RecordingHost : public OpenDatabaseHost {
 public:
  QWidget* DialogOwner() override { return nullptr; }
  void SetTitle(const QString& title) override { titles << title; }
  QStringList titles;
};

// Another process holding the file with an exclusive lock, as a running
// conduit or a second copy of the program does.
class OtherProcessHolding {
 public:
  // Forks a child process. The child opens the file read-write, tries a non-blocking exclusive
  // flock, writes one byte saying whether it got the lock, and then waits forever while keeping
  // the lock. The parent blocks until that byte arrives. `held_` is true only when the fork
  // succeeded and the child reported 1.
  explicit OtherProcessHolding(const std::string& path) {
    int ready[2];
    // If the pipe can't be made, no child is started, `held_` stays false, and the test's ASSERT
    // on Held() stops the test.
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDWR);
      const char locked = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
      if (write(ready[1], &locked, 1) != 1) _exit(1);
      // pause() can return after a signal, so it sits in a loop. The child lives, and keeps its
      // lock, until the destructor kills it.
      for (;;) pause();
    }
    char locked = 0;
    // The blocking read is what orders things: the file is already locked, or is known to be
    // unlocked, before the test calls Run.
    held_ = pid_ > 0 && read(ready[0], &locked, 1) == 1 && locked == 1;
    close(ready[0]);
    close(ready[1]);
  }
  // SIGKILL ends the child, and its descriptors close with it, which releases the flock. waitpid
  // then reaps the child so no zombie is left behind.
  ~OtherProcessHolding() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// The tests use Old for accounts that force the conflict dialog and are answered with "before".
// They use Current for accounts readable under the database's own passphrase, and Unsorted for
// accounts the open is expected to sort.
HandheldAccount Old(const std::string& title) { return {title, "login", "before", true, false}; }
HandheldAccount Current(const std::string& title) { return {title, "login", "", false, false}; }
HandheldAccount Unsorted(const std::string& title) { return {title, "login", "", false, true}; }

// Titles of the live accounts in stored order ("?" for one the current
// passphrase cannot read).
std::vector<std::string> Titles(LockwellDatabase& database) {
  std::vector<std::string> titles;
  ErrorList errors;
  uint32_t count = 0;
  // A failure to get the count is a test failure. A record that won't read only yields "?" below,
  // because each read gets its own ErrorList.
  EXPECT_TRUE(database.GetRecordCount(errors, false, count)) << errors.Summary();
  for (uint32_t i = 0; i < count; ++i) {
    LockwellRecord record(&database);
    ErrorList one;
    // With ALL_CATEGORIES, index i counts across every category, so the titles come back in stored
    // order.
    titles.push_back(database.ReadNthInCategory(one, ALL_CATEGORIES, i, record)
                         ? std::string(record.fields().title().view())
                         : "?");
  }
  return titles;
}

// The visible Please Wait window's text, empty when none shows.
QString PleaseWaitText() {
  // Only a visible PleaseWaitWindow counts, and the first one found is the one returned. Tests use
  // the empty result to check that the window has closed.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* wait = qobject_cast<PleaseWaitWindow*>(widget);
    if (wait != nullptr && wait->isVisible()) return wait->Message();
  }
  return {};
}

// Each test gets fresh temporary user folders and a simulated desktop bound to them. It also gets
// a prompter whose queued dialog scripts and answers are used up in the order they are asked for.
// The `host_` records titles, and `shown_` is filled by ReadErrorDialog scripts.
class OpenDatabaseFlowTest : public ::testing::Test {
 protected:
  // `palm_` is built from `folder_`. This depends on `folder_` being declared before `palm_`, so
  // that the folder exists first.
  OpenDatabaseFlowTest() : palm_(folder_) {}

  // Builds a new flow on each call over the fixture's prompter, binding and host. It returns
  // nullopt when the user ends up cancelling.
  std::optional<OpenedDatabase> Run() { return OpenDatabaseFlow(prompter_, palm_.Binding(), host_).Run(); }

  // Answers the conflict dialog with `old` (checking the update's Please
  // Wait text is up meanwhile), or with a confirmed Delete.
  void QueueConflictAnswer(const QString& old) {
    // The checks run while the conflict dialog is up. That is how they see that the update's
    // Please Wait text is shown at the same time.
    prompter_.QueueDialog([this, old](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), ConflictDialog::kCaption);
      EXPECT_EQ(PleaseWaitText(), OpenSequence::kUpdatingPassphrase);
      ControlIds::Find<QLineEdit>(&d, ConflictDialog::kOldPassphraseId)->setText(old);
      ControlIds::Find<QPushButton>(&d, ConflictDialog::kOkId)->click();
    });
  }
  void QueueConflictDelete() {
    prompter_.QueueDialog(
        [](QDialog& d) { ControlIds::Find<QPushButton>(&d, ConflictDialog::kDeleteId)->click(); });
    // The Yes answers the confirmation message box that follows the Delete click.
    prompter_.QueueAnswer(Prompter::Answer::Yes);
  }
  // Captions of the message boxes asked, in order.
  QStringList Messages() const {
    // Dialog requests are skipped, so only message boxes are listed, in the order they were asked.
    QStringList captions;
    for (const auto& request : prompter_.Requests())
      if (!request.isDialog) captions << request.caption;
    return captions;
  }
  void ExpectNoProblems() { testing::ExpectNoProblems(prompter_); }

  TempDir folder_{TempDir::kUserFolders};
  PalmDesktop palm_;
  ScriptedPrompter prompter_;
  RecordingHost host_;
  // Filled with the summary and detail of each error dialog answered by a ReadErrorDialog script.
  ShownErrors shown_;
};

TEST_F(OpenDatabaseFlowTest, PalmUserEntryOpensThatUsersHandheldDatabase) {
  // A name in Windows-1252 (0xE9 is "\u00e9"): shown as text, kept as bytes.
  const std::string jose = "Jos\xE9";
  // The two users' databases have different passphrases. An open with "pw" can succeed only if the
  // file chosen is Jos\xE9's.
  palm_.Install({"Alpha", jose});
  BuildHandheldDatabase(palm_.UserDatabase(jose), "pw", {Current("Bank"), Current("Mail")});
  BuildHandheldDatabase(palm_.UserDatabase("Alpha"), "other", {Current("Shop")});
  prompter_.QueueDialog(ChooseEntry(QStringLiteral("Palm User: Jos\u00e9"), "pw"));
  auto opened = Run();
  ASSERT_TRUE(opened.has_value());
  ASSERT_NE(opened->database, nullptr);
  EXPECT_TRUE(opened->database->IsOpen());
  // The entry text and the last-database setting keep the raw byte, while the title shows the
  // decoded character.
  EXPECT_EQ(opened->path, palm_.UserFolder(jose) + "/lockwell/lockwell.lwdb");
  EXPECT_EQ(opened->entryText, "Palm User: " + jose);
  EXPECT_TRUE(opened->fromPalmUser);
  EXPECT_EQ(opened->title, QStringLiteral("Lockwell/PC - Palm User: Jos\u00e9"));
  EXPECT_EQ(host_.titles, QStringList({opened->title}));
  EXPECT_EQ(Titles(*opened->database), (std::vector<std::string>{"Bank", "Mail"}));
  EXPECT_EQ(ReadLastDatabase(), "Palm User: " + jose);
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, PalmUserThatIsGoneIsReportedAndTheDialogComesBack) {
  palm_.Install({"Alpha"});
  // The users are removed while the dialog is up, so the chosen entry resolves to no user. What
  // follows is the error dialog and then the open dialog again. That second dialog lists no
  // entries and is cancelled.
  prompter_.QueueDialog([this](QDialog& d) {
    // The user goes away while the dialog is up.
    palm_.RemoveAllUsers();
    ChooseEntry("Palm User: Alpha", "pw")(d);
  });
  prompter_.QueueDialog(ReadErrorDialog(shown_));
  QStringList listed;
  prompter_.QueueDialog(ChooseEntry("none", "", &listed));  // cancels
  EXPECT_FALSE(Run().has_value());
  EXPECT_EQ(shown_.summaries, QStringList({OpenSequence::kPalmUserNotFound}));
  // The host's title list is empty, which shows the flow stopped before trying any file.
  EXPECT_TRUE(host_.titles.isEmpty()) << "no file was tried";
  EXPECT_TRUE(listed.isEmpty());
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, DeletedPcDatabaseIsExplainedAndItsEntryDropped) {
  palm_.Install({"Alpha"});
  // `gone.lwdb` is never created, so the remembered entry points at a missing file.
  const std::string path = folder_ / "gone.lwdb";
  const std::string entry = MakePcDatabaseEntry(path);
  AddDatabaseEntry(entry);
  AddDatabaseEntry(MakePcDatabaseEntry(folder_ / "other.lwdb"));
  prompter_.QueueDialog(ChooseEntry(QString::fromStdString(entry), "pw"));
  prompter_.QueueDialog(ReadErrorDialog(shown_));
  QStringList listed;
  prompter_.QueueDialog(ChooseEntry("none", "", &listed));
  EXPECT_FALSE(Run().has_value());

  ASSERT_EQ(shown_.details.size(), 1);
  // The record file's error first, then the plain explanation.
  const QString& detail = shown_.details[0];
  // indexOf returns -1 when the text is missing. The GE check proves the file error is present,
  // and the GT check proves the explanation comes after it.
  const qsizetype fileError = detail.indexOf("Module: Tallmark Database Library");
  const qsizetype explanation = detail.indexOf(OpenSequence::kNotExist);
  EXPECT_GE(fileError, 0) << detail.toStdString();
  EXPECT_GT(explanation, fileError) << detail.toStdString();
  EXPECT_TRUE(detail.contains("Error Code: 80020005 (Error)"));
  EXPECT_TRUE(shown_.summaries[0].endsWith(QString(OpenSequence::kNotExist) + ")"));
  // The missing file's entry is dropped from the next dialog's list and from the stored entries.
  // The other remembered file stays in both.
  EXPECT_FALSE(listed.contains(QString::fromStdString(entry))) << "gone from the next dialog";
  EXPECT_TRUE(listed.contains(QString::fromStdString(MakePcDatabaseEntry(folder_ / "other.lwdb"))));
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{MakePcDatabaseEntry(folder_ / "other.lwdb")});
  EXPECT_EQ(host_.titles, QStringList({"Lockwell/PC - " + QString::fromStdString(entry)}))
      << "set before the attempt and not put back";
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, WrongPassphraseKeepsTheEntryAndAsksAgain) {
  palm_.Absent();
  const std::string path = folder_ / "mine.lwdb";
  // The file is built with "right". The first attempt with "wrong" fails, the error dialog is
  // answered, and the reopened dialog then succeeds with "right".
  BuildHandheldDatabase(path, "right", {Current("Bank")});
  const std::string entry = MakePcDatabaseEntry(path);
  AddDatabaseEntry(entry);
  prompter_.QueueDialog(ChooseEntry(QString::fromStdString(entry), "wrong"));
  prompter_.QueueDialog(ReadErrorDialog(shown_));
  QStringList listed;
  prompter_.QueueDialog(ChooseEntry(QString::fromStdString(entry), "right", &listed));
  auto opened = Run();
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->fromPalmUser);
  EXPECT_EQ(opened->path, path);
  ASSERT_EQ(shown_.summaries.size(), 1);
  EXPECT_TRUE(shown_.summaries[0].startsWith("Invalid passphrase.  Please check your caps lock key"))
      << shown_.summaries[0].toStdString();
  EXPECT_FALSE(shown_.details[0].contains("Tallmark Lockwell Application")) << "no explanation of our own";
  EXPECT_TRUE(listed.contains(QString::fromStdString(entry)));
  // A wrong passphrase does not drop the remembered entry.
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{entry});
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, DatabaseHeldByAnotherProcessIsExplained) {
  palm_.Absent();
  const std::string path = folder_ / "held.lwdb";
  BuildHandheldDatabase(path, "pw", {Current("Bank")});
  const std::string entry = MakePcDatabaseEntry(path);
  AddDatabaseEntry(entry);
  // The lock is taken before Run. The ASSERT makes sure a failure here is down to the flow and not
  // to a lock that was never held.
  OtherProcessHolding holder(path);
  ASSERT_TRUE(holder.Held());
  prompter_.QueueDialog(ChooseEntry(QString::fromStdString(entry), "pw"));
  prompter_.QueueDialog(ReadErrorDialog(shown_));
  // Cancels the open dialog that comes back after the error.
  prompter_.QueueDialogCancel();
  EXPECT_FALSE(Run().has_value());
  ASSERT_EQ(shown_.summaries.size(), 1);
  EXPECT_TRUE(shown_.summaries[0].endsWith(QString(OpenSequence::kInUse) + ")"))
      << shown_.summaries[0].toStdString();
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{entry}) << "a file in use is not forgotten";
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, WarningOfASuccessfulOpenIsShownAndTheDatabaseOpens) {
  palm_.Install({"Alpha"});
  // Two records with one handheld ID: the open repairs them and warns.
  VaultFixture fixture;
  fixture.passphrase = "pw";
  fixture.accounts = {FixtureAccount::Simple("A", "", ""), FixtureAccount::Simple("B", "", "")};
  fixture.accounts[0].recordId = 7;
  fixture.accounts[1].recordId = 7;
  std::string error;
  ASSERT_TRUE(fixture.Write(palm_.UserDatabase("Alpha"), error)) << error;
  prompter_.QueueDialog(ChooseEntry("Palm User: Alpha", "pw"));
  prompter_.QueueDialog(ReadErrorDialog(shown_));
  auto opened = Run();
  ASSERT_TRUE(opened.has_value());
  // The warning is the only detail shown, and both accounts are still readable afterwards.
  EXPECT_EQ(shown_.details.size(), 1);
  EXPECT_TRUE(shown_.details.value(0).contains("(Warning)")) << shown_.details.value(0).toStdString();
  EXPECT_EQ(Titles(*opened->database), (std::vector<std::string>{"A", "B"}));
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, OldPassphraseIsAskedOnceForThreeConflicts) {
  palm_.Install({"Alpha"});
  const std::string path = palm_.UserDatabase("Alpha");
  // Three of the four accounts need the old passphrase. Only one conflict dialog answer is queued,
  // so a second dialog would find no script.
  BuildHandheldDatabase(path, "now", {Old("A"), Current("B"), Old("C"), Old("D")});
  prompter_.QueueDialog(ChooseEntry("Palm User: Alpha", "now"));
  QueueConflictAnswer("before");
  prompter_.QueueAnswer(Prompter::Answer::Ok);  // Conflicts Resolved
  {
    auto opened = Run();
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(opened->database->passphraseChangedOnHandheld());
  }
  // The only message box asked is the Conflicts Resolved one.
  EXPECT_EQ(Messages(), QStringList({OpenSequence::kConflictsResolvedCaption}));
  int conflictDialogs = 0;
  for (const auto& request : prompter_.Requests())
    if (request.isDialog && request.caption == ConflictDialog::kCaption) ++conflictDialogs;
  EXPECT_EQ(conflictDialogs, 1);
  EXPECT_TRUE(PleaseWaitText().isEmpty()) << "closed after the update";

  // Reopened: the marker stays zero and every account reads under the
  // current passphrase.
  ErrorList errors;
  LockwellDatabase again(errors, path, SecureString("now"), false);
  ASSERT_TRUE(again.IsOpen()) << errors.Summary();
  EXPECT_FALSE(again.passphraseChangedOnHandheld());
  EXPECT_EQ(Titles(again), (std::vector<std::string>{"A", "B", "C", "D"}));
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, DeleteInTheConflictDialogSkipsNoRecord) {
  palm_.Install({"Alpha"});
  const std::string path = palm_.UserDatabase("Alpha");
  // Three of the four accounts need the old passphrase. After A is deleted, B is the next one
  // asked about.
  BuildHandheldDatabase(path, "now", {Old("A"), Old("B"), Current("C"), Old("D")});
  prompter_.QueueDialog(ChooseEntry("Palm User: Alpha", "now"));
  QueueConflictDelete();                        // A goes; B moves into its place
  QueueConflictAnswer("before");                // asked about B: the next record, not skipped
  prompter_.QueueAnswer(Prompter::Answer::Ok);  // Conflicts Resolved
  auto opened = Run();
  ASSERT_TRUE(opened.has_value());
  // Only A is gone, and B, C and D all read under the current passphrase.
  EXPECT_EQ(Titles(*opened->database), (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(Messages(),
            QStringList({ConflictDialog::kConfirmCaption, OpenSequence::kConflictsResolvedCaption}));
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, EscapeInTheConflictDialogOpensNothingAndKeepsTheMarker) {
  palm_.Install({"Alpha"});
  const std::string path = palm_.UserDatabase("Alpha");
  BuildHandheldDatabase(path, "now", {Current("A"), Old("B")});
  prompter_.QueueDialog(ChooseEntry("Palm User: Alpha", "now"));
  // The conflict dialog is cancelled, and the Yes that follows confirms stopping the update.
  prompter_.QueueDialogCancel();
  prompter_.QueueAnswer(Prompter::Answer::Yes);  // stop updating the passphrase
  EXPECT_FALSE(Run().has_value());
  EXPECT_TRUE(PleaseWaitText().isEmpty());
  ErrorList errors;
  LockwellDatabase again(errors, path, SecureString("now"), false);
  ASSERT_TRUE(again.IsOpen()) << errors.Summary();
  // The file still carries the handheld-change marker, because the update was abandoned.
  EXPECT_TRUE(again.passphraseChangedOnHandheld());
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, UnsortedRecordsComeOutSorted) {
  palm_.Install({"Alpha"});
  const std::string path = palm_.UserDatabase("Alpha");
  BuildHandheldDatabase(
      path, "pw", {Current("Bank"), Current("Shop"), Unsorted("Zoo"), Unsorted("Car"), Unsorted("Alarm")});
  prompter_.QueueDialog(ChooseEntry("Palm User: Alpha", "pw"));
  auto opened = Run();
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->database->needsResort());
  EXPECT_EQ(Titles(*opened->database), (std::vector<std::string>{"Alarm", "Bank", "Car", "Shop", "Zoo"}));
  EXPECT_TRUE(PleaseWaitText().isEmpty());
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, CancelOpensNothingAndLeavesTheTitle) {
  palm_.Install({"Alpha"});
  // Cancels the very first open dialog.
  prompter_.QueueDialogCancel();
  EXPECT_FALSE(Run().has_value());
  EXPECT_TRUE(host_.titles.isEmpty());
  // Nothing was opened, so no last-database entry is stored.
  EXPECT_EQ(ReadLastDatabase(), "");
  ExpectNoProblems();
}

TEST_F(OpenDatabaseFlowTest, ANewDatabaseFromCreateNewOpensAtOnce) {
  palm_.Absent();
  // With no users and no entries, the list is empty. Letting posted events run starts Create New.
  // The Yes, the file pick and the new passphrase that follow answer its steps.
  prompter_.QueueDialog([](QDialog&) { LetPostedRun(); });  // empty list: Create New starts
  prompter_.QueueAnswer(Prompter::Answer::Yes);
  prompter_.QueueDialog(PickFile(folder_ / "documents/My Lockwell/lockwell.lwdb"));
  prompter_.QueueDialog(NewPassphrase("fresh"));
  auto opened = Run();
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->database->isPcOwned());
  EXPECT_EQ(opened->path, folder_ / "documents/My Lockwell/lockwell.lwdb");
  EXPECT_TRUE(Titles(*opened->database).empty());
  ExpectNoProblems();
}

// A PC database "pw" with `titles`, remembered as an entry; its path.
std::string MakeRememberedDatabase(const TempDir& folder, const char* name,
                                   const std::vector<std::string>& titles) {
  // Builds the file with "pw" and Current accounts and remembers it as a PC database entry.
  // Calling this again with the same name rebuilds that file.
  const std::string path = folder / name;
  std::vector<HandheldAccount> accounts;
  for (const std::string& title : titles) accounts.push_back(Current(title));
  BuildHandheldDatabase(path, "pw", accounts);
  AddDatabaseEntry(MakePcDatabaseEntry(path));
  return path;
}

// Lists the full paths of the entries in `folder` (not its subfolders) whose path string ends in
// `suffix`. For example, "x/a.lwdb.1.damaged" matches ".damaged".
std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(name);
  }
  return found;
}

TEST_F(OpenDatabaseFlowTest, ADamagedDatabaseIsOfferedTheCopyThatOpensAndRestoredOnlyOnYes) {
  palm_.Absent();
  // No runs first and Yes second, in the same folder. Each pass rebuilds its files and removes its
  // .damaged and .bak files at the end, so the Yes pass starts clean.
  for (const Prompter::Answer answer : {Prompter::Answer::No, Prompter::Answer::Yes}) {
    SCOPED_TRACE(answer == Prompter::Answer::Yes ? "Yes" : "No");
    const std::string path = MakeRememberedDatabase(folder_, "damaged.lwdb", {"Bank", "Mail"});
    const std::string recover = path + ".1700000000.7.recover";
    // The copy is taken before the damage, so the recover copy is the intact file with two
    // accounts.
    std::filesystem::copy_file(path, recover, std::filesystem::copy_options::overwrite_existing);
    // A .bak under another passphrase is no candidate: it is not offered.
    BuildHandheldDatabase(path + ".bak", "other", {Current("Old")});
    // A compaction died with the magic number zeroed.
    {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      // Overwrites the first eight bytes of the file with zeros.
      file.write("\0\0\0\0\0\0\0\0", 8);
    }
    const std::string entry = MakePcDatabaseEntry(path);
    // The prompter and shown_ are reset, so Requests() indices and summaries refer to this pass
    // only.
    prompter_ = ScriptedPrompter();
    shown_ = ShownErrors();
    prompter_.QueueDialog(ChooseEntry(QString::fromStdString(entry), "pw"));
    // Answers the restore offer.
    prompter_.QueueAnswer(answer);
    if (answer == Prompter::Answer::Yes) {
      prompter_.QueueAnswer(Prompter::Answer::Ok);  // Database Restored
      auto opened = Run();
      ASSERT_TRUE(opened.has_value());
      EXPECT_EQ(Titles(*opened->database), (std::vector<std::string>{"Bank", "Mail"}));
      EXPECT_EQ(Messages(), QStringList({RecoveryOffer::kRestoreCaption, RecoveryOffer::kRestoredCaption}));
      // Request 0 is the open dialog and request 1 is the restore offer. The offer names the
      // recover copy and its account count.
      EXPECT_TRUE(prompter_.Requests()[1].text.contains(QString::fromStdString(recover)));
      EXPECT_TRUE(prompter_.Requests()[1].text.contains("2 accounts"));
      // The damaged file is renamed to a name ending in .damaged, and the recover copy is used up.
      EXPECT_EQ(FilesEndingIn(folder_ / "", ".damaged").size(), 1u) << "the damaged file is kept";
      EXPECT_FALSE(std::filesystem::exists(recover));
    } else {
      // On No, the damaged file is opened as it is. The error dialog and a cancel of the reopened
      // dialog follow.
      prompter_.QueueDialog(ReadErrorDialog(shown_));
      prompter_.QueueDialogCancel();
      EXPECT_FALSE(Run().has_value());
      ASSERT_EQ(shown_.summaries.size(), 1);
      EXPECT_TRUE(shown_.summaries[0].startsWith("Invalid magic number in database"));
      EXPECT_TRUE(std::filesystem::exists(recover)) << "nothing changes on No";
      EXPECT_TRUE(FilesEndingIn(folder_ / "", ".damaged").empty());
    }
    ExpectNoProblems();
    for (const std::string& name : FilesEndingIn(folder_ / "", ".damaged")) std::filesystem::remove(name);
    std::filesystem::remove(path + ".bak");
  }
}

TEST_F(OpenDatabaseFlowTest, ARecoverCopyAnEarlierRunLeftIsReportedAndPutInPlaceOnlyWhenChosen) {
  palm_.Absent();
  for (const Prompter::Answer answer : {Prompter::Answer::No, Prompter::Answer::Yes}) {
    SCOPED_TRACE(answer == Prompter::Answer::Yes ? "Yes" : "No");
    // The run that crashed had opened the database with only "Bank" in it.
    const std::string path = MakeRememberedDatabase(folder_, "left.lwdb", {"Bank"});
    const std::string recover = path + ".1700000000.9.recover";
    std::filesystem::copy_file(path, recover, std::filesystem::copy_options::overwrite_existing);
    MakeRememberedDatabase(folder_, "left.lwdb", {"Bank", "Mail"});
    prompter_ = ScriptedPrompter();
    prompter_.QueueDialog(ChooseEntry(QString::fromStdString(MakePcDatabaseEntry(path)), "pw"));
    prompter_.QueueAnswer(answer);
    if (answer == Prompter::Answer::Yes) prompter_.QueueAnswer(Prompter::Answer::Ok);  // Database Restored
    auto opened = Run();
    ASSERT_TRUE(opened.has_value());
    // Guards the [1] index below. Request 1 is the left-over offer, which is made even though the
    // file itself opens.
    ASSERT_FALSE(prompter_.Requests().size() < 2);
    EXPECT_EQ(prompter_.Requests()[1].caption, RecoveryOffer::kLeftOverCaption);
    EXPECT_EQ(prompter_.Requests()[1].buttons, Prompter::Buttons::YesNoDefaultNo)
        << "Enter keeps the newer file";
    // The count in the text is that of the recover copy, not of the newer file.
    EXPECT_TRUE(prompter_.Requests()[1].text.contains("1 account"))
        << prompter_.Requests()[1].text.toStdString();
    if (answer == Prompter::Answer::Yes) {
      EXPECT_EQ(Titles(*opened->database), (std::vector<std::string>{"Bank"}));
      EXPECT_FALSE(std::filesystem::exists(recover));
      // On Yes, the newer file is kept under a name ending in .replaced.
      EXPECT_EQ(FilesEndingIn(folder_ / "", ".replaced").size(), 1u) << "the newer file is kept";
    } else {
      EXPECT_EQ(Titles(*opened->database), (std::vector<std::string>{"Bank", "Mail"}));
      EXPECT_TRUE(std::filesystem::exists(recover)) << "never removed unless chosen";
      EXPECT_TRUE(FilesEndingIn(folder_ / "", ".replaced").empty());
    }
    ExpectNoProblems();
    // Releases the opened database before the files are removed and the next pass rebuilds the
    // same path.
    opened.reset();
    for (const std::string& name : FilesEndingIn(folder_ / "", ".replaced")) std::filesystem::remove(name);
    // After a Yes the copy is already gone, and remove on a missing path simply returns false.
    std::filesystem::remove(recover);
  }
}

}  // namespace
}  // namespace lockwell::testing
