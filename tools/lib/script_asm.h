// The script assembler: a readable text form of a compiled script in, its ".bnr" code file and
// its ".txt" string table out. The tests, the fixtures and the sample game are written in it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AssembledScript {
  std::vector<uint8_t> bnr;
  std::vector<uint8_t> txt;
  // label name -> byte offset in the ".bnr" (for tests that look at addresses)
  std::vector<std::pair<std::string, uint32_t>> labels;
};

// Assembles source; false with a message naming the line on an error.
bool AssembleScript(const std::string& source, AssembledScript* out, std::string* error);
// The same, reading the ".fnc" files a ".fnc" directive names from baseDir (when not absolute).
bool AssembleScript(const std::string& source, AssembledScript* out, std::string* error, const std::string& baseDir);
// Writes name.bnr and name.txt into the native folder (where ".fnc" files are read from); false on
// an error (message in *error).
bool AssembleScriptToFiles(const std::string& source, const std::string& folder, const std::string& name,
                           std::string* error);
// The text form, as shown by kv-asm --help.
const char* ScriptAsmHelp();
