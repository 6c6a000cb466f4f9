/*
 * Builds and reads the raw data of registry values: text as bytes with a trailing zero, numbers as
 * four little-endian bytes. Also gives the printed name of each hive.
 */
#include "platform/RegistryTypes.h"

#include <cstring>

#include "storage/ByteOrder.h"

namespace lockwell {

RegistryValue RegistryValue::Text(std::string name, std::string_view text) {
  RegistryValue value;
  value.name = std::move(name);
  value.type = REG_SZ;
  value.data.assign(text.begin(), text.end());
  // The stored data counts the terminator, so "ab" becomes 3 bytes.
  value.data.push_back(0);
  return value;
}

RegistryValue RegistryValue::Dword(std::string name, uint32_t number) {
  RegistryValue value;
  value.name = std::move(name);
  value.type = REG_DWORD;
  value.data.resize(4);
  // Little-endian, so 1 is stored as 01 00 00 00.
  StoreLE32(reinterpret_cast<char*>(value.data.data()), number);
  return value;
}

std::string RegistryValue::AsText() const {
  // Text stops at the first zero byte; data with no zero comes back whole, and empty data gives
  // "".
  const void* zero = data.empty() ? nullptr : std::memchr(data.data(), 0, data.size());
  size_t length = zero ? static_cast<const uint8_t*>(zero) - data.data() : data.size();
  return std::string(reinterpret_cast<const char*>(data.data()), length);
}

bool RegistryValue::AsDword(uint32_t& number) const {
  // Any other type or size is refused, leaving `number` untouched.
  if (type != REG_DWORD || data.size() != 4) return false;
  number = LoadLE32(data.data());
  return true;
}

const char* HiveName(Hive hive) {
  switch (hive) {
    case Hive::CurrentUser:
      return "HKEY_CURRENT_USER";
    case Hive::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case Hive::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace lockwell
