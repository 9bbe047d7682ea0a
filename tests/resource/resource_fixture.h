// Shared by the resource tests: boxes answered without a window and recorded, debug lines and the
// diagnostic hook's text caught, and small byte helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/report.h"
#include "platform/debug.h"
#include "platform/testhooks.h"
#include "platform/thread.h"
#include "resource/loader.h"

namespace restest {

// Every box is answered at once and kept; every debug line is kept (CP932 bytes).
class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MarkMainThread();
    plat::SetScriptedMessageBoxAnswers({});
    plat::ClearShownMessageBoxes();
    plat::SetDebugOutputCapture([this](const std::string& line) { debug_ += line; });
  }
  void TearDown() override { plat::SetDebugOutputCapture(nullptr); }

  // The texts (UTF-8) of the boxes shown so far.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : plat::ShownMessageBoxes()) texts.push_back(b.text);
    return texts;
  }
  size_t BoxCount() const { return plat::ShownMessageBoxes().size(); }
  void ClearBoxes() { plat::ClearShownMessageBoxes(); }

  std::string debug_;
};

// The text given to the diagnostic hook (gDebugHook) while CatchDebugHook is set.
inline std::string& HookText() {
  static std::string text;
  return text;
}
inline void CatchDebugHook(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  HookText() += text;
}

// Reports, and the diagnostic hook caught into HookText() for each test.
class ReportsAndHook : public Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    HookText().clear();
    gDebugHook = CatchDebugHook;
  }
  void TearDown() override {
    gDebugHook = NoOpDebugHook;
    Reports::TearDown();
  }
};

// A malloc'd buffer taken over from the loaders.
struct Loaded {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ~Loaded() { FreeFileBuffer(data); }
  std::vector<uint8_t> Bytes() const { return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{}; }
  std::string Text() const { return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string(); }
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  if (at + 4 > v.size()) {
    ADD_FAILURE() << "Put32 outside the bytes";
    return;
  }
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
inline uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}

// Game-like data: rows of a smooth picture with some noise, runs and repeated rows.
inline std::vector<uint8_t> GameLikeData(size_t size, uint32_t start) {
  std::vector<uint8_t> v(size);
  uint32_t x = start;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    const size_t row = i / 1024;
    const size_t col = i % 1024;
    uint8_t base = static_cast<uint8_t>((row * 3 + col / 4) & 0xFF);
    if ((row / 8) % 3 == 0) base = 0;  // transparent band
    v[i] = (x >> 29) == 0 ? static_cast<uint8_t>(x >> 16) : base;
  }
  return v;
}

}  // namespace restest
