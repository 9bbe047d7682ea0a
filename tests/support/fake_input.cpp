// The fake window system of the input tests.
#include "support/fake_input.h"

#include <cstring>

namespace kvtest {

namespace {

// Stands in for the window system: a table of free functions forwards the input layer's calls to
// the FakeInput that gFake points at. ScopedFakeInput sets that pointer and installs the table,
// and its destructor undoes both, so only one may live at a time. With no fake in place the
// functions give 0 or false.
FakeInput* gFake = nullptr;

int16_t FakeKeyState(int vk) { return gFake && vk >= 0 && vk < 256 ? gFake->Query(vk) : 0; }
bool FakeCursor(plat::WindowHandle, plat::Point* p) {
  if (!gFake) return false;
  *p = gFake->cursor;
  return true;
}
int FakeSwap() { return gFake ? gFake->swap : 0; }
bool FakeWarp(plat::WindowHandle, int32_t x, int32_t y) {
  if (!gFake) return false;
  gFake->warps.push_back({x, y});
  gFake->cursor = {x, y};
  return true;
}
int FakeShowCursor(bool show) {
  if (!gFake) return 0;
  gFake->cursorCount += show ? 1 : -1;
  return gFake->cursorCount;
}

const InputPlatform kFakePlatform = {FakeKeyState, FakeCursor, FakeSwap, FakeWarp, FakeShowCursor};

}  // namespace

// Works like GetAsyncKeyState: 0x8000 for held, 0x0001 for pressed since the last query. Reading
// clears the latch, so a Tap gives 0x0001 once and then 0, and a second reader in the same frame
// misses it.
int16_t FakeInput::Query(int vk) {
  ++queries[vk];
  uint16_t r = down[vk] ? 0x8000u : 0u;
  if (latched[vk]) r |= 0x0001u;
  latched[vk] = false;
  return static_cast<int16_t>(r);
}

ScopedFakeInput::ScopedFakeInput() {
  gFake = &fake_;
  SetInputPlatform(&kFakePlatform);
  gKeyState = {};
  InitMouse(1280, 720);
  SetMouseWindowSize(1280, 720);
}

ScopedFakeInput::~ScopedFakeInput() {
  // The table is taken out before gFake is cleared, the reverse of the constructor.
  SetInputPlatform(nullptr);
  gFake = nullptr;
  gKeyState = {};
  InitMouse(1280, 720);
  SetMouseWindowSize(1280, 720);
}

void ScopedFakeInput::Frame(int32_t active) {
  UpdateMouse(nullptr, active);
  UpdateInput(active);
}

}  // namespace kvtest
