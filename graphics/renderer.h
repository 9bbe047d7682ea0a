// The frame renderer: draws every visible object in priority order once per frame, rebuilds the
// device after a loss, captures frames, and releases all graphics at once.
//
// Nothing is drawn until the device exists (CreateGraphicsDevice); the frame tick calls RenderFrame
// and then PresentFrame once per drawn frame. After a loss RenderFrame returns 0 while the device is
// lost, rebuilds everything on the call that finds it ready to be made again (also 0), and draws
// from the next call on. Main thread only.
#pragma once
#include <cstdint>

// An object is drawn only when its layer mask shares a bit with this (all bits at start).
extern uint32_t gVisibleLayers;
// 1 after the device was created again, until scene code clears it.
extern int32_t gDeviceRestored;

// 1 when the frame was drawn; 0 when there is no device, it is lost, or it was re-created this call.
// captureMode: 0 none, 1 numbered frames into tmp\, 2 the save-folder thumbnail "save.tga".
int32_t RenderFrame(int32_t firstFrame, int32_t captureMode, int32_t vsync);
int32_t RenderFrameImpl(int32_t firstFrame, int32_t captureMode, int32_t vsync);
void SetVisibleLayers(uint32_t mask);
void ShowLayers(uint32_t bits);
void HideLayers(uint32_t bits);
// Frees every texture slot, text-window record, object and pixel shader; with the flag also the
// stretch target. Runs before every device release and at the end of a game.
void ReleaseAllGraphics(int32_t releaseTarget);
// The reader and writer of gDeviceRestored used by the save and load menu.
int32_t WasDeviceRestored();
void SetDeviceRestoredFlag(int32_t value);

// Internal: the draw order of one frame (object numbers, -1 for free positions), built as the
// renderer builds it; exposed for tests.
int32_t BuildDrawOrder(int16_t* numbers);
