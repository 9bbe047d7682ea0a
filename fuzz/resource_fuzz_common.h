// Shared by the resource fuzz targets: boxes answered without a window, a private work folder,
// and the debug lines of every decode kept off the terminal.
#pragma once
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/thread.h"

namespace resfuzz {

// A work folder of this process for the files the readers open, by absolute path: the current
// folder stays libFuzzer's (corpus and crash files are relative to it).
inline const std::string& WorkFolder() {
  // The name lives in a plain array: the removal at exit runs after the string's destructor.
  static char made[] = "/tmp/kv-resource-fuzz-XXXXXX";
  static const std::string folder = [] {
    if (!mkdtemp(made)) std::perror("resource fuzz: work folder");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return std::string(made);
  }();
  return folder;
}

inline std::string WorkPath(const char* name) { return WorkFolder() + "/" + name; }

// Every pack decode writes a line to the debug output (stderr). libFuzzer's -close_fd_mask=2
// sends the target's stderr to /dev/null while keeping its own and the sanitizers' reports, so it
// is added to the command line unless the caller chose a mask.
inline void Initialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  bool hasMask = false;
  for (int i = 0; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0) hasMask = true;
  }
  if (!hasMask) {
    static char mask[] = "-close_fd_mask=2";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, mask);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
  }
  plat::MarkMainThread();
  plat::SetScriptedMessageBoxAnswers({});
  // The loader's registry lookup reads a registry file of the work folder, not the user's.
  setenv("KV_REGISTRY_FILE", (WorkFolder() + "/registry.ini").c_str(), 1);
}

inline bool WriteWorkFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(WorkPath(name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Shown boxes are logged in memory; forget them after each input.
inline void EndInput() { plat::ClearShownMessageBoxes(); }

}  // namespace resfuzz
