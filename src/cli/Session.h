// What every subcommand of `lockwell` shares: the parsed options, the
// passphrase sources, the open sequence with its questions asked on the
// terminal, error printing with exit codes, and the text conversion between
// the terminal (UTF-8, LF) and the database (Windows-1252, CR LF in memory).
//
// Output goes to stdout; errors, warnings and notices to stderr.  Nothing
// secret is ever printed unless a command was asked to reveal it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/OpenSequenceUi.h"
#include "cli/Arguments.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"

namespace lockwell {

class LockwellDatabase;

class Session : public OpenSequenceUi {
 public:
  explicit Session(const Arguments& args);

  const Arguments& Args() const { return args_; }

  // Prints the list's summary (every record with -v) and returns the exit
  // status it calls for.
  int Fail(const ErrorList& errors);
  // Prints "lockwell: message" and returns `code`.
  int Fail(int code, const std::string& message);
  void Warn(const std::string& message);
  // A warning that clear text is about to be shown or written; -q (for
  // scripts that know) silences it.
  void WarnClearText(const std::string& message);

  // The passphrase of the database: --passphrase-file, --passphrase-fd or
  // the terminal, converted to Windows-1252.  On failure `code` is set and
  // the reason printed.
  bool Passphrase(SecureString& passphrase, int& code, const char* prompt = "Passphrase: ");
  // A new passphrase: from --new-passphrase-file / --new-passphrase-fd, or
  // asked twice on the terminal (the two must agree).
  bool NewPassphrase(SecureString& passphrase, int& code);

  // After the command: the failures of closing its databases (a failed
  // compaction, a recover copy kept) are printed and turn a success into a
  // failure.
  int Finish(int status);
  // Where a database the command opened reports its close.
  ErrorList* CloseReport() { return &closeErrors_; }

  // How a command uses its database.
  enum class Access {
    kWrite,   // read-write; the housekeeping a HotSync may call for runs first
    kRead,    // read-only, the file and its companions left byte for byte; only
              // when the housekeeping is due is the file opened to write it
    kReport,  // read-only, the housekeeping only reported (info, check)
  };
  // Whether the open had to give accounts new IDs (two had the same one):
  // an ID the user listed before may name another account now.
  bool IdsRepaired() const { return idsRepaired_; }
  // Opens `path` through the open sequence.
  std::unique_ptr<LockwellDatabase> Open(const std::string& path, Access access, int& code);

  // Terminal text (UTF-8, LF line ends) -> stored text (Windows-1252, CR LF
  // line ends).  A character Windows-1252 cannot hold is refused with a
  // message naming `what`.
  bool ToStored(std::string_view text, SecureString& stored, const std::string& what, int& code);
  // Stored text -> terminal text.
  static SecureString ToShown(std::string_view stored);

  // The category named `name` (terminal text; "All" is ALL_CATEGORIES).
  bool ResolveCategory(LockwellDatabase& database, const std::string& name, uint32_t& category, int& code);
  // The category's name as terminal text ("All" for ALL_CATEGORIES).
  bool CategoryName(LockwellDatabase& database, uint32_t category, std::string& name, int& code);

  // What a failure says, for the terminal: the list's summary, except that
  // the text of a failed digest check (it holds the decrypted bytes) is
  // replaced by kHiddenDigestText unless the command was given --reveal.
  SecureString Describe(const ErrorList& errors) const;
  static constexpr const char* kHiddenDigestText =
      "an account failed its digest check: it is damaged, or encrypted under another passphrase (what was "
      "decrypted is not shown)";

  // OpenSequenceUi, answered on the terminal.
  void ShowErrors(const ErrorList& errors) override;
  void BeginPleaseWait(const std::string& text) override;
  void EndPleaseWait() override;
  ConflictChoice AskOldPassphrase(SecureString& oldPassphrase) override;
  bool ConfirmDelete() override;
  void Notice(const std::string& caption, const std::string& text) override;

 private:
  bool HidesDetail(const ErrorRecord& record) const;
  bool ReadSecret(const char* fileOption, const char* fdOption, const char* prompt, SecureString& raw,
                  int& code);
  bool ConvertSecret(SecureString& raw, SecureString& passphrase, int& code);

  const Arguments& args_;
  bool verbose_;
  bool askedOnTerminal_ = false;  // the passphrase came from the terminal
  bool oldPassphraseOffered_ = false;
  bool idsRepaired_ = false;
  ErrorList closeErrors_;
};

}  // namespace lockwell
