// The system save "Sys.sav": read-message bits, the two seen tables and the 1024 system variables,
// kept in memory; the current script and its last marked message.
//
// The file has no header; each block has its fixed place and is read on its own, so a missing or
// short file simply reads as zeros and the first write creates it. A block write replaces the
// whole file atomically (the other blocks kept as they are on disk): a failed write keeps the old
// file and is logged. Numbers outside
// the tables (messages 0..4095, seen tables 0/1 with indexes 0..999,999, variables 0..1023) are
// reported and ignored and read as 0. Main thread only.
#pragma once
#include <cstdint>

inline constexpr uint32_t kReadFlagsOffset = 0;
inline constexpr uint32_t kReadFlagsSize = 0x80000;  // 1024 scripts x 512 bytes
inline constexpr uint32_t kReadBlockSize = 512;
inline constexpr int32_t kMessagesPerScript = 4096;
inline constexpr uint32_t kSeenOffset = 524288;
inline constexpr uint32_t kSeenTableSize = 1000000;
inline constexpr uint32_t kSeenSize = 2 * kSeenTableSize;
inline constexpr uint32_t kSysVarOffset = 2524288;
inline constexpr int32_t kSysVarCount = 1024;
inline constexpr uint32_t kSysVarSize = 4096;
inline constexpr uint32_t kSysSaveSize = 2528384;
inline constexpr int32_t kScriptNameTableMax = 1024;
static_assert(kReadFlagsOffset + kReadFlagsSize == kSeenOffset);
static_assert(kSeenOffset + kSeenSize == kSysVarOffset);
static_assert(kSysVarOffset + kSysVarSize == kSysSaveSize);
static_assert(kSysVarSize == kSysVarCount * 4);

extern uint8_t gReadFlags[kReadFlagsSize];
extern uint8_t gSeenTables[2][kSeenTableSize];
extern uint32_t gSystemVariables[kSysVarCount];
// The script names whose position selects a block of read bits; null-terminated.
extern const char* const* gScriptNames;
// The first digit of the current script's name minus '0' (1: the first edition's content).
extern int32_t gFirstEditionScript;
extern int32_t gScriptNumber;

void SetSysSavePath(const char* folder);
const char* GetSysSavePath();
// copy 0 reads into the live block; another value into a comparison copy.
void LoadReadFlags(int32_t copy);
void LoadSeenFlags(int32_t copy);
void LoadSystemVariables(int32_t copy);
// 1 once the live read bits and variables have been read from the file: before that, the blocks
// in memory are empty and writing them would wipe the player's file (a start that fails).
int32_t SystemSaveLoaded();
void SaveReadFlags();
void SaveSeenFlags();
void SaveSystemVariables();

void MarkMessageRead(int32_t n);
// 1 when the message after the last marked one was read before (or a scene is replayed), 2 when
// the line counter still counts it as read, else 0.
int32_t IsMessageRead();
void SetLineCounter(int32_t n);
int32_t GetLineCounter();

void SetSeenFlag(int32_t table, int32_t index, uint8_t value);
uint8_t GetSeenFlag(int32_t table, int32_t index);

uint32_t GetSystemVariable(int32_t n);
void SetSystemVariable(int32_t n, uint32_t value);
void SetSystemVariableSaved(int32_t n, uint32_t value);
uint32_t* GetSystemVariablesBase();

void SetCurrentScript(const char* name);
const char* GetCurrentScriptName();
int32_t GetCurrentScriptPosition();
int32_t GetLastMarkedMessage();
// Nonzero when the given folder (the first edition's save folder) holds "sys.sav".
int32_t SysSaveExists(const char* firstEditionFolder);
