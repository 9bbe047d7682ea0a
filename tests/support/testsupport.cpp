// Shared helpers of the tests.
#include "support/testsupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "lib/native_files.h"

namespace kvtest {

// Scoped helpers that change something outside the test (a folder on disk, the current folder, an
// environment variable) in their constructor and undo it in their destructor. Beside them stand
// whole-file helpers over kvtool, where the text forms only copy between a string and the byte
// forms.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
  // buffer.
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failure in ec; an exception leaving a destructor would end the
  // test process.
  std::filesystem::remove_all(path_, ec);
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& path) {
  old_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

std::vector<uint8_t> ReadBytes(const std::string& nativePath) {
  std::vector<uint8_t> data;
  kvtool::ReadWholeFile(nativePath, &data);
  return data;
}

bool WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& data) {
  return kvtool::WriteFileBytes(nativePath, data);
}

bool WriteText(const std::string& nativePath, const std::string& text) {
  return WriteBytes(nativePath, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& nativePath) {
  auto bytes = ReadBytes(nativePath);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Without a final newline end is text.size(), so start passes it and the loop stops. "a\n\nb"
    // gives "a", "" and "b"; "a\n" gives only "a".
    start = end + 1;
  }
  return lines;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  // Tells an unset variable from one set to an empty text, so the destructor can restore either.
  had_ = old != nullptr;
  if (old) old_ = old;
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace kvtest
