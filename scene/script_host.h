// The script host: owns the game's root script machine, starts a game script at an entry, saves
// the machine chain into a slot file and restores it. Main thread only.
#pragma once
#include <cstdint>

#include "script/vm.h"

// The root machine of the running game, or null.
extern ScriptVM* gScriptVm;

// 1 when the game script runs from the entry; 0 when its file or the entry is missing.
int32_t StartGameScript(const char* name, int32_t entry);
