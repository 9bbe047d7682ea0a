// Hooks for tests and unattended runs, set from the environment so that the program's own command
// line stays as the system defines it (names in the README's testing section):
//   KV_HEADLESS=1            SDL's offscreen video driver (real OpenGL through Mesa), dummy audio
//   KV_SCREEN_SIZE=WxH       the screen size the window system reports (headless default 1920x1080)
//   KV_MSGBOX_ANSWERS=6,7,1  answers for the next message boxes, in order (then IDOK / IDNO)
//   KV_MSGBOX_LOG=path       one line per box shown: caption, text, flags, answer (UTF-8)
//   KV_INPUT_SCRIPT=path     timed input events (see ParseInputScript)
//   KV_CAPTURE_PNG=path      the last presented frame written as PNG when the program ends
//   KV_CAPTURE_AT=N          ... or at presented frame N
//   KV_EXIT_AFTER_FRAMES=N   a WM_CLOSE answered Yes (quit without asking) after N presented frames
//   KV_DRIVEN_CLOCK=1        the driven clock: each Sleep advances it
// Tests in the same process call the functions directly. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

void LoadTestHooksFromEnvironment();

void SetScriptedMessageBoxAnswers(const std::vector<int>& answers);
struct ShownMessageBox {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  uint32_t flags;
  int answer;
};
const std::vector<ShownMessageBox>& ShownMessageBoxes();
void ClearShownMessageBoxes();

// One scripted input event, delivered when the given presented-frame number is reached.
struct ScriptedInput {
  uint32_t frame;
  enum Kind { kKeyDown, kKeyUp, kMouseMove, kMouseDown, kMouseUp, kWheel, kClose, kCommand } kind;
  int32_t a;  // virtual key, button (0 left, 1 right, 2 middle), x, wheel delta or command id
  int32_t b;  // y for moves
};
// Text form, one event per line: "<frame> key-down <vk>", "key-up <vk>", "move <x> <y>",
// "down <button>", "up <button>", "wheel <delta>", "close", "command <id>"; '#' starts a comment.
bool ParseInputScript(const std::string& text, std::vector<ScriptedInput>* out);
void SetScriptedInput(const std::vector<ScriptedInput>& events);

void SetCapturePath(const std::string& pngPath, uint32_t atFrame /* 0 = at exit */);
void SetExitAfterFrames(uint32_t frames);
uint32_t PresentedFrameCount();
// Writes the last presented frame (B, G, R, A rows read back, top row first) as PNG.
bool CaptureLastFrame(const std::string& pngPath);
void SetScreenSizeOverride(int width, int height);

}  // namespace plat
