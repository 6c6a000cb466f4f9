// Typed access to the vault's part of a database's header area: the bytes
// from 284 on, after PalmHeaderView's category block and counters.
//
// Byte layout, multi-byte numbers little-endian.
// WARNING: embedded in every .lwdb file and shared with the handheld program
// and the conduit; never change it.
//
//   OFFSET SIZE  MEANING
//      284    2  formatVersion: written 00 04 (1024); a database above 1024
//                is refused
//      286    1  hasPassphrase: 0 none (default key), 1 salt and digest valid
//      287   16  passphrase digest (PassphraseDigest over passphrase, salt)
//      303    1  reserved; zeroed with 286-302 when the passphrase goes
//      304    8  salt of key derivation and of the digest
//      312    2  passphrase-changed marker: nonzero when the handheld changed
//                the passphrase since the PC last processed the file
//      314    2  not used here
//      316    4  flags: bit 0 records must be re-sorted; bit 1 PC-owned
//      320 4096  not used here; zeroed on creation
//
// ConstVaultHeaderView reads; VaultHeaderView reads and writes.  A view
// takes the whole header area (offsets count from its start) and does not
// own it.  REQUIRES: the area holds at least kFieldsEnd bytes (kSize in a
// database that opened), and keeps its size, for as long as the view is
// used.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "storage/ByteOrder.h"
#include "vault/KeyDerivation.h"

namespace lockwell {

class ConstVaultHeaderView {
 public:
  static constexpr size_t kVersionOffset = 284;
  static constexpr size_t kHasPassphraseOffset = 286;
  static constexpr size_t kDigestOffset = 287;
  static constexpr size_t kReservedOffset = 303;
  static constexpr size_t kSaltOffset = 304;
  static constexpr size_t kPassphraseChangedOffset = 312;
  static constexpr size_t kFlagsOffset = 316;
  static constexpr size_t kUnusedOffset = 320;
  static constexpr size_t kUnusedSize = 4096;
  // The fields this program reads end with the flags word.
  static constexpr size_t kFieldsEnd = kUnusedOffset;
  // The whole header area of an account database.
  static constexpr uint32_t kSize = kUnusedOffset + kUnusedSize;
  // The passphrase fields as one run (has-passphrase, digest, reserved,
  // salt): what a failed passphrase change puts back.
  static constexpr size_t kPassphraseFieldsOffset = kHasPassphraseOffset;
  static constexpr size_t kPassphraseFieldsSize = kPassphraseChangedOffset - kHasPassphraseOffset;

  static constexpr uint16_t kFormatVersion = 1024;
  static constexpr uint32_t kFlagNeedsResort = 1;
  static constexpr uint32_t kFlagPcOwned = 2;

  explicit ConstVaultHeaderView(std::string_view header) : bytes_(header) {
    assert(bytes_.size() >= kFieldsEnd);
  }

  uint16_t FormatVersion() const { return LoadLE16(At(kVersionOffset)); }
  // The has-passphrase byte as stored (a sound file holds 0 or 1).
  uint8_t HasPassphraseByte() const { return static_cast<uint8_t>(bytes_[kHasPassphraseOffset]); }
  bool HasPassphrase() const { return HasPassphraseByte() != 0; }
  // The stored check value; meaningful when HasPassphrase().
  std::span<const uint8_t, kDigestSize> StoredDigest() const {
    return std::span<const uint8_t, kDigestSize>(reinterpret_cast<const uint8_t*>(At(kDigestOffset)),
                                                 kDigestSize);
  }
  Salt PassphraseSalt() const {
    Salt salt;
    std::memcpy(salt.data(), At(kSaltOffset), salt.size());
    return salt;
  }
  std::string_view PassphraseFields() const {
    return bytes_.substr(kPassphraseFieldsOffset, kPassphraseFieldsSize);
  }
  // True when either byte of the marker is set.
  bool PassphraseChanged() const { return LoadLE16(At(kPassphraseChangedOffset)) != 0; }
  uint32_t Flags() const { return LoadLE32(At(kFlagsOffset)); }
  bool NeedsResort() const { return (Flags() & kFlagNeedsResort) != 0; }
  bool IsPcOwned() const { return (Flags() & kFlagPcOwned) != 0; }

 private:
  const char* At(size_t offset) const { return bytes_.data() + offset; }

  std::string_view bytes_;
};

class VaultHeaderView : public ConstVaultHeaderView {
 public:
  explicit VaultHeaderView(std::string& header) : ConstVaultHeaderView(header), header_(header) {}

  // Zeroes every byte from kVersionOffset to the end of the area; the Palm
  // part is untouched.
  void Clear() { std::memset(At(kVersionOffset), 0, header_.size() - kVersionOffset); }
  void SetFormatVersion(uint16_t version) { StoreLE16(At(kVersionOffset), version); }
  // Stores the check value and sets has-passphrase to 1.
  void SetPassphraseDigest(const Digest& digest) {
    std::memcpy(At(kDigestOffset), digest.data(), digest.size());
    header_[kHasPassphraseOffset] = 1;
  }
  // No passphrase: has-passphrase, the digest and the reserved byte become
  // 0; the salt stays.
  void ClearPassphrase() { std::memset(At(kHasPassphraseOffset), 0, kSaltOffset - kHasPassphraseOffset); }
  void SetPassphraseSalt(const Salt& salt) { std::memcpy(At(kSaltOffset), salt.data(), salt.size()); }
  // REQUIRES: fields.size() == kPassphraseFieldsSize (from PassphraseFields).
  void SetPassphraseFields(std::string_view fields) {
    assert(fields.size() == kPassphraseFieldsSize);
    header_.replace(kPassphraseFieldsOffset, kPassphraseFieldsSize, fields);
  }
  // Set: 01 00, as the handheld leaves it; cleared: 00 00.
  void SetPassphraseChanged(bool changed) { StoreLE16(At(kPassphraseChangedOffset), changed ? 1 : 0); }
  void SetFlags(uint32_t flags) { StoreLE32(At(kFlagsOffset), flags); }
  void SetFlag(uint32_t flag, bool on) { SetFlags(on ? Flags() | flag : Flags() & ~flag); }

 private:
  char* At(size_t offset) { return header_.data() + offset; }

  std::string& header_;
};

}  // namespace lockwell
