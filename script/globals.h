// Script globals: the table of 1024 named variables declared by "Global.vrb", read and written by
// name, and the hooks of the maker's developer module (never loaded on this system, so every hook
// answers as when the module is absent). Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kGlobalVarMax = 1024;
inline constexpr int kGlobalFlagNameSize = 260;

// Variable types.
inline constexpr uint8_t kGlobalU8 = 1;
inline constexpr uint8_t kGlobalI16 = 2;
inline constexpr uint8_t kGlobalI32 = 3;
inline constexpr uint8_t kGlobalFloat = 4;
inline constexpr uint8_t kGlobalString = 5;

// One variable; each type keeps its value in its own field.
struct GlobalVar {
  char* name;  // heap copy (std::malloc), null in an unused record
  uint8_t type;
  uint8_t value8;
  int16_t value16;
  int32_t value32;
  float valueFloat;
  char* valueStr;  // heap string of a type-5 variable, or null
};

extern GlobalVar gGlobalVars[kGlobalVarMax];
extern int32_t gGlobalVarCount;
extern int32_t gGlobalDebugFlag;
extern void* gGlobalDebugModule;  // always null: the module is never loaded
extern int32_t gGlobalFlagCount;
extern char (*gGlobalFlagTable)[kGlobalFlagNameSize];

// Loads "Global.vrb" (or the given file) from the folder, then the overrides of
// "GlobalDebug.dat" unless skipDebug is set. The number of variables, or -1.
int32_t VKS_LoadGlobal(const char* file, const char* folder, int32_t folderLen, int32_t initArg,
                       int32_t skipDebug);
void VKS_ReleaseGlobal(int32_t unload);

// Reads "Global.vrb" text into the (released) table; the number of variables read.
int32_t ReadGlobalDeclarations(const char* data, size_t size, const char* fileName);
// Applies the records of "GlobalDebug.dat" data to the loaded table; the flag word read, or 0.
int32_t ApplyGlobalDebugData(const uint8_t* data, size_t size, const char* fileName);
// Reads "script\GFLAG.dat" data into gGlobalFlagCount and gGlobalFlagTable; 1, or 0 when damaged.
int32_t ReadGlobalFlagData(const uint8_t* data, size_t size);
void FreeGlobalFlagTable();

// By name.
int32_t GetGlobalInt(const char* name);
float GetGlobalFloat(const char* name);
const char* GetGlobalStr(const char* name);
int32_t GetGlobalType(const char* name);
GlobalVar* FindGlobal(const char* name);
int32_t SetGlobalInt(const char* name, int32_t value);
int32_t SetGlobalFloat(const char* name, float value);
int32_t SetGlobalStr(const char* name, const char* text);

// Store helpers of the machine and the restore: narrowing by the variable's type.
void StoreGlobalInt(GlobalVar* var, int32_t value);

// The developer module's hooks; 0 without the module.
int32_t NotifyGlobalUpdate(int32_t index, int32_t which);  // which: 0 global, 1 system variable
void NotifyAllGlobals();
int32_t OpenGlobalDialog();
int32_t CloseGlobalDialog();
int32_t IsGlobalDialog();
int32_t GetGlobalDebugFlag();
