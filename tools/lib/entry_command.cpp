// The shared command line of kv-pack and kv-archive, and the reading of the files it names.
#include "lib/entry_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "lib/native_files.h"
#include "platform/text.h"

namespace kvtool {
namespace {

// Turns a command line into a list of named files with their contents, for tools that differ in
// the texts and options of their form. ReadEntryCommand sorts the arguments into options, paths
// and NAME=PATH entries; CollectInputFiles then resolves these to InputFile pairs, and the data is
// read last. Plain paths come before the explicit entries in the result, whatever their order on
// the command line.
struct InputFile {
  std::string name;  // Shift-JIS
  std::string path;  // native
};

// Changes ASCII letters alone, so the bytes of UTF-8 characters pass through unchanged whatever
// the locale.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return s;
}

bool CollectInputFiles(const std::vector<std::string>& paths, const std::vector<std::string>& entries,
                       std::vector<InputFile>* out, std::string* error) {
  namespace fs = std::filesystem;
  for (const std::string& p : paths) {
    std::error_code ec;
    // With an error_code these tests report failure as false instead of throwing, so a missing
    // path reaches the message below.
    if (fs::is_directory(p, ec)) {
      std::vector<std::string> names;
      for (const auto& item : fs::directory_iterator(p, ec)) {
        if (item.is_regular_file(ec)) names.push_back(item.path().filename().string());
      }
      // A directory iterator gives no fixed order; sorting makes the result the same on each run.
      // Subfolders are not entered.
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) out->push_back({plat::Utf8ToCp932(n), (fs::path(p) / n).string()});
    } else if (fs::is_regular_file(p, ec)) {
      out->push_back({plat::Utf8ToCp932(fs::path(p).filename().string()), p});
    } else {
      if (error) *error = "no such file or folder: " + p;
      return false;
    }
  }
  for (const std::string& e : entries) {
    // The first '=' divides the entry, so a path may contain more of them: "a=b=c" is the name a
    // with the path b=c.
    size_t eq = e.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == e.size()) {
      if (error) *error = "an entry must be NAME=PATH: " + e;
      return false;
    }
    out->push_back({plat::Utf8ToCp932(e.substr(0, eq)), e.substr(eq + 1)});
  }
  return true;
}

}  // namespace

// Returns -1 when out is filled and the tool should go on; any other value is the exit code: 0
// after help, 1 for a file that can't be found or read, 2 for wrong usage.
int ReadEntryCommand(const EntryCommandForm& form, int argc, char** argv, EntryCommand* out) {
  // Set before the arguments are read, so that an option can override it; of several compress and
  // store options the last one counts.
  out->compress = form.compressByDefault;
  std::vector<std::string> inputs, entries;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", form.tool, option);
        return nullptr;
      }
      return argv[++i];
    };
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::fputs(form.help, stdout);
      return 0;
    } else if (!std::strcmp(a, "-o") || !std::strcmp(a, "--output")) {
      const char* v = value(a);
      if (!v) return 2;
      out->output = v;
    } else if (!std::strcmp(a, "-e") || !std::strcmp(a, "--entry")) {
      const char* v = value(a);
      if (!v) return 2;
      entries.push_back(v);
    } else if (!std::strcmp(a, form.extensionOption)) {
      const char* v = value(a);
      if (!v) return 2;
      out->extensions.push_back(v);
    } else if (!std::strcmp(a, "-c") || !std::strcmp(a, "--compress")) {
      out->compress = true;
    } else if (form.storeOption && (!std::strcmp(a, "-s") || !std::strcmp(a, "--store"))) {
      out->compress = false;
    } else if (a[0] == '-' && a[1]) {
      std::fprintf(stderr, "%s: unknown option %s (%s --help)\n", form.tool, a, form.tool);
      return 2;
    } else {
      inputs.push_back(a);
    }
  }
  if (out->output.empty() || (inputs.empty() && entries.empty())) {
    std::fputs(form.usage, stderr);
    return 2;
  }
  std::vector<InputFile> files;
  std::string error;
  if (!CollectInputFiles(inputs, entries, &files, &error)) {
    std::fprintf(stderr, "%s: %s\n", form.tool, error.c_str());
    return 1;
  }
  for (const InputFile& f : files) {
    EntryFile file{f.name, f.path, {}};
    if (!ReadWholeFile(f.path, &file.data)) {
      std::fprintf(stderr, "%s: cannot read %s\n", form.tool, f.path.c_str());
      return 1;
    }
    out->files.push_back(std::move(file));
  }
  return -1;
}

bool HasExtension(const std::string& path, const std::vector<std::string>& extensions) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  for (const std::string& e : extensions) {
    std::string want = Lower(e);
    // The wanted extension may be given with or without its dot: "OGG" becomes ".ogg" and matches
    // "a.Ogg". An empty one stays empty and matches a path without an extension.
    if (!want.empty() && want[0] != '.') want = "." + want;
    if (ext == want) return true;
  }
  return false;
}

}  // namespace kvtool
