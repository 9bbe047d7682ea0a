// The script machine: its records, the chain of machines, script files, the frame loop and calls.
//
// One ScriptVM runs one compiled script: code with its entry table, a string table, a value stack,
// local arrays, a stack of open control-flow blocks and the call block through which built-ins and
// game handlers receive their arguments. A script that calls another script gets a child machine;
// only the deepest machine of a chain executes, its parent waits until it ends. Heap strings held by
// machines come from std::malloc and are freed with std::free. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kScriptEntryMax = 256;      // entry table
inline constexpr int kScriptStringMax = 4196;    // string-table slots
inline constexpr int kScriptStackSize = 256;     // value stack; slot 0 is never used
inline constexpr int kScriptLocalArrays = 26;    // per kind (integer, float)
inline constexpr int kScriptLocalElems = 16;     // elements per local array
inline constexpr int kScriptBlockMax = 16;       // block stack; block 0 is never used
inline constexpr int kScriptArgMax = 16;         // call arguments
inline constexpr int kScriptCaseMax = 64;        // switch cases
inline constexpr int kScriptFuncMax = 1024;      // function ids
inline constexpr int kScriptFirstHandlerId = 128;
inline constexpr int kScriptNameSize = 64;
inline constexpr int kScriptDirSize = 260;
inline constexpr int kScriptSloadNameSize = 320;

// Machine states.
inline constexpr int32_t kVmConstructed = 0;
inline constexpr int32_t kVmStopped = 1;  // loaded but not running, or ended
inline constexpr int32_t kVmRunning = 2;

// Value kinds (ScriptValue::kind) and value types (ScriptValue::type of a plain value).
inline constexpr uint32_t kValGlobalRef = 1;
inline constexpr uint32_t kValLocalRef = 2;
inline constexpr uint32_t kValStringRef = 3;
inline constexpr uint32_t kValPlain = 5;
inline constexpr int32_t kTypeInt = 3;
inline constexpr int32_t kTypeFloat = 4;
inline constexpr int32_t kTypeString = 5;

// Block kinds (ScriptBlock::kind).
inline constexpr uint32_t kBlockIf = 2;
inline constexpr uint32_t kBlockElseIf = 3;
inline constexpr uint32_t kBlockFor = 5;
inline constexpr uint32_t kBlockWhile = 6;
inline constexpr uint32_t kBlockSwitch = 7;
inline constexpr int32_t kDefaultCase = static_cast<int32_t>(0x80000000u);

struct ScriptVM;
struct ScriptProgram;

// One stack slot or call argument. For a reference `type` is the subscript (-1 when none) and `i`
// the global index, local number or string index.
struct ScriptValue {
  uint32_t kind;
  int32_t type;
  char* str;  // owned; plain string values only
  float f;
  int32_t i;
};

struct ScriptCallBlock {
  uint32_t again;      // set by a handler to be called again next frame with the same arguments
  uint32_t firstDone;  // the handler's own first-call mark; cleared when the call finishes
  ScriptValue arg[kScriptArgMax];
  uint32_t reserved;
  uint32_t retType;
  char* retStr;  // owned by the machine once set
  float retFloat;
  int32_t retInt;
  ScriptVM* vm;
  uint32_t userParam;
};

struct ScriptBlock {
  uint32_t kind;
  uint32_t reserved;
  int32_t caseCount;
  uint32_t end;  // code offset just behind the construct
  uint32_t target[kScriptCaseMax];
  int32_t caseValue[kScriptCaseMax];
  int32_t cond;
};

struct ScriptFuncDef {
  char name[32];
  uint8_t argc;
  uint8_t pad[3];
  uint32_t retType;  // 3 integer, 4 float, 5 string; other values push nothing
  uint8_t argType[kScriptArgMax];  // 1, 2, 3, 7 integer; 4 float; 5 string; 6 any
  uint8_t unread[64];
  char* argDefault[kScriptArgMax];  // owned defaults of string arguments, or null
};

using ScriptFunc = int32_t (*)(ScriptCallBlock* block);

struct ScriptVM {
  uint32_t reserved;
  uint32_t headerWord;
  int32_t entryCount;
  uint32_t entryId[kScriptEntryMax];
  uint32_t entryOffset[kScriptEntryMax];
  int32_t state;
  uint8_t* code;      // the whole ".bnr" file; offsets count from its first byte
  uint32_t codeSize;  // bytes of code; every fetch and jump is checked against it
  char* strings[kScriptStringMax];
  char* auxStrings[kScriptStringMax];
  uint32_t again;
  uint32_t opcode;
  uint32_t functionId;
  uint32_t entry;
  ScriptCallBlock call;
  uint32_t userParam;
  uint32_t ip;
  ScriptValue stack[kScriptStackSize];
  int32_t top;
  int32_t localInt[kScriptLocalArrays][kScriptLocalElems];
  float localFloat[kScriptLocalArrays][kScriptLocalElems];
  ScriptBlock blocks[kScriptBlockMax];
  int32_t depth;
  char name[kScriptNameSize];
  uint32_t dirLen;
  char dir[kScriptDirSize];
  ScriptVM* parent;
  ScriptVM* child;
  uint32_t sloadPending;
  uint32_t sloadEntry;
  char sloadName[kScriptSloadNameSize];
  // The code translated for the dispatch loop (owned; made again whenever the code changes). Not
  // part of the state image.
  ScriptProgram* program;
};

// ---- machines and the chain ----
void InitScriptVm(ScriptVM* vm);
void SetScriptDir(ScriptVM* vm, const char* dir, uint32_t dirLen);
void ResetScript(ScriptVM* vm);
void FreeStringTable(ScriptVM* vm);
void FreeAuxStringTable(ScriptVM* vm);
// Frees the stack's strings and clears the value stack (top 0).
void ClearValueStack(ScriptVM* vm);
void DestroyScriptVm(ScriptVM* vm);
void DeleteScriptVm(ScriptVM* vm, uint32_t flags);  // bit 0: also delete vm itself
// Destroys and deletes the whole chain below vm; vm->child becomes null.
void DestroyChildChain(ScriptVM* vm);
const char* GetInnermostScriptName(ScriptVM* vm);
ScriptVM* GetRootVm(ScriptVM* vm);
int32_t GetChildDepth(ScriptVM* vm);
uint32_t ClearCallAgain(ScriptVM* vm);

// ---- the frame loop ----
int32_t StartScriptEntry(ScriptVM* vm, uint32_t entry, uint32_t userParam);
// One frame of the chain that starts at vm; the state of vm afterwards (0 for null).
int32_t RunScript(ScriptVM* vm);

// ---- script files ----
// The definitions of every function id, shared by all machines, and the game's handlers for the
// ids from 128 (index id - 128).
extern ScriptFuncDef gScriptFuncDefs[kScriptFuncMax];
extern ScriptFunc gScriptHandlers[kScriptFuncMax - kScriptFirstHandlerId];

// Loads "<name>.bnr", its string table and the default definitions; the machine is left in state
// 1 with its code, or, when the code cannot be loaded, with no code and no entries.
void LoadScriptFile(ScriptVM* vm, const char* name);
void LoadStringTable(ScriptVM* vm, const char* name);
void LoadAuxStringTable(ScriptVM* vm, const char* name);
const char* GetAuxString(ScriptVM* vm, int32_t index);
// Reads a ".fnc" (null: "VKScriptFunc.fnc") from the machine's folder; with a null-terminated
// handler table and a first id of 128 or more the handlers are bound from that id. 1, or 0.
int32_t LoadScriptFuncTable(ScriptVM* vm, const char* file, const ScriptFunc* handlers);
void FreeScriptFuncDefs();

// ---- values and operators ----
// Pushes onto the value stack (the slot's old string is freed first); 0 with the overflow warning
// when the stack is full. PushString takes ownership of its heap string (freed when not pushed).
int32_t PushInt(ScriptVM* vm, uint32_t kind, int32_t value, int32_t type);
int32_t PushFloat(ScriptVM* vm, uint32_t kind, float value, int32_t type);
int32_t PushString(ScriptVM* vm, char* str);
// The top value resolved to a plain value that the caller owns (free its str).
ScriptValue PopValue(ScriptVM* vm);
// Stores through the reference at the top; with repush set, top is first raised onto the slot of
// the reference just popped. The string is copied.
void AssignInt(ScriptVM* vm, int32_t value, int32_t repush);
void AssignFloat(ScriptVM* vm, float value, int32_t repush);
void AssignString(ScriptVM* vm, const char* str, int32_t repush);
// Reads the operator sub-code and executes it; always 0 (operators never yield).
int32_t ExecOperator(ScriptVM* vm);
// The next code word (ip += 4). A fetch outside the code ends the machine with a warning and gives 0.
uint32_t FetchCodeInt(ScriptVM* vm);
float FetchCodeFloat(ScriptVM* vm);

// ---- calls ----
// The built-in functions of ids 0 to 18 (0 to 2 are dispatched before the table).
inline constexpr int kScriptBuiltinCount = 19;
extern const ScriptFunc gBuiltinFuncs[kScriptBuiltinCount];
// Executes call instruction 4; the called function's result.
int32_t CallFunction(ScriptVM* vm);
// Id 0: asks the root to switch to another file (carried out by RunScript).
int32_t RequestSload(ScriptVM* vm, ScriptCallBlock* block);
// Id 1 and id 2: a child machine runs another file, or another entry of this file.
int32_t InvokeScriptFile(ScriptVM* vm, ScriptCallBlock* block);
int32_t InvokeScriptEntry(ScriptVM* vm, ScriptCallBlock* block);
// Carries out a pending switch on a root machine; 1, or 0 when refused.
int32_t ExecuteSload(ScriptVM* vm, const char* name, uint32_t entry);

// ---- machine state images ----
inline constexpr uint32_t kVmImageSize = 53648;
inline constexpr uint32_t kVmChainHeaderSize = 12;
// The chain as an image with room for n child levels (std::malloc'd into *out, the caller frees
// it); its size, or 0.
uint32_t SaveVmChain(ScriptVM* root, uint8_t** out, uint32_t n);
// Rebuilds the chain from an image of length bytes into root; the stored size, or 0 when the
// image is refused or a level's script cannot be loaded (root is then left ended, with no chain).
uint32_t RestoreVmChain(ScriptVM* root, const uint8_t* image, uint32_t length);
// The global variables as a name-keyed image (std::malloc'd); its size, or 0.
uint32_t SaveGlobals(uint8_t** out);
// Restores the variables from an image of at most length bytes; the stored size, or 0.
uint32_t LoadGlobals(const uint8_t* image, uint32_t length);
// Restores one entry (name matched against the leading bytes of each variable's name); the
// entry's length, or 0 when it does not fit.
uint32_t LoadGlobalEntry(const uint8_t* entry, uint32_t length);
