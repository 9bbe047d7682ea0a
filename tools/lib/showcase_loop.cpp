/*
 * Carries a scene's program from its command line through its window to shutdown. Closing the
 * window posts a quit message, which PumpShowcaseMessages later finds and reports as false, ending
 * the frame loop. The input window procedure takes only the wheel and hands the rest to the plain
 * one. CloseShowcaseWindow comes last and must be told whether a device was made.
 */
#include "lib/showcase_loop.h"

#include <cstdlib>
#include <cstring>
#include <climits>
#include <filesystem>
#include <unistd.h>

#include "graphics/input.h"

namespace kvtool {

bool TakeShowcaseFrameOption(int argc, char** argv, int* i, long* frames, std::string* png) {
  if (*i + 1 >= argc) return false;
  if (!std::strcmp(argv[*i], "--frames")) {
    *frames = std::strtol(argv[++*i], nullptr, 10);
    return true;
  }
  if (!std::strcmp(argv[*i], "--png")) {
    *png = std::filesystem::absolute(argv[++*i]).string();
    return true;
  }
  return false;
}

std::string ShowcaseGameFolder() {
  char exe[PATH_MAX] = {};
  // readlink adds no terminator; the zeroed buffer, less one byte, supplies it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "sample-game";
  return (std::filesystem::path(exe).parent_path().parent_path() / "sample-game").string();
}

std::string MakeShowcaseRunFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "kv-showcase-XXXXXX").string();
  // mkdtemp replaces the X's in place, so folder then holds the real name.
  if (mkdtemp(folder.data()) == nullptr) return {};
  return folder;
}

intptr_t ShowcaseWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == plat::WM_CLOSE) {
    plat::PostQuitMessage(0);
    return 0;
  }
  return plat::DefWindowProc(window, message, wParam, lParam);
}

intptr_t ShowcaseInputWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == plat::WM_MOUSEWHEEL) {
    // The wheel's turn is the signed high word: 0xFF88 reaches AddWheelDelta as -120.
    AddWheelDelta(static_cast<int16_t>((wParam >> 16) & 0xFFFF));
    return 0;
  }
  return ShowcaseWindowProc(window, message, wParam, lParam);
}

plat::WindowHandle OpenShowcaseWindow(const char* className, const char* title, plat::WindowProc proc) {
  plat::RegisterWindowClass(className, proc, 0);
  plat::Rect r{0, 0, 1280, 720};
  plat::AdjustWindowRect(&r, 0x92CB0000u, false);
  // Adjusting can move the left and top edges below zero, so the size is the difference of the
  // edges.
  return plat::CreateWindow(className, title, 0x92CB0000u, 40, 40, r.right - r.left, r.bottom - r.top, nullptr,
                            nullptr);
}

bool PumpShowcaseMessages() {
  plat::Message msg{};
  bool quit = false;
  while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    if (msg.message == plat::WM_QUIT) quit = true;
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  return !quit;
}

void CloseShowcaseWindow(plat::WindowHandle window, bool deviceMade) {
  // The device goes first because it was made for this window.
  if (deviceMade) {
    ReleaseAllGraphics(1);
    ReleaseGraphicsDevice();
  }
  if (window) plat::DestroyWindow(window);
  plat::ShutdownWindowSystem();
}

}  // namespace kvtool
