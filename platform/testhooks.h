// Hooks for tests and unattended runs, set from the environment so that the program's own command
// line stays as the system defines it (names in the README's testing section):
//   KV_HEADLESS=1            SDL's offscreen video driver (real OpenGL through Mesa), dummy audio
//   KV_SCREEN_SIZE=WxH       the screen size the window system reports (headless default 1920x1080)
//   KV_MSGBOX_ANSWERS=6,7,1  answers for the next message boxes, in order; once the list is set no
//                            box waits for a person: after its end, and for an answer the box
//                            cannot give, the safe answer (IDOK for OK boxes, IDNO for Yes/No)
//   KV_MSGBOX_LOG=path       one line appended per box shown, UTF-8, tab-separated:
//                            caption, text, flags as 0x%X, answer ("\n", "\t", "\\" escaped)
//   KV_MSGBOX_INTERACTIVE=1  headless boxes are drawn and wait for their keys or clicks (from
//                            KV_INPUT_SCRIPT) as on a desktop, instead of the safe answer at once
//   KV_INPUT_SCRIPT=path     timed input events (see ParseInputScript); while a box is open each
//                            of its frames counts as a presented frame, so events reach the box
//   KV_CAPTURE_PNG=path      the last presented frame written as PNG when the program ends (the
//                            whole window as shown, menu bar included)
//   KV_CAPTURE_AT=N          ... or at presented frame N
//   KV_EXIT_AFTER_FRAMES=N   after N presented frames a WM_CLOSE is posted to the game window and
//                            the next Yes/No box (its quit question) is answered Yes, so the
//                            program ends by its own quit path
//   KV_DRIVEN_CLOCK=1        the driven clock: each Sleep advances it
// In headless mode a box without a scripted answer takes the safe answer at once (and is logged).
// LoadTestHooksFromEnvironment reads it once (InitWindowSystem calls it too);
// tests in the same process call the functions directly. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

void LoadTestHooksFromEnvironment();
// Back to no hooks at all (tests); the next LoadTestHooksFromEnvironment reads it again.
void ResetTestHooks();

void SetScriptedMessageBoxAnswers(const std::vector<int>& answers);
// Headless boxes are drawn and wait for (injected) input like on a desktop, for tests of the box.
void SetInteractiveMessageBoxesInHeadless(bool interactive);
struct ShownMessageBox {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  uint32_t flags;
  int answer;
};
const std::vector<ShownMessageBox>& ShownMessageBoxes();
void ClearShownMessageBoxes();

// One scripted input event, delivered when the given presented-frame number is reached (frame 0:
// at the first pump once the window exists). Keys, moves, buttons and the wheel become SDL events,
// so they take the same path as real input (a click on the menu bar opens the menu); moves are in
// client coordinates (negative y is the menu bar); close and command become messages.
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
uint32_t PresentedFrameCount();  // PresentWindow calls so far
// Writes the last presented frame (the whole window, RGBA, top row first) as PNG; without a kept
// copy it draws the last frame again and reads that back.
bool CaptureLastFrame(const std::string& pngPath);
void SetScreenSizeOverride(int width, int height);

}  // namespace plat
