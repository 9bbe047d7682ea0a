// The game commands of the message window, the speakers, the choices and the backlog.
#include "core/util.h"
#include "scene/choices.h"
#include "scene/commands.h"
#include "scene/message_window.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"

namespace game_commands {
namespace {

// The first-call work of the three text commands: the window fades in and opens (the speaker
// kept), page mode 0 appends to the page, 1 adds a new one, other modes show nothing new.
void StartText(const ScriptCallBlock* b, int32_t textMode) {
  StartWindowFade(30, 0);
  OpenMessageWindow(-1, 0, -1);
  const int32_t pageMode = I(b, 2);
  if (pageMode == 0) AppendMessageText(S(b, 0), textMode);
  if (pageMode == 1) AddMessageText(S(b, 0), textMode);
  MarkMessageRead(I(b, 1));
}

int32_t TextAndWait(ScriptCallBlock* b, int32_t textMode) {
  if (b->firstDone == 0) StartText(b, textMode);
  return WaitWhile(b, IsPageDone() == 0);
}

// The speaker commands: an integer -1 clears the plate, another integer opens the window with that
// speaker, a name sets the plate by name; other types do nothing.
int32_t Speaker(ScriptCallBlock* b, int32_t colorClass) {
  const ScriptValue& v = b->arg[0];
  if (v.type == kTypeInt) {
    if (v.i == -1) {
      SetSpeakerName(nullptr, 0, colorClass);
    } else {
      OpenMessageWindow(v.i, 0, -1);
    }
  } else if (v.type == kTypeString) {
    SetSpeakerNameById(S(b, 0), colorClass);
    OpenMessageWindow(-1, 0, -1);
  }
  return 1;
}

int32_t WindowFade(ScriptCallBlock* b, int32_t hide) {
  if (b->firstDone == 0) {
    StartWindowFade(I(b, 0), hide);
    if (I(b, 1) == 0) return 0;
  }
  return WaitWhile(b, IsWindowFading() != 0);
}

}  // namespace

int32_t ShowText(ScriptCallBlock* b) { return TextAndWait(b, 1); }
int32_t ShowTextVoiceCut(ScriptCallBlock* b) { return TextAndWait(b, 2); }
int32_t ShowTextNoWait(ScriptCallBlock* b) {
  StartText(b, 2);
  return 0;
}
int32_t WaitPageDone(ScriptCallBlock* b) {
  b->again = IsPageDone() == 0 ? 1u : 0u;
  return 1;
}
int32_t WaitClick(ScriptCallBlock* b) {
  b->again = AutoAdvanceDue(0) == 0 ? 1u : 0u;
  return 1;
}
int32_t OpenWindow(ScriptCallBlock* b) {
  OpenMessageWindow(I(b, 0), I(b, 2), I(b, 1));
  return 1;
}
int32_t CloseWindow(ScriptCallBlock* b) {
  CloseMessageWindow(I(b, 1), I(b, 0));
  return 1;
}
int32_t SetSpeaker(ScriptCallBlock* b) { return Speaker(b, -1); }
int32_t SetSpeakerEx(ScriptCallBlock* b) { return Speaker(b, I(b, 1)); }
int32_t SetSpeakerNameCmd(ScriptCallBlock* b) {
  SetSpeakerNameById(S(b, 0), -1);
  OpenMessageWindow(-1, 0, -1);
  return 1;
}
int32_t SetSpeakerNameEx(ScriptCallBlock* b) {
  SetSpeakerNameById(S(b, 0), I(b, 1));
  OpenMessageWindow(-1, 0, -1);
  return 1;
}
int32_t SetPanelModeCmd(ScriptCallBlock* b) {
  SetPanelMode(I(b, 0));
  return 0;
}
int32_t SetWindowAutoHideCmd(ScriptCallBlock* b) {
  SetWindowAutoHide(I(b, 0));
  return 0;
}
int32_t FadeOutWindow(ScriptCallBlock* b) { return WindowFade(b, 1); }
int32_t FadeInWindow(ScriptCallBlock* b) { return WindowFade(b, 0); }
int32_t TreatNextLinesRead(ScriptCallBlock*) {
  SetLineCounter(2);
  return 0;
}
int32_t AddChoiceCmd(ScriptCallBlock* b) {
  AddChoice(S(b, 0), I(b, 1), I(b, 2), I(b, 3));
  return 0;
}
int32_t ShowChoicesCmd(ScriptCallBlock* b) {
  if (b->firstDone == 0) {
    // The innermost running script is the one that calls.
    const char* name = b->vm ? b->vm->name : "";
    ShowChoices(I(b, 0), ParseInt(name));
  }
  b->retInt = GetChoiceResult();
  return WaitWhile(b, b->retInt == -1);
}
int32_t SetBacklogVoiceOffCmd(ScriptCallBlock* b) {
  SetBacklogVoiceOff(I(b, 0));
  return 0;
}

}  // namespace game_commands
