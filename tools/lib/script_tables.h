// Writers of the script machine's table files: ".fnc" function definitions and "Global.vrb"
// global declarations, from readable tables (see kv-fnc --help and kv-vrb --help).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FncRecord {
  uint32_t id = 0;
  std::string name;                   // Shift-JIS bytes, at most 31
  uint32_t retType = 0;               // 3 int, 4 float, 5 string, other none
  std::vector<uint8_t> argTypes;      // 1, 2, 3, 7 int; 4 float; 5 string; 6 any
  std::vector<std::string> defaults;  // per argument, "" for none (Shift-JIS, no comma)
  int argcOverride = -1;              // writes this argc instead (damaged fixtures)
};
// Records in increasing id order starting at firstId; gaps become empty records.
bool WriteFncFile(uint32_t firstId, const std::vector<FncRecord>& records, std::vector<uint8_t>* out,
                  std::string* error);
// The readable table form into a ".fnc".
bool BuildFncFromTable(const std::string& table, std::vector<uint8_t>* out, std::string* error);
const char* FncTableHelp();

struct VrbVariable {
  int type = 3;        // 1 u8, 2 i16, 3 i32, 4 float, 5 string
  std::string name;    // Shift-JIS bytes
  std::string value;   // as written; "" for an empty string variable
};
bool WriteGlobalVrb(const std::vector<VrbVariable>& vars, std::string* out, std::string* error);
bool BuildVrbFromTable(const std::string& table, std::string* out, std::string* error);
const char* VrbTableHelp();
