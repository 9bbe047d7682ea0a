// Placeholder game modes: the game step does nothing yet; skip follows the player's skip word.
#include "scene/game.h"
#include "core/globals.h"
#include "core/settings.h"
#include "scene/system_save.h"

int32_t gGameMode = 0;

int32_t GameModeFrame(int32_t) { return 0; }
void RequestEndGame() { gGameMode = 2; }
int32_t IsSkipping() {
  if (gScriptAutoMode != 0) return 0;
  if (gFpsOverride != 0) {
    gUserSkip = 0;
    return 0;
  }
  if (gUserSkip == 0) return 0;
  return (gSettings.skipAll & 1) != 0 || IsMessageRead() != 0 ? 1 : 0;
}
void UpdateInputState(int32_t) {}
