// Presenting frames: the black frame, the menu bar above the client area, captures to PNG, exit
// after N frames and scripted input at frame numbers.
#include <stb_image.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/window.h"
#include "support/testsupport.h"
#include "tests/platform/window_fixture.h"

namespace {

using kvtest::ReceivedMessages;
using WindowPresent = kvtest::HeadlessWindowTest;

// A decoded image, four bytes a pixel, rows from the top down. At does no range check, so a test
// must first know that the picture loaded and is large enough. In a picture 320 wide, At(318, 2)
// starts at byte (2 * 320 + 318) * 4 = 3832.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

Picture LoadPng(const std::string& path) {
  Picture p;
  int channels = 0;
  // The final 4 asks for RGBA whatever the file stores; channels gets the file's own count and is
  // not used. If loading fails, rgba stays empty. Otherwise the pixels are copied, since the
  // decoder's buffer has to be given back with stbi_image_free.
  unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &channels, 4);
  if (data) {
    p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
    stbi_image_free(data);
  }
  return p;
}

// A pop-up item passes its sub-menu's handle in the place of an id. "Close" has to stay the second
// entry with id 101, because the click tests aim at its row and expect that id.
plat::MenuHandle SmallMenu() {
  plat::MenuHandle bar = plat::CreateMenu();
  plat::MenuHandle file = plat::CreateMenu();
  plat::AppendMenu(file, plat::MF_STRING, 100, "Open");
  plat::AppendMenu(file, plat::MF_STRING, 101, "Close");
  plat::AppendMenu(bar, plat::MF_POPUP, reinterpret_cast<uintptr_t>(file), "File");
  return bar;
}

TEST_F(WindowPresent, BlackFrameCapturedWithTheMenuBarAboveIt) {
  kvtest::TempDir dir;
  plat::WindowHandle w = MakeWindow(320, 180, SmallMenu());
  ASSERT_NE(w, nullptr);
  plat::PresentBlackFrame();
  EXPECT_EQ(plat::PresentedFrameCount(), 1u);
  // A capture needs a presented frame, so it comes after PresentBlackFrame. The picture covers the
  // whole drawable, and its height is therefore the client's 180 rows plus the bar.
  ASSERT_TRUE(plat::CaptureLastFrame(dir / "frame.png"));
  Picture p = LoadPng(dir / "frame.png");
  ASSERT_EQ(p.w, 320);
  ASSERT_EQ(p.h, 180 + plat::GetSystemMetrics(plat::SM_CYMENU));
  // The client area is black; the bar above it is drawn (light).
  for (int y = plat::GetSystemMetrics(plat::SM_CYMENU); y < p.h; y += 7) {
    for (int x = 0; x < p.w; x += 5) {
      // The OR of the three colour bytes is zero only when each of them is zero. Alpha is left
      // out, and a grid of every fifth column and seventh row stands for the whole area.
      ASSERT_EQ(p.At(x, y)[0] | p.At(x, y)[1] | p.At(x, y)[2], 0) << x << "," << y;
    }
  }
  // Two pixels from the right edge, well clear of the "File" label at the left, so this reads the
  // bar's background and not its text.
  EXPECT_GT(p.At(p.w - 2, 2)[0], 200);
  EXPECT_EQ(p.At(p.w - 2, 2)[3], 255);
}

// A bar of Japanese labels, "ファイル" and a word of characters no other test asks the overlay
// for ("驟雨"), in the program's code page.
plat::MenuHandle JapaneseMenu() {
  plat::MenuHandle bar = plat::CreateMenu();
  plat::MenuHandle file = plat::CreateMenu();
  plat::AppendMenu(file, plat::MF_STRING, 100, "Open");
  // The labels are spelled as escaped bytes, so they reach the menu in the program's code page
  // whatever the encoding of the source.
  plat::AppendMenu(bar, plat::MF_POPUP, reinterpret_cast<uintptr_t>(file), "\x83\x74\x83\x40\x83\x43\x83\x8B");
  plat::AppendMenu(bar, plat::MF_STRING, 102, "\xE9\x85\x89\x4A");
  return bar;
}

// The bar's rows of the first frame of a new window.
std::vector<uint8_t> FirstFrameBar(kvtest::HeadlessWindowTest* test, bool barAfterTheWindow, const std::string& png) {
  // Any failure gives an empty vector, which the caller tells apart by its size. The late case
  // starts with another bar and not with none, so the window has room for a bar from the start in
  // both cases.
  plat::WindowHandle w = test->MakeWindow(320, 180, barAfterTheWindow ? SmallMenu() : JapaneseMenu());
  if (!w) return {};
  // A bar given after the window was made: its characters are not in the atlas made ahead.
  if (barAfterTheWindow) plat::SetMenu(w, JapaneseMenu());
  plat::PresentBlackFrame();
  if (!plat::CaptureLastFrame(png)) return {};
  Picture p = LoadPng(png);
  int bar = plat::GetSystemMetrics(plat::SM_CYMENU);
  // Keeps the end iterator below inside the pixels. The bar is at the top of the picture, so its
  // rows are the first width * bar * 4 bytes.
  if (p.h < bar) return {};
  return std::vector<uint8_t>(p.rgba.begin(), p.rgba.begin() + static_cast<size_t>(p.w) * bar * 4);
}

TEST_F(WindowPresent, ABarGivenAfterTheFontWasMadeAheadShowsAsOneThatWasThereFromTheStart) {
  kvtest::TempDir dir;
  // First the late bar, while its characters are new to the overlay.
  std::vector<uint8_t> late = FirstFrameBar(this, true, dir / "late.png");
  ASSERT_FALSE(late.empty());
  // Run by hand to get a fresh window in the middle of the test, so that the second picture is a
  // first frame too.
  TearDown();
  SetUp();
  std::vector<uint8_t> fromTheStart = FirstFrameBar(this, false, dir / "start.png");
  // An empty second result fails here as well, because the first is known not to be empty.
  ASSERT_EQ(late.size(), fromTheStart.size());
  // The labels show (dark text on the light bar), the same in both.
  bool text = false;
  // Steps from pixel to pixel and looks at the red byte; below 96 counts as dark. Without this
  // check two bars that both lacked their text would compare equal and pass.
  for (size_t i = 0; i < fromTheStart.size(); i += 4) text = text || fromTheStart[i] < 96;
  EXPECT_TRUE(text);
  EXPECT_TRUE(late == fromTheStart);
}

}  // namespace

namespace {

std::vector<plat::ScriptedInput> Script(const std::string& text) {
  std::vector<plat::ScriptedInput> events;
  // A non-fatal check, as gtest's fatal ones can't be used in a function that returns a value. A
  // script that doesn't parse fails the test, and the events read so far are still returned.
  EXPECT_TRUE(plat::ParseInputScript(text, &events));
  return events;
}

TEST_F(WindowPresent, ClickOnTheMenuBarSelectsAnItem) {
  plat::WindowHandle w = MakeWindow(320, 180, SmallMenu());
  ASSERT_NE(w, nullptr);
  // After the first frame: open "File" on the bar (negative client y), then choose "Close".
  plat::SetScriptedInput(Script("1 move 15 -10\n1 down 0\n1 up 0\n1 move 30 32\n1 down 0\n1 up 0\n"));
  // No frame has been presented yet, so the script's events for frame 1 are not due and this drain
  // takes only what making the window left behind.
  Drain();
  plat::PresentBlackFrame();
  ReceivedMessages().clear();
  std::vector<plat::Message> got = Drain();
  // The menu uses up the moves and clicks itself, so the chosen command is all that reaches the
  // queue.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, w);
  EXPECT_EQ(got[0].message, plat::WM_COMMAND);
  EXPECT_EQ(got[0].wParam, 101u);
  // Opening the menu and closing it were told to the window.
  ASSERT_EQ(ReceivedMessages().size(), 2u);
  EXPECT_EQ(ReceivedMessages()[0].message, plat::WM_MENUSELECT);
  // The low word is the position of the opened menu on the bar, 0 for "File". When the menu
  // closes, the high word is 0xFFFF and the low word 0.
  EXPECT_EQ(ReceivedMessages()[0].wParam & 0xFFFFu, 0u);
  EXPECT_EQ(ReceivedMessages()[1].message, plat::WM_MENUSELECT);
  EXPECT_EQ(ReceivedMessages()[1].wParam, 0xFFFF0000u);
}

}  // namespace

namespace {

TEST_F(WindowPresent, CaptureAtAFrameAndExitAfterFrames) {
  kvtest::TempDir dir;
  plat::WindowHandle w = MakeWindow(64, 36);
  ASSERT_NE(w, nullptr);
  // The second argument is the frame to capture. The picture is read back after frame 2 and before
  // frame 3, so it can't have been written by the exit.
  plat::SetCapturePath(dir / "at2.png", 2);
  plat::SetExitAfterFrames(3);
  for (int frame = 1; frame <= 2; ++frame) {
    plat::PresentBlackFrame();
    EXPECT_TRUE(Drain().empty()) << frame;
  }
  Picture p = LoadPng(dir / "at2.png");
  EXPECT_EQ(p.w, 64);
  EXPECT_EQ(p.h, 36);
  plat::PresentBlackFrame();
  std::vector<plat::Message> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, w);
  EXPECT_EQ(got[0].message, plat::WM_CLOSE);
  // Its quit question is answered Yes; later questions get the safe answer again.
  EXPECT_EQ(plat::MessageBox(w, "quit?", "q", plat::MB_YESNO), plat::IDYES);
  // The Yes holds for a single question: the same kind of box asked again gets No.
  EXPECT_EQ(plat::MessageBox(w, "again?", "q", plat::MB_YESNO), plat::IDNO);
  // A fourth frame, past the limit of three, must not ask the window to close a second time.
  plat::PresentBlackFrame();
  EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowPresent, CaptureAtAListOfFrames) {
  kvtest::TempDir dir;
  plat::WindowHandle w = MakeWindow(40, 24);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(plat::FrameCapturePath("a/b.png", 7), "a/b-7.png");
  // The list takes absolute frame numbers, so they are counted from the frames already presented.
  // With a base of 0 it names frames 1 and 3, and the files end in -1.png and -3.png.
  const uint32_t base = plat::PresentedFrameCount();
  plat::SetCaptureFrames(dir / "list.png", {base + 1, base + 3});
  for (int frame = 1; frame <= 3; ++frame) plat::PresentBlackFrame();
  plat::SetCaptureFrames("", {});
  EXPECT_EQ(LoadPng(plat::FrameCapturePath(dir / "list.png", base + 1)).w, 40);
  EXPECT_EQ(LoadPng(plat::FrameCapturePath(dir / "list.png", base + 3)).h, 24);
  // The frame between the two was presented but not listed, so no file may exist for it.
  EXPECT_TRUE(kvtest::ReadBytes(plat::FrameCapturePath(dir / "list.png", base + 2)).empty());
}

TEST_F(WindowPresent, CaptureAtExitKeepsTheLastFrame) {
  kvtest::TempDir dir;
  plat::WindowHandle w = MakeWindow(48, 27);
  ASSERT_NE(w, nullptr);
  // Frame 0 stands for the exit: nothing is written when the frame is presented, and the file
  // appears once the window is destroyed.
  plat::SetCapturePath(dir / "exit.png", 0);
  plat::PresentBlackFrame();
  EXPECT_TRUE(kvtest::ReadBytes(dir / "exit.png").empty());
  ASSERT_TRUE(plat::DestroyWindow(w));
  made_.clear();
  Picture p = LoadPng(dir / "exit.png");
  EXPECT_EQ(p.w, 48);
  EXPECT_EQ(p.h, 27);
}

TEST_F(WindowPresent, ScriptedInputArrivesAtItsFrame) {
  plat::WindowHandle w = MakeWindow(320, 180);
  ASSERT_NE(w, nullptr);
  // The lines need not be in frame order: those for frame 2 come before those for frame 1. Button
  // 1 is the right one, and its press carries no position but takes it from the move before it.
  plat::SetScriptedInput(Script("2 key-down 13\n2 key-up 13\n1 move 7 8\n1 down 1\n3 wheel -120\n3 command 40037\n3 close\n"));
  EXPECT_TRUE(Drain().empty());
  plat::PresentBlackFrame();
  std::vector<plat::Message> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, plat::WM_MOUSEMOVE);
  EXPECT_EQ(got[1].message, plat::WM_RBUTTONDOWN);
  EXPECT_EQ(kvtest::LowWord(got[1].lParam), 7);
  EXPECT_EQ(kvtest::HighWord(got[1].lParam), 8);
  EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_RBUTTON) & 0x8000, 0x8000);
  plat::PresentBlackFrame();
  got = Drain();
  // A character message may come between the press and the release, so only the first and last
  // entries are checked.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].message, plat::WM_KEYDOWN);
  EXPECT_EQ(got[0].wParam, static_cast<uintptr_t>(plat::VK_RETURN));
  EXPECT_EQ(got.back().message, plat::WM_KEYUP);
  EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState(plat::VK_RETURN)), 0x0001u);
  plat::PresentBlackFrame();
  got = Drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, plat::WM_MOUSEWHEEL);
  // A script gives the wheel's raw delta, so -120 arrives unchanged, whereas PushWheel counts in
  // notches.
  EXPECT_EQ(kvtest::HighWord(static_cast<intptr_t>(got[0].wParam)), -120);
  EXPECT_EQ(got[1].message, plat::WM_COMMAND);
  EXPECT_EQ(got[1].wParam, 40037u);
  EXPECT_EQ(got[2].message, plat::WM_CLOSE);
  EXPECT_EQ(got[2].window, w);
}

TEST_F(WindowPresent, InteractiveBoxAnswersFromTheKeyboardAsADesktopBoxDoes) {
  plat::WindowHandle w = MakeWindow(640, 360, SmallMenu());
  ASSERT_NE(w, nullptr);
  // Without this a headless box answers by itself and would not read the keys.
  plat::SetInteractiveMessageBoxesInHeadless(true);
  struct Case {
    std::vector<SDL_Keycode> keys;
    uint32_t flags;
    int answer;
  };
  // Escape picks the answer that declines: No, or Cancel where there is one, and OK when it is the
  // only button. The arrows and Tab move the focus, so Down twice goes from Yes to No and back to
  // Yes, which Enter on the keypad then takes.
  const Case cases[] = {
      {{SDLK_RETURN}, plat::MB_YESNO | plat::MB_ICONQUESTION, plat::IDYES},  // the first has the focus
      {{SDLK_n}, plat::MB_YESNO, plat::IDNO},
      {{SDLK_y}, plat::MB_YESNO, plat::IDYES},
      {{SDLK_ESCAPE}, plat::MB_YESNO, plat::IDNO},
      {{SDLK_TAB, SDLK_RETURN}, plat::MB_YESNO, plat::IDNO},
      {{SDLK_RIGHT, SDLK_SPACE}, plat::MB_YESNO, plat::IDNO},
      {{SDLK_RIGHT, SDLK_LEFT, SDLK_SPACE}, plat::MB_YESNO, plat::IDYES},
      {{SDLK_DOWN, SDLK_DOWN, SDLK_KP_ENTER}, plat::MB_YESNO, plat::IDYES},  // the focus wraps round
      {{SDLK_ESCAPE}, plat::MB_OK | plat::MB_ICONINFORMATION, plat::IDOK},
      {{SDLK_SPACE}, plat::MB_OK, plat::IDOK},
      {{SDLK_ESCAPE}, plat::MB_OKCANCEL, plat::IDCANCEL},
      {{SDLK_TAB, SDLK_RETURN}, plat::MB_OKCANCEL, plat::IDCANCEL},
      {{SDLK_x, SDLK_y}, plat::MB_YESNO, plat::IDYES},  // another letter does nothing
  };
  // The keys are queued before the box opens, because MessageBox does not return until it has its
  // answer and so has to find them waiting.
  for (const Case& c : cases) {
    for (SDL_Keycode key : c.keys) {
      PushKey(key, true);
      PushKey(key, false);
    }
    EXPECT_EQ(plat::MessageBox(w, "Sure?", "Question", c.flags), c.answer)
        << "keys " << c.keys.size() << " first " << SDL_GetKeyName(c.keys[0]) << " flags " << c.flags;
  }
  ASSERT_EQ(plat::ShownMessageBoxes().size(), std::size(cases));
  EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "Question");
  // The program's loop saw none of the presses (the last release comes after the box).
  for (const plat::Message& m : Drain()) EXPECT_EQ(m.message, plat::WM_KEYUP);
}

intptr_t BandProc(plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

TEST_F(WindowPresent, FullScreenBandShowsTheMenuAndItsCommandsGoToThePopup) {
  kvtest::TempDir dir;
  // Set before the window is made, so that a window of 640 by 360 covers the whole screen.
  plat::SetScreenSizeOverride(640, 360);
  plat::RegisterWindowClass("KvBandTest", BandProc, 0);
  plat::WindowHandle main = plat::CreateWindow("KvBandTest", "main", kvtest::kTestFullScreenStyle, 0, 0, 640,
                                               360, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  // This window was not made through MakeWindow, so it is added to the fixture's list by hand.
  made_.push_back(main);
  const int bar = plat::GetSystemMetrics(plat::SM_CYMENU);
  plat::WindowHandle popup =
      plat::CreateWindow("KvBandTest", "menuWnd", plat::WS_POPUP, 0, 0, 640, bar, main, SmallMenu());
  ASSERT_NE(popup, nullptr);
  plat::PresentBlackFrame();
  ASSERT_TRUE(plat::CaptureLastFrame(dir / "hidden.png"));
  // The pop-up starts hidden, so a point inside the band's rows is still black. The column 600 is
  // far to the right of the label.
  EXPECT_EQ(LoadPng(dir / "hidden.png").At(600, 5)[0], 0);
  plat::ShowWindow(popup, plat::SW_SHOW);
  // No further black frame is presented before the second capture, so showing and updating the
  // pop-up has to bring the band into the last frame by itself.
  plat::UpdateWindow(popup);
  ASSERT_TRUE(plat::CaptureLastFrame(dir / "shown.png"));
  Picture p = LoadPng(dir / "shown.png");
  ASSERT_EQ(p.h, 360);
  EXPECT_GT(p.At(600, 5)[0], 200);
  EXPECT_EQ(p.At(600, bar + 5)[0], 0);
  // A click in the band opens its menu; the chosen command is the pop-up's.
  plat::SetScriptedInput(Script("1 move 15 10\n1 down 0\n1 up 0\n1 move 30 52\n1 down 0\n1 up 0\n"));
  // Frame 1 has already been presented, so the script is due at once. The main window has no bar,
  // so client y starts at the top of the screen. With a bar 20 rows high these are the points of
  // the earlier click test: -10 + 20 = 10 and 32 + 20 = 52.
  std::vector<plat::Message> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, popup);
  EXPECT_EQ(got[0].message, plat::WM_COMMAND);
  EXPECT_EQ(got[0].wParam, 101u);
}

}  // namespace
