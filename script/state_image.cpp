// The machine chain image of a save slot: every machine of the chain as a fixed 53,648-byte
// record written field by field in little-endian order, and its restore with every field checked.
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "core/util.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "script/byte_io.h"
#include "script/vm_private.h"

namespace {

using scriptio::GetF32;
using scriptio::GetU32;
using scriptio::PutF32;
using scriptio::PutU32;

// Offsets of the machine record in the image. Pointer fields are 32-bit words there; only
// `child` is read back (nonzero: the next slot holds the machine below).
namespace at {
// WriteMachine never fills the code, string table and parent words. They hold their place in the
// record and stay zero because SaveVmChain allocates the image cleared.
constexpr size_t kHeaderWord = 4, kEntryCount = 8, kEntryId = 12, kEntryOffset = 1036, kState = 2060,
                 kCode = 2064, kStrings = 2068, kAuxStrings = 18852, kAgain = 35636, kOpcode = 35640,
                 kFunctionId = 35644, kEntry = 35648, kCall = 35652, kUserParam = 36008, kIp = 36012,
                 kStack = 36016, kTop = 41136, kLocalInt = 41140, kLocalFloat = 42804, kBlocks = 44468,
                 kDepth = 52980, kName = 52984, kDirLen = 53048, kDir = 53052, kParent = 53312,
                 kChild = 53316, kSloadPending = 53320, kSloadEntry = 53324, kSloadName = 53328;
// Inside a value (20 bytes), the call block (356) and a block (532).
constexpr size_t kValueSize = 20, kValKind = 0, kValType = 4, kValStr = 8, kValF = 12, kValI = 16;
// The 16 arguments end at 8 + 16 * 20 = 328 while the return type sits at 332, so the word at 328
// has no name here and stays zero in the image.
constexpr size_t kCallAgain = 0, kCallFirstDone = 4, kCallArgs = 8, kCallRetType = 332, kCallRetStr = 336,
                 kCallRetFloat = 340, kCallRetInt = 344, kCallVm = 348, kCallUserParam = 352, kCallSize = 356;
// The word at offset 4 of a block is likewise unnamed: it is neither written nor read.
constexpr size_t kBlockSize = 532, kBlkKind = 0, kBlkCaseCount = 8, kBlkEnd = 12, kBlkTarget = 16,
                 kBlkCaseValue = 272, kBlkCond = 528;
}  // namespace at

// These checks tie the literal offsets to the table sizes of the machine, for instance 12 + 4 *
// 256 = 1036. Changing a table constant stops the build instead of silently shifting the fields of
// existing saves.
static_assert(at::kEntryOffset == at::kEntryId + 4 * kScriptEntryMax);
static_assert(at::kState == at::kEntryOffset + 4 * kScriptEntryMax);
static_assert(at::kCode == at::kState + 4 && at::kStrings == at::kCode + 4);
static_assert(at::kAuxStrings == at::kStrings + 4 * kScriptStringMax);
static_assert(at::kAgain == at::kAuxStrings + 4 * kScriptStringMax);
// The extra 4 is the unnamed word between the last argument and the return type.
static_assert(at::kCallRetType == at::kCallArgs + at::kValueSize * kScriptArgMax + 4);
static_assert(at::kCallRetStr == at::kCallRetType + 4 && at::kCallRetFloat == at::kCallRetStr + 4);
static_assert(at::kCallVm == at::kCallRetInt + 4 && at::kCallUserParam == at::kCallVm + 4);
static_assert(at::kUserParam == at::kCall + at::kCallSize);
static_assert(at::kTop == at::kStack + at::kValueSize * kScriptStackSize);
static_assert(at::kLocalFloat == at::kLocalInt + 4 * kScriptLocalArrays * kScriptLocalElems);
static_assert(at::kBlocks == at::kLocalFloat + 4 * kScriptLocalArrays * kScriptLocalElems);
static_assert(at::kBlkCaseValue == at::kBlkTarget + 4 * kScriptCaseMax);
static_assert(at::kBlkCond + 4 == at::kBlockSize);
static_assert(at::kDepth == at::kBlocks + at::kBlockSize * kScriptBlockMax);
static_assert(at::kDirLen == at::kName + kScriptNameSize);
static_assert(at::kParent == at::kDir + kScriptDirSize);
// The last field must end exactly at the record size, 53328 + 320 = 53648, since the records stand
// back to back.
static_assert(at::kSloadName + kScriptSloadNameSize == kVmImageSize);

constexpr char kVersion[4] = {'1', '.', '0', '0'};
// n counts the machines below the root, and the root's own record is the second kVmImageSize. The
// sum is 64-bit because RestoreVmChain passes an n taken straight from the image, which could
// overflow 32 bits.
constexpr uint64_t ChainSize(uint64_t n) { return n * kVmImageSize + kVmChainHeaderSize + kVmImageSize; }
// Four children: 4 * 53648 + 12 + 53648 = 268252.
static_assert(ChainSize(4) == 268252);

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

void PutValue(uint8_t* p, const ScriptValue& v) {
  PutU32(p + at::kValKind, v.kind);
  PutU32(p + at::kValType, static_cast<uint32_t>(v.type));
  // A pointer would mean nothing after a reload, so the text of a string value is not saved at
  // all.
  PutU32(p + at::kValStr, 0);
  PutF32(p + at::kValF, v.f);
  PutU32(p + at::kValI, static_cast<uint32_t>(v.i));
}

// A value read back; a plain string has no text in the image and comes back empty.
ScriptValue GetValue(const uint8_t* p) {
  ScriptValue v{GetU32(p + at::kValKind), I32(p + at::kValType), nullptr, GetF32(p + at::kValF), I32(p + at::kValI)};
  // In a local reference `type` holds the subscript, so the kind has to be checked too, or a
  // subscript equal to kTypeString would be given a text. The empty text is a fresh copy because
  // slots free their `str` when they are overwritten.
  if (v.type == kTypeString && (v.kind == kValPlain || v.kind == 0)) v.str = DupString("");
  return v;
}

// Expects p to point at kVmImageSize zeroed bytes: the pointer words and unnamed gaps are skipped,
// not cleared.
void WriteMachine(const ScriptVM* vm, uint8_t* p) {
  PutU32(p + at::kHeaderWord, vm->headerWord);
  PutU32(p + at::kEntryCount, static_cast<uint32_t>(vm->entryCount));
  for (int k = 0; k < kScriptEntryMax; ++k) {
    PutU32(p + at::kEntryId + 4 * k, vm->entryId[k]);
    PutU32(p + at::kEntryOffset + 4 * k, vm->entryOffset[k]);
  }
  PutU32(p + at::kState, static_cast<uint32_t>(vm->state));
  PutU32(p + at::kAgain, vm->again);
  PutU32(p + at::kOpcode, vm->opcode);
  PutU32(p + at::kFunctionId, vm->functionId);
  PutU32(p + at::kEntry, vm->entry);
  uint8_t* c = p + at::kCall;
  PutU32(c + at::kCallAgain, vm->call.again);
  PutU32(c + at::kCallFirstDone, vm->call.firstDone);
  for (int j = 0; j < kScriptArgMax; ++j) PutValue(c + at::kCallArgs + at::kValueSize * j, vm->call.arg[j]);
  PutU32(c + at::kCallRetType, vm->call.retType);
  PutF32(c + at::kCallRetFloat, vm->call.retFloat);
  PutU32(c + at::kCallRetInt, static_cast<uint32_t>(vm->call.retInt));
  PutU32(c + at::kCallUserParam, vm->call.userParam);
  PutU32(p + at::kUserParam, vm->userParam);
  PutU32(p + at::kIp, vm->ip);
  // The whole stack goes out, not just the part up to `top`, so stale slots survive a save and
  // restore as well.
  for (int k = 0; k < kScriptStackSize; ++k) PutValue(p + at::kStack + at::kValueSize * k, vm->stack[k]);
  PutU32(p + at::kTop, static_cast<uint32_t>(vm->top));
  for (int a = 0; a < kScriptLocalArrays; ++a) {
    for (int e = 0; e < kScriptLocalElems; ++e) {
      // Both local tables have the same shape and 4-byte elements, so one offset serves the
      // integer and the float table.
      const size_t off = 4 * (a * kScriptLocalElems + e);
      PutU32(p + at::kLocalInt + off, static_cast<uint32_t>(vm->localInt[a][e]));
      PutF32(p + at::kLocalFloat + off, vm->localFloat[a][e]);
    }
  }
  for (int k = 0; k < kScriptBlockMax; ++k) {
    const ScriptBlock& b = vm->blocks[k];
    uint8_t* q = p + at::kBlocks + at::kBlockSize * k;
    PutU32(q + at::kBlkKind, b.kind);
    PutU32(q + at::kBlkCaseCount, static_cast<uint32_t>(b.caseCount));
    PutU32(q + at::kBlkEnd, b.end);
    for (int i = 0; i < kScriptCaseMax; ++i) {
      PutU32(q + at::kBlkTarget + 4 * i, b.target[i]);
      PutU32(q + at::kBlkCaseValue + 4 * i, static_cast<uint32_t>(b.caseValue[i]));
    }
    PutU32(q + at::kBlkCond, static_cast<uint32_t>(b.cond));
  }
  PutU32(p + at::kDepth, static_cast<uint32_t>(vm->depth));
  std::memcpy(p + at::kName, vm->name, kScriptNameSize);
  PutU32(p + at::kDirLen, vm->dirLen);
  std::memcpy(p + at::kDir, vm->dir, kScriptDirSize);
  // Only the presence of a child is recorded. Its record is the next slot of the image, which
  // SaveVmChain fills.
  PutU32(p + at::kChild, vm->child ? 1 : 0);
  PutU32(p + at::kSloadPending, vm->sloadPending);
  PutU32(p + at::kSloadEntry, vm->sloadEntry);
  std::memcpy(p + at::kSloadName, vm->sloadName, kScriptSloadNameSize);
}

// A text field of the image, always terminated.
void GetText(char* out, const uint8_t* p, size_t size) {
  std::memcpy(out, p, size);
  out[size - 1] = '\0';
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A name from outside the program may only lead below the game folder.
bool IsRelativeName(const char* s) {
  // A byte search for ':' cannot hit half of a double-byte character, since Shift-JIS trail bytes
  // start at 0x40 and ':' is 0x3A.
  if (s[0] == '\\' || s[0] == '/' || std::strchr(s, ':')) return false;
  const char* start = s;
  for (const char* p = s;; ) {
    if (*p == '\0' || *p == '\\' || *p == '/') {
      // Only a path part of exactly two dots is refused: "a\..\b" fails, while "a..b" and "..."
      // pass. An empty name has one empty part and passes too.
      if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
      if (*p == '\0') return true;
      start = ++p;
      continue;
    }
    // A Shift-JIS trail byte can be 0x5C, the code of the backslash, so double-byte characters are
    // stepped over whole. The test of p[1] keeps a lone lead byte at the end from carrying p past
    // the terminator.
    p += (IsSjisLeadByte(p) && p[1]) ? 2 : 1;
  }
}

// Copies a machine image over vm: pointers to none, the call block's machine itself, every
// count and index into its table's range. False when a field cannot be made safe.
bool ReadMachine(const uint8_t* p, ScriptVM* vm) {
  vm->headerWord = GetU32(p + at::kHeaderWord);
  // A count may equal the table size, so 300 becomes 256. `top` and `depth` below are indexes and
  // stop one short of it.
  vm->entryCount = Clamp(I32(p + at::kEntryCount), 0, kScriptEntryMax);
  for (int k = 0; k < kScriptEntryMax; ++k) {
    vm->entryId[k] = GetU32(p + at::kEntryId + 4 * k);
    vm->entryOffset[k] = GetU32(p + at::kEntryOffset + 4 * k);
  }
  vm->state = I32(p + at::kState);
  if (vm->state < kVmConstructed || vm->state > kVmRunning) vm->state = kVmStopped;
  // The code comes from the script file, not the image. LoadMachineFiles fills both fields once
  // the record has been accepted.
  vm->code = nullptr;
  vm->codeSize = 0;
  vm->again = GetU32(p + at::kAgain);
  vm->opcode = GetU32(p + at::kOpcode);
  vm->functionId = GetU32(p + at::kFunctionId);
  vm->entry = GetU32(p + at::kEntry);
  const uint8_t* c = p + at::kCall;
  vm->call.again = GetU32(c + at::kCallAgain);
  vm->call.firstDone = GetU32(c + at::kCallFirstDone);
  // The old `str` pointers are overwritten without being freed, here and in the stack below, so
  // the machine must have been released or newly set up before this call.
  for (int j = 0; j < kScriptArgMax; ++j) vm->call.arg[j] = GetValue(c + at::kCallArgs + at::kValueSize * j);
  vm->call.retType = GetU32(c + at::kCallRetType);
  vm->call.retStr = nullptr;
  vm->call.retFloat = GetF32(c + at::kCallRetFloat);
  vm->call.retInt = I32(c + at::kCallRetInt);
  vm->call.vm = vm;
  vm->call.userParam = GetU32(c + at::kCallUserParam);
  vm->userParam = GetU32(p + at::kUserParam);
  // Taken as it stands because the code size is not known yet. LoadMachineFiles compares it with
  // the size of the loaded file.
  vm->ip = GetU32(p + at::kIp);
  for (int k = 0; k < kScriptStackSize; ++k) vm->stack[k] = GetValue(p + at::kStack + at::kValueSize * k);
  vm->top = Clamp(I32(p + at::kTop), 0, kScriptStackSize - 1);
  for (int a = 0; a < kScriptLocalArrays; ++a) {
    for (int e = 0; e < kScriptLocalElems; ++e) {
      const size_t off = 4 * (a * kScriptLocalElems + e);
      vm->localInt[a][e] = I32(p + at::kLocalInt + off);
      vm->localFloat[a][e] = GetF32(p + at::kLocalFloat + off);
    }
  }
  for (int k = 0; k < kScriptBlockMax; ++k) {
    ScriptBlock& b = vm->blocks[k];
    const uint8_t* q = p + at::kBlocks + at::kBlockSize * k;
    b.kind = GetU32(q + at::kBlkKind);
    b.caseCount = Clamp(I32(q + at::kBlkCaseCount), 0, kScriptCaseMax);
    b.end = GetU32(q + at::kBlkEnd);
    for (int i = 0; i < kScriptCaseMax; ++i) {
      b.target[i] = GetU32(q + at::kBlkTarget + 4 * i);
      b.caseValue[i] = I32(q + at::kBlkCaseValue + 4 * i);
    }
    b.cond = I32(q + at::kBlkCond);
  }
  vm->depth = Clamp(I32(p + at::kDepth), 0, kScriptBlockMax - 1);
  GetText(vm->name, p + at::kName, kScriptNameSize);
  vm->dirLen = GetU32(p + at::kDirLen);
  GetText(vm->dir, p + at::kDir, kScriptDirSize);
  vm->parent = nullptr;
  vm->child = nullptr;
  vm->sloadPending = GetU32(p + at::kSloadPending);
  vm->sloadEntry = GetU32(p + at::kSloadEntry);
  GetText(vm->sloadName, p + at::kSloadName, kScriptSloadNameSize);
  // The file name of a switch is only used while the switch is pending; otherwise the field is
  // left over from an earlier switch (or never cleared at all) and is cleared, not judged.
  if (!vm->sloadPending) std::memset(vm->sloadName, 0, sizeof(vm->sloadName));
  // A waiting call resumes only as a call of a function the machine can have.
  if (vm->again && (vm->opcode != 4 || vm->functionId >= static_cast<uint32_t>(kScriptFuncMax))) return false;
  // No call is waiting at this point, as the check above has refused that case, so an id out of
  // range is only a leftover and can be zeroed.
  if (vm->functionId >= static_cast<uint32_t>(kScriptFuncMax)) vm->functionId = 0;
  // A file name cleared above is empty and passes, so without a pending switch only the name and
  // folder decide.
  return IsRelativeName(vm->name) && IsRelativeName(vm->dir) && IsRelativeName(vm->sloadName);
}

// Loads the code, string table and default definitions of a restored machine from folder.
bool LoadMachineFiles(ScriptVM* vm, const char* folder) {
  char fileName[kScriptNameSize + 8];
  // GetText has terminated the name, so the strcat finds its end, and the 8 spare bytes have room
  // for the extension.
  std::memcpy(fileName, vm->name, sizeof(vm->name));
  std::strcat(fileName, ".bnr");
  uint8_t* code = nullptr;
  uint32_t size = LoadFile(folder, fileName, &code);
  if (size == 0 || !code) return false;
  // The size is tested first so that memcmp has its four bytes to read. An ip equal to the size is
  // accepted: it stands at the end of the code.
  if (size < kVmChainHeaderSize || std::memcmp(code, "VSCR", 4) != 0 || vm->ip > size) {
    WarningBox(nullptr, SJIS("[%s] ファイルが開けません"), fileName);
    FreeFileBuffer(code);
    return false;
  }
  // From here the machine holds the buffer. On the refusal above it was still local and had to be
  // freed there.
  vm->code = code;
  vm->codeSize = size;
  LoadStringTable(vm, vm->name);
  LoadScriptFuncTable(vm, nullptr, nullptr);
  return true;
}

void ReleaseAll(ScriptVM* vm) {
  ResetScript(vm);
  FreeAuxStringTable(vm);
  ClearValueStack(vm);
  DestroyChildChain(vm);
}

// Returns 0 so that RestoreVmChain can hand the result straight on as its own failure value. The
// state is set after the release, so the root ends stopped whatever ReadMachine had put there.
uint32_t Refuse(ScriptVM* root, const char* why) {
  WarningBox(nullptr, SJIS("スクリプトのセーブデータが壊れています。[%s]"), why);
  ReleaseAll(root);
  root->state = kVmStopped;
  return 0;
}

}  // namespace

uint32_t SaveVmChain(ScriptVM* root, uint8_t** out, uint32_t n) {
  *out = nullptr;
  // With at most 1024 children the size is 1025 * 53648 + 12 = 54,989,212, which fits the 32-bit
  // size word. An n of 0 is valid and saves the root alone.
  if (!root || n > 1024) return 0;
  const uint32_t size = static_cast<uint32_t>(ChainSize(n));
  // The size follows n, not the real length of the chain, so slots without a machine stay zero. On
  // success the caller owns this buffer.
  uint8_t* image = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!image) return 0;
  std::memcpy(image, kVersion, 4);
  PutU32(image + 4, n);
  PutU32(image + 8, size);
  WriteMachine(root, image + kVmChainHeaderSize);
  const ScriptVM* vm = root->child;
  for (uint32_t k = 0; k < n && vm; ++k, vm = vm->child) {
    // Slot 0 is the root's, so child k goes to slot k + 1; the first one starts at 12 + 53648 =
    // 53660.
    WriteMachine(vm, image + kVmChainHeaderSize + kVmImageSize * (k + 1));
  }
  // A machine left over means the chain is deeper than n. The user is warned, but the image with
  // the first n children is still returned.
  if (vm) WarningBox(nullptr, SJIS("セーブ可能なCall回数を超えています。[%d]"), static_cast<int>(n));
  *out = image;
  return size;
}

uint32_t RestoreVmChain(ScriptVM* root, const uint8_t* image, uint32_t length) {
  // The old chain goes before anything is checked, because ReadMachine writes over its pointers. A
  // failed restore therefore leaves a stopped root, not the previous scripts.
  ReleaseAll(root);
  FreeStringTable(root);
  if (!image || length < kVmChainHeaderSize) return Refuse(root, "header");
  const uint32_t n = GetU32(image + 4);
  const uint32_t stored = GetU32(image + 8);
  if (std::memcmp(image, kVersion, 4) != 0) return Refuse(root, "version");
  // After this check `stored` lies within the buffer, and the later bounds are tested against it.
  // Bytes beyond it are ignored.
  if (stored > length) return Refuse(root, "length");
  const uint64_t expected = ChainSize(n);
  // A size that disagrees with n only warns. The checks on the root and on each child's slot below
  // decide whether the records are really there.
  if (stored != expected) {
    WarningBox(nullptr, SJIS("なんかスクリプトセーブのファイルサイズ。前と違わくね？[%d:%d]"), static_cast<int>(stored),
               static_cast<int>(expected));
  }
  if (stored < kVmChainHeaderSize + kVmImageSize) return Refuse(root, "root");
  const uint8_t* p = image + kVmChainHeaderSize;
  // Read from the image itself, since ReadMachine sets `child` to null.
  const bool rootHasChild = GetU32(p + at::kChild) != 0;
  if (!ReadMachine(p, root)) return Refuse(root, "fields");
  if (!LoadMachineFiles(root, root->dir)) {
    ReleaseAll(root);
    root->state = kVmStopped;
    return 0;
  }
  ScriptVM* last = root;
  bool more = rootHasChild;
  for (uint32_t k = 0; k < n && more; ++k) {
    const uint64_t slot = kVmChainHeaderSize + static_cast<uint64_t>(kVmImageSize) * (k + 1);
    // The first child, for example, needs 53660 + 53648 = 107308 stored bytes. The slot is 64-bit
    // so that a large k cannot wrap around and pass.
    if (slot + kVmImageSize > stored) return Refuse(root, "child");
    const uint8_t* q = image + slot;
    more = GetU32(q + at::kChild) != 0;
    ScriptVM* child = new ScriptVM;
    InitScriptVm(child);
    if (!ReadMachine(q, child)) {
      // The child is not linked to the chain yet, so releasing the root would not reach it and it
      // has to be deleted on its own.
      DeleteScriptVm(child, 1);
      return Refuse(root, "fields");
    }
    // Every level comes from the root's folder.
    SetScriptDir(child, root->dir, root->dirLen);
    if (!LoadMachineFiles(child, root->dir)) {
      DeleteScriptVm(child, 1);
      ReleaseAll(root);
      root->state = kVmStopped;
      return 0;
    }
    // Linked only once it is fully loaded; from here a later failure frees it together with the
    // root's chain.
    child->parent = last;
    last->child = child;
    last = child;
  }
  return stored;
}
