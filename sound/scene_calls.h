// The few calls the sound front end makes up into the scene runtime and the shell. Each is the
// named function of its owner (scene/wait_auto, scene/input_state, scene/message_window,
// scene/backlog, scene/system_save, app/dialogs), declared here because sound sits below them;
// the program links the subsystems as one group. Nothing else in sound/ calls upwards.
#pragma once
#include <cstdint>

// Wait, auto and skip.
int32_t IsSkipping();
int32_t AutoAdvanceDue(int32_t noUserAuto);
int32_t WaitFramesScaled(int32_t n);
int32_t WaitFramesOrZero(int32_t n);
// The decide word of the game's input.
int32_t IsDecidePressed();
// The message window's current speaker (-1 none) and its auto-hide word.
int32_t GetSpeakerId();
int32_t GetWindowAutoHide();
// The backlog's record of the last voice.
void RememberLastVoice(int32_t speaker, int32_t number, int32_t character, int32_t volume);
// Sets a system variable and writes the system variables back to the system save.
void SetSystemVariableSaved(int32_t n, uint32_t value);
// A line for the debug voice-load window (nothing while that window is closed).
void DebugLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
