// The tick thread that could drive the frame tick off the main thread. Nothing starts it: the
// message loop ticks on the main thread, and the shutdown's StopTickThread finds it stopped.
#include <atomic>

#include "app/shell.h"
#include "core/settings.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "scene/frame.h"

namespace {

struct TickThreadRecord {
  plat::Thread* thread = nullptr;
  std::atomic<int32_t> running{0};
  int32_t parameter = 0;
};
TickThreadRecord gTickThread;
char gTickTitle[kScriptNameBufferSize];

uint32_t TickThreadProc() {
  gTickThread.running = 1;
  while (gTickThread.running) {
    FrameTick(60);
    if (gDebugMouse != -1) {
      for (int i = 0; i < kScriptNameBufferSize; ++i) gTickTitle[i] = gCurrentScriptName[i];
      gTickTitle[kScriptNameBufferSize - 1] = 0;
      plat::SetWindowText(gMainWindow, gTickTitle);
    }
  }
  gTickThread.running = 0;
  return 0;
}

}  // namespace

void StartTickThread(int32_t parameter) {
  gTickThread.parameter = parameter;
  gTickThread.thread = plat::CreateThread(TickThreadProc);
}

void StopTickThread() {
  if (!gTickThread.running) return;
  gTickThread.running = 0;
  plat::CloseThread(gTickThread.thread);  // waits for the thread's end
  gTickThread.thread = nullptr;
}
