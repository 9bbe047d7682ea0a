// The game command table through the script machine: small scripts assembled against the sample
// game's "VKScriptFuncEx.fnc" (built by kv-fnc's table reader from sample/script_cn), run by
// RunScript with the real table bound; each row reads the effect back from its subsystem and
// counts the frames until the script goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/native_files.h"
#include "lib/script_asm.h"
#include "lib/script_tables.h"
#include "platform/text.h"
#include "menus/saveslot.h"
#include "scene/choices.h"
#include "scene/commands.h"
#include "scene/input_state.h"
#include "scene/game.h"
#include "scene/script_host.h"
#include "scene/system_save.h"
#include "scene/weather.h"
#include "script/globals.h"
#include "stage_fixture.h"

namespace kvtest {
namespace {

// Runs command scripts from text to effect: the fixture writes function tables and globals into a
// temporary folder, Play assembles a body and starts it, and FramesUntilDone alternates the script
// with the stage until the global "after" becomes 1. That last assignment is how a test sees that
// a command has stopped waiting. Script, stage and handler table are global, so a test that plays
// several scripts destroys each one before it starts the next.
std::string SampleTable(const char* name) {
  std::string text;
  EXPECT_TRUE(kvtool::ReadTextFile(std::string(KV_SOURCE_DIR) + "/sample/script_cn/" + name, &text));
  return text;
}

class CommandsTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    std::filesystem::create_directories(dir_ / "script_cn");
    WriteFncTable("VKScriptFunc.fnc", SampleTable("VKScriptFunc.txt"));
    WriteFncTable("VKScriptFuncEx.fnc", SampleTable("VKScriptFuncEx.txt"));
    // This title is the word listed under [title] below; PicturesFollowTheTitleWord depends on the
    // match and later replaces it.
    WriteGlobals("\"夏空\"");
    // The title word beside the characters' prefixes.
    WriteText(dir_ / "game_content.ini", "[characters]\n0=ca\n1=cb\n[title]\n0=" + plat::Utf8ToCp932("夏空") + "\n");
    ResetGameContent();
    SetSysSavePath(dir_.path().c_str());
    BindGameCommands();
    PutBackground(10, 0x2040A0);
    PutChara("ca", 1, 200, 400, 0x30C030);
    PutChara("ca", 2, 200, 400, 0xC03030);
  }
  void TearDown() override {
    // The script goes first, while the command table is still bound and the stage it acts on still
    // exists.
    DestroyGameScript();
    SetGameCommandTable(nullptr);
    StageTest::TearDown();
  }
  void WriteFncTable(const char* name, const std::string& table) {
    std::vector<uint8_t> fnc;
    std::string error;
    ASSERT_TRUE(BuildFncFromTable(table, &fnc, &error)) << error;
    WriteBytes(dir_ / (std::string("script_cn/") + name), fnc);
  }
  void WriteGlobals(const std::string& title) {
    std::string vrb, error;
    // The order here fixes the indices scripts use: GameTitle is gref 0, out is gref 1 and after
    // is gref 2. Play and several bodies have these numbers written in, so a new global belongs at
    // the end.
    ASSERT_TRUE(BuildVrbFromTable("str GameTitle " + title + "\ni32 out 0\ni32 after 0\n", &vrb, &error)) << error;
    WriteText(dir_ / "script_cn/Global.vrb", vrb);
  }
  // Assembles the body (calls by name), then "after = 1", and starts it.
  void Play(const std::string& body) {
    // The added tail runs only once the body's last command lets the script go on. The body has to
    // leave the stack balanced, which is why bodies that assign a result end with "op discard".
    const std::string source = ".fnc \"VKScriptFunc.fnc\"\n.fnc \"VKScriptFuncEx.fnc\"\n.string \"t\"\n.entry 0 s\ns:\n" + body +
                               "\n gref 2\n int 1\n op =\n op discard\n end\n";
    std::string error;
    ASSERT_TRUE(AssembleScriptToFiles(source, dir_ / "script_cn", "t", &error)) << error;
    ASSERT_EQ(StartGameScript("t", 0), 1);
  }
  // Frames (script step, then the stage) until "after" is set; -1 when it is not within limit.
  int FramesUntilDone(int limit = 200) {
    // Counting starts at 1, so a command that never waits gives 1: the same RunScript call that
    // executes it also reaches the assignment. The stage still steps once in that frame before the
    // check.
    for (int n = 1; n <= limit; ++n) {
      RunScript(gScriptVm);
      Step();
      if (GetGlobalInt("after") == 1) return n;
    }
    return -1;
  }
};

// One row: the script body, the effect read back, and the frames until the script goes on.
struct Row {
  const char* what;
  const char* body;
  std::function<bool()> effect;
  // A value of -2 means that the script waits and then goes on, without fixing the number of
  // frames.
  int frames;  // -1: the script does not go on
};

TEST_F(CommandsTest, EachRowTakesItsArgumentsInOrderAndWaitsByItsShape) {
  // Arguments are pushed first to last, a0 first. In the first row a1 = 1 and a2 = 0 give 1 x 10 +
  // 0 = 10, the background that SetUp puts in place.
  const std::vector<Row> rows = {
      {"18 ShowBackground: number a1 x 10 + a2, waits while the transition runs",
       " int 1\n int 1\n int 0\n int 10\n int 0\n int 0\n int 0\n float 1280.0\n float 720.0\n call AVG_ShowBackground",
       [] { return gStageViewState.number == 10 && gStageViewState.shown && !IsBgTransitionBusy(); }, 12},
      {"97 ShowBackgroundEx without its wait goes on at once",
       " int 1\n int 1\n int 0\n int 10\n int 0\n int 0\n int 0\n float 1.0\n float 1.0\n float 0.0\n int 0\n"
       " call AVG_ShowBackgroundEx",
       [] { return gStageViewState.number == 10 && IsBgTransitionBusy(); }, 1},
      {"26 ShowChara with kind 3 returns at once",
       " int 0\n int 1\n int 1\n int 0\n int 3\n int 0\n int 255\n int 128\n call AVG_ShowChara",
       [] { return CharaExists(0); }, 1},
      {"26 ShowChara over a shown character with kind 0 cross-fades the whole scene",
       " int 1\n int 1\n int 0\n int 1\n int 0\n int 0\n int 0\n float 1280.0\n float 720.0\n call AVG_ShowBackground\n"
       " int 0\n int 1\n int 1\n int 0\n int 255\n int 128\n call AVG_ShowCharaNoWait\n"
       " int 0\n int 2\n int 1\n int 0\n int 0\n int 12\n int 255\n int 128\n call AVG_ShowChara",
       [] { return gCharaSlots[FindCharaSlot(0)].pose == 2 && !IsBgTransitionBusy(); }, -2},
      {"27 ShowCharaNoWait: a float x is an offset",
       " int 0\n int 1\n float 12.5\n int 0\n int 255\n int 128\n call AVG_ShowCharaNoWait",
       [] {
         const CharaSlot& c = gCharaSlots[FindCharaSlot(0)];
         // The command takes neither a kind nor a frame count, yet the slot reads kind 3, the kind
         // with which ShowChara returns at once. A float x is kept in xOffset and flagged by
         // xIsFloat.
         return c.xIsFloat == 1 && c.xOffset == 12.5f && c.kind == 3;
       },
       1},
      {"84 RotateBg: angle, frames, easing, centre",
       " float 90.0\n int 30\n int 0\n int 100\n int 200\n call AVG_RotateBg",
       [] { return IsBgTweenActive() != 0; }, 1},
      {"22 Quake waits while the timed quake runs",
       " int 0\n int 8\n int 5\n int 0\n int 4\n call AVG_Quake", [] { return !IsTimedQuakeRunning(); }, -2},
      {"71 and 70: a system variable set and read back",
       " int 7\n int 42\n call AVG_SetSystemVariable\n gref 1\n int 7\n call AVG_GetSystemVariable\n op =\n op discard",
       [] { return GetGlobalInt("out") == 42 && GetSystemVariable(7) == 42; }, 1},
      {"69 EndGame never lets the script go on", " call AVG_EndGame", [] { return gGameMode == 2; }, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Without this a background, character or quake from the row before could satisfy the next
    // row's effect.
    ResetStageBlocks();
    Play(row.body);
    // The row that must never finish gets 30 frames, since it always uses up its whole limit.
    const int frames = FramesUntilDone(row.frames == -1 ? 30 : 200);
    if (row.frames >= 0) {
      EXPECT_EQ(frames, row.frames);
    } else if (row.frames == -1) {
      EXPECT_EQ(frames, -1);
    } else {
      // This also fails on a timeout, because -1 is not greater than 1.
      EXPECT_GT(frames, 1);
    }
    // The effect is read right after the frame in which the script went on, so a row that checks
    // for "no longer busy" shows that the wait lasted until the transition or quake had ended.
    EXPECT_TRUE(row.effect());
    DestroyGameScript();
  }
  EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : plat::Cp932ToUtf8(Boxes()[0]));
}

TEST_F(CommandsTest, ShowCharaKeepsItsCrossFadePathInTheCallBlock) {
  Play(" int 1\n int 1\n int 0\n int 1\n int 0\n int 0\n int 0\n float 1280.0\n float 720.0\n call AVG_ShowBackground\n"
       " int 0\n int 1\n int 1\n int 0\n int 255\n int 128\n call AVG_ShowCharaNoWait\n"
       " int 0\n int 2\n int 1\n int 0\n int 0\n int 30\n int 255\n int 128\n call AVG_ShowChara");
  // Six frames carry the script past the first two commands and into the 30-frame cross-fade,
  // which is then still running.
  for (int n = 0; n < 6; ++n) {
    RunScript(gScriptVm);
    Step();
  }
  ASSERT_TRUE(IsFullRenderMode());
  // While a command waits, again is 1 and the script calls it anew each frame; firstDone tells
  // those later calls which path the first one chose.
  EXPECT_EQ(gScriptVm->call.again, 1u);
  EXPECT_EQ(gScriptVm->call.firstDone, 2u);  // the cross-fade path: waits on the scene's transition
  EXPECT_NE(IsBgTransitionBusy(), 0);
  EXPECT_EQ(gCharaSlots[FindCharaSlot(0)].pose, 2u);  // the new image at once
}

TEST_F(CommandsTest, WindowCommandsTakeTheirArgumentsInOrder) {
  // Opening holds the script for one frame. In the CloseMessageWindow row the open runs in frame
  // 1, the close in frame 2 and the assignment in frame 3, hence 3.
  const std::vector<Row> rows = {
      {"14 OpenMessageWindow: speaker a0, frames a1, zoom a2; the script goes on next frame",
       " int 2\n int 10\n int 1\n call AVG_OpenMessageWindow",
       [] {
         return gMessageWindow.open == 1 && gMessageWindow.speakerId == 2 && gMessageWindow.zoom == 1 &&
                gMessageWindow.animFrames == 10;
       },
       2},
      {"15 CloseMessageWindow: frames a0, zoom a1",
       " int -1\n int 0\n int 0\n call AVG_OpenMessageWindow\n int 7\n int 1\n call AVG_CloseMessageWindow",
       [] { return gMessageWindow.state == kWindowShutting && gMessageWindow.animFrames == 7 && gMessageWindow.zoom == 1; },
       3},
      {"16 SetSpeaker with an integer opens the window with that speaker", " int 3\n call AVG_SetSpeaker",
       [] { return gMessageWindow.open == 1 && gMessageWindow.speakerId == 3; }, 2},
      {"95 SetSpeakerEx with a name sets the plate's name", " str \"Kai\"\n int 4\n call AVG_SetSpeakerEx",
       [] { return gMessageWindow.open == 1 && std::strcmp(gMessageWindow.speakerName, "Kai") == 0; }, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row has to begin with a closed window and no speaker, or the state left by the row
    // before would pass its check.
    CloseMessageWindow(0, 0);
    ClearMessageState();
    Play(row.body);
    EXPECT_EQ(FramesUntilDone(), row.frames);
    EXPECT_TRUE(row.effect());
    DestroyGameScript();
  }
  CloseMessageWindow(0, 0);
}

TEST_F(CommandsTest, ShowChoicesHoldsMinusOneUntilAPickThenGivesItsIndex) {
  PutBackground(1, 0x404040);  // "sys_00200.tga" stands in for the choice's frame picture
  std::filesystem::copy_file(dir_ / "bak/B000010.tga", dir_ / "gcn/sys_00200.tga");
  Play(" str \"a\"\n int 990\n int 0\n int 0\n call AVG_AddChoice\n"
       " str \"b\"\n int 990\n int 0\n int 0\n call AVG_AddChoice\n"
       " gref 1\n int 1\n call AVG_ShowChoices\n op =\n op discard");
  // Forty frames take the menu past its fade, so the key below is not pressed too early.
  for (int n = 0; n < 40; ++n) {
    RunScript(gScriptVm);
    ChoiceFrame();
  }
  // The waiting call belongs to the innermost machine, so the chain of children is followed to its
  // end before the call block is read.
  ScriptVM* vm = gScriptVm;
  while (vm->child) vm = vm->child;
  // The result stays -1 while the menu is open; the assignment to "out" has not run yet, as the
  // command is still being repeated.
  EXPECT_EQ(vm->call.retInt, -1);
  EXPECT_EQ(vm->call.again, 1u);
  EXPECT_EQ(GetGlobalInt("after"), 0);
  gInputState[kInputDigit0 + 2] = 1;  // the key 2: the second option
  ChoiceFrame();
  // The key is down for a single frame, so the frames that follow do not see it as a further
  // press.
  gInputState[kInputDigit0 + 2] = 0;
  for (int n = 0; n < 60 && GetGlobalInt("after") == 0; ++n) {
    RunScript(gScriptVm);
    ChoiceFrame();
  }
  EXPECT_EQ(GetGlobalInt("out"), 1);
  EXPECT_EQ(GetGlobalInt("after"), 1);
}

TEST_F(CommandsTest, ASlotSavedMidStoryBringsTheStageBack) {
  PutBackground(20, 0x802020);
  std::filesystem::create_directories(dir_ / "save");
  // Slots are written below the temporary folder, which must exist before WriteSaveSlot is called.
  std::snprintf(gSaveFolder, sizeof gSaveFolder, "%s", (dir_ / "save").c_str());
  Play(" int 1\n int 1\n int 0\n int 1\n int 0\n int 0\n int 0\n float 1280.0\n float 720.0\n call AVG_ShowBackground\n"
       " int 0\n int 1\n int 1\n int 0\n int 3\n int 0\n int 255\n int 128\n call AVG_ShowChara\n"
       " int 0\n int 1000\n int 0\n int 1\n int 4\n call AVG_Quake\n"
       " int 100000\n int 0\n int 1\n call AVG_Wait");
  // The first three commands do not hold the script for long, so after eight frames it stands in
  // the 100000 wait, and the slot is saved in the middle of that command.
  for (int n = 0; n < 8; ++n) {
    RunScript(gScriptVm);
    Step();
  }
  ASSERT_TRUE(CharaExists(0));
  ASSERT_EQ(WriteSaveSlot(1), 1);
  // The scene changes: another background, the character gone, no quake.
  ShowBackground(20, -1, 0, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  HideChara(0, 3, 0);
  StopQuake();
  Step(3);
  // Proves that the scene really changed; otherwise the checks after loading would pass even if
  // nothing had been restored.
  ASSERT_EQ(gStageViewState.number, 20);
  ASSERT_EQ(LoadSaveSlot(1, 0), 1);
  Step(3);
  EXPECT_EQ(gStageViewState.number, 10);
  EXPECT_TRUE(CharaExists(0));
  EXPECT_EQ(gStageViewState.quakeActive, 1);  // the endless quake started again
  // The script goes on waiting where it was saved.
  ScriptVM* vm = gScriptVm;
  while (vm->child) vm = vm->child;
  // The wait is restored as a pending call, so the script neither starts over nor runs on to set
  // "after".
  EXPECT_EQ(vm->call.again, 1u);
  EXPECT_EQ(GetGlobalInt("after"), 0);
}

TEST_F(CommandsTest, PicturesFollowTheTitleWord) {
  PutBackground(10, 0x2040A0);
  const std::string body =
      " int 1\n int 12\n int 3\n int 1\n int 0\n int 0\n int 0\n float 1280.0\n float 720.0\n call AVG_ShowPictureV";
  Play(body);
  // Used only to run up to three frames; the effect is checked through the seen flag, so the
  // returned count is ignored.
  FramesUntilDone(3);
  EXPECT_EQ(GetSeenFlag(0, 1203), 1);  // the picture shown is marked seen by its number
  // With the listed title the number is 12 x 100 + 3 = 1203; with the other title below it is 12 x
  // 10 + 3 = 123.
  EXPECT_EQ(PictureNumber(12, 3), 1203);
  DestroyGameScript();
  // The new title is not under [title]. It takes effect with the next Play, so the old script is
  // destroyed first.
  WriteGlobals("\"別題\"");
  ResetStageBlocks();
  Play(body);
  FramesUntilDone(3);
  EXPECT_EQ(GetSeenFlag(0, 123), 1);
}

TEST_F(CommandsTest, TheTableBindsFromTheFilesFirstId) {
  EXPECT_EQ(gGameCommandTable[kGameCommandCount], nullptr);
  // An empty body is enough, because starting a script binds the handlers.
  Play("");
  EXPECT_EQ(gScriptHandlers[0], gGameCommandTable[0]);
  EXPECT_EQ(gScriptHandlers[115], gGameCommandTable[115]);
  DestroyGameScript();
  // The same table from another first id.
  std::string table = SampleTable("VKScriptFuncEx.txt");
  std::string moved;
  for (size_t at = 0; at < table.size();) {
    size_t end = table.find('\n', at);
    std::string line = table.substr(at, end - at);
    // Only the leading id is changed: stoi reads it, and the text from the first space on is kept.
    // Id 71, for example, becomes 143. Blank lines and those starting with # pass through as they
    // are.
    if (!line.empty() && line[0] != '#') line = std::to_string(std::stoi(line) + 72) + line.substr(line.find(' '));
    moved += line + "\n";
    // A last line without a newline gives npos, and moving to the table's size then ends the loop.
    at = end == std::string::npos ? table.size() : end + 1;
  }
  WriteFncTable("VKScriptFuncEx.fnc", moved);
  // Clears what the first Play bound, so the checks below can pass only through a new binding from
  // the moved ids.
  for (ScriptFunc& f : gScriptHandlers) f = nullptr;
  Play(" int 7\n int 5\n call AVG_SetSystemVariable");
  EXPECT_EQ(gScriptHandlers[72], gGameCommandTable[0]);
  EXPECT_EQ(gScriptHandlers[72 + 71], gGameCommandTable[71]);
  FramesUntilDone(2);
  // The script names its command, so the assembler took the moved id from the new file, and the
  // call still reached entry 71 of the table.
  EXPECT_EQ(GetSystemVariable(7), 5u);
}

}  // namespace
}  // namespace kvtest
