// Object drawing: one object, or a prepared copy of one, turned into device draw calls, and the
// per-kind expansion of composite objects (line grid, nine-slice frame, string, number).
//
// Everything runs inside the frame's scene (RenderFrame opens it). The drawer keeps the device's
// back buffer from its first draw until the device goes (ReleaseDrawTarget). Main thread only.
#pragma once
#include <cstdint>

struct GraphicsObject;

// Draws one object or copy: render target, blend, corner transform, colour rule, then a shape, a
// clear, a circle, a two-texture quad or the tiled quad. Always 0.
int32_t DrawObjectImpl(const GraphicsObject& object);
// Draws object n by its kind (the frame renderer's per-object step).
void DrawObjectByKind(int32_t n);
// Drops the kept back-buffer reference; the next draw fetches the current device's.
void ReleaseDrawTarget();
// Draw calls made since the last reset (the benchmark's measure).
extern uint32_t gDrawCallCount;
