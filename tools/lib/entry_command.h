// The command line of the programs that write a container of named entries (kv-pack and
// kv-archive): -o OUT, -e NAME=PATH, input files and folders, -c/--compress, the program's own
// extension-list option and, for kv-pack, -s/--store; and the files it names, read whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

// What tells the two programs' command lines apart.
struct EntryCommandForm {
  const char* tool;             // the program's name, at the start of every message
  const char* help;             // the --help text
  const char* usage;            // the line shown when the output or every input is missing
  const char* extensionOption;  // the repeatable option that collects extensions ("--store-ext")
  bool storeOption;             // -s/--store is an option
  bool compressByDefault;       // without -c or -s
};

struct EntryFile {
  std::string name;  // Shift-JIS
  std::string path;  // native
  std::vector<uint8_t> data;
};

struct EntryCommand {
  std::string output;
  bool compress = false;                // the default, then the last of -c and -s
  std::vector<std::string> extensions;  // the values of the extension option
  // The inputs in order, then the -e entries: a folder gives every regular file directly inside
  // it, in name order; a file or an entry's name is converted from UTF-8 to Shift-JIS.
  std::vector<EntryFile> files;
};

// Reads the command line and then the files it names. -1 when the program goes on with *out;
// else its exit code: 0 after --help, 2 for a fault in the command line, 1 when an input is
// missing or cannot be read (each with its message on stderr).
int ReadEntryCommand(const EntryCommandForm& form, int argc, char** argv, EntryCommand* out);

// True when the native path's extension (".ogg") is in the list, without regard to ASCII case.
bool HasExtension(const std::string& path, const std::vector<std::string>& extensions);

}  // namespace kvtool
