// Shared helpers of the tests: private temporary folders and whole-file byte access.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// its scope. Tests run in parallel processes, so each test makes its own.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Changes the current folder for the scope (the program resolves game files from it).
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& path);
  ~ScopedCurrentDir();

 private:
  std::string old_;
};

std::vector<uint8_t> ReadBytes(const std::string& nativePath);
bool WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& data);
bool WriteText(const std::string& nativePath, const std::string& text);
std::string ReadText(const std::string& nativePath);
// The lines of a text, each without its "\n" or "\r\n" (a last line without one is kept too).
std::vector<std::string> SplitLines(const std::string& text);
// Sets (or with null, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

 private:
  std::string name_;
  bool had_;
  std::string old_;
};

}  // namespace kvtest
