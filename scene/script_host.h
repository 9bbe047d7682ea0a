// The script host: owns the game's root script machine, starts a game script at an entry, saves
// the machine chain into a slot file and restores it. Main thread only.
//
// Every start and restore loads the globals from "Global.vrb", reads the game's function
// definitions "VKScriptFuncEx.fnc" from the script folder "script_cn" and binds the game command
// table to the ids from its first id.
#pragma once
#include <cstdint>
#include <vector>

#include "script/vm.h"

inline constexpr const char* kGameScriptFolder = "script_cn";

// The root machine of the running game, or null.
extern ScriptVM* gScriptVm;

// The game command table bound at every start and restore (null-terminated; none until set).
void SetGameCommandTable(const ScriptFunc* table);
const ScriptFunc* GetGameCommandTable();

// 1 when the game script runs from the entry; 0 when its file or the entry is missing (the
// machine is then left ended and the caller stays where it is).
int32_t StartGameScript(const char* name, int32_t entry);
// A game continuing from the part of a slot file behind its fixed part (length bytes to the end
// of the file): 1, or 0 with a warning when the image is damaged or a script cannot be loaded, in
// which case the current game is kept.
int32_t RestoreGameScript(const uint8_t* block, uint32_t length);
// The restore in two steps, for a caller that checks more before it replaces the game: the new
// chain is built beside the running one (null, warned when the image is damaged; chainLength gets
// the chain image's length), then either adopted (the running game is replaced and the globals
// are loaded from behind the chain) or discarded.
ScriptVM* PrepareGameScript(const uint8_t* block, uint32_t length, uint32_t* chainLength);
void AdoptGameScript(ScriptVM* vm, const uint8_t* block, uint32_t length, uint32_t chainLength);
void DiscardGameScript(ScriptVM* vm);
// The machine chain image and then the globals image, appended to out; 1, or 0 (warned) when no
// game runs or an image cannot be made.
int32_t BuildGameScriptImages(std::vector<uint8_t>* out);
// Appends the machine chain image and then the globals image to a slot file; 1, or 0 (warned).
int32_t SaveGameScript(const char* path);
// Releases the game's machine chain (gScriptVm becomes null).
void DestroyGameScript();
int32_t SetStartScriptName(const char* name);
// Calls of another script file or of another entry below the innermost running machine, as the
// script calls of ids 1 and 2 make them; 1 when the called script runs.
int32_t InvokeGameScriptFile(const char* name, int32_t entry);
int32_t InvokeGameScriptEntry(int32_t entry);
