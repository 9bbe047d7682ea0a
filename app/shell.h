// The application shell: program entry, start-up and shutdown, the main window and its message
// loop. The globals the subsystems read are in core/globals.h.
#pragma once
#include <cstdint>

#include "core/globals.h"
#include "platform/window.h"

// The accelerator table of Alt+Enter, loaded at start-up.
extern plat::AcceleratorTable* gAccelerators;

int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);
// The command line without the program name: token 2 names the start script, token 4 its label.
void ParseCommandLine(const char* commandLine);
// 1 when the window, the graphics device and sound are up; 0 when the device cannot be made (what
// was started has then been shut down).
int32_t CreateMainWindowAndDevice();
// Writes the system save and releases the graphics (and sound with stopSound); always 1.
int32_t ShutdownSubsystems(int32_t stopSound);
void StopCurrentMovie();

// The main window and its full-screen menu pop-up; 0 when the class cannot be registered.
int32_t CreateMainWindow(int32_t x, int32_t y);
intptr_t MainWndProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The quit question (close, and the quit commands); fromCommand also closes the developer dialog.
void AskQuitQuestion(plat::WindowHandle window, int32_t fromCommand);
// What a Yes to that question does: the saves are written and the window destroyed, so the quit
// message ends the loop. An end request by signal takes this path at once.
void QuitWithoutQuestion(plat::WindowHandle window, int32_t fromCommand);

// One pass of the message loop. Returns kPassQuit once the quit message has arrived (its code in
// *exitCode), kPassMessageOnly when the pass ended after a message (an accelerator, or the window
// being destroyed) without a tick, kPassTicked after a frame tick and kPassMovie after a movie step.
enum MessagePass { kPassTicked = 0, kPassMessageOnly = 1, kPassMovie = 2, kPassQuit = 3 };
int32_t MessageLoopPass(int32_t* exitCode);
int32_t RunMessageLoop();  // the quit message's code

// The thread that could drive the frame tick; nothing starts it, the message loop ticks instead.
void StartTickThread(int32_t parameter);
void StopTickThread();
