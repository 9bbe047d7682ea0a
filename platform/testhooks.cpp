// Hooks for tests and unattended runs: scripted message-box answers and their log, scripted
// input at presented-frame numbers, frame capture to PNG, exit after N frames, screen size.
#include "platform/testhooks.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

// One record holds the state of the hooks, so assigning a fresh Hooks turns them off together. The
// setters fill it, the frame and message-box callbacks consume it, and no lock guards it because
// it belongs to the main thread.
struct Hooks {
  bool loaded = false;
  // Kept apart from the list itself: an active but empty list still answers each box with the
  // default, while an inactive one lets TakeScriptedAnswer return false.
  bool answersActive = false;
  std::deque<int> answers;
  bool yesToNextQuestion = false;  // the exit after N frames answers its quit question
  bool interactiveHeadless = false;
  std::vector<ShownMessageBox> shown;
  std::string logPath;
  std::vector<ScriptedInput> input;
  // Index of the first event in input not yet delivered. It relies on input being sorted by frame.
  size_t nextInput = 0;
  int scriptedX = 0, scriptedY = 0;  // the scripted cursor, client coordinates
  std::string capturePath;
  // 0 means capture at exit. No presented frame can have that number, since counting starts at 1.
  uint32_t captureAt = 0;
  bool captureWritten = false;
  std::vector<uint8_t> keptFrame;
  int keptW = 0, keptH = 0;
  uint32_t exitAfter = 0;
  bool exitPosted = false;
  bool screenOverride = false;
  int screenW = 0, screenH = 0;
  uint32_t presented = 0;
  bool atExitRegistered = false;
};
Hooks gHooks;

// Reads an optional sign, then decimal or 0x hexadecimal digits, and writes *out only on success.
// The whole text must be digits: "0x1F" runs through 1 and 1 * 16 + 15 to give 31, "-0x10" gives
// -16, while "12a" and "" fail.
bool ParseNumber(std::string_view s, int32_t* out) {
  if (s.empty()) return false;
  bool negative = false;
  size_t i = 0;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    ++i;
  }
  int base = 10;
  // The prefix counts only when something follows it. A bare "0x" stays decimal and then fails at
  // the x.
  if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign with no digits after it ends here.
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d = (c >= '0' && c <= '9') ? c - '0'
            : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * base + d;
    // Checked after each digit, so v is below 2^31 before the next multiplication and the 64-bit
    // value cannot overflow. Accepted results run from -2147483647 to 2147483647.
    if (v > 0x7FFFFFFFLL) return false;
  }
  *out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// Splits at spaces, tabs and carriage returns, so scripts with CRLF line ends parse the same. The
// views point into the caller's text, which must outlive the result.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Tells whether a box of this type has a button that returns this answer. Only the low four bits
// select the buttons, so flags 0x24 are checked as type 4, Yes/No, where 6 and 7 pass and 1 does
// not. An unknown type accepts nothing, which sends TakeScriptedAnswer to the default answer.
bool ValidAnswer(uint32_t flags, int answer) {
  switch (flags & 0x0Fu) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case 2: return answer >= 3 && answer <= 5;
    case 3: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case 5: return answer == 4 || answer == IDCANCEL;
    default: return false;
  }
}

// Keeps a log record on one line with its tab-separated fields intact. The backslash is doubled as
// well, so a typed backslash followed by n can be told from a real line break. Other bytes, UTF-8
// sequences included, pass unchanged.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

// Expects four bytes per pixel in tightly packed rows, hence the stride of w * 4. An empty buffer
// or size returns false before the encoder is called.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  if (rgba.empty() || w <= 0 || h <= 0) return false;
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

// Runs from OnRealWindowClosing and again as an atexit handler, and captureWritten makes the later
// call do nothing after a success. It uses only the kept copy in memory, because the window may be
// gone by then.
void WriteCaptureAtExit() {
  if (gHooks.capturePath.empty() || gHooks.captureAt != 0 || gHooks.captureWritten) return;
  if (WritePng(gHooks.capturePath, gHooks.keptFrame, gHooks.keptW, gHooks.keptH)) gHooks.captureWritten = true;
}

// SDL copies the event into its queue, so the caller's local variable may go out of scope. A
// negative result is an error and is reported; zero means an event filter swallowed it, which is
// not.
void PushSdl(SDL_Event* e) {
  if (SDL_PushEvent(e) < 0) std::fprintf(stderr, "scripted input: event dropped: %s\n", SDL_GetError());
}

// Turns one scripted event into an SDL event or a window message. The caller must have checked
// that the window exists, as DeliverDueScriptedInput does.
void Deliver(const ScriptedInput& in) {
  Window* w = gWs.real;
  uint32_t windowId = SDL_GetWindowID(gWs.sdl);
  SDL_Event e{};
  switch (in.kind) {
    case ScriptedInput::kKeyDown:
    case ScriptedInput::kKeyUp: {
      SDL_Keycode key = VirtualKeyToSdlKey(in.a);
      // A virtual key with no SDL counterpart is skipped without a message.
      if (key == SDLK_UNKNOWN) break;
      bool down = in.kind == ScriptedInput::kKeyDown;
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = windowId;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = key;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
      // A scripted keypad digit is typed with NumLock on, as the key code says.
      if ((in.a >= 0x60 && in.a <= 0x69) || in.a == 0x6E) e.key.keysym.mod = KMOD_NUM;
      PushSdl(&e);
      break;
    }
    case ScriptedInput::kMouseMove:
      // Remembered because button events carry no position in the script: a later "down 0" clicks
      // wherever the last move went, or at 0,0 when there was none.
      gHooks.scriptedX = in.a;
      gHooks.scriptedY = in.b;
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = windowId;
      e.motion.x = in.a;
      // SDL counts y from the top of the window, above the menu bar, and the script from below it.
      // With a bar 20 high, a scripted y of -5 becomes 15 and lands on the bar.
      e.motion.y = in.b + MenuBarHeightOf(w);
      PushSdl(&e);
      break;
    case ScriptedInput::kMouseDown:
    case ScriptedInput::kMouseUp:
      e.type = in.kind == ScriptedInput::kMouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = windowId;
      e.button.state = in.kind == ScriptedInput::kMouseDown ? SDL_PRESSED : SDL_RELEASED;
      // Values other than 1 and 2 give the left button. ParseInputScript admits 0 to 2 only, but
      // events passed directly to SetScriptedInput are not checked.
      e.button.button = in.a == 1 ? SDL_BUTTON_RIGHT : in.a == 2 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
      e.button.clicks = 1;
      e.button.x = gHooks.scriptedX;
      e.button.y = gHooks.scriptedY + MenuBarHeightOf(w);
      PushSdl(&e);
      break;
    case ScriptedInput::kWheel:
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = windowId;
      // One wheel step is 120. The whole-step field truncates toward zero while preciseY keeps the
      // fraction: a delta of 60 gives 0 and 0.5, and -180 gives -1 and -1.5.
      e.wheel.y = in.a / 120;
      e.wheel.preciseY = static_cast<float>(in.a) / 120.0f;
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      PushSdl(&e);
      break;
    case ScriptedInput::kClose:
    case ScriptedInput::kCommand:
      // Without a registered event type the message goes straight to the window's queue. Otherwise
      // it travels through SDL's queue and so keeps its place among the scripted keys and clicks
      // pushed around it.
      if (ScriptedMessageEventType() == 0) {
        QueueMessage(w, in.kind == ScriptedInput::kClose ? WM_CLOSE : WM_COMMAND,
                     in.kind == ScriptedInput::kClose ? 0 : static_cast<uintptr_t>(in.a) & 0xFFFFu, 0);
        break;
      }
      e.type = ScriptedMessageEventType();
      e.user.windowID = windowId;
      e.user.code = static_cast<Sint32>(in.kind == ScriptedInput::kClose ? WM_CLOSE : WM_COMMAND);
      // The pointer field carries the command id itself, cut to 16 bits, and must not be
      // dereferenced. An id of 0x12345 arrives as 0x2345.
      e.user.data1 = reinterpret_cast<void*>(in.kind == ScriptedInput::kClose ? 0 : static_cast<uintptr_t>(in.a) & 0xFFFFu);
      PushSdl(&e);
      break;
  }
}

// Splits at the first x, so both parts must be decimal: "1280x720" gives 1280 and 720, but
// "0x500x720" fails. Both sizes must be positive, and the outputs are untouched on failure.
bool ParseSize(const char* text, int* w, int* h) {
  if (!text) return false;
  std::string_view s(text);
  size_t x = s.find_first_of("xX");
  int32_t a = 0, b = 0;
  if (x == std::string_view::npos || !ParseNumber(s.substr(0, x), &a) || !ParseNumber(s.substr(x + 1), &b)) return false;
  if (a <= 0 || b <= 0) return false;
  *w = a;
  *h = b;
  return true;
}

}  // namespace

// Registers the SDL event type on first use and returns the same one afterwards, even across
// ResetTestHooks. 0 means that registration failed, and the next call tries again.
uint32_t ScriptedMessageEventType() {
  static uint32_t type = 0;
  if (type == 0) {
    Uint32 t = SDL_RegisterEvents(1);
    if (t != static_cast<Uint32>(-1)) type = t;
  }
  return type;
}

void LoadTestHooksFromEnvironment() {
  if (gHooks.loaded) return;
  // Set before the variables are read, so later calls return at once and do not overwrite what a
  // test has set since. Only ResetTestHooks clears it.
  gHooks.loaded = true;
  const char* headless = std::getenv("KV_HEADLESS");
  if (headless && std::string_view(headless) == "1") {
    // SDL reads these variables when it starts its subsystems, so this must run before SDL's video
    // and audio are initialised. The last argument replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  if (const char* answers = std::getenv("KV_MSGBOX_ANSWERS")) {
    std::vector<int> list;
    std::string_view s(answers);
    // Empty items are skipped silently and bad ones are reported and left out, so "6,,x,7" yields
    // 6 and 7.
    while (!s.empty()) {
      size_t comma = s.find(',');
      std::string_view item = s.substr(0, comma);
      int32_t v = 0;
      if (ParseNumber(item, &v)) {
        list.push_back(v);
      } else if (!item.empty()) {
        std::fprintf(stderr, "KV_MSGBOX_ANSWERS: not a number: %.*s\n", static_cast<int>(item.size()), item.data());
      }
      if (comma == std::string_view::npos) break;
      s.remove_prefix(comma + 1);
    }
    // Called even when the list came out empty: setting the variable is enough to make boxes
    // answer themselves.
    SetScriptedMessageBoxAnswers(list);
  }
  if (const char* log = std::getenv("KV_MSGBOX_LOG")) gHooks.logPath = log;
  if (const char* interactive = std::getenv("KV_MSGBOX_INTERACTIVE")) {
    SetInteractiveMessageBoxesInHeadless(std::strcmp(interactive, "1") == 0);
  }
  if (const char* path = std::getenv("KV_INPUT_SCRIPT")) {
    std::string text;
    if (FILE* f = std::fopen(path, "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
      std::vector<ScriptedInput> events;
      // A script with one bad line is rejected whole, and the program runs on without scripted
      // input.
      if (ParseInputScript(text, &events)) {
        SetScriptedInput(events);
      } else {
        std::fprintf(stderr, "KV_INPUT_SCRIPT: %s is not a valid input script\n", path);
      }
    } else {
      std::fprintf(stderr, "KV_INPUT_SCRIPT: cannot read %s\n", path);
    }
  }
  if (const char* png = std::getenv("KV_CAPTURE_PNG")) {
    int32_t at = 0;
    const char* atText = std::getenv("KV_CAPTURE_AT");
    // A missing, unreadable or negative frame number ends up as 0, the capture at exit.
    if (atText && !ParseNumber(atText, &at)) at = 0;
    SetCapturePath(png, at > 0 ? static_cast<uint32_t>(at) : 0);
  }
  if (const char* frames = std::getenv("KV_EXIT_AFTER_FRAMES")) {
    int32_t n = 0;
    if (ParseNumber(frames, &n) && n > 0) SetExitAfterFrames(static_cast<uint32_t>(n));
  }
  int w = 0, h = 0;
  if (ParseSize(std::getenv("KV_SCREEN_SIZE"), &w, &h)) SetScreenSizeOverride(w, h);
  const char* driven = std::getenv("KV_DRIVEN_CLOCK");
  if (driven && std::string_view(driven) == "1") EnableDrivenClock();
}

// Also returns the presented-frame count to zero. Environment variables already set for SDL and an
// enabled driven clock are not undone.
void ResetTestHooks() { gHooks = Hooks{}; }

// Replaces answers still waiting rather than adding to them.
void SetScriptedMessageBoxAnswers(const std::vector<int>& answers) {
  gHooks.answersActive = true;
  gHooks.answers.assign(answers.begin(), answers.end());
}

void SetInteractiveMessageBoxesInHeadless(bool interactive) { gHooks.interactiveHeadless = interactive; }

const std::vector<ShownMessageBox>& ShownMessageBoxes() { return gHooks.shown; }
void ClearShownMessageBoxes() { gHooks.shown.clear(); }

// Decides a box without a person: first the pending Yes of the timed exit, then the scripted list,
// then the default once the list is used up. False means no script applies and the caller must get
// the answer another way.
bool TakeScriptedAnswer(uint32_t flags, int* answer) {
  uint32_t type = flags & 0x0Fu;
  // Only a box with both Yes and No uses up the flag. An OK box shown in between leaves it set for
  // the quit question, and the scripted list loses no entry to it.
  if (gHooks.yesToNextQuestion && (type == MB_YESNO || type == 3)) {
    gHooks.yesToNextQuestion = false;
    *answer = IDYES;
    return true;
  }
  if (!gHooks.answersActive) return false;
  if (gHooks.answers.empty()) {
    *answer = DefaultAnswerFor(flags);
    return true;
  }
  int a = gHooks.answers.front();
  // Removed before it is checked, so an answer that does not fit is spent too and the following
  // ones stay in step with their boxes.
  gHooks.answers.pop_front();
  // An answer the box cannot give is taken as the safe one.
  *answer = ValidAnswer(flags, a) ? a : DefaultAnswerFor(flags);
  return true;
}

bool InteractiveBoxesInHeadless() { return gHooks.interactiveHeadless; }

// The record in memory is kept whether or not a log file is set. The file is opened and closed for
// each box, so finished lines survive an abrupt end of the program.
void LogMessageBox(const std::string& captionUtf8, const std::string& textUtf8, uint32_t flags, int answer) {
  gHooks.shown.push_back(ShownMessageBox{captionUtf8, textUtf8, flags, answer});
  if (gHooks.logPath.empty()) return;
  if (FILE* f = std::fopen(gHooks.logPath.c_str(), "ab")) {
    std::fprintf(f, "%s\t%s\t0x%X\t%d\n", Escaped(captionUtf8).c_str(), Escaped(textUtf8).c_str(),
                 static_cast<unsigned>(flags), answer);
    std::fclose(f);
  }
}

// Builds the events in a local list and hands them over only when each line was valid, so *out is
// unchanged on failure. The order stays that of the text; SetScriptedInput sorts it.
bool ParseInputScript(const std::string& text, std::vector<ScriptedInput>* out) {
  std::vector<ScriptedInput> events;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack its newline: rest then becomes empty and the loop ends after this
    // line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> t = Tokens(line);
    if (t.empty()) continue;
    int32_t frame = 0;
    if (t.size() < 2 || !ParseNumber(t[0], &frame) || frame < 0) return false;
    ScriptedInput in{static_cast<uint32_t>(frame), ScriptedInput::kClose, 0, 0};
    size_t args = 0;
    std::string_view kind = t[1];
    if (kind == "key-down") {
      in.kind = ScriptedInput::kKeyDown;
      args = 1;
    } else if (kind == "key-up") {
      in.kind = ScriptedInput::kKeyUp;
      args = 1;
    } else if (kind == "move") {
      in.kind = ScriptedInput::kMouseMove;
      args = 2;
    } else if (kind == "down") {
      in.kind = ScriptedInput::kMouseDown;
      args = 1;
    } else if (kind == "up") {
      in.kind = ScriptedInput::kMouseUp;
      args = 1;
    } else if (kind == "wheel") {
      in.kind = ScriptedInput::kWheel;
      args = 1;
    } else if (kind == "close") {
      in.kind = ScriptedInput::kClose;
    } else if (kind == "command") {
      in.kind = ScriptedInput::kCommand;
      args = 1;
    } else {
      return false;
    }
    // The count must match exactly, so "5 move 10" and "5 close 1" both fail. This also makes the
    // reads of t[2] and t[3] below valid.
    if (t.size() != 2 + args) return false;
    if (args >= 1 && !ParseNumber(t[2], &in.a)) return false;
    if (args >= 2 && !ParseNumber(t[3], &in.b)) return false;
    bool isKey = in.kind == ScriptedInput::kKeyDown || in.kind == ScriptedInput::kKeyUp;
    bool isButton = in.kind == ScriptedInput::kMouseDown || in.kind == ScriptedInput::kMouseUp;
    if (isKey && (in.a <= 0 || in.a > 255)) return false;
    if (isButton && (in.a < 0 || in.a > 2)) return false;
    events.push_back(in);
  }
  *out = std::move(events);
  return true;
}

void SetScriptedInput(const std::vector<ScriptedInput>& events) {
  gHooks.input = events;
  // The sort must be stable: a press and release given for the same frame have to arrive in the
  // order written. DeliverDueScriptedInput stops at the first event not yet due, so it needs the
  // frames ascending.
  std::stable_sort(gHooks.input.begin(), gHooks.input.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
  gHooks.nextInput = 0;
}

void DeliverDueScriptedInput() {
  // Nothing is consumed while there is no window; the events wait.
  if (!gWs.real || !gWs.sdl) return;
  // Overdue events count as due. If 5 frames have been presented when the window first exists,
  // events for frames 0 to 5 are all delivered in this call.
  while (gHooks.nextInput < gHooks.input.size() && gHooks.input[gHooks.nextInput].frame <= gHooks.presented) {
    Deliver(gHooks.input[gHooks.nextInput++]);
  }
}

void SetCapturePath(const std::string& pngPath, uint32_t atFrame) {
  gHooks.capturePath = pngPath;
  gHooks.captureAt = atFrame;
  gHooks.captureWritten = false;
  // Drops the earlier frame so that it cannot be written to the new path.
  gHooks.keptFrame.clear();
  // The handler is needed only for a capture at exit, and the flag keeps repeated calls from
  // registering it again.
  if (!pngPath.empty() && atFrame == 0 && !gHooks.atExitRegistered) {
    gHooks.atExitRegistered = true;
    std::atexit(WriteCaptureAtExit);
  }
}

void SetExitAfterFrames(uint32_t frames) {
  gHooks.exitAfter = frames;
  // Arms the exit again, even if an earlier one was already posted.
  gHooks.exitPosted = false;
}

uint32_t PresentedFrameCount() { return gHooks.presented; }
// Increments first, so the first presented frame is number 1.
uint32_t NextPresentedFrame() { return ++gHooks.presented; }

// Takes the picture before the swap, since the back buffer's content is no longer guaranteed
// afterwards.
void OnFrameReadyToSwap(uint32_t frameNumber) {
  if (gHooks.capturePath.empty()) return;
  if (gHooks.captureAt == 0) {
    // Kept for the capture at exit; with a known last frame only from there on.
    if (gHooks.exitAfter != 0 && frameNumber < gHooks.exitAfter) return;
    ReadBackWindow(&gHooks.keptFrame, &gHooks.keptW, &gHooks.keptH);
  } else if (gHooks.captureAt == frameNumber && !gHooks.captureWritten) {
    ReadBackWindow(&gHooks.keptFrame, &gHooks.keptW, &gHooks.keptH);
    gHooks.captureWritten = WritePng(gHooks.capturePath, gHooks.keptFrame, gHooks.keptW, gHooks.keptH);
    if (!gHooks.captureWritten) std::fprintf(stderr, "capture: cannot write %s\n", gHooks.capturePath.c_str());
  }
}

void OnFramePresented(uint32_t frameNumber) {
  // The comparison is not for equality: if the window is missing at the chosen frame, the close is
  // posted at a later one. exitPosted keeps it to a single close.
  if (gHooks.exitAfter == 0 || gHooks.exitPosted || frameNumber < gHooks.exitAfter || !gWs.real) return;
  // A close whose quit question is answered Yes: the program ends by its own quit path.
  gHooks.exitPosted = true;
  gHooks.yesToNextQuestion = true;
  QueueMessage(gWs.real, WM_CLOSE, 0, 0);
}

// Must run while the window can still be drawn and read, because the atexit handler can only write
// a copy already in memory.
void OnRealWindowClosing() {
  bool pending = !gHooks.capturePath.empty() && gHooks.captureAt == 0 && !gHooks.captureWritten;
  // Ended before the frames were kept: what the window shows now.
  if (pending && gHooks.keptFrame.empty() && gWs.sdl) {
    RepaintWindow(nullptr, false);
    ReadBackWindow(&gHooks.keptFrame, &gHooks.keptW, &gHooks.keptH);
  }
  WriteCaptureAtExit();
}

// Works without a capture path being set. The fallback needs a window that can still be repainted
// and read, and returns false if the read fails.
bool CaptureLastFrame(const std::string& pngPath) {
  if (!gHooks.keptFrame.empty()) return WritePng(pngPath, gHooks.keptFrame, gHooks.keptW, gHooks.keptH);
  // Nothing kept: draw the last frame again (without showing it) and read that.
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  RepaintWindow(nullptr, false);
  if (!ReadBackWindow(&rgba, &w, &h)) return false;
  return WritePng(pngPath, rgba, w, h);
}

// A width or height of zero or less turns the override off, and ScreenSizeOverride then falls back
// to the environment.
void SetScreenSizeOverride(int width, int height) {
  gHooks.screenOverride = width > 0 && height > 0;
  gHooks.screenW = width;
  gHooks.screenH = height;
}

// A size set by call wins over the environment variable. On false the outputs are left as they
// were.
bool ScreenSizeOverride(int* width, int* height) {
  if (gHooks.screenOverride) {
    *width = gHooks.screenW;
    *height = gHooks.screenH;
    return true;
  }
  // Read before the hooks are loaded too: the settings ask for the screen size early.
  return ParseSize(std::getenv("KV_SCREEN_SIZE"), width, height);
}

}  // namespace plat
