// The backlog: the pages read so far, newest first, each with its speaker name and the voices
// spoken on it, and the scrollable view of them (message-window state 5) from which a page's voice
// is heard again. The entries live in gMessageWindow (scene/message_window.h); the counters, the
// last voice and the name the next entry takes live in gBacklog. Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t kBacklogSlots = 256;
constexpr int32_t kBacklogMaxCount = 255;
constexpr int32_t kBacklogVoices = 10;
constexpr int32_t kBacklogTextSize = 1024;
constexpr int32_t kBacklogNameSize = 64;

// One voice: speaker number, voice number, character, volume (all -1 when not filled).
struct BacklogVoice {
  int32_t speaker, number, character, volume;
};

// The 256 entries in parallel arrays, slot 0 the newest.
struct BacklogEntries {
  uint8_t layout[kBacklogSlots];  // the window's panel mode when the entry was pushed
  char text[kBacklogSlots][kBacklogTextSize];
  char name[kBacklogSlots][kBacklogNameSize];
  int32_t key[kBacklogSlots];  // first voice's character, else the speaker id with a name, else -1
  BacklogVoice voices[kBacklogSlots][kBacklogVoices];
};

struct BacklogState {
  int32_t count;   // 0..255
  int32_t scroll;  // 0: the newest entries at the bottom
  BacklogVoice lastVoice;
  int32_t voiceKey;  // the character of the last voice, -1 none
  int32_t voiceOff;  // new entries record no voice
  char name[kBacklogNameSize];  // the name the next entry takes
};
extern BacklogState gBacklog;

// Fixed numbers of the view.
constexpr int32_t kBacklogShade = 1052, kBacklogShadePriority = 4193;
constexpr int32_t kBacklogUp = 1067, kBacklogDown = 1068, kBacklogTrack = 1069, kBacklogThumb = 1070;
constexpr int32_t kBacklogBackdrop = 1073, kBacklogBackdropTop = 1074, kBacklogBackdropBottom = 1075;
constexpr int32_t kBacklogBack = 1076, kBacklogIcon = 1077, kBacklogRow = 1081;
constexpr int32_t kBacklogMeter = 1087, kBacklogMeterTitle = 1088;
constexpr int32_t kBacklogRowRecord = 3, kBacklogRowPriority = 4196;
constexpr int32_t kBacklogHitGroup = 1;

// A new entry for a new page; returns its colour class.
int32_t PushBacklogLine(const char* text, int32_t noName);
// The voice player's report of every voice it starts; also sets the voice key to the character.
void RememberLastVoice(int32_t speaker, int32_t number, int32_t character, int32_t volume);
void SetBacklogVoiceOff(int32_t on);
// Empties every entry: count 0, scroll 0, the last voice 0 and the voice key -1.
void ClearBacklog();
int32_t GetBacklogVoiceKey();
void SetBacklogVoiceKey(int32_t key);
// Appending text to the current page: the text goes to entry 0 and the last voice becomes the
// entry's next voice when it differs from the one in voice slot *slot (at most 10 voices).
void AppendBacklogText(const char* text, int32_t* slot);

// The view: entered from page wait with at least two entries; state 5 runs BacklogViewFrame.
void OpenBacklogView();
void CloseBacklogView();
void BacklogViewFrame();
