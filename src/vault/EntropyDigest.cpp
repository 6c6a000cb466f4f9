#include "vault/EntropyDigest.h"

#include <openssl/crypto.h>
#include <openssl/md5.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <new>

namespace lockwell {
namespace {

// The system's records do not change while the program runs, and reading
// them is not cheap (the processor count is read from a file under /sys), so
// they are read once per process; the time, the addresses and the random
// bytes are taken at each call.
struct SystemRecords {
  struct utsname name;
  bool haveName = false;
  long pageSize = 0;
  long processors = 0;
};

const SystemRecords& System() {
  static const SystemRecords records = [] {
    SystemRecords read;
    std::memset(&read.name, 0, sizeof read.name);  // the bytes after each text are hashed too
    read.haveName = uname(&read.name) == 0;
    read.pageSize = sysconf(_SC_PAGESIZE);
    read.processors = sysconf(_SC_NPROCESSORS_ONLN);
    return read;
  }();
  return records;
}

void AddUname(MD5_CTX& context) {
  if (System().haveName) MD5_Update(&context, &System().name, sizeof System().name);
}

}  // namespace

Digest EntropyDigest(const EntropyDatabase* database, std::span<const uint8_t> extra) {
  MD5_CTX context;
  MD5_Init(&context);

  uint32_t seconds = static_cast<uint32_t>(std::time(nullptr));
  MD5_Update(&context, &seconds, sizeof seconds);

  if (database != nullptr) {
    if (database->object != nullptr) MD5_Update(&context, database->object, database->objectSize);
    MD5_Update(&context, database->header.data(), database->header.size());
  }

  // Called as a function so the allocation can not be optimised away.
  void* block = ::operator new(1);
  MD5_Update(&context, &block, sizeof block);
  ::operator delete(block);

  int onStack = 0;
  const void* stackAddress = &onStack;
  MD5_Update(&context, &stackAddress, sizeof stackAddress);

  AddUname(context);
  MD5_Update(&context, &System().pageSize, sizeof System().pageSize);
  MD5_Update(&context, &System().processors, sizeof System().processors);

  uint8_t random[16];
  if (getrandom(random, sizeof random, 0) == static_cast<ssize_t>(sizeof random))
    MD5_Update(&context, random, sizeof random);
  OPENSSL_cleanse(random, sizeof random);

  AddUname(context);

  if (!extra.empty()) MD5_Update(&context, extra.data(), extra.size());

  Digest digest;
  MD5_Final(digest.data(), &context);
  OPENSSL_cleanse(&context, sizeof context);
  return digest;
}

Salt NewSalt(const EntropyDatabase& database) {
  Digest digest = EntropyDigest(&database);
  Salt salt;
  std::memcpy(salt.data(), digest.data(), salt.size());
  return salt;
}

}  // namespace lockwell
