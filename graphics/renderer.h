// The frame renderer: draws every visible object in priority order once per frame, rebuilds the
// device after a loss, captures frames, and releases all graphics at once.
//
// Nothing is drawn until the device exists (CreateGraphicsDevice); the frame tick calls RenderFrame
// and then PresentFrame once per drawn frame. Main thread only.
#pragma once
#include <cstdint>

// 1 when the frame was drawn; 0 when there is no device, it is lost, or it was re-created this call.
// captureMode: 0 none, 1 numbered frames into tmp\, 2 the save-folder thumbnail "save.tga".
int32_t RenderFrame(int32_t firstFrame, int32_t captureMode, int32_t vsync);
