// The registry stand-in: values of the current user's keys kept in one INI file.
#include <cstdlib>
#include <string_view>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/userdirs.h"

namespace plat {
namespace {

// Keeps registry values as text lines in an INI file, with the key path as section and the value
// name as key. Setting a value encodes its type and bytes into one tagged line; querying decodes
// that line back, so the encoder and decoder must agree on every tag. No state is held between
// calls: each public call works out the file path again and goes through the profile functions.
constexpr char kHex[] = "0123456789ABCDEF";

std::string ValueKey(const char* name) {
  if (!name || !*name) return "@";  // the key's unnamed (default) value
  return name;
}

// A value name must be usable as an INI key.
bool UsableName(const std::string& key) {
  // front() needs a non-empty key, which ValueKey guarantees by turning an empty name into "@".
  return key.find_first_of("=\r\n") == std::string::npos && key.front() != '[' && key.front() != ';';
}

std::string HexOf(const uint8_t* data, size_t size) {
  std::string s;
  s.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    s += kHex[data[i] >> 4];
    s += kHex[data[i] & 15];
  }
  return s;
}

// Accepts both letter cases, though HexOf writes capitals. On a bad digit, out keeps the bytes
// decoded so far, so use it only after true.
bool BytesOfHex(std::string_view hex, std::string* out) {
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]);
    int lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// A string stays readable in the file unless trimming or the line structure would change it.
bool PlainText(std::string_view s) {
  // Only the end is checked, because the "sz:" tag shields leading blanks.
  if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) return false;
  for (char c : s) {
    // Without the cast, Shift-JIS bytes from 0x80 up would be negative where char is signed and
    // count as control characters.
    if (static_cast<uint8_t>(c) < 0x20) return false;
  }
  return true;
}

// Decodes a stored line into its type and bytes (a string with its terminator).
bool DecodeValue(std::string_view text, uint32_t* type, std::string* bytes) {
  if (text.substr(0, 3) == "sz:") {
    *type = kRegString;
    *bytes = std::string(text.substr(3));
    bytes->push_back('\0');
    return true;
  }
  if (text.substr(0, 6) == "dword:") {
    std::string_view digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    // Short numbers are padded to four whole bytes, then reversed into little-endian order: "1F"
    // becomes "0000001F", and the result is 1F 00 00 00.
    std::string padded = std::string(8 - digits.size(), '0') + std::string(digits);
    std::string be;
    if (!BytesOfHex(padded, &be)) return false;
    *type = kRegDword;
    *bytes = {be[3], be[2], be[1], be[0]};
    return true;
  }
  if (text.substr(0, 4) == "hex:") {
    *type = kRegBinary;
    return BytesOfHex(text.substr(4), bytes);
  }
  if (text.substr(0, 4) == "hex(") {
    size_t close = text.find("):");
    // Requires one to ten characters between the brackets, enough for the largest 32-bit type
    // number in decimal.
    if (close == std::string_view::npos || close <= 4 || close > 14) return false;
    std::string number(text.substr(4, close - 4));
    char* end = nullptr;
    unsigned long t = std::strtoul(number.c_str(), &end, 10);
    if (*end != '\0' || t > 0xFFFFFFFFul) return false;
    *type = static_cast<uint32_t>(t);
    if (!BytesOfHex(text.substr(close + 2), bytes)) return false;
    // EncodeValue drops the terminator before writing hex, so it is put back here.
    if (*type == kRegString) bytes->push_back('\0');
    return true;
  }
  *type = kRegString;  // written by hand
  *bytes = std::string(text);
  bytes->push_back('\0');
  return true;
}

std::string EncodeValue(uint32_t type, const uint8_t* data, uint32_t size) {
  if (type == kRegString) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    // The text ends at the first null, or at size if there is none: the five bytes "ab\0cd" are
    // stored as "sz:ab".
    s = s.substr(0, s.find('\0'));
    if (PlainText(s)) return "sz:" + std::string(s);
    return "hex(1):" + HexOf(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  if (type == kRegDword) {
    // Reads four bytes without checking size; RegistrySetValue rejects shorter data first.
    uint32_t v = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                 static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    std::string s = "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) s += kHex[(v >> shift) & 15];
    return s;
  }
  if (type == kRegBinary) return "hex:" + HexOf(data, size);
  // The type is written in decimal, as DecodeValue parses it in base 10.
  return "hex(" + std::to_string(type) + "):" + HexOf(data, size);
}

bool MakeRegistryFolder(const std::string& file) {
  size_t cut = file.rfind('/');  // '/' is never the second byte of a Shift-JIS pair
  if (cut == std::string::npos || cut == 0) return true;
  return CreateDirectoryTree(file.substr(0, cut).c_str());
}

}  // namespace

std::string RegistryFilePath() {
  const char* over = std::getenv("KV_REGISTRY_FILE");
  if (over && *over) return FromNativePath(over);
  return ConfigFolder() + "/registry.ini";
}

bool RegistryKeyExists(const char* keyPath) {
  if (!keyPath) return false;
  return ProfileSectionExists(keyPath, RegistryFilePath().c_str());
}

// On input *size is the buffer's capacity, on output the bytes needed. A null data only asks for
// the size: "sz:abc" reports 4, terminator included.
int32_t RegistryQueryValue(const char* keyPath, const char* name, uint32_t* type, void* data,
                           uint32_t* size) {
  if (!keyPath || (data && !size)) return kRegInvalidParameter;
  std::string file = RegistryFilePath();
  std::string text;
  if (!ReadProfileValue(keyPath, ValueKey(name).c_str(), &text, file.c_str())) return kRegNotFound;
  uint32_t valueType = 0;
  std::string bytes;
  if (!DecodeValue(text, &valueType, &bytes)) return kRegNotFound;  // a damaged line is not a value
  if (bytes.size() > 0xFFFFFFFFu) return kRegNotFound;
  uint32_t needed = static_cast<uint32_t>(bytes.size());
  if (type) *type = valueType;
  if (!data) {
    if (size) *size = needed;
    return kRegSuccess;
  }
  // Nothing is copied into a short buffer, but type and the needed size are already reported, so
  // the caller can retry.
  if (*size < needed) {
    *size = needed;
    return kRegMoreData;
  }
  bytes.copy(static_cast<char*>(data), needed);
  *size = needed;
  return kRegSuccess;
}

int32_t RegistrySetValue(const char* keyPath, const char* name, uint32_t type, const void* data,
                         uint32_t size) {
  if (!keyPath || !*keyPath || (!data && size > 0)) return kRegInvalidParameter;
  if (type == kRegDword && size < 4) return kRegInvalidParameter;
  std::string key = ValueKey(name);
  if (!UsableName(key)) return kRegInvalidParameter;
  std::string file = RegistryFilePath();
  // Gives the encoder a non-null pointer when an empty value comes with null data.
  static const uint8_t kNone[4] = {};
  std::string text = EncodeValue(type, data ? static_cast<const uint8_t*>(data) : kNone, size);
  if (!MakeRegistryFolder(file)) return kRegIoFailed;
  return WriteProfileString(keyPath, key.c_str(), text.c_str(), file.c_str()) ? kRegSuccess : kRegIoFailed;
}

int32_t RegistryDeleteValue(const char* keyPath, const char* name) {
  if (!keyPath) return kRegInvalidParameter;
  std::string file = RegistryFilePath();
  std::string key = ValueKey(name);
  // Checked first so that a missing value reports kRegNotFound; the null text passed below then
  // removes the entry.
  if (!ReadProfileValue(keyPath, key.c_str(), nullptr, file.c_str())) return kRegNotFound;
  return WriteProfileString(keyPath, key.c_str(), nullptr, file.c_str()) ? kRegSuccess : kRegIoFailed;
}

}  // namespace plat
