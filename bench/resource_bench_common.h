// Shared by the resource benchmarks: game-like data, a private game folder and quiet debug output.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace resbench {

// Rows of a smooth picture with transparent bands and a little noise, like the game's images.
inline std::vector<uint8_t> GameLikeData(size_t size) {
  std::vector<uint8_t> v(size);
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    const size_t row = i / 4096;
    const size_t col = i % 4096;
    uint8_t value = static_cast<uint8_t>((row / 2 + col / 16) & 0xFF);
    if ((row / 16) % 4 == 0 || col % 4 == 3) value = (col % 4 == 3) ? 0xFF : 0;  // alpha and bands
    v[i] = (x >> 28) == 0 ? static_cast<uint8_t>(value ^ (x >> 20 & 7)) : value;
  }
  return v;
}

// Sends stderr to /dev/null for the scope: the loaders write a debug line per decode.
class QuietDebugOutput {
 public:
  QuietDebugOutput() : saved_(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietDebugOutput() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietDebugOutput(const QuietDebugOutput&) = delete;
  QuietDebugOutput& operator=(const QuietDebugOutput&) = delete;

 private:
  int saved_;
};

// A fresh folder made current for the process (the loader resolves game files from it).
inline std::string EnterWorkFolder() {
  char folder[] = "/tmp/kv-resource-bench-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return {};
  setenv("KV_REGISTRY_FILE", (std::string(folder) + "/registry.ini").c_str(), 1);
  return folder;
}

}  // namespace resbench
