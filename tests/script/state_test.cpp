// Machine state images: the golden layout, chains saved and restored at every depth, a waiting
// call resumed, damaged images refused, and the globals image.
#include <random>

#include "platform/debug.h"
#include "script_probe.h"

namespace scripttest {
namespace {

using Image = std::vector<uint8_t>;

// The tests turn a chain of machines or the table of globals into bytes, change or cut them, load
// them again and compare. A chain image is a 12-byte head and then one 53648-byte slot for the
// root and for each child level asked for, so field x of level k lies at 12 + 53648 * k + x. Code
// and string tables are not in it: a restore reads them again from the script files, which must
// still be in the test's folder. The recorded probe calls show whether a restored machine goes on
// like the saved one.
void Put(Image* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get(const Image& b, size_t at) {
  // The top byte is cast before its shift, since 0x80 or more moved up by 24 would not fit a
  // signed int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Copying the bytes gives the float's exact bit pattern; a cast would convert the value instead.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Takes over a buffer from std::malloc: the bytes are copied and the buffer freed, so the pointer
// is dead afterwards.
Image Take(uint8_t* p, uint32_t size) {
  Image out(p, p + size);
  std::free(p);
  return out;
}

class StateTest : public RunTest {
 protected:
  // n is the number of child levels the image has room for, used or not. With 4 the size is 12 + 5
  // x 53648 = 268252.
  Image Save(ScriptVM* vm, uint32_t n = 4) {
    uint8_t* p = nullptr;
    uint32_t size = SaveVmChain(vm, &p, n);
    return Take(p, size);
  }
  // A script whose entry k calls entry k + 1 up to `depth`, where it yields once.
  void WriteChainScript(int depth) {
    // Probe (128) leaves a result that op discard drops, and call 2 starts the next entry as a
    // child. Depth 2 records 0, 1 and 7 on the way down, then 200, 101 and 100 after the yield.
    std::string src;
    for (int k = 0; k <= depth; ++k) src += ".entry " + std::to_string(k) + " e" + std::to_string(k) + "\n";
    for (int k = 0; k < depth; ++k) {
      src += "e" + std::to_string(k) + ": int " + std::to_string(k) + "\n call 128\n op discard\n int " +
             std::to_string(k + 1) + "\n call 2\n int " + std::to_string(100 + k) + "\n call 128\n op discard\n end\n";
    }
    // The deepest entry calls ProbeYield (130), which has no result to discard and ends the frame
    // while all the children are still open.
    src += "e" + std::to_string(depth) + ": int 7\n call 130\n int 200\n call 128\n op discard\n end\n";
    Assemble(folder_, "chain", src);
  }
};

// Gives the saved fields distinct values and compares the root's slot byte by byte, so a moved,
// missing or extra field shows up at its offset.
TEST_F(StateTest, GoldenImageHoldsEveryFieldAtItsOffset) {
  WriteFnc(folder_, "VKScriptFunc.fnc", kBuiltinTable);
  VmPtr vm = NewVm("script_cn");
  ScriptVM* m = vm.get();
  m->headerWord = 0x11111111;
  m->entryCount = 2;
  m->entryId[0] = 0x21;
  // Setting the first and the last element of an array checks its start, its stride and its length
  // together.
  m->entryId[255] = 0x22;
  m->entryOffset[0] = 0x23;
  m->entryOffset[255] = 0x24;
  m->state = 2;
  // The code, the strings and the other pointers set here must come out as zero, because an
  // address means nothing to a later run. They are heap blocks, as the machine frees what it owns.
  m->code = static_cast<uint8_t*>(std::malloc(4));
  m->strings[0] = DupTestString("not saved");
  m->again = 1;
  m->opcode = 4;
  m->functionId = 0x131;
  m->entry = 0x41;
  m->call.again = 1;
  m->call.firstDone = 1;
  m->call.arg[0] = ScriptValue{1, 2, nullptr, 1.5f, 3};
  // The type, kind and number of this argument are saved, its text is not.
  m->call.arg[15] = ScriptValue{5, 5, DupTestString("x"), 0.0f, 7};
  m->call.retType = 3;
  m->call.retStr = DupTestString("r");
  m->call.retFloat = 2.5f;
  m->call.retInt = -9;
  m->call.vm = m;
  m->call.userParam = 0x51;
  m->userParam = 0x52;
  m->ip = 0x60;
  m->stack[1] = ScriptValue{5, 3, nullptr, 0.0f, 0x71};
  m->stack[255] = ScriptValue{2, 7, nullptr, 4.5f, 27};
  m->top = 0x10;
  m->localInt[0][0] = 0x81;
  m->localInt[25][15] = 0x82;
  m->localFloat[0][0] = 1.25f;
  m->localFloat[25][15] = -3.5f;
  ScriptBlock& b = m->blocks[1];
  b.kind = 7;
  b.caseCount = 2;
  b.end = 0x91;
  b.target[0] = 0x92;
  b.target[63] = 0x93;
  b.caseValue[0] = 0x94;
  b.caseValue[63] = 0x95;
  b.cond = 0x96;
  m->blocks[15].cond = 0x97;
  m->depth = 3;
  std::strcpy(m->name, "golden");
  m->dirLen = 9;
  m->sloadPending = 1;
  m->sloadEntry = 0xA1;
  std::strcpy(m->sloadName, "next");

  Image image = Save(m);
  ASSERT_EQ(image.size(), 268252u);
  EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "1.00");
  EXPECT_EQ(Get(image, 4), 4u);
  EXPECT_EQ(Get(image, 8), 268252u);

  // The block starts as zeros and gets just the fields listed, so padding and pointers are checked
  // to be zero as well.
  Image expected(53648, 0);
  struct Field {
    size_t at;
    uint32_t value;
  } fields[] = {
      {4, 0x11111111}, {8, 2}, {12, 0x21}, {12 + 4 * 255, 0x22}, {1036, 0x23}, {1036 + 4 * 255, 0x24},
      {2060, 2}, {35636, 1}, {35640, 4}, {35644, 0x131}, {35648, 0x41},
      {35652 + 0, 1}, {35652 + 4, 1}, {35652 + 8, 1}, {35652 + 12, 2}, {35652 + 20, Bits(1.5f)}, {35652 + 24, 3},
      {35652 + 8 + 20 * 15, 5}, {35652 + 12 + 20 * 15, 5}, {35652 + 24 + 20 * 15, 7},
      {35652 + 332, 3}, {35652 + 340, Bits(2.5f)}, {35652 + 344, static_cast<uint32_t>(-9)}, {35652 + 352, 0x51},
      {36008, 0x52}, {36012, 0x60},
      {36016 + 20 * 1, 5}, {36016 + 20 * 1 + 4, 3}, {36016 + 20 * 1 + 16, 0x71},
      {36016 + 20 * 255, 2}, {36016 + 20 * 255 + 4, 7}, {36016 + 20 * 255 + 12, Bits(4.5f)}, {36016 + 20 * 255 + 16, 27},
      {41136, 0x10}, {41140, 0x81}, {41140 + 4 * 415, 0x82}, {42804, Bits(1.25f)}, {42804 + 4 * 415, Bits(-3.5f)},
      {44468 + 532, 7}, {44468 + 532 + 8, 2}, {44468 + 532 + 12, 0x91}, {44468 + 532 + 16, 0x92},
      {44468 + 532 + 16 + 4 * 63, 0x93}, {44468 + 532 + 272, 0x94}, {44468 + 532 + 272 + 4 * 63, 0x95},
      {44468 + 532 + 528, 0x96}, {44468 + 532 * 15 + 528, 0x97},
      {52980, 3}, {53048, 9}, {53320, 1}, {53324, 0xA1},
  };
  for (const Field& f : fields) Put(&expected, f.at, f.value);
  // The terminators need no copy, since the block is already zero behind the texts.
  std::memcpy(expected.data() + 52984, "golden", 6);
  std::memcpy(expected.data() + 53052, "script_cn", 9);
  std::memcpy(expected.data() + 53328, "next", 4);
  // The root's slot follows the 12-byte head, and the table's offsets count from the start of the
  // slot.
  Image root(image.begin() + 12, image.begin() + 12 + 53648);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(root[i], expected[i]) << "byte " << i;
  }
  // The machine has no children, so the four slots kept for them must be zero.
  for (size_t i = 12 + 53648; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << i;
}

// For depths 0 to 4 the restored chain must go on exactly like the original. Depth 5 goes past the
// four saved levels: the image keeps its size, a warning is shown and the fifth child is left out.
TEST_F(StateTest, ChainsOfEveryDepthRoundTrip) {
  for (int depth = 0; depth <= 5; ++depth) {
    WriteChainScript(depth);
    // The probe record is global and would still hold the calls of the previous depth.
    ResetProbes();
    VmPtr original = Start("chain");
    Frames(original.get(), 1);
    ASSERT_EQ(GetChildDepth(original.get()), depth);
    Image image = Save(original.get());
    EXPECT_EQ(image.size(), 268252u);
    EXPECT_EQ(Warned("セーブ可能なCall回数を超えています。[4]"), depth > 4) << depth;

    // This machine names a folder that does not exist here, so the restore succeeds only if it
    // takes the folder from the image.
    VmPtr restored = NewVm("script_cn");
    ASSERT_EQ(RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size())), 268252u) << depth;
    EXPECT_EQ(GetChildDepth(restored.get()), depth > 4 ? 4 : depth);
    // Both links of each level are checked, as is the code, which has to be loaded anew for every
    // child.
    for (ScriptVM* c = restored->child; c; c = c->child) {
      EXPECT_EQ(c->parent ? c->parent->child : nullptr, c);
      EXPECT_NE(c->code, nullptr);
    }
    EXPECT_EQ(restored->parent, nullptr);
    EXPECT_TRUE(TakeWarnings().empty()) << depth;
    // At depth 5 the level that yielded is not in the image, so the two chains cannot go on alike.
    if (depth > 4) continue;
    // Both go on alike from here.
    const size_t before = gProbeCalls.size();
    Frames(original.get(), depth + 3);
    std::vector<std::string> expected;
    for (size_t k = before; k < gProbeCalls.size(); ++k) expected.push_back(gProbeCalls[k].args);
    // Drops the original's calls and winds the frame counter back, so that the restored chain
    // starts from the same record.
    gProbeCalls.resize(before);
    gProbeFrame -= depth + 3;
    Frames(restored.get(), depth + 3);
    std::vector<std::string> got;
    for (size_t k = before; k < gProbeCalls.size(); ++k) got.push_back(gProbeCalls[k].args);
    EXPECT_EQ(got, expected) << depth;
    // Two empty lists would also be equal, so the original must have recorded something.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(restored->state, kVmStopped);
  }
}

// ProbeWait is first called in frame 1 and saved with a count of 1 of 3. Frames 2 and 3 finish the
// count, and frame 4 hands its answer 77 to Probe. If firstDone or the count were lost, the wait
// would start over and take a frame longer.
TEST_F(StateTest, AWaitingCallIsCalledAgainAfterRestoreWithItsArguments) {
  VmPtr vm = Run(" int 3\n str \"tag\"\n call 131\n call 128\n end\n");
  Image image = Save(vm.get());
  VmPtr restored = NewVm("script_cn");
  ASSERT_NE(RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size())), 0u);
  // The image holds zero for this pointer, so the restore must aim it at the new machine.
  EXPECT_EQ(restored->call.vm, restored.get());
  Frames(restored.get(), 3);
  // The string argument has no text in the image: it comes back as "".
  EXPECT_EQ(Trace(), (Strings{"1:i:3 s:tag", "2:i:3 s:", "3:i:3 s:", "4:i:77"}));
}

// The two literals are joined into a string on slot 1, and sref puts a reference on slot 2. The 5
// is used up by the yielding call, which leaves top at 2.
TEST_F(StateTest, StringValuesOnTheStackComeBackEmpty) {
  VmPtr vm = Run(" str \"ke\"\n str \"pt\"\n op +\n sref 0\n int 5\n call 130\n end\n");
  ASSERT_EQ(vm->top, 2);
  Image image = Save(vm.get());
  VmPtr restored = NewVm();
  ASSERT_NE(RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size())), 0u);
  ASSERT_EQ(restored->top, 2);
  // A restored string value gets an empty text of its own rather than null; a reference keeps
  // null, as its text is in the table.
  ASSERT_NE(restored->stack[1].str, nullptr);
  EXPECT_STREQ(restored->stack[1].str, "");
  EXPECT_EQ(restored->stack[2].kind, kValStringRef);
  EXPECT_EQ(restored->stack[2].str, nullptr);
  EXPECT_STREQ(restored->strings[0], "ke");  // the table comes from the file again
}

// The head ends at 12, the root's slot at 53660 and the child's at 107308, so several lengths fall
// right at an edge or one byte before it. Even 268251, which holds both used levels whole, is
// refused for being one byte short of the stated size.
TEST_F(StateTest, TruncatedImagesAreRefusedAndLeaveTheRootEnded) {
  WriteChainScript(1);
  VmPtr vm = Start("chain");
  Frames(vm.get(), 1);
  Image image = Save(vm.get());
  for (uint32_t length : {0u, 4u, 11u, 12u, 100u, 53659u, 53660u, 60000u, 107307u, 268251u}) {
    VmPtr restored = NewVm();
    EXPECT_EQ(RestoreVmChain(restored.get(), image.data(), length), 0u) << length;
    EXPECT_EQ(restored->state, kVmStopped);
    EXPECT_EQ(restored->child, nullptr);
    EXPECT_EQ(restored->code, nullptr);
    EXPECT_TRUE(Warned("スクリプトのセーブデータが壊れています。")) << length;
  }
  // A null image is refused although the length claims 100 bytes.
  EXPECT_EQ(RestoreVmChain(vm.get(), nullptr, 100), 0u);
  TakeWarnings();
}

// Counts that are out of range are brought back into it, while a position outside the code or an
// impossible function id refuses the image. The last case writes 0 over a word that is already
// zero, so it is the unchanged image.
TEST_F(StateTest, FieldsOutsideTheirRangesAreClampedOrRefused) {
  VmPtr vm = Run(" int 1\n call 130\n end\n");
  const Image good = Save(vm.get());
  const size_t root = 12;
  struct Change {
    size_t at;
    uint32_t value;
    bool refused;
  } changes[] = {
      {41136, 300, false},                  // top
      {52980, 99, false},                   // depth
      {8, static_cast<uint32_t>(-5), false}, // entry count
      {44468 + 532 * 3 + 8, 1000, false},   // a block's case count
      {36012, 1 << 30, true},               // ip outside the code
      {35644, 5000, true},                  // a waiting call of an id that cannot exist
      {0, 0, false},
  };
  for (const Change& c : changes) {
    // Each case starts from a fresh copy, so the changes do not add up.
    Image image = good;
    Put(&image, root + c.at, c.value);
    // The id belongs to a waiting call, so the flag that marks the call as waiting has to be set
    // with it.
    if (c.at == 35644) Put(&image, root + 35636, 1);  // again
    VmPtr restored = NewVm();
    uint32_t r = RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(r == 0, c.refused) << c.at;
    TakeWarnings();
    if (c.refused) continue;
    // The bounds are the last stack slot, the last of 16 blocks and the 64 cases of a block. The
    // checks ask for the range, not for one exact value.
    EXPECT_LE(restored->top, 255);
    EXPECT_LE(restored->depth, 15);
    EXPECT_GE(restored->entryCount, 0);
    EXPECT_LE(restored->blocks[3].caseCount, 64);
    Frames(restored.get(), 2);  // runs without a fault
  }
}

// A "..", a leading slash or backslash, or a drive letter refuses the image in the script name,
// the folder or a pending switch name. In the folder case that passes, 0x81 is a lead byte that
// takes the backslash after it as its second half.
TEST_F(StateTest, NamesFromAnImageMustStayBelowTheGameFolder) {
  VmPtr vm = Run(" int 1\n call 130\n end\n");
  const Image good = Save(vm.get());
  // The switch's file name counts only while a switch is pending (field 53320).
  struct Name {
    size_t at, size;
    std::string text;
    bool refused;
    uint32_t pending;
  } names[] = {
      {52984, 64, "..\\t", true, 0},   {52984, 64, "a/../t", true, 0}, {53052, 260, "/tmp", true, 0},
      {53052, 260, "\\bnr", true, 0},  {53052, 260, "C:bnr", true, 0},  {53328, 320, "x\\..", true, 1},
      {53328, 320, "sub\\next", false, 1}, {53052, 260, "bnr\\..\x81\\", false, 0},  // "..\x81" is no ".."
      {53328, 320, "x\\..", false, 0},  {53328, 320, "C:\\stray", false, 0},
  };
  for (const Name& n : names) {
    Image image = good;
    std::fill(image.begin() + 12 + n.at, image.begin() + 12 + n.at + n.size, 0xFF);  // no terminator
    // The copy includes the terminator, so the field ends there and the 0xFF bytes behind it must
    // not be read as part of the name.
    std::memcpy(image.data() + 12 + n.at, n.text.c_str(), n.text.size() + 1);
    Put(&image, 12 + 53320, n.pending);
    VmPtr restored = NewVm();
    uint32_t r = RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size()));
    if (n.refused) {
      EXPECT_EQ(r, 0u) << n.text;
      EXPECT_TRUE(Warned("スクリプトのセーブデータが壊れています。")) << n.text;
    } else {
      // Just the switch names are required to restore; for the folder case the result is left
      // open.
      if (n.at == 53328) {
        EXPECT_NE(r, 0u) << n.text;
      }
      EXPECT_EQ(std::strlen(restored->sloadName) < 320, true);
      // Without a pending switch the name is emptied, whatever the image held.
      if (n.at == 53328 && !n.pending) {
        EXPECT_STREQ(restored->sloadName, "") << n.text;
      }
    }
    TakeWarnings();
  }
  // Without its terminator a text field is cut inside the field.
  Image image = good;
  // The switch has to be pending, or the name would be cleared and its length would show nothing.
  Put(&image, 12 + 53320, 1);
  std::fill(image.begin() + 12 + 53328, image.begin() + 12 + 53648, 'a');
  VmPtr restored = NewVm();
  ASSERT_NE(RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size())), 0u);
  // The field has 320 bytes, so 319 letters and the terminator remain.
  EXPECT_EQ(std::strlen(restored->sloadName), 319u);
}

// Images whose writer never cleared the switch name hold any bytes there; without a pending switch
// every one of them restores.
TEST_F(StateTest, AStrayNameWithoutAPendingSwitchRestores) {
  VmPtr vm = Run(" int 1\n call 130\n end\n");
  const Image good = Save(vm.get());
  // The fixed seed gives the same 2000 names on every run, so a failure can be repeated.
  std::mt19937 bytes(12);
  int restoredCount = 0;
  for (int k = 0; k < 2000; ++k) {
    Image image = good;
    for (size_t i = 0; i < 320; ++i) image[12 + 53328 + i] = static_cast<uint8_t>(bytes());
    VmPtr restored = NewVm();
    if (RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size())) != 0) ++restoredCount;
    EXPECT_STREQ(restored->sloadName, "");
  }
  EXPECT_EQ(restoredCount, 2000);
  TakeWarnings();
}

// The layout size follows from the level count, 12 + 3 x 53648 = 160956 for two children. A
// different stated size is only warned about, as long as that many bytes are really there, and it
// is the stated size that is returned.
TEST_F(StateTest, SizeFieldThatDisagreesWarnsWithBothSizesAndStillRestores) {
  VmPtr vm = Run(" int 1\n call 130\n end\n");
  uint8_t* p = nullptr;
  uint32_t size = SaveVmChain(vm.get(), &p, 2);
  Image image = Take(p, size);
  ASSERT_EQ(size, 2u * 53648 + 53660);
  // The data must grow with the size field; a stated size beyond the data would be refused.
  image.resize(size + 100, 0);
  Put(&image, 8, size + 100);
  VmPtr restored = NewVm();
  EXPECT_EQ(RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size())), size + 100);
  EXPECT_EQ(TakeWarnings(), Strings{"なんかスクリプトセーブのファイルサイズ。前と違わくね？[161056:160956]"});
  EXPECT_STREQ(restored->name, "t");
  // A size field smaller than the layout with only the root present.
  Put(&image, 8, 53660);
  // The 53660 bytes are the head and the root alone. That is enough, because this machine had no
  // child when it was saved.
  EXPECT_EQ(RestoreVmChain(restored.get(), image.data(), 53660), 53660u);
  EXPECT_TRUE(Warned("[53660:160956]"));
}

// A restore is all or nothing: the root's own file can be read here, but a child's cannot, so the
// root ends up stopped and without children.
TEST_F(StateTest, MissingScriptFilesStopTheRestore) {
  WriteChainScript(2);
  VmPtr vm = Start("chain");
  Frames(vm.get(), 1);
  Image image = Save(vm.get());
  // The child levels are loaded from the root's folder under their own name.
  Image renamed = image;
  // The offset is the script name in the first child's slot. The five bytes are "gone" and its
  // terminator, written over "chain".
  std::memcpy(renamed.data() + 12 + 53648 + 52984, "gone", 5);
  VmPtr restored = NewVm();
  EXPECT_EQ(RestoreVmChain(restored.get(), renamed.data(), static_cast<uint32_t>(renamed.size())), 0u);
  EXPECT_EQ(restored->child, nullptr);
  EXPECT_EQ(restored->state, kVmStopped);
  EXPECT_TRUE(Warned("gone.bnr"));
  // Now the root's own code file is absent too, and the same machine is used for another attempt.
  std::filesystem::remove(dir_ / (folder_ + "/chain.bnr"));
  EXPECT_EQ(RestoreVmChain(restored.get(), image.data(), static_cast<uint32_t>(image.size())), 0u);
  EXPECT_EQ(restored->state, kVmStopped);
  TakeWarnings();
}

// ---- the globals image ----

class GlobalsImageTest : public ScriptTest {
 protected:
  // Writes Global.vrb and loads it in place of the variables declared before, so calling it again
  // resets the table. The 9 is the length of the folder name.
  void Declare(const std::string& table) {
    WriteVrb("script_cn", table);
    ASSERT_GE(VKS_LoadGlobal(nullptr, "script_cn", 9, 0, 1), 0);
  }
  Image SaveAll() {
    uint8_t* p = nullptr;
    uint32_t size = SaveGlobals(&p);
    return Take(p, size);
  }
};

TEST_F(GlobalsImageTest, EveryTypeRoundTrips) {
  Declare("u8 a 200\ni16 b -2\ni32 c 70000\nfloat d 0.25\nstr e \"text\"\nstr f \"\"\n");
  // Variables sit in the order of their declaration, so index 5 is f. Its text is freed before the
  // pointer is cleared, as the table owns it.
  std::free(gGlobalVars[5].valueStr);
  gGlobalVars[5].valueStr = nullptr;  // a string variable without text is saved as ""
  Image image = SaveAll();
  // After 8 bytes for size and count, each entry has a name length, the name with its NUL, a type
  // byte and the value; a string value has its own length and NUL. The sum is 8 + 8 + 9 + 22 + 16
  // + 12 = 75.
  ASSERT_EQ(image.size(), 8u + (4 + 2 + 1 + 1) + (4 + 2 + 1 + 2) + (4 + 2 + 1 + 4) * 2 + (4 + 2 + 1 + 4 + 5) +
                              (4 + 2 + 1 + 4 + 1));
  EXPECT_EQ(Get(image, 0), image.size());
  EXPECT_EQ(Get(image, 4), 6u);
  // The same names with other values, so that a match can only come from the image.
  Declare("u8 a 1\ni16 b 1\ni32 c 1\nfloat d 1\nstr e \"x\"\nstr f \"y\"\n");
  EXPECT_EQ(LoadGlobals(image.data(), static_cast<uint32_t>(image.size())), image.size());
  // 200 also shows that u8 is read without a sign; as a signed byte it would be -56.
  EXPECT_EQ(GetGlobalInt("a"), 200);
  EXPECT_EQ(GetGlobalInt("b"), -2);
  EXPECT_EQ(GetGlobalInt("c"), 70000);
  EXPECT_EQ(GetGlobalFloat("d"), 0.25f);
  EXPECT_STREQ(GetGlobalStr("e"), "text");
  EXPECT_STREQ(GetGlobalStr("f"), "");
  EXPECT_TRUE(TakeWarnings().empty());
}

// Values are matched by name, not by position. The image holds two variables and the table three;
// "old" is new to the table and is appended, which makes four.
TEST_F(GlobalsImageTest, UndeclaredValuesAreAppendedAndCountChangesLogged) {
  Declare("i32 old 5\ni32 both 1\n");
  Image image = SaveAll();
  Declare("i32 both 2\ni32 fresh 9\ni32 more 3\n");
  std::vector<std::string> log;
  plat::SetDebugOutputCapture([&](const std::string& line) { log.push_back(plat::Cp932ToUtf8(line)); });
  LoadGlobals(image.data(), static_cast<uint32_t>(image.size()));
  // The capture refers to the local list, so it is removed before that goes out of scope.
  plat::SetDebugOutputCapture(nullptr);
  EXPECT_EQ(gGlobalVarCount, 4);
  EXPECT_EQ(GetGlobalInt("old"), 5);
  EXPECT_EQ(GetGlobalInt("both"), 1);
  EXPECT_EQ(GetGlobalInt("fresh"), 9);  // declared, not saved: keeps its loaded value
  ASSERT_EQ(log.size(), 2u);
  // The first number is the count in the table, the second the count in the image.
  EXPECT_EQ(log[0], "前回セーブ時と、グローバル変数の個数が変化しています[3→2]\nバグが潜在する可能性があります。");
  EXPECT_EQ(log[1], "セーブデータ内に、前回存在しなかったグローバル変数があります[old]\nバグが潜在する可能性があります。");
}

// The first 8 bytes are enough to return the stated size, even when entries are cut off and a
// warning is shown. The float d comes last, so one absent byte leaves it at 9.
TEST_F(GlobalsImageTest, EveryCutOfTheImageStaysInsideItsData) {
  Declare("u8 a 1\nstr e \"text\"\nfloat d 2\n");
  const Image image = SaveAll();
  for (uint32_t n = 0; n <= image.size(); ++n) {
    // Each round may overwrite values, so the table is declared again before the next cut.
    Declare("u8 a 9\nstr e \"old\"\nfloat d 9\n");
    Image cut(image.begin(), image.begin() + n);
    uint32_t r = LoadGlobals(cut.data(), n);
    EXPECT_EQ(r, n >= 8 ? image.size() : 0u) << n;
    EXPECT_EQ(TakeWarnings().empty(), n == image.size()) << n;
    EXPECT_EQ(GetGlobalFloat("d"), n == image.size() ? 2.0f : 9.0f) << n;
  }
}

TEST_F(GlobalsImageTest, RestoreStopsAtTheTableSize) {
  std::string table;
  for (int k = 0; k < 1024; ++k) table += "i32 v" + std::to_string(k) + " " + std::to_string(k) + "\n";
  Declare(table);
  Image image = SaveAll();
  Declare("i32 other 1\n");  // 1023 saved names are new, one more does not fit
  LoadGlobals(image.data(), static_cast<uint32_t>(image.size()));
  EXPECT_EQ(gGlobalVarCount, 1024);
  EXPECT_EQ(GetGlobalInt("v1022"), 1022);
  // The table was filled up by v1022, so the last saved name is dropped with a warning.
  EXPECT_EQ(FindGlobal("v1023"), nullptr);
  EXPECT_TRUE(Warned("グローバル変数が多過ぎます"));
}

// The saved name is compared over its own letters, and the first variable that starts with them is
// taken. So "abc" sets abcdef, which is declared first, and leaves the exact abc at 2.
TEST_F(GlobalsImageTest, SingleEntryMatchesTheLeadingBytesOfANames) {
  std::vector<std::string> log;
  plat::SetDebugOutputCapture([&](const std::string& line) { log.push_back(plat::Cp932ToUtf8(line)); });
  Image entry;
  PutWord(&entry, 4);
  // The length 4 counts the NUL, and the byte 3 is the type of the 32-bit value that follows. The
  // entry has 13 bytes.
  entry.insert(entry.end(), {'a', 'b', 'c', 0, 3});
  PutWord(&entry, 42);
  // With no globals loaded the entry is skipped: its size is still returned and a log line is
  // written.
  EXPECT_EQ(LoadGlobalEntry(entry.data(), static_cast<uint32_t>(entry.size())), entry.size());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "既にVKS_LoadGlobalしてあることが前提です。　直前にVKS_ReleaseGlobalしてはいけない。");
  Declare("i32 abcdef 1\ni32 abc 2\n");
  EXPECT_EQ(LoadGlobalEntry(entry.data(), static_cast<uint32_t>(entry.size())), entry.size());
  EXPECT_EQ(GetGlobalInt("abcdef"), 42);
  EXPECT_EQ(GetGlobalInt("abc"), 2);
  // The value takes bytes 9 to 12, so 10 bytes cut it short and the entry is refused.
  EXPECT_EQ(LoadGlobalEntry(entry.data(), 10), 0u);
  plat::SetDebugOutputCapture(nullptr);
}

}  // namespace
}  // namespace scripttest
