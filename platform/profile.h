// INI profile files (GetPrivateProfileInt/String, WritePrivateProfileString/Struct) and the
// registry stand-in.
//
// INI behaviour follows the Windows profile functions the program relies on: sections and keys
// match without regard to case; a read of a missing file, section or key gives the default; a
// read value is trimmed of blanks around it and of one pair of surrounding quotes; integers are
// read like GetPrivateProfileInt (optional sign, decimal digits, stop at the first other
// character, 0 when none). A write keeps every other line of the file (other keys, other sections,
// comments) and its order; a new key goes to the end of its section, a new section to the end of
// the file; the file is rewritten through WriteFileAtomic. A null value deletes the key, a null
// key the whole section. Texts are passed through as bytes (Shift-JIS stays Shift-JIS). A file
// keeps its line endings; a new file gets "\r\n" as on Windows. A value is one line: it ends at
// its first line break. A line with no '=' is a key without a value (reads give the default).
// A file larger than 16 MiB is no settings file: reads give their defaults and a write moves it
// aside ("<name>.damaged") with a debug line and starts a new one.
// File names are program paths (platform/files.h), so "%s\%s.ini" works as on Windows.
//
// The registry: only values under the current user's hive are kept, in one INI file in the user's
// configuration folder ($XDG_CONFIG_HOME/kovarine/registry.ini, else ~/.config/...): one section
// per key path, one line per value. A missing key or value is "not set". Values are written as
// name=sz:text (strings), name=dword:0000000A, name=hex:0A0B (binary) or name=hex(N):... (a string
// that cannot be kept as plain text, other types); a hand-written line without a type prefix is a
// string, so "InstallDir=/games/first/" may be written by hand. The unnamed value is "@".
// Every call may be made from any thread (each takes the profile lock while it reads or writes);
// the program itself uses them from the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

int32_t GetProfileInt(const char* section, const char* key, int32_t def, const char* file);
// Copies at most size - 1 bytes and a terminator; returns the length copied. With a null key the
// section's key names come back separated by zero bytes (ending in two); with a null section, the
// section names likewise; a list that does not fit is cut to size - 2 bytes (still ending in two
// zeros), and an empty list gives the default.
uint32_t GetProfileString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* file);
bool WriteProfileString(const char* section, const char* key, const char* value, const char* file);
// The value of one key as a read gives it (trimmed, unquoted), of any length; false when the
// file, section or key (or its '=') is missing.
bool ReadProfileValue(const char* section, const char* key, std::string* out, const char* file);
bool ProfileSectionExists(const char* section, const char* file);
// The struct forms store the bytes as hexadecimal digits followed by a one-byte checksum, as
// Windows does; a read fails when the size or checksum does not match.
// Holds one file in memory: until ReleaseProfileFile, every read and write of that file (the same
// path text) works on the copy, and the release writes it once, atomically, so a write-back of many
// keys never leaves a mix of old and new ones on disk. One file at a time; false when another is
// held. The release answers false when the write failed (the old file is then kept, with a debug
// line); a held file nothing was written to is left as it is.
bool HoldProfileFile(const char* file);
bool ReleaseProfileFile(const char* file);
bool GetProfileStruct(const char* section, const char* key, void* data, uint32_t size, const char* file);
bool WriteProfileStruct(const char* section, const char* key, const void* data, uint32_t size,
                        const char* file);

// Registry values under HKEY_CURRENT_USER\keyPath. Result codes are the registry's: 0 success,
// 2 (ERROR_FILE_NOT_FOUND) for a missing key or value, 234 (ERROR_MORE_DATA) when the value does
// not fit the buffer; *size receives the value's size in bytes (for a string with its terminator).
enum RegistryType : uint32_t { kRegString = 1, kRegBinary = 3, kRegDword = 4 };
bool RegistryKeyExists(const char* keyPath);
int32_t RegistryQueryValue(const char* keyPath, const char* name, uint32_t* type, void* data,
                           uint32_t* size);
int32_t RegistrySetValue(const char* keyPath, const char* name, uint32_t type, const void* data,
                         uint32_t size);
int32_t RegistryDeleteValue(const char* keyPath, const char* name);
// Other results: 87 (ERROR_INVALID_PARAMETER) for a bad argument, 1016 (ERROR_REGISTRY_IO_FAILED)
// when the file cannot be written.
constexpr int32_t kRegSuccess = 0;
constexpr int32_t kRegNotFound = 2;
constexpr int32_t kRegMoreData = 234;
constexpr int32_t kRegInvalidParameter = 87;
constexpr int32_t kRegIoFailed = 1016;
// Where the registry file lives, as a program path (tests point it elsewhere with the native
// path in KV_REGISTRY_FILE).
std::string RegistryFilePath();

}  // namespace plat
