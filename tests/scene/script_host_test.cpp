// The script host: a game script started at an entry in "script_cn", saved into a slot file
// behind its fixed part, restored from it, and the damaged cases that keep the current game.
#include "../script/script_probe.h"
#include "app/shell.h"
#include "scene/script_host.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"

namespace scripttest {
namespace {

class ScriptHostTest : public RunTest {
 protected:
  ScriptHostTest() { folder_ = "script_cn"; }
  void SetUp() override {
    RunTest::SetUp();
    SetSysSavePath(dir_.path().c_str());
    WriteFnc(folder_, "VKScriptFuncEx.fnc", kProbeTable);
    WriteVrb(folder_, "i32 score 5\nstr name \"first\"\n");
    SetGameCommandTable(kProbeHandlers);
    // The game: entry 7 calls the file "scene", whose entry 0 waits three frames.
    Program("game", ".entry 7 g\ng: int 1\n call 128\n op discard\n str \"scene\"\n int 0\n call 1\n"
                    " int 2\n call 128\n op discard\n end\n");
    Program("scene", " int 3\n int 42\n call 131\n call 128\n end\n");
  }
  void TearDown() override {
    DestroyGameScript();
    SetGameCommandTable(nullptr);
    RunTest::TearDown();
  }
  void Frames(int n) { RunTest::Frames(gScriptVm, n); }
};

TEST_F(ScriptHostTest, StartsAGameScriptAtItsEntry) {
  ASSERT_EQ(StartGameScript("game", 7), 1);
  ASSERT_NE(gScriptVm, nullptr);
  EXPECT_STREQ(gScriptVm->dir, "script_cn");
  EXPECT_EQ(gScriptVm->dirLen, 9u);
  EXPECT_STREQ(GetCurrentScriptName(), "game");
  EXPECT_EQ(GetGlobalInt("score"), 5);
  EXPECT_EQ(gScriptHandlers[kProbe - 128], Probe);  // the command table bound at the file's first id
  Frames(1);
  EXPECT_EQ(Trace(), (Strings{"1:i:1", "1:i:3 i:42"}));
  EXPECT_STREQ(GetInnermostScriptName(gScriptVm), "scene");
  Frames(4);
  EXPECT_EQ(Trace().back(), "5:i:2");
  EXPECT_EQ(gScriptVm->state, kVmStopped);
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(ScriptHostTest, MissingScriptOrEntryLeavesTheCallerWhereItIs) {
  EXPECT_EQ(StartGameScript("absent", 0), 0);
  EXPECT_EQ(gScriptVm->state, kVmStopped);
  EXPECT_TRUE(Warned("[absent.bnr] ファイルが開けません"));
  EXPECT_EQ(StartGameScript("game", 8), 0);
  EXPECT_EQ(RunScript(gScriptVm), kVmStopped);
  EXPECT_TRUE(Trace().empty());
}

TEST_F(ScriptHostTest, StartingTwiceLeavesOneRootWithoutTheOldChildren) {
  StartGameScript("game", 7);
  Frames(1);
  ASSERT_EQ(GetChildDepth(gScriptVm), 1);
  StartGameScript("game", 7);
  EXPECT_EQ(GetChildDepth(gScriptVm), 0);  // the sanitizer build checks the old chain was freed
  EXPECT_EQ(gScriptVm->state, kVmRunning);
  DestroyGameScript();
  EXPECT_EQ(gScriptVm, nullptr);
}

TEST_F(ScriptHostTest, SavingWithoutAGameWritesNothing) {
  EXPECT_EQ(SaveGameScript((dir_ / "slot.sav").c_str()), 0);
  EXPECT_TRUE(Warned("スクリプトがないため、セーブできません。超異常。"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "slot.sav"));
}

TEST_F(ScriptHostTest, SaveAndRestoreThroughASlotFile) {
  StartGameScript("game", 7);
  Frames(1);  // waiting in the child
  SetGlobalInt("score", 99);
  SetGlobalStr("name", "second");
  const std::string slot = dir_ / "slot.sav";
  ASSERT_TRUE(kvtest::WriteBytes(slot, std::vector<uint8_t>(100, 0xEE)));  // the slot's fixed part
  ASSERT_EQ(SaveGameScript(slot.c_str()), 1);
  std::vector<uint8_t> file = kvtest::ReadBytes(slot);
  ASSERT_GT(file.size(), 100u + 268252u + 8u);
  EXPECT_EQ(std::string(file.begin() + 100, file.begin() + 104), "1.00");

  StartGameScript("game", 7);  // another game meanwhile
  SetCurrentScript("1001");
  ResetProbes();
  ASSERT_EQ(RestoreGameScript(file.data() + 100, static_cast<uint32_t>(file.size() - 100)), 1);
  EXPECT_EQ(GetChildDepth(gScriptVm), 1);
  EXPECT_STREQ(GetCurrentScriptName(), "scene");  // the innermost script, not the root
  EXPECT_EQ(GetGlobalInt("score"), 99);
  EXPECT_STREQ(GetGlobalStr("name"), "second");
  Frames(4);
  EXPECT_EQ(Trace(), (Strings{"1:i:3 i:42", "2:i:3 i:42", "3:i:77", "4:i:2"}));
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(ScriptHostTest, ADamagedSaveKeepsTheCurrentGame) {
  StartGameScript("game", 7);
  Frames(1);
  const std::string slot = dir_ / "slot.sav";
  ASSERT_EQ(SaveGameScript(slot.c_str()), 1);
  const std::vector<uint8_t> file = kvtest::ReadBytes(slot);
  ScriptVM* running = gScriptVm;
  struct Case {
    std::vector<uint8_t> image;
    const char* warning;
  } cases[] = {
      {std::vector<uint8_t>(file.begin(), file.begin() + 5000), "スクリプトのセーブデータが壊れています。"},
      {std::vector<uint8_t>(file.begin(), file.begin() + 268252 + 4), "グローバル変数のセーブデータが壊れています。"},
      {std::vector<uint8_t>(10, 0), "スクリプトのセーブデータが壊れています。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RestoreGameScript(c.image.data(), static_cast<uint32_t>(c.image.size())), 0);
    EXPECT_TRUE(Warned(c.warning)) << c.warning;
    EXPECT_EQ(gScriptVm, running);
    EXPECT_EQ(GetChildDepth(gScriptVm), 1);
  }
  // A save whose script file has gone is refused the same way.
  std::filesystem::remove(dir_ / "script_cn/scene.bnr");
  EXPECT_EQ(RestoreGameScript(file.data(), static_cast<uint32_t>(file.size())), 0);
  EXPECT_EQ(gScriptVm, running);
  TakeWarnings();
  Frames(1);
  EXPECT_EQ(Trace().back(), "2:i:3 i:42");
}

TEST_F(ScriptHostTest, AFailedAppendDoesNotPutTheGlobalsWhereTheChainBelongs) {
  StartGameScript("game", 7);
  EXPECT_EQ(SaveGameScript((dir_ / "missing/slot.sav").c_str()), 0);
  EXPECT_EQ(TakeWarnings(), Strings{"追記失敗。スクリプト本体。"});
}

TEST_F(ScriptHostTest, ScriptCallsForTheGame) {
  Program("extra", " int 5\n call 128\n end\n");
  EXPECT_EQ(InvokeGameScriptFile("extra", 0), 0);  // no game yet
  StartGameScript("game", 7);
  ASSERT_EQ(InvokeGameScriptFile("extra", 0), 1);
  EXPECT_EQ(Trace(), Strings{});
  Frames(1);  // the called file runs first, below the running game
  EXPECT_EQ(Trace(), Strings{"1:i:5"});
  EXPECT_EQ(GetChildDepth(gScriptVm), 0);
  EXPECT_EQ(InvokeGameScriptEntry(7), 1);
  EXPECT_STREQ(gScriptVm->child->name, "game");
  EXPECT_EQ(InvokeGameScriptFile(std::string(80, 'x').c_str(), 0), 0);
  EXPECT_TRUE(Warned("ファイルが開けません"));
  EXPECT_EQ(SetStartScriptName("7000"), 1);
  EXPECT_STREQ(gCurrentScriptName, "7000");
}

TEST_F(ScriptHostTest, ANewGameAndARestoredSlotStartTheWaitAfresh) {
  // A wait cut short (a return to the title, a slot saved mid-wait) leaves its counter behind.
  StartGameScript("game", 7);
  const std::string slot = dir_ / "slot.sav";
  ASSERT_TRUE(kvtest::WriteBytes(slot, std::vector<uint8_t>(100, 0)));
  ASSERT_EQ(SaveGameScript(slot.c_str()), 1);
  const std::vector<uint8_t> file = kvtest::ReadBytes(slot);
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore);
    ASSERT_EQ(WaitElapsed(10, 0, 1, 0), 0);
    ASSERT_EQ(WaitElapsed(10, 0, 1, 0), 0);
    if (restore) {
      ASSERT_EQ(RestoreGameScript(file.data() + 100, static_cast<uint32_t>(file.size() - 100)), 1);
    } else {
      ASSERT_EQ(StartGameScript("game", 7), 1);
    }
    int32_t call = 1;
    while (WaitElapsed(3, 0, 1, 0) == 0 && call < 100) ++call;
    EXPECT_EQ(call, 3);
  }
}

}  // namespace
}  // namespace scripttest
