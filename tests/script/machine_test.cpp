// Machine records: construction, reset, release, chains and the local-number rule.
#include "script_fixture.h"

namespace scripttest {
namespace {

class MachineTest : public ScriptTest {};

TEST_F(MachineTest, ConstructionZeroesTheWholeRecordAndSetsTheFolder) {
  auto vm = std::make_unique<ScriptVM>();
  std::memset(vm.get(), 0xA5, sizeof(ScriptVM));
  InitScriptVm(vm.get());
  EXPECT_STREQ(vm->dir, "bnr");
  EXPECT_EQ(vm->dirLen, 0u);
  EXPECT_EQ(vm->state, kVmConstructed);
  // Every byte except the folder name is zero.
  ScriptVM expected;
  std::memset(&expected, 0, sizeof(expected));
  std::memcpy(expected.dir, "bnr", 4);
  EXPECT_EQ(std::memcmp(vm.get(), &expected, sizeof(ScriptVM)), 0);
}

TEST_F(MachineTest, ResetFreesCallStringsCodeAndTableAndEmptiesEntries) {
  VmPtr vm = NewVm();
  vm->code = static_cast<uint8_t*>(std::malloc(16));
  vm->codeSize = 16;
  vm->entryCount = 2;
  vm->entryId[1] = 7;
  vm->strings[4195] = DupTestString("x");
  vm->call.retStr = DupTestString("r");
  vm->call.arg[15].str = DupTestString("a");
  vm->call.arg[15].i = 9;
  vm->ip = 40;
  vm->state = kVmRunning;
  ResetScript(vm.get());
  EXPECT_EQ(vm->code, nullptr);
  EXPECT_EQ(vm->codeSize, 0u);
  EXPECT_EQ(vm->entryCount, 0);
  EXPECT_EQ(vm->entryId[1], 0u);
  EXPECT_EQ(vm->strings[4195], nullptr);
  EXPECT_EQ(vm->call.retStr, nullptr);
  EXPECT_EQ(vm->call.arg[15].str, nullptr);
  EXPECT_EQ(vm->call.arg[15].i, 0);
  EXPECT_EQ(vm->ip, 0u);
  EXPECT_EQ(vm->state, kVmRunning);  // a reset leaves the state alone
}

TEST_F(MachineTest, ChainQueriesAndDestructionOfThreeMachines) {
  VmPtr root = NewVm();
  ScriptVM* a = new ScriptVM;
  ScriptVM* b = new ScriptVM;
  InitScriptVm(a);
  InitScriptVm(b);
  std::strcpy(root->name, "root");
  std::strcpy(a->name, "middle");
  std::strcpy(b->name, "leaf");
  root->child = a;
  a->parent = root.get();
  a->child = b;
  b->parent = a;
  // Each owns strings the release must free (the leak checker of the sanitizer build sees them).
  b->code = static_cast<uint8_t*>(std::malloc(8));
  b->strings[0] = DupTestString("s");
  b->auxStrings[1] = DupTestString("t");
  b->stack[1].str = DupTestString("u");
  a->stack[255].str = DupTestString("v");
  b->again = 1;
  b->functionId = 130;

  EXPECT_STREQ(GetInnermostScriptName(root.get()), "leaf");
  EXPECT_STREQ(GetInnermostScriptName(b), "leaf");
  EXPECT_EQ(GetRootVm(b), root.get());
  EXPECT_EQ(GetChildDepth(root.get()), 2);
  EXPECT_EQ(GetChildDepth(b), 0);
  EXPECT_EQ(ClearCallAgain(root.get()), 130u);
  EXPECT_EQ(b->again, 0u);

  DestroyScriptVm(root.get());
  EXPECT_EQ(root->child, nullptr);
  EXPECT_STREQ(GetInnermostScriptName(root.get()), "root");
}

TEST_F(MachineTest, DestroyFreesTheStringsOnTheStack) {
  ScriptVM* vm = new ScriptVM;
  InitScriptVm(vm);
  for (int i = 1; i < kScriptStackSize; ++i) vm->stack[i].str = DupTestString("stacked");
  vm->top = 255;
  DeleteScriptVm(vm, 1);  // no leak reported by the sanitizer build
}

TEST_F(MachineTest, LocalNumberSelectsArrayKindAndIndex) {
  VmPtr vm = NewVm();
  // Local 27 subscript 3: element 3 of the second float array; local 3 subscript 5: integers.
  vm->localFloat[1][3] = 2.5f;
  vm->localInt[3][5] = 42;
  vm->localFloat[0][0] = 9.0f;
  struct Case {
    int32_t number, subscript;
    int32_t type;
    float f;
    int32_t i;
  } cases[] = {
      {27, 3, kTypeFloat, 2.5f, 0},
      {3, 5, kTypeInt, 0.0f, 42},
      {78, 0, kTypeFloat, 9.0f, 0},  // 78 / 26 = 3: larger numbers fold onto the float arrays
      {3, -1, kTypeInt, 0.0f, 0},    // no subscript applied: 0
  };
  for (const Case& c : cases) {
    PushInt(vm.get(), kValLocalRef, c.number, c.subscript);
    ScriptValue v = PopValue(vm.get());
    EXPECT_EQ(v.type, c.type) << c.number;
    EXPECT_EQ(v.f, c.f) << c.number;
    EXPECT_EQ(v.i, c.i) << c.number;
  }
  EXPECT_TRUE(TakeWarnings().empty());
}

}  // namespace
}  // namespace scripttest
