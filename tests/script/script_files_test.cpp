// Script files: string tables cut at commas, ".bnr" code files with their entry tables, and ".fnc"
// function definitions with defaults and handler binding; damaged files of each kind.
#include "script_fixture.h"

namespace scripttest {
namespace {

// The tests write small files into a temporary folder, load them into a machine on the heap and
// compare what the machine and the shared definition tables then hold. A refusal is seen through
// the warning boxes; Warned and TakeWarnings both clear them, so a check covers just the boxes
// shown since the one before. LoadScriptFile draws on the code file, the string table of the same
// name and VKScriptFunc.fnc, so tests that load a whole script and expect no warning write all
// three first. Definitions and handlers are global and outlive a machine, so the fixture clears
// them around each test.
class ScriptFilesTest : public ScriptTest {
 protected:
  // The strings of the table up to its first empty slot.
  static std::vector<std::string> Entries(const ScriptVM* vm) {
    // An empty string is a filled slot and is counted; a null pointer ends the table.
    std::vector<std::string> out;
    for (int k = 0; k < kScriptStringMax && vm->strings[k]; ++k) out.push_back(vm->strings[k]);
    return out;
  }
  // Gives LoadScriptFile the definition file it reads from the machine's folder; the name at id 3
  // lets a test see that it was read.
  void WriteDefaultFnc() { WriteFnc("bnr", "VKScriptFunc.fnc", "3 BuiltinYield none -\n"); }
};

// Each comma ends a field, and one empty entry follows the last field: "," gives two empty
// strings, and "abc" gives "abc" and "".
TEST_F(ScriptFilesTest, StringTableBytesToEntries) {
  struct Case {
    // A std::string with an explicit length can carry the NUL of the last case; a plain literal
    // would end there.
    std::string bytes;
    std::vector<std::string> entries;
  } cases[] = {
      {"a,b,,c,", {"a", "b", "", "c", ""}},
      {",", {"", ""}},
      {",a,", {"", "a", ""}},
      {"abc", {"abc", ""}},                          // a last field without its comma
      {"a\r\nb,c\n,", {"a\r\nb", "c\n", ""}},        // line breaks belong to the field
      {"\x82\xa0,x,", {"\x82\xa0", "x", ""}},        // a two-byte character
      {"\x81,b,", {"\x81,b", ""}},                   // a trail byte equal to the comma stays inside
      {"ab,\x82", {"ab", ""}},                       // a lone lead byte at the end ends the text
      {std::string("ab,\0cd,", 7), {"ab", ""}},      // so does a NUL
  };
  for (const Case& c : cases) {
    WriteText("bnr", "t.txt", c.bytes);
    VmPtr vm = NewVm();
    LoadStringTable(vm.get(), "t");
    EXPECT_EQ(Entries(vm.get()), c.entries) << ::testing::PrintToString(c.bytes);
  }
  // Nothing took the boxes inside the loop, so this covers all the cases at once.
  EXPECT_TRUE(TakeWarnings().empty());
}

// A file of no bytes is reported like one that is absent, and unlike "," it yields no entry at
// all.
TEST_F(ScriptFilesTest, EmptyOrMissingStringTableWarnsAndStaysEmpty) {
  WriteText("bnr", "empty.txt", "");
  VmPtr vm = NewVm();
  // The planted string shows that the load empties the old table even when it can read nothing.
  vm->strings[0] = DupTestString("old");
  LoadStringTable(vm.get(), "empty");
  EXPECT_TRUE(Entries(vm.get()).empty());
  EXPECT_TRUE(Warned("[empty.txt] ファイルが開けません"));
  LoadStringTable(vm.get(), "missing");
  EXPECT_TRUE(Warned("[missing.txt] ファイルが開けません"));
}

// No fixed buffer may cut a field: 5000 letters arrive as one entry, and the "y" after it is still
// found.
TEST_F(ScriptFilesTest, LongFieldIsKeptWhole) {
  std::string field(5000, 'x');
  WriteText("bnr", "t.txt", field + ",y,");
  VmPtr vm = NewVm();
  LoadStringTable(vm.get(), "t");
  EXPECT_EQ(Entries(vm.get()), (std::vector<std::string>{field, "y", ""}));
}

// At most 4195 fields are kept, plus the closing empty entry. With 4195 fields slot 4194 holds
// "4194" and slot 4195 is empty; with 4196 the last field is dropped and a warning shown.
TEST_F(ScriptFilesTest, StringCountAtItsLimit) {
  for (int fields : {4194, 4195, 4196}) {
    std::string text;
    for (int k = 0; k < fields; ++k) text += std::to_string(k) + ",";
    WriteText("bnr", "t.txt", text);
    VmPtr vm = NewVm();
    LoadStringTable(vm.get(), "t");
    int kept = fields < 4195 ? fields : 4195;
    ASSERT_EQ(static_cast<int>(Entries(vm.get()).size()), kept + 1) << fields;
    EXPECT_STREQ(vm->strings[kept - 1], std::to_string(kept - 1).c_str());
    EXPECT_STREQ(vm->strings[kept], "");
    EXPECT_EQ(Warned("文字列の数が多過ぎます"), fields > 4195) << fields;
  }
}

// The main table would turn the same bytes into "a", "", "b", "". Here an empty field still uses
// up its index but stays null, and no closing entry follows. Indexes outside the table also answer
// null.
TEST_F(ScriptFilesTest, AuxTableLeavesLoneCommasEmptyAndAddsNothing) {
  WriteText("bnr", "t.txt", "a,,b,");
  VmPtr vm = NewVm();
  LoadAuxStringTable(vm.get(), "t");
  EXPECT_STREQ(GetAuxString(vm.get(), 0), "a");
  EXPECT_EQ(GetAuxString(vm.get(), 1), nullptr);
  EXPECT_STREQ(GetAuxString(vm.get(), 2), "b");
  EXPECT_EQ(GetAuxString(vm.get(), 3), nullptr);
  EXPECT_EQ(GetAuxString(vm.get(), 4196), nullptr);
  EXPECT_EQ(GetAuxString(vm.get(), -1), nullptr);
}

// Offsets count from the start of the file: the 12-byte head and two 8-byte pairs put the first
// instruction at 28, the 8-byte str puts the second at 36, and end closes the file at 44.
TEST_F(ScriptFilesTest, LoadsCodeEntriesStringsAndKeepsLocals) {
  WriteDefaultFnc();
  Assemble("bnr", "s", ".header 0x1234\n.entry 5 a\n.entry 9 b\na: str \"hello\"\nb: end\n");
  VmPtr vm = NewVm();
  // Locals must outlive a change of script, so this value has to survive the load.
  vm->localInt[2][3] = 77;
  // The stack counts from 1 and top is its last used slot. The load has to release this string and
  // clear the pointer, not just reset top.
  vm->stack[1].str = DupTestString("left over");
  vm->top = 1;
  LoadScriptFile(vm.get(), "s");
  EXPECT_TRUE(TakeWarnings().empty());
  EXPECT_EQ(vm->state, kVmStopped);
  EXPECT_STREQ(vm->name, "s");
  EXPECT_EQ(vm->headerWord, 0x1234u);
  ASSERT_EQ(vm->entryCount, 2);
  EXPECT_EQ(vm->entryId[0], 5u);
  EXPECT_EQ(vm->entryOffset[0], 28u);  // 12 + 2 x 8
  EXPECT_EQ(vm->entryId[1], 9u);
  EXPECT_EQ(vm->entryOffset[1], 36u);
  EXPECT_EQ(vm->codeSize, 44u);
  EXPECT_STREQ(vm->strings[0], "hello");
  EXPECT_EQ(vm->top, 0);
  EXPECT_EQ(vm->stack[1].str, nullptr);
  EXPECT_EQ(vm->localInt[2][3], 77);
  EXPECT_EQ(gScriptFuncDefs[3].name, std::string("BuiltinYield"));
}

// The table ends at 12 + 2 x 8 = 28 bytes. A cut at 20 holds one whole pair and still leaves no
// entries; a cut between 28 and the end loads although its instruction is incomplete.
TEST_F(ScriptFilesTest, EveryCutOfACodeFileIsRefusedUntilTheEntryTableIsWhole) {
  WriteDefaultFnc();
  AssembledScript s;
  std::string error;
  ASSERT_TRUE(AssembleScript(".entry 1 a\n.entry 2 a\na: end\n", &s, &error)) << error;
  // The string table must exist, or its own warning would spoil the check that whole tables load
  // silently.
  WriteText("bnr", "s.txt", "x,");
  for (size_t n = 0; n <= s.bnr.size(); ++n) {
    Write("bnr", "s.bnr", std::vector<uint8_t>(s.bnr.begin(), s.bnr.begin() + static_cast<long>(n)));
    VmPtr vm = NewVm();
    LoadScriptFile(vm.get(), "s");
    const bool whole = n >= 28;
    EXPECT_EQ(vm->code != nullptr, whole) << n;
    EXPECT_EQ(vm->entryCount, whole ? 2 : 0) << n;
    EXPECT_EQ(vm->state, kVmStopped) << n;
    EXPECT_EQ(TakeWarnings().empty(), whole) << n;
  }
}

// A wrong magic is reported as a file that cannot be opened, a count that does not fit as a
// damaged one.
TEST_F(ScriptFilesTest, DamagedHeadersLeaveNoCodeNoEntriesAndAnEndedMachine) {
  WriteDefaultFnc();
  auto file = [](const char* magic, uint32_t count, int pairs) {
    std::vector<uint8_t> b(magic, magic + 4);
    PutWord(&b, 0);
    PutWord(&b, count);
    for (int k = 0; k < pairs; ++k) {
      PutWord(&b, k);
      PutWord(&b, 12);
    }
    // This word makes the file longer than its table. For the count 0x20000000 the file has 16
    // bytes, and 12 plus a product wrapped to 0 would seem to fit.
    PutWord(&b, 0);
    return b;
  };
  struct Case {
    std::vector<uint8_t> bytes;
    const char* warning;
  } cases[] = {
      {file("VSCQ", 0, 0), "[s.bnr] ファイルが開けません"},
      {file("VSCR", 0xFFFFFFFFu, 0), "[s.bnr] ファイルが壊れています"},  // negative count
      {file("VSCR", 3, 2), "[s.bnr] ファイルが壊れています"},           // 12 + 8n past the end
      {file("VSCR", 0x20000000u, 0), "[s.bnr] ファイルが壊れています"},  // 8n overflows 32 bits
  };
  for (const Case& c : cases) {
    Write("bnr", "s.bnr", c.bytes);
    VmPtr vm = NewVm();
    // The stale count shows that a refused load writes the zero itself.
    vm->entryCount = 1;
    LoadScriptFile(vm.get(), "s");
    EXPECT_EQ(vm->code, nullptr);
    EXPECT_EQ(vm->entryCount, 0);
    EXPECT_EQ(vm->state, kVmStopped);
    EXPECT_TRUE(Warned(c.warning)) << c.warning;
  }
}

// Unlike a damaged count, too many entries do not refuse the file: of 257 the first 256 are kept,
// the code stays loaded and a warning is shown.
TEST_F(ScriptFilesTest, EntryCountAtItsLimit) {
  WriteDefaultFnc();
  WriteText("bnr", "s.txt", "x,");
  for (int n : {255, 256, 257}) {
    std::string src;
    for (int k = 0; k < n; ++k) src += ".entry " + std::to_string(k) + " a\n";
    Assemble("bnr", "s", src + "a: end\n");
    WriteText("bnr", "s.txt", "x,");
    VmPtr vm = NewVm();
    LoadScriptFile(vm.get(), "s");
    EXPECT_EQ(vm->entryCount, n > 256 ? 256 : n);
    EXPECT_NE(vm->code, nullptr);
    EXPECT_EQ(Warned("エントリーの数が多過ぎます"), n > 256) << n;
  }
}

TEST_F(ScriptFilesTest, MissingCodeFileAndOverlongNameAreRefused) {
  VmPtr vm = NewVm();
  LoadScriptFile(vm.get(), "absent");
  EXPECT_TRUE(Warned("[absent.bnr] ファイルが開けません"));
  EXPECT_EQ(vm->state, kVmStopped);
  // A file named by the first 60 letters exists, so a loader that shortened the name to that
  // length would find it. The long name has to be refused instead.
  std::string longName(64, 'n');
  Assemble("bnr", longName.substr(0, 60), "end\n");
  LoadScriptFile(vm.get(), longName.c_str());
  EXPECT_TRUE(Warned("ファイルが開けません"));
  EXPECT_EQ(vm->code, nullptr);
}

// The handlers are never called here; the tests just compare their addresses with the bound slots.
int32_t HandlerA(ScriptCallBlock*) { return 0; }
int32_t HandlerB(ScriptCallBlock*) { return 1; }

// Loading fills the global records by id and answers 1, or 0 when the file cannot be read. A
// second load merges into the records already there, which is why "abc" can outlast it.
TEST_F(ScriptFilesTest, FunctionDefinitionsWithDefaultTexts) {
  WriteFnc("bnr", "f.fnc",
           "10 Two int str,str \"abc\" \"x\"\n"
           "11 One float float,int -\n"
           "13 After str any\n");
  VmPtr vm = NewVm();
  ASSERT_EQ(LoadScriptFuncTable(vm.get(), "f.fnc", nullptr), 1);
  const ScriptFuncDef& two = gScriptFuncDefs[10];
  EXPECT_STREQ(two.name, "Two");
  EXPECT_EQ(two.argc, 2);
  // The type codes seen here are 3 for int, 5 for str and 6 for any.
  EXPECT_EQ(two.retType, 3u);
  EXPECT_EQ(two.argType[0], 5);
  EXPECT_STREQ(two.argDefault[0], "abc");
  EXPECT_STREQ(two.argDefault[1], "x");
  EXPECT_EQ(gScriptFuncDefs[11].argDefault[0], nullptr);
  EXPECT_EQ(gScriptFuncDefs[12].argc, 0);  // the gap is an empty record
  EXPECT_STREQ(gScriptFuncDefs[13].name, "After");
  EXPECT_EQ(gScriptFuncDefs[13].argType[0], 6);

  // An empty default text keeps the definition's earlier default.
  WriteFnc("bnr", "f.fnc", "10 Two int str,str - \"y\"\n");
  ASSERT_EQ(LoadScriptFuncTable(vm.get(), "f.fnc", nullptr), 1);
  EXPECT_STREQ(gScriptFuncDefs[10].argDefault[0], "abc");
  EXPECT_STREQ(gScriptFuncDefs[10].argDefault[1], "y");
  EXPECT_TRUE(TakeWarnings().empty());

  EXPECT_EQ(LoadScriptFuncTable(vm.get(), "none.fnc", nullptr), 0);
  EXPECT_TRUE(Warned("[none.fnc] ファイルが開けません"));
}

// The handler table ends at its null and is laid over consecutive ids, starting at the file's
// first id that is 128 or more. Slot = id - 128, so id 200 uses slot 72.
TEST_F(ScriptFilesTest, HandlerBindingStartsAtTheFirstIdFrom128) {
  const ScriptFunc table[] = {HandlerA, HandlerB, nullptr};
  VmPtr vm = NewVm();
  WriteFnc("bnr", "low.fnc", "100 Low none -\n");
  LoadScriptFuncTable(vm.get(), "low.fnc", table);
  for (ScriptFunc f : gScriptHandlers) EXPECT_EQ(f, nullptr);
  WriteFnc("bnr", "ex.fnc", "200 A none -\n201 B none -\n");
  LoadScriptFuncTable(vm.get(), "ex.fnc", table);
  EXPECT_EQ(gScriptHandlers[200 - 128], HandlerA);
  EXPECT_EQ(gScriptHandlers[201 - 128], HandlerB);
  EXPECT_EQ(gScriptHandlers[202 - 128], nullptr);
  // A table that would run past id 1023 binds up to it and warns.
  WriteFnc("bnr", "top.fnc", "1023 Top none -\n");
  // The file defines one id but the table has two handlers: the first goes to 1023, the second
  // would need 1024 and is left out.
  LoadScriptFuncTable(vm.get(), "top.fnc", table);
  EXPECT_EQ(gScriptHandlers[1023 - 128], HandlerA);
  EXPECT_TRUE(Warned("関数IDが上限を超えています"));
}

TEST_F(ScriptFilesTest, ArgumentCountAndIdsAreClampedWithWarnings) {
  FncRecord wide;
  wide.id = 1021;
  wide.name = "Wide";
  wide.argTypes.assign(16, 5);
  // The stored count disagrees with the sixteen types. The loader keeps 16 arguments but must
  // still step over 17 default texts to find the next record.
  wide.argcOverride = 17;
  wide.defaults.assign(17, "");
  wide.defaults[15] = "sixteenth";
  wide.defaults[16] = "extra";
  FncRecord next;
  next.id = 1022;
  next.name = "Next";
  next.argTypes = {3};
  FncRecord beyond1 = next, beyond2 = next;
  beyond1.id = 1023;
  beyond2.id = 1024;
  // Id 1024 lies one past the last definition, so this name must not appear in the table.
  beyond2.name = "Beyond";
  std::vector<uint8_t> fnc;
  std::string error;
  ASSERT_TRUE(WriteFncFile(1021, {wide, next, beyond1, beyond2}, &fnc, &error)) << error;
  Write("bnr", "w.fnc", fnc);
  VmPtr vm = NewVm();
  ASSERT_EQ(LoadScriptFuncTable(vm.get(), "w.fnc", nullptr), 1);
  std::vector<std::string> warnings = TakeWarnings();
  // The next lines index the list, so a wrong count has to end the test here.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("引数の数が多過ぎます"), std::string::npos);
  EXPECT_NE(warnings[1].find("関数IDが上限を超えています"), std::string::npos);
  EXPECT_EQ(gScriptFuncDefs[1021].argc, 16);
  EXPECT_STREQ(gScriptFuncDefs[1021].argDefault[15], "sixteenth");
  EXPECT_STREQ(gScriptFuncDefs[1022].name, "Next");  // the 17th text was skipped, not read as a record
  EXPECT_STREQ(gScriptFuncDefs[1023].name, "Next");
}

TEST_F(ScriptFilesTest, EveryCutOfAFunctionFileStaysInsideTheData) {
  std::vector<uint8_t> fnc;
  std::string error;
  ASSERT_TRUE(BuildFncFromTable("128 A int str,int \"dflt\" -\n129 B none -\n", &fnc, &error)) << error;
  VmPtr vm = NewVm();
  for (size_t n = 0; n <= fnc.size(); ++n) {
    // Records left by the previous, shorter cut would otherwise make a load that read nothing look
    // right.
    FreeScriptFuncDefs();
    Write("bnr", "c.fnc", std::vector<uint8_t>(fnc.begin(), fnc.begin() + static_cast<long>(n)));
    int32_t r = LoadScriptFuncTable(vm.get(), "c.fnc", nullptr);
    EXPECT_EQ(r, n >= 4 ? 1 : 0) << n;
    // A 4-byte head comes first, then 120 bytes for each record, followed by its default texts:
    // "dflt" with its NUL and one empty text make 6 bytes. A record counts once its 120 bytes are
    // whole.
    const bool first = n >= 4 + 120, second = n >= 4 + 120 + 6 + 120;
    EXPECT_EQ(gScriptFuncDefs[128].name[0] == 'A', first) << n;
    EXPECT_EQ(gScriptFuncDefs[129].name[0] == 'B', second) << n;
    // Every length but the whole records (and the empty file) is reported.
    bool clean = n == 4 || n == fnc.size() || (n >= 4 + 120 && n <= 4 + 120 + 6);
    // From 124 to 130 bytes the first record is whole and just its default texts may be short,
    // which passes without a warning.
    EXPECT_EQ(TakeWarnings().empty(), clean) << n;
  }
}

}  // namespace
}  // namespace scripttest
