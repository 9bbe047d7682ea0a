// The application shell: program entry, start-up and shutdown, the main window, its message loop
// and the application globals that the other subsystems read.
#pragma once
#include <cstdint>

#include "platform/window.h"

constexpr int32_t kScriptNameBufferSize = 64;
constexpr int32_t kStartLabelSize = 32;
constexpr int32_t kPathSize = 260;

// The main window's styles: windowed with caption, system menu and the minimise and maximise
// boxes, and full screen.
constexpr uint32_t kWindowedStyle = plat::WS_POPUP | plat::WS_VISIBLE | plat::WS_CLIPCHILDREN | plat::WS_CAPTION |
                                    plat::WS_SYSMENU | plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX;
constexpr uint32_t kFullScreenStyle = plat::WS_POPUP | plat::WS_VISIBLE | plat::WS_CLIPCHILDREN | plat::WS_SYSMENU;

extern void* gInstance;
extern const char* gWindowTitle;      // Shift-JIS
extern const char* gWindowClassName;  // the title with "CN" appended
extern uint8_t gFirstFrame;           // 1 until the first frame has been presented
extern char gStartDirectory[kPathSize];
extern char gCurrentScriptName[kScriptNameBufferSize];  // command-line start script; empty = title
extern char gStartLabel[kStartLabelSize];               // command-line start label, "0" at start
extern char gSaveFolder[kPathSize];
extern char gFirstEditionFolder[kPathSize];
extern int32_t gEditionFlag;  // 1: this edition's title, save folder and version dialog
extern int32_t gDebugBuild;   // the developer switch: always 0

extern plat::WindowHandle gMainWindow;
extern plat::MenuHandle gMainMenu;          // kept while the bar is detached in full screen
extern plat::WindowHandle gMenuPopupWindow; // "menuWnd": the menu bar in full screen
extern int32_t gMenuPopupState;             // 0 hidden, 1 just hidden, 2 shown, 3 shown and entered
extern int32_t gAppActive;
extern int32_t gWindowMinimised;
extern int32_t gSystemMinimised;            // last minimised through the system menu
extern plat::AcceleratorTable* gAccelerators;
extern int32_t gWindowClosing;              // set once WM_DESTROY has been handled: the quit follows

extern int32_t gFrameResetRequest;  // a redraw request: the next due tick drops its catch-up frames
extern int32_t gFpsOverride;        // nonzero replaces the frame rate
extern int32_t gMenuCommandMark;    // set to 2 by every menu command: input is held for two steps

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

// One pass of the message loop. Returns kPassQuit once the quit message has arrived (its code in
// *exitCode), kPassMessageOnly when the pass ended after a message (an accelerator, or the window
// being destroyed) without a tick, kPassTicked after a frame tick and kPassMovie after a movie step.
enum MessagePass { kPassTicked = 0, kPassMessageOnly = 1, kPassMovie = 2, kPassQuit = 3 };
int32_t MessageLoopPass(int32_t* exitCode);
int32_t RunMessageLoop();  // the quit message's code

// The thread that could drive the frame tick; nothing starts it, the message loop ticks instead.
void StartTickThread(int32_t parameter);
void StopTickThread();
