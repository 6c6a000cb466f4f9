// The folder the person typed, made into the absolute path setup records,
// or refused with a reason before anything is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>

#include <string>

#include "installer/InstallFolder.h"

namespace lockwell::testing {
namespace {

// The current folder anchors relative paths and the home folder replaces "~"; the expected results
// below are built from these two.
const InstallFolder::Origin kOrigin{"/work/current", "/home/ann"};

// Root's real home is read so the "~root" case matches this machine; with no root entry the
// expectation falls back to "/Lockwell".
std::string RootHome() {
  const passwd* root = getpwnam("root");
  return root != nullptr ? root->pw_dir : "";
}

// Trailing "/", "//" and "." disappear, ".." climbs from the current folder, "~" expands only at
// the start (so "a~b" stays a relative name), and "/" stays as it is.
TEST(InstallFolderTest, TypedFoldersBecomeAbsolute) {
  struct Case {
    const char* typed;
    std::string folder;
  } cases[] = {
      {"/srv/Lockwell", "/srv/Lockwell"},
      {"/srv/Lockwell/", "/srv/Lockwell"},
      {"/srv//apps/./Lockwell", "/srv/apps/Lockwell"},
      {"Apps/Lockwell", "/work/current/Apps/Lockwell"},
      {"../Lockwell", "/work/Lockwell"},
      {".", "/work/current"},
      {"~", "/home/ann"},
      {"~/", "/home/ann"},
      {"~/Apps/Lockwell", "/home/ann/Apps/Lockwell"},
      {"~root/Lockwell", RootHome() + "/Lockwell"},
      {"a~b", "/work/current/a~b"},
      {"/srv/J\xc3\xbcrgen", "/srv/J\xc3\xbcrgen"},
      {"/", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string folder, refusal;
    // On failure the refusal text is printed beside the case.
    EXPECT_TRUE(InstallFolder::Resolve(c.typed, kOrigin, folder, refusal)) << refusal;
    EXPECT_EQ(folder, c.folder);
    // A successful resolve leaves the refusal empty.
    EXPECT_EQ(refusal, "");
  }
}

TEST(InstallFolderTest, RefusesWhatCannotBeRecorded) {
  // "InstallPath" is the folder, "/" and a zero: 258 bytes of folder fill
  // the 260 LockwellPC reads.
  const std::string longest = "/" + std::string(257, 'a');
  // "/" plus 257 bytes makes exactly 258, the largest length allowed.
  std::string folder, refusal;
  ASSERT_TRUE(InstallFolder::Resolve(longest, kOrigin, folder, refusal)) << refusal;
  // The trailing "/" is dropped before counting, so the same 258-byte folder comes back.
  ASSERT_TRUE(InstallFolder::Resolve(longest + "/", kOrigin, folder, refusal)) << refusal;
  EXPECT_EQ(folder, longest);

  // Worked lengths: "/work/current" (13) + "/" + 250 gives 264; "/home/ann" (9) + "/" + 250 gives
  // 260; both go past 258.
  struct Case {
    const char* what;
    std::string typed;
    InstallFolder::Origin origin;
    std::string reason;
  } cases[] = {
      {"one byte too long", longest + "a", kOrigin,
       "The folder's path is too long: Lockwell/PC reads at most 258 bytes of it (with the \"/\" after it "
       "and a "
       "final zero, 260), and this one has 259.  Choose a folder with a shorter path."},
      {"too long once the current folder is in front", std::string(250, 'b'), kOrigin, "this one has 264."},
      {"too long once the home folder is in front", "~/" + std::string(250, 'b'), kOrigin,
       "this one has 260."},
      {"not UTF-8", "/srv/caf\xe9", kOrigin, "The folder's path is not UTF-8 text."},
      {"a current folder that is not UTF-8", "Lockwell", {"/srv/caf\xe9", "/home/ann"}, "not UTF-8 text"},
      {"an unknown user", "~no-such-user-here/Lockwell", kOrigin,
       "There is no user called \"no-such-user-here\", so \"~no-such-user-here\" names no folder."},
      {"no home folder", "~/Lockwell", {"/work/current", ""}, "Your home folder is not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder = "left over";
    EXPECT_FALSE(InstallFolder::Resolve(c.typed, c.origin, folder, refusal));
    // Only a distinctive part of each reason is matched.
    EXPECT_THAT(refusal, ::testing::HasSubstr(c.reason));
    EXPECT_EQ(folder, "");
  }
}

// IsUtf8 accepts well-formed sequences of one to four bytes and rejects the malformed kinds each
// label names.
TEST(InstallFolderTest, Utf8IsCheckedStrictly) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ASCII", "/opt/Lockwell", true},       {"two bytes", "J\xc3\xbcrgen", true},
      {"three bytes", "\xe2\x82\xac", true},  {"four bytes", "\xf0\x9f\x94\x92", true},
      {"Windows-1252", "J\xfcrgen", false},   {"a lone continuation byte", "\x80", false},
      {"cut short", "\xe2\x82", false},       {"cut short at the end", "abc\xc3", false},
      {"overlong", "\xc0\xaf", false},        {"overlong three bytes", "\xe0\x80\xaf", false},
      {"a surrogate", "\xed\xa0\x80", false}, {"past U+10FFFF", "\xf4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallFolder::IsUtf8(c.bytes), c.utf8) << c.what;
}

}  // namespace
}  // namespace lockwell::testing
