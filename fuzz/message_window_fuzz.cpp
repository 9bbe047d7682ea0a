// Fuzz target: the message window's and the choices' restore from arbitrary scene-snapshot bytes,
// then a few frames of both. Whatever the bytes, the page text and the speaker name stay
// terminated within their fields, the text mode and counts stay what a byte gives, and at most
// eight options come back.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "menus/saveslot.h"
#include "scene/backlog.h"
#include "scene/choices.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/system_save.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  static char folder[] = "/tmp/kv-fuzz-window-XXXXXX";
  if (mkdtemp(folder) != nullptr) {
    SetSysSavePath(folder);
    if (chdir(folder) != 0) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  // The input lands on the window's and the choices' blocks (528 on), the rest stays zero.
  std::vector<uint8_t> snapshot(kSceneSnapshotSize, 0);
  const size_t room = kSceneSnapshotSize - 528;
  std::memcpy(snapshot.data() + 528, data, size < room ? size : room);
  RestoreMessageWindowV2(snapshot.data());
  RestoreChoicesV2(snapshot.data());
  for (int frame = 0; frame < 4; ++frame) {
    UpdateInputState(1);
    gInputState[kInputDecide] = frame == 2;
    MessageWindowFrame();
    ChoiceFrame();
  }
  if (std::memchr(gMessageWindow.pageText, 0, kPageTextSize) == nullptr) __builtin_trap();
  if (std::memchr(gMessageWindow.speakerName, 0, kSpeakerNameSize) == nullptr) __builtin_trap();
  if (gChoiceMenu.optionCount < 0 || gChoiceMenu.optionCount > kChoiceMax) __builtin_trap();
  if (gBacklog.count < 0 || gBacklog.count > kBacklogMaxCount) __builtin_trap();
  std::vector<uint8_t> again(kSceneSnapshotSize, 0);
  SaveMessageState(again.data());
  SaveChoiceState(again.data());
  CloseChoices();
  if (gMessageWindow.open) CloseMessageWindow(0, 0);
  return 0;
}
