// Save-slot files: the save line, the slot paths, a slot written and read back, a game saved in
// the middle of a script and loaded again, and the damaged or failing slots that change nothing.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../script/script_probe.h"
#include "core/globals.h"
#include "core/settings.h"
#include "menus/saveslot.h"
#include "menus/saveslot_layout.h"
#include "platform/files.h"
#include "platform/text.h"
#include "scene/script_host.h"
#include "scene/message_window.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"
#include "platform/clock.h"

namespace scripttest {
namespace {

// Runs a small script game in a temporary folder, saves it to slot files and loads those files
// back, comparing bytes, header fields and script traces. The fixture sets the save folders, the
// script, the command handlers and a fixed local time; a test then starts the game, steps frames
// and writes a slot. Loads put the saved state into gScriptVm and the globals, while refused loads
// must leave both the file's reader and the running game as they were. TakeWarnings empties the
// warning list as it reads it, so counts cover only the calls since the last look.
std::string Line(const std::string& page) {
  char line[kSaveLineSize];
  MakeSaveLine(page.c_str(), line);
  // The copy ends at the first zero byte, so whatever follows it in the field is not compared
  // through this helper.
  return std::string(line);
}

// Literals here are UTF-8 but page text is CP932, where 亜 takes two bytes instead of three;
// unconverted text would shift the byte counts of the cut.
std::string Sjis(const char* utf8) { return plat::InternCp932(utf8); }

TEST(SaveLine, IsCutFromThePageText) {
  const std::string a40(40, 'a');
  const std::string ellipsis = "\x81\x63";
  const std::string kanji = Sjis("亜");  // two bytes
  struct Row {
    std::string page, line;
  } rows[] = {
      {"short", "short"},
      {a40, std::string(24, 'a') + ellipsis},
      {Sjis("　はい"), Sjis("はい")},                            // a leading full-width space is dropped
      {Sjis("「はい」"), Sjis("「はい」")},                        // an opening bracket stays
      {std::string(20, 'a') + "<F10" + a40, std::string(20, 'a') + "<F10>" + ellipsis},
      {std::string(22, 'a') + kanji + "bb", std::string(22, 'a') + kanji + ellipsis},  // at 22: whole
      {std::string(23, 'a') + kanji + "bb", std::string(23, 'a') + ellipsis},          // at 23: cut before
      {"one\\ntwo", "one"},
      {"one\ntwo", "one"},
      {"<C3" + Sjis("黒") + ">x", "<C3" + Sjis("黒") + ">x"},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(Line(r.page), r.line) << r.page;
  char line[kSaveLineSize];
  // Filling with 'x' exposes bytes that are never written. The cut line is 24 letters and 2
  // ellipsis bytes, so its terminator is at 26 and the padding starts at 27.
  std::memset(line, 'x', sizeof(line));
  MakeSaveLine(a40.c_str(), line);
  for (int i = 27; i < kSaveLineSize; ++i) EXPECT_EQ(line[i], 0) << i;  // the field is zero-padded
}

class SaveSlotTest : public RunTest {
 protected:
  // gtest constructs the fixture before calling SetUp, so the folder name is already set when
  // RunTest::SetUp runs.
  SaveSlotTest() { folder_ = "script_cn"; }
  void SetUp() override {
    RunTest::SetUp();
    SetSysSavePath(dir_.path().c_str());
    std::snprintf(gSaveFolder, sizeof(gSaveFolder), "%s", (dir_ / "save").c_str());
    std::snprintf(gFirstEditionFolder, sizeof(gFirstEditionFolder), "%s", (dir_ / "first").c_str());
    std::filesystem::create_directories(dir_ / "save");
    WriteFnc(folder_, "VKScriptFuncEx.fnc", kProbeTable);
    WriteVrb(folder_, "i32 score 5\ni32 FLG_章管理サブ 3\n");
    SetGameCommandTable(kProbeHandlers);
    // Entry 7 reports 1, then waits three frames, then reports 2.
    Program("game", ".entry 7 g\ng: int 1\n call 128\n op discard\n int 3\n int 42\n call 131\n"
                    " int 2\n call 128\n op discard\n end\n");
    // The third value is the weekday, 6 for Saturday; the day of the month is the 19 after it.
    plat::SystemTime fixed{2026, 12, 6, 19, 9, 5, 7, 123};
    plat::SetLocalTimeOverride(&fixed);
  }
  // gtest also runs this after a fatal assertion, so the clock override and the forced write
  // failure don't reach the next test. The script is destroyed while its command table is still
  // set.
  void TearDown() override {
    plat::SetLocalTimeOverride(nullptr);
    plat::SetAtomicWriteFailure(plat::kAtomicWriteNoFailure);
    DestroyGameScript();
    SetGameCommandTable(nullptr);
    RunTest::TearDown();
  }
  // gScriptVm is read at each call, so after a load the frames go to the machine that is current
  // then.
  void Frames(int n) { RunTest::Frames(gScriptVm, n); }
  std::string SlotPath(const char* name) { return dir_.path() + "/save/" + name; }
  std::vector<uint8_t> ReadSlot(const char* name) { return kvtest::ReadBytes(SlotPath(name)); }
  void WriteSlot(const char* name, const std::vector<uint8_t>& data) {
    ASSERT_TRUE(kvtest::WriteBytes(SlotPath(name), data));
  }
};

TEST_F(SaveSlotTest, SlotNames) {
  char path[600];
  ASSERT_TRUE(BuildSlotPath(7, 0, path, sizeof(path)));
  EXPECT_EQ(std::string(path), std::string(gSaveFolder) + "\\save_07.sav");
  ASSERT_TRUE(BuildSlotPath(-1, 0, path, sizeof(path)));
  EXPECT_EQ(std::string(path), std::string(gSaveFolder) + "\\save_Q.sav");
  ASSERT_TRUE(BuildSlotPath(99, 1, path, sizeof(path)));
  EXPECT_EQ(std::string(path), std::string(gFirstEditionFolder) + "\\save_99.sav");
  // Eight bytes can't hold the path: the call fails and empties the buffer, so the path from the
  // call before doesn't remain.
  EXPECT_FALSE(BuildSlotPath(1, 0, path, 8));
  EXPECT_STREQ(path, "");
}

TEST_F(SaveSlotTest, AWrittenSlotReadsBackItsHeader) {
  ASSERT_EQ(StartGameScript("game", 7), 1);
  Frames(1);
  // The pattern runs through all 256 byte values before it repeats, so a shifted or cut thumbnail
  // shows in the comparison.
  for (uint32_t i = 0; i < kThumbnailBytes; ++i) gThumbnailBuffer[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(WriteSaveSlot(3), 1);
  const std::vector<uint8_t> file = ReadSlot("save_03.sav");
  ASSERT_GT(file.size(), kSlotFixedSize);
  EXPECT_EQ(file[0], 2);
  // This is 90, the number ReadSaveHeader returns below as the progress.
  EXPECT_EQ(file[4], (3 * 5 + 30) * 2);
  // The low byte comes first: 2026 is 0x07EA, stored as EA 07.
  EXPECT_EQ(file[8] | file[9] << 8, 2026);  // the year leads the save time
  for (uint32_t i = slot_layout::kReserved; i < slot_layout::kSnapshot; ++i) {
    ASSERT_EQ(file[i], 0) << i;  // the reserved bytes stay zero
  }

  // The preset text proves that a successful read really writes an empty line.
  char line[kSaveLineSize] = "untouched";
  plat::SystemTime time{};
  const uint8_t* thumbnail = nullptr;
  uint32_t progress = 0;
  ASSERT_EQ(ReadSaveHeader(3, line, &time, &thumbnail, &progress, 0), 1);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(progress, 90u);
  EXPECT_EQ(time.day, 19);
  EXPECT_EQ(time.milliseconds, 123);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(std::memcmp(thumbnail, gThumbnailBuffer, kThumbnailBytes), 0);
  EXPECT_STREQ(FormatSlotDate(3), "03            2026 12/19 09:05");

  plat::SystemTime other{};
  ReadSaveTime(3, &other, 0);
  EXPECT_EQ(other.minute, 5);
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(SaveSlotTest, AMissingSlotLeavesTheOutputsAlone) {
  char line[kSaveLineSize] = "kept";
  uint32_t progress = 11;
  EXPECT_EQ(ReadSaveHeader(42, line, nullptr, nullptr, &progress, 0), 0);
  EXPECT_STREQ(line, "kept");
  EXPECT_EQ(progress, 11u);
  plat::SystemTime time{};
  time.year = 1999;
  ReadSaveTime(42, &time, 0);
  EXPECT_EQ(time.year, 1999);
  EXPECT_EQ(QuickSaveExists(), 0);
  EXPECT_EQ(LoadSaveSlot(42, 0), 0);
  // The count covers all four calls on absent slots, so looking for a header, a time or a quick
  // save adds no warning to that of the load.
  ASSERT_EQ(TakeWarnings().size(), 1u);
}

TEST_F(SaveSlotTest, SavingWithoutAGameWritesNothing) {
  EXPECT_EQ(WriteSaveSlot(-1), 0);
  EXPECT_FALSE(std::filesystem::exists(SlotPath("save_Q.sav")));
  EXPECT_EQ(TakeWarnings().size(), 1u);
}

TEST_F(SaveSlotTest, AGameSavedMidScriptGoesOnFromThereAfterALoad) {
  ASSERT_EQ(StartGameScript("game", 7), 1);
  Frames(1);  // reported 1, now waiting
  ASSERT_EQ(WriteSaveSlot(-1), 1);
  EXPECT_EQ(QuickSaveExists(), 1);
  // Running to the end first means that the wait seen after the load can only come from the file.
  Frames(5);  // the game ends
  ASSERT_EQ(Trace().back(), "4:i:2");
  ResetProbes();
  ASSERT_EQ(LoadSaveSlot(-1, 0), 1);
  Frames(5);
  // The number before the colon is the frame since ResetProbes. Uninterrupted, the wait fills
  // frames 1 to 3 and the report comes in frame 4; saved after frame 1, two waits remain and the
  // report comes in frame 3.
  EXPECT_EQ(Trace(), (Strings{"1:i:3 i:42", "2:i:3 i:42", "3:i:2"}));  // the rest of the wait, as saved
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(SaveSlotTest, TheTimerAndTheWindowWordsComeBack) {
  plat::EnableDrivenClock(10000);
  ASSERT_EQ(StartGameScript("game", 7), 1);
  StartScriptTimer(0);
  plat::AdvanceDrivenClock(500);
  SetWindowAutoHide(1);
  gUserSkip = 1;
  ASSERT_EQ(WriteSaveSlot(4), 1);
  // Changed after saving, so the 1 expected below must come from the slot.
  SetWindowAutoHide(0);
  plat::AdvanceDrivenClock(7000);
  ASSERT_EQ(LoadSaveSlot(4, 0), 1);
  // The clock has gone from 10500 to 17500 since the save; restoring the start time instead of the
  // elapsed time would give 7500.
  EXPECT_EQ(GetScriptTimer(), 500);  // the saved elapsed time, not the time since
  EXPECT_EQ(GetWindowAutoHide(), 1);
  EXPECT_EQ(gUserSkip, 0);  // the player's skip ends with the game that was left
  plat::DisableDrivenClock();
}

TEST_F(SaveSlotTest, DamagedSlotsLeaveTheGameAsItIs) {
  ASSERT_EQ(StartGameScript("game", 7), 1);
  Frames(1);
  ASSERT_EQ(WriteSaveSlot(1), 1);
  const std::vector<uint8_t> good = ReadSlot("save_01.sav");
  auto withByte = [&](uint32_t at, uint8_t value) {
    std::vector<uint8_t> d = good;
    d[at] = value;
    return d;
  };
  std::vector<uint8_t> unterminated = good;
  // Fills the whole 32-byte name field, leaving no terminating zero in it.
  std::memset(unterminated.data() + slot_layout::kSnapshot + slot_layout::kStageNames, 'a', 32);
  std::vector<uint8_t> climbing = good;
  // The second name field starts 32 bytes after the first; the 9 bytes are 8 characters and the
  // zero, and the name steps out to the parent folder.
  std::memcpy(climbing.data() + slot_layout::kSnapshot + slot_layout::kStageNames + 32, "..\\x.amp", 9);
  std::vector<uint8_t> kind1 = good;
  kind1[0] = 1;
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"100 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"fixed part only", std::vector<uint8_t>(good.begin(), good.begin() + kSlotFixedSize)},
      {"chain image cut", std::vector<uint8_t>(good.begin(), good.begin() + kSlotFixedSize + 200)},
      {"chain image damaged", withByte(kSlotFixedSize + 1, 0xEE)},
      {"unterminated name", unterminated},
      {"climbing name", climbing},
      {"older layout", kind1},
  };
  // A refused load must not even swap in an equal machine, so the pointer itself is compared.
  ScriptVM* running = gScriptVm;
  for (const auto& c : cases) {
    WriteSlot("save_02.sav", c.data);
    EXPECT_EQ(LoadSaveSlot(2, 0), 0) << c.what;
    EXPECT_EQ(gScriptVm, running) << c.what;
    EXPECT_FALSE(TakeWarnings().empty()) << c.what;
  }
  ResetProbes();
  Frames(5);
  EXPECT_EQ(Trace(), (Strings{"1:i:3 i:42", "2:i:3 i:42", "3:i:2"}));  // the running game went on untouched
}

TEST_F(SaveSlotTest, AFailedWriteKeepsTheOldSlot) {
  ASSERT_EQ(StartGameScript("game", 7), 1);
  ASSERT_EQ(WriteSaveSlot(5), 1);
  const std::vector<uint8_t> before = ReadSlot("save_05.sav");
  // Moves the game past the saved state, so a write that got through would differ from the old
  // bytes.
  Frames(2);
  // The failure is forced at each stage in turn, up to the final rename, and the old file must
  // survive all three.
  for (int step : {plat::kAtomicWriteFailWrite, plat::kAtomicWriteFailSync, plat::kAtomicWriteFailRename}) {
    plat::SetAtomicWriteFailure(step);
    EXPECT_EQ(WriteSaveSlot(5), 0) << step;
    EXPECT_EQ(ReadSlot("save_05.sav"), before) << step;
    EXPECT_EQ(TakeWarnings().size(), 1u) << step;
  }
}

}  // namespace
}  // namespace scripttest
