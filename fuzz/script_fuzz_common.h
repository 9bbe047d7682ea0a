// Shared set-up of the script fuzz targets: warnings are answered at once and not kept.
#pragma once
#include <cstdlib>

#include "platform/testhooks.h"

namespace scriptfuzz {

inline void Quiet() {
  static bool once = [] {
    setenv("KV_HEADLESS", "1", 0);
    plat::LoadTestHooksFromEnvironment();
    return true;
  }();
  (void)once;
  plat::SetScriptedMessageBoxAnswers({});
  plat::ClearShownMessageBoxes();
}

}  // namespace scriptfuzz
