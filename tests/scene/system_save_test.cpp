// The system save: blocks at their offsets in a real "Sys.sav", read bits of the current script,
// seen flags, system variables and their range checks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/testhooks.h"
#include "scene/system_save.h"
#include "support/testsupport.h"

namespace {

class SystemSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSysSavePath(dir_.path().c_str());
    // Leave whatever script an earlier test made current, with its last mark forgotten.
    SetCurrentScript("1002");
    SetCurrentScript("1001");
    std::memset(gReadFlags, 0, sizeof(gReadFlags));
    std::memset(gSeenTables, 0, sizeof(gSeenTables));
    std::memset(gSystemVariables, 0, sizeof(gSystemVariables));
    SetLineCounter(0);
    gReplayMode = 0;
    std::filesystem::remove(File());
    plat::SetScriptedMessageBoxAnswers({});
    plat::ClearShownMessageBoxes();
  }
  void TearDown() override { plat::SetDebugOutputCapture(nullptr); }
  std::string File() const { return dir_ / "Sys.sav"; }
  std::vector<uint8_t> Saved() const { return kvtest::ReadBytes(File()); }
  bool Warned(const std::string& text) {
    bool found = false;
    for (const auto& box : plat::ShownMessageBoxes()) found = found || box.text.find(text) != std::string::npos;
    plat::ClearShownMessageBoxes();
    return found;
  }
  kvtest::TempDir dir_;
};

TEST_F(SystemSaveTest, NameTableKeepsItsPositions) {
  int n = 0;
  while (gScriptNames[n]) ++n;
  EXPECT_EQ(n, 224);
  EXPECT_STREQ(gScriptNames[0], "1001");
  EXPECT_STREQ(gScriptNames[8], "1008_020");
  EXPECT_STREQ(gScriptNames[29], "catch");
  EXPECT_STREQ(gScriptNames[30], "catch2");
  EXPECT_STREQ(gScriptNames[31], "catch3");
  EXPECT_STREQ(gScriptNames[32], "1012_030_2");
  EXPECT_STREQ(gScriptNames[33], "2001");
  EXPECT_STREQ(gScriptNames[223], "7300");
}

TEST_F(SystemSaveTest, EachBlockIsWrittenInPlace) {
  SetCurrentScript("1002");  // position 1
  MarkMessageRead(200);      // a multiple of 100 writes the read block
  SetSeenFlag(1, 999999, 7);
  SetSystemVariableSaved(5, 0x01020304u);
  std::vector<uint8_t> f = Saved();
  ASSERT_EQ(f.size(), kSysSaveSize);
  EXPECT_EQ(f[512 + 25], 0x80);  // bit 200 of position 1, most significant bit first
  EXPECT_EQ(f[kSeenOffset + kSeenTableSize + 999999], 7);
  EXPECT_EQ(f[kSysVarOffset + 20], 0x04);
  EXPECT_EQ(f[kSysVarOffset + 23], 0x01);
  size_t nonzero = 0;
  for (uint8_t b : f) nonzero += b != 0;
  EXPECT_EQ(nonzero, 6u);  // the read bit, the seen byte and the variable's four bytes
}

TEST_F(SystemSaveTest, OnlyHundredthMessagesWriteTheReadBlock) {
  SetCurrentScript("1002");
  MarkMessageRead(201);
  EXPECT_FALSE(std::filesystem::exists(File()));
  MarkMessageRead(0);  // bit 0 of position 1 is the top bit of byte 512
  EXPECT_EQ(gReadFlags[512], 0x80);
  EXPECT_EQ(gReadFlags[512 + 25], 0x40);
  std::vector<uint8_t> f = Saved();
  ASSERT_EQ(f.size(), kSysSaveSize);  // the whole file, the other blocks as zeros
  EXPECT_EQ(f[512], 0x80);
  EXPECT_EQ(f[512 + 25], 0x40);
}

TEST_F(SystemSaveTest, MessageNumbersOutsideTheBlockWarnAndSetNothing) {
  for (int32_t n : {4096, -1, 1 << 30}) {
    MarkMessageRead(n);
    EXPECT_TRUE(Warned("ちょぉいと文章が多過ぎやしませんか？[" + std::to_string(n) + "]"));
  }
  for (uint8_t b : gReadFlags) ASSERT_EQ(b, 0);
  MarkMessageRead(4095);
  EXPECT_EQ(gReadFlags[511], 0x01);
}

TEST_F(SystemSaveTest, ReadTestAsksForTheNextMessage) {
  SetCurrentScript("1003");
  EXPECT_EQ(IsMessageRead(), 0);
  MarkMessageRead(5);
  MarkMessageRead(4);  // the last mark is 4; message 5 was shown before
  EXPECT_EQ(IsMessageRead(), 1);
  MarkMessageRead(6);
  EXPECT_EQ(IsMessageRead(), 0);
  SetLineCounter(2);
  EXPECT_EQ(IsMessageRead(), 2);
  SetLineCounter(-3);
  EXPECT_EQ(GetLineCounter(), 0);
  gReplayMode = 3;
  EXPECT_EQ(IsMessageRead(), 1);
  gReplayMode = 0;
}

TEST_F(SystemSaveTest, ChangingScriptsMarksTheLastPageOfTheOldOne) {
  SetCurrentScript("catch2");  // position 30, nothing marked
  EXPECT_EQ(GetCurrentScriptPosition(), 30);
  SetCurrentScript("1001");
  EXPECT_EQ(gReadFlags[30 * 512], 0x40);  // message 1 of position 30
  EXPECT_EQ(GetLastMarkedMessage(), 0);

  SetCurrentScript("2001");  // position 33
  MarkMessageRead(9);
  SetCurrentScript("2001");  // the same script: nothing happens
  EXPECT_EQ(GetLastMarkedMessage(), 9);
  SetCurrentScript("2002");
  EXPECT_EQ(gReadFlags[33 * 512 + 1], 0x40 | 0x20);  // 9 and 10 (= last + 1)
  EXPECT_EQ(GetCurrentScriptPosition(), 34);

  SetCurrentScript("CATCH");  // without regard to case
  EXPECT_EQ(GetCurrentScriptPosition(), 29);
  EXPECT_STREQ(GetCurrentScriptName(), "CATCH");
  SetCurrentScript("9999x");  // not in the table: position 0
  EXPECT_EQ(GetCurrentScriptPosition(), 0);
  EXPECT_EQ(gScriptNumber, 9999);
  EXPECT_EQ(gFirstEditionScript, 9);
  std::strcpy(gCurrentScriptName, "1005");
  SetCurrentScript(gCurrentScriptName);  // the shell hands in its own buffer
  EXPECT_STREQ(GetCurrentScriptName(), "1005");
  EXPECT_EQ(GetCurrentScriptPosition(), 4);
  EXPECT_EQ(gFirstEditionScript, 1);
  EXPECT_EQ(gScriptNumber, 1005);
}

TEST_F(SystemSaveTest, VariableNinetyNineStaysZero) {
  SetSystemVariableSaved(99, 5);
  EXPECT_TRUE(Warned("９９番はシステムで０が予約されています。書き換えてはいけません。\n強制的に０にします。"));
  EXPECT_EQ(GetSystemVariable(99), 0u);
  SetSystemVariable(99, 7);
  EXPECT_EQ(GetSystemVariable(99), 0u);
  SetSystemVariableSaved(104, 1);
  EXPECT_EQ(GetSystemVariable(104), 1u);
  EXPECT_EQ(GetSystemVariablesBase()[104], 1u);
}

TEST_F(SystemSaveTest, NumbersOutsideTheTablesAreIgnoredAndLogged) {
  std::vector<std::string> log;
  plat::SetDebugOutputCapture([&](const std::string& line) { log.push_back(line); });
  SetSystemVariable(1024, 1);
  SetSystemVariableSaved(-1, 1);
  EXPECT_EQ(GetSystemVariable(1024), 0u);
  EXPECT_EQ(GetSystemVariable(-5), 0u);
  SetSeenFlag(2, 0, 1);
  SetSeenFlag(0, 1000000, 1);
  SetSeenFlag(0, -1, 1);
  EXPECT_EQ(GetSeenFlag(1, 1000000), 0);
  EXPECT_EQ(log.size(), 8u);
  EXPECT_FALSE(std::filesystem::exists(File()));
  SetSeenFlag(0, 3, 9);
  EXPECT_EQ(GetSeenFlag(0, 3), 9);
}

TEST_F(SystemSaveTest, BlocksLoadFromTheirOffsetsAndShortFilesReadAsZeros) {
  std::vector<uint8_t> f(kSysSaveSize, 0);
  f[512] = 0x11;
  f[kSeenOffset + 5] = 0x22;
  f[kSysVarOffset + 4 * 7] = 0x33;
  f[kSysVarOffset + 4 * 7 + 3] = 0x44;
  f[kSysVarOffset + 4 * 99] = 1;  // a file that holds a value for 99 still reads 0 there
  ASSERT_TRUE(kvtest::WriteBytes(File(), f));
  LoadReadFlags(0);
  LoadSeenFlags(0);
  LoadSystemVariables(0);
  EXPECT_EQ(gReadFlags[512], 0x11);
  EXPECT_EQ(gSeenTables[0][5], 0x22);
  EXPECT_EQ(GetSystemVariable(7), 0x44000033u);
  EXPECT_EQ(GetSystemVariable(99), 0u);
  // A comparison copy leaves the live blocks alone.
  f[512] = 0x55;
  ASSERT_TRUE(kvtest::WriteBytes(File(), f));
  LoadReadFlags(1);
  EXPECT_EQ(gReadFlags[512], 0x11);

  f.resize(kSysVarOffset + 100);  // the variable block is cut
  ASSERT_TRUE(kvtest::WriteBytes(File(), f));
  LoadReadFlags(0);
  LoadSystemVariables(0);
  EXPECT_EQ(gReadFlags[512], 0x55);
  EXPECT_EQ(GetSystemVariable(7), 0u);
  std::filesystem::remove(File());
  LoadReadFlags(0);
  EXPECT_EQ(gReadFlags[512], 0);
}

TEST_F(SystemSaveTest, WithoutAFileEverythingIsUnreadAndTheFirstWriteCreatesIt) {
  LoadReadFlags(0);
  LoadSeenFlags(0);
  LoadSystemVariables(0);
  EXPECT_EQ(IsMessageRead(), 0);
  EXPECT_EQ(GetSystemVariable(300), 0u);
  SaveSystemVariables();
  EXPECT_EQ(Saved().size(), kSysSaveSize);
  SaveReadFlags();
  EXPECT_EQ(Saved().size(), kSysSaveSize);
}

TEST_F(SystemSaveTest, AFailedWriteKeepsTheOldFileByteForByte) {
  SetSystemVariableSaved(7, 1);
  SetSeenFlag(0, 10, 3);
  const std::vector<uint8_t> before = Saved();
  ASSERT_EQ(before.size(), kSysSaveSize);
  std::vector<std::string> log;
  plat::SetDebugOutputCapture([&](const std::string& line) { log.push_back(line); });
  for (int step : {plat::kAtomicWriteFailWrite, plat::kAtomicWriteFailSync, plat::kAtomicWriteFailRename}) {
    plat::SetAtomicWriteFailure(step);
    SetSystemVariableSaved(7, 2);
    SaveReadFlags();
    plat::SetAtomicWriteFailure(plat::kAtomicWriteNoFailure);
    EXPECT_EQ(Saved(), before) << "failing step " << step;
  }
  EXPECT_EQ(log.size(), 6u);  // each failed write is logged
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory(dir_.path().c_str(), &entries));
  EXPECT_EQ(entries.size(), 1u);  // no temporary file is left behind
}

TEST_F(SystemSaveTest, ABlockWriteKeepsTheOtherBlocksOnDiskAndLeavesNoHoles) {
  std::vector<uint8_t> f(kSysSaveSize, 0);
  f[3] = 0x21;                   // a read bit of another session
  f[kSeenOffset + 77] = 4;       // and a seen picture
  ASSERT_TRUE(kvtest::WriteBytes(File(), f));
  SetSystemVariableSaved(9, 0x0A0B0C0Du);  // the read and seen blocks in memory are still zero
  const std::vector<uint8_t> after = Saved();
  EXPECT_EQ(after[3], 0x21);
  EXPECT_EQ(after[kSeenOffset + 77], 4);
  EXPECT_EQ(after[kSysVarOffset + 36], 0x0D);
  std::filesystem::remove(File());
  SetSystemVariableSaved(1023, 1);  // the last block first: the file is still written whole
  struct stat st {};
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  EXPECT_EQ(static_cast<uint32_t>(st.st_size), kSysSaveSize);
  EXPECT_GE(static_cast<int64_t>(st.st_blocks) * 512, static_cast<int64_t>(kSysSaveSize));
}

TEST_F(SystemSaveTest, WithoutASaveFolderNothingIsWrittenInTheGameFolder) {
  kvtest::TempDir game;
  kvtest::ScopedCurrentDir inGame(game.path());
  SetSysSavePath("");
  SetSystemVariableSaved(3, 1);
  EXPECT_EQ(GetSystemVariable(3), 1u);
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory(".", &entries));
  EXPECT_TRUE(entries.empty());
  SetSysSavePath(dir_.path().c_str());
}

TEST_F(SystemSaveTest, AFailedWriteIsLogged) {
  std::vector<std::string> log;
  plat::SetDebugOutputCapture([&](const std::string& line) { log.push_back(line); });
  SetSysSavePath((dir_ / "missing/folder").c_str());
  SaveSystemVariables();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Sys.sav"), std::string::npos);
  EXPECT_EQ(SysSaveExists(dir_.path().c_str()), 0);
  ASSERT_TRUE(kvtest::WriteBytes(dir_ / "sys.sav", {1}));
  EXPECT_EQ(SysSaveExists(dir_.path().c_str()), 1);
}

}  // namespace
