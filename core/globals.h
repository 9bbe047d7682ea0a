// The application globals that every subsystem reads: the main window and menu handles, the
// folders, the current script name and start label, and the frame and menu marks. The shell
// (app/) sets them during start-up and from its window procedure; main thread only.
#pragma once
#include <cstdint>

#include "platform/window.h"

constexpr int32_t kScriptNameBufferSize = 64;
constexpr int32_t kStartLabelSize = 32;
// The folders built at run time hold any path the system allows (PATH_MAX), so a long documents
// folder never sends settings and saves elsewhere.
constexpr int32_t kPathSize = 4096;
// The scene snapshot of a save slot; each subsystem writes its own block of it.
inline constexpr uint32_t kSceneSnapshotSize = 9268;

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
extern int32_t gWindowClosing;              // set once WM_DESTROY has been handled: the quit follows

extern int32_t gFrameResetRequest;  // a redraw request: the next due tick drops its catch-up frames
extern int32_t gFpsOverride;        // nonzero replaces the frame rate
extern int32_t gMenuCommandMark;    // set to 2 by every menu command: input is held for two steps
