// The settings and information dialogs opened from the menu bar, and the debug voice-load window
// (placeholders until the dialogs are built: they open nothing).
#pragma once
#include <cstdint>

// Stores on in the "voice_window" setting and shows or closes the debug window (debug switch only).
void ShowDebugLogWindow(int32_t on);
// A line for the debug voice-load window: only while "debug_mouse" is not -1 and the window exists.
void DebugLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Modal dialogs; each returns once closed.
void ShowSoundDialog();          // resource 109
void ShowWindowOpacityDialog();  // resource 115
void ShowVersionDialog(int32_t resource);  // 112 this edition, 114 the second edition
void ShowEnvironmentDialog();    // resource 113
