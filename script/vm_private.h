// Helpers shared by the script machine's own files (private to script/).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "script/vm.h"

// Heap copies for strings owned by machines and tables (std::malloc); null gives "".
char* DupString(const char* text);
char* DupBytes(const char* bytes, size_t n);
// Float to integer toward zero as the processor's truncating conversion does it: a value outside
// the integer range (or not a number) gives the integer indefinite 0x80000000, never a fault.
int32_t TruncToInt(float f);
// Copies text into a fixed field, always terminated; false when it had to be cut.
bool CopyField(char* out, size_t outSize, const char* text);
// The damaged-file warning of the script files.
void WarnDamagedFile(const char* name);

// Shift-JIS scanning without a length limit. The text of data ends at its first NUL, at its end,
// or at a lead byte whose trail byte is missing; a lead byte takes its trail byte along untested,
// so a two-byte character is never cut.
// fullLeadSet: every CP932 lead byte (0x81-0x9F, 0xE0-0xFC, as "Global.vrb" is read) instead of
// the narrower set of the ".txt" string tables.
size_t SjisTextLength(const char* data, size_t size, bool fullLeadSet = false);
// The index just behind the run of non-delimiter characters that starts at pos (pos itself when
// a delimiter stands there).
size_t SjisRunEnd(const char* text, size_t len, size_t pos, const char* delims, bool fullLeadSet = false);

// The next code word at ip; false (the machine ended, with the warning) when it lies outside the
// code.
bool FetchWord(ScriptVM* vm, uint32_t* word);

// The loaders' work on data already read (the fuzz targets call these directly).
// Cuts text at commas into a table. The main table turns a lone comma into an empty entry and
// adds one empty entry behind the last field; the second table leaves both out.
void CutStringTable(char** table, const char* data, size_t size, const char* fileName, bool main);
// Reads the header and entry table of a ".bnr"; 0 (with the warning) when it cannot be a script.
int ReadCodeHeader(ScriptVM* vm, const uint8_t* code, uint32_t size, const char* fileName);
// Reads ".fnc" data into the definitions and binds the handlers; 1, or 0 when damaged at its head.
int32_t ReadFuncTableData(const uint8_t* data, size_t size, const char* fileName, const ScriptFunc* handlers);

// Control instruction 0 (its sub-code follows); the yield result.
int32_t ExecControl(ScriptVM* vm);
// The top value as an integer: a float truncated toward zero, a string 0.
int32_t PopInt(ScriptVM* vm);

// ---- the translated code ----
// A code file translated once into internal instructions, one per word offset: the instruction
// that starts at that offset with its operands, validated against the code's end. Offsets stay
// the machine's program counter; whatever the translation cannot run directly (damaged code,
// rare forms) goes through the word-by-word interpreter, whose warnings therefore stay the same.
// Translates vm's code (again) unless the current translation is of this code.
void TranslateScriptCode(ScriptVM* vm);
void FreeScriptProgram(ScriptVM* vm);
// Runs vm from ip until an instruction yields or the machine stops.
void RunTranslated(ScriptVM* vm);
// Counts the changes of the function definitions (the translation depends on the built-ins').
extern uint32_t gScriptFuncDefsVersion;
// Off: every instruction goes through the word-by-word interpreter (for comparing the two).
void SetScriptTranslation(bool on);
// One instruction through the word-by-word interpreter, finished blocks popped after it; true when
// the machine is to stop running for this frame.
bool InterpretOne(ScriptVM* vm);
// Pops every innermost block whose end is where execution now stands.
void PopFinishedBlocks(ScriptVM* vm);

// A value cleared field by field: a cleared record can become a string store whose start costs
// more than the call it prepares.
[[gnu::always_inline]] inline void ZeroValue(ScriptValue& v) {
  v.kind = 0;
  v.type = 0;
  v.str = nullptr;
  v.f = 0.0f;
  v.i = 0;
}

// The call block as a call prepares it (the interpreter's and the translated code's): the
// arguments' strings of the last call freed and the arguments cleared (unless they already are),
// its result freed, and the fields reset field by field (zeroing the record would lose the strings,
// and a cleared record costs more than the call it prepares).
[[gnu::always_inline]] inline void PrepareCallBlock(ScriptCallBlock* call, ScriptVM* vm, bool argsClear) {
  if (!argsClear) {
    for (ScriptValue& a : call->arg) {
      if (a.str) std::free(a.str);
      ZeroValue(a);
    }
  }
  if (call->retStr) std::free(call->retStr);
  call->again = 0;
  call->firstDone = 0;
  call->reserved = 0;
  call->retType = 0;
  call->retStr = nullptr;
  call->retFloat = 0.0f;
  call->retInt = 0;
  call->vm = vm;
  call->userParam = vm->userParam;
}
