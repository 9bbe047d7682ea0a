// A stand-in for the window system under the input layer: keys and buttons with the latch of
// GetAsyncKeyState, a cursor in client pixels, the swap flag, warps and the cursor display count.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/input.h"

namespace kvtest {

struct FakeInput {
  std::array<bool, 256> down{};
  std::array<bool, 256> latched{};  // pressed since the last query
  std::array<int32_t, 256> queries{};
  plat::Point cursor{0, 0};
  int swap = 0;
  std::vector<plat::Point> warps;
  int cursorCount = 0;

  void Press(int vk) {
    if (!down[vk]) latched[vk] = true;
    down[vk] = true;
  }
  void Release(int vk) { down[vk] = false; }
  // Pressed and released between two polls.
  void Tap(int vk) { latched[vk] = true; }
  int16_t Query(int vk);
};

// Installs the fake for the scope, with the mouse set up for a 1280 x 720 screen in a window of the
// same size and every input state cleared.
class ScopedFakeInput {
 public:
  ScopedFakeInput();
  ~ScopedFakeInput();
  ScopedFakeInput(const ScopedFakeInput&) = delete;
  ScopedFakeInput& operator=(const ScopedFakeInput&) = delete;
  FakeInput& operator*() { return fake_; }
  FakeInput* operator->() { return &fake_; }
  // One frame's updates with the window active (or not).
  static void Frame(int32_t active = 1);

 private:
  FakeInput fake_;
};

}  // namespace kvtest
